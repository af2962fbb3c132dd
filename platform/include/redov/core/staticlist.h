// StaticList: a process-wide list of static records that link themselves in while libraries load.
#pragma once

#include <mutex>

namespace redov
{

template <typename T>
class StaticList;

// Links of one record; a record type derives from StaticListNode<itself>.
template <typename T>
class StaticListNode
{
public:
  // Following record in link order, or null.
  T* GetNext() const { return _next; }
  // Preceding record in link order, or null.
  T* GetPrevious() const { return _prev; }

private:
  friend class StaticList<T>;
  T* _prev = nullptr;
  T* _next = nullptr;
};

// Doubly linked list of records in the order they linked themselves in. It is constant-initialised,
// so records in any library's static initialisers may link into it; Link and Unlink lock it, and
// walkers hold GetMutex() while they walk.
template <typename T>
class StaticList
{
public:
  constexpr StaticList() = default;

  // Appends node at the end.
  void Link(T* node)
  {
    std::lock_guard lock(_mutex);
    node->_prev = _last;
    (_last ? _last->_next : _first) = node;
    _last = node;
  }

  // Takes node out of the list.
  void Unlink(T* node)
  {
    std::lock_guard lock(_mutex);
    (node->_prev ? node->_prev->_next : _first) = node->_next;
    (node->_next ? node->_next->_prev : _last) = node->_prev;
    node->_prev = node->_next = nullptr;
  }

  // First and last records, or null; walk with GetNext / GetPrevious while holding GetMutex().
  T* GetFirst() const { return _first; }
  T* GetLast() const { return _last; }
  std::mutex& GetMutex() { return _mutex; }

private:
  std::mutex _mutex;
  T* _first = nullptr;
  T* _last = nullptr;
};

} // namespace redov
