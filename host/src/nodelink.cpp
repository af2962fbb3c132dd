// Weak links: every node keeps the list of links pointing at it and clears them when it dies.
#include "veriri/nodelink.h"

#include <mutex>

#include "linklock.h"
#include "veriri/baselist2d.h"
#include "veriri/hostalloc.h"

std::mutex& LinkListMutex()
{
  // SetLink and GetLink share this one function-local mutex, so moving a link between two nodes
  // cannot interleave with another thread changing either node's list.
  static std::mutex mutex;
  return mutex;
}

NodeLink* NodeLink::Alloc() { return HostNew<NodeLink>(); }

void NodeLink::Free(NodeLink*& link)
{
  HostDelete(link);
  link = nullptr;
}

// Unhooking here keeps the node's list from holding a link that no longer exists.
NodeLink::~NodeLink() { SetLink(nullptr); }

void NodeLink::SetLink(BaseList2D* node)
{
  std::lock_guard<std::mutex> lock(LinkListMutex());
  if (_node == node)
    return;
  if (_node)
  {
    // Unlinks this from the old node's doubly linked list; when this was the head, the node's
    // first link moves to its successor.
    if (_prevLink)
      _prevLink->_nextLink = _nextLink;
    else
      _node->_firstLink = _nextLink;
    if (_nextLink)
      _nextLink->_prevLink = _prevLink;
  }
  _node = node;
  _prevLink = nullptr;
  _nextLink = nullptr;
  if (node)
  {
    // Pushes this in front of the new node's list.
    _nextLink = node->_firstLink;
    if (_nextLink)
      _nextLink->_prevLink = this;
    node->_firstLink = this;
  }
}

BaseList2D* NodeLink::GetLink() const
{
  std::lock_guard<std::mutex> lock(LinkListMutex());
  return _node;
}
