// HashMap<K, V> and HashSet<K>: chained hash tables with stable entries and fallible growth.
#pragma once

#include <functional>
#include <new>
#include <utility>

#include "redov/core/basearray.h"

namespace redov
{

// Spreads the bits of a hash word so that aligned pointers and small integers fill the table evenly.
constexpr UInt64 MixHash(UInt64 h)
{
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Map from K to V. Every entry lives in its own allocation, so its address stays valid until it
// is erased, and values need be neither copyable nor movable. Iteration runs in insertion order.
// Growth of the table and allocation of an entry can fail; both give the out-of-memory error and
// leave the map unchanged.
template <typename K, typename V, typename HASH = std::hash<K>>
class HashMap
{
public:
  class Entry
  {
  public:
    const K& GetKey() const { return _key; }
    V& GetValue() { return _value; }
    const V& GetValue() const { return _value; }

  private:
    friend class HashMap;
    template <typename... ARGS>
    Entry(UInt64 hash, const K& key, ARGS&&... args) : _hash(hash), _key(key), _value(std::forward<ARGS>(args)...)
    {
    }

    Entry* _chainNext = nullptr;
    Entry* _orderPrev = nullptr;
    Entry* _orderNext = nullptr;
    UInt64 _hash;
    K _key;
    [[no_unique_address]] V _value;
  };

  template <typename ENTRY>
  class Iterator
  {
  public:
    explicit Iterator(ENTRY* entry) : _entry(entry) {}
    ENTRY& operator*() const { return *_entry; }
    ENTRY* operator->() const { return _entry; }
    Iterator& operator++()
    {
      _entry = _entry->_orderNext;
      return *this;
    }
    Bool operator==(const Iterator& other) const { return _entry == other._entry; }
    Bool operator!=(const Iterator& other) const { return _entry != other._entry; }

  private:
    ENTRY* _entry;
  };

  HashMap() = default;
  ~HashMap() { Free(); }
  HashMap(HashMap&& other) noexcept { Swap(other); }
  HashMap& operator=(HashMap&& other) noexcept
  {
    if (this != &other)
    {
      Free();
      Swap(other);
    }
    return *this;
  }
  HashMap(const HashMap&) = delete;
  HashMap& operator=(const HashMap&) = delete;

  // Number of entries.
  Int GetCount() const { return _count; }

  // True when the map has no entry.
  Bool IsEmpty() const { return _count == 0; }

  // The entry of key, or null.
  Entry* FindEntry(const K& key) { return FindEntryWithHash(key, HashOf(key)); }
  const Entry* FindEntry(const K& key) const { return const_cast<HashMap*>(this)->FindEntry(key); }

  // The value of key, or null.
  V* Find(const K& key)
  {
    Entry* entry = FindEntry(key);
    return entry ? &entry->_value : nullptr;
  }
  const V* Find(const K& key) const { return const_cast<HashMap*>(this)->Find(key); }

  // True when key has an entry.
  Bool Contains(const K& key) const { return FindEntry(key) != nullptr; }

  // The entry of key; when there is none, a new one whose value is constructed in place from args.
  // created tells which happened.
  template <typename... ARGS>
  Result<Entry&> FindOrCreateEntry(const K& key, Bool& created, ARGS&&... args)
  {
    created = false;
    const UInt64 hash = HashOf(key);
    if (Entry* existing = FindEntryWithHash(key, hash))
      return *existing;
    if ((_count + 1) * 4 > _buckets.GetCount() * 3)
      RETURN_IF_ERROR(Rehash(_buckets.IsEmpty() ? INITIAL_BUCKETS : _buckets.GetCount() * 2));
    void* memory = AllocMemory(sizeof(Entry));
    if (!memory)
      return OutOfMemoryError();
    Entry* entry = new (memory) Entry(hash, key, std::forward<ARGS>(args)...);
    Link(entry);
    created = true;
    return *entry;
  }

  // The value of key; when there is none, a new one constructed in place from args.
  template <typename... ARGS>
  Result<V&> FindOrInsert(const K& key, ARGS&&... args)
  {
    Bool created = false;
    ASSIGN_OR_RETURN(Entry & entry, FindOrCreateEntry(key, created, std::forward<ARGS>(args)...));
    return entry._value;
  }

  // Sets the value of key to value, adding the entry when there is none.
  template <typename U>
  Result<V&> Set(const K& key, U&& value)
  {
    Bool created = false;
    ASSIGN_OR_RETURN(Entry & entry, FindOrCreateEntry(key, created, std::forward<U>(value)));
    if (!created)
      entry._value = std::forward<U>(value);
    return entry._value;
  }

  // Removes the entry of key, destroying its value; true when there was one.
  Bool Erase(const K& key)
  {
    Entry* entry = FindEntry(key);
    if (!entry)
      return false;
    EraseEntry(*entry);
    return true;
  }

  // Removes entry (which must belong to this map), destroying its value.
  void EraseEntry(Entry& entry)
  {
    Entry** link = &_buckets[BucketOf(entry._hash)];
    while (*link != &entry)
      link = &(*link)->_chainNext;
    *link = entry._chainNext;
    (entry._orderPrev ? entry._orderPrev->_orderNext : _first) = entry._orderNext;
    (entry._orderNext ? entry._orderNext->_orderPrev : _last) = entry._orderPrev;
    --_count;
    Destroy(&entry);
  }

  // Removes every entry and keeps the table.
  void Reset()
  {
    Entry* entry = _first;
    while (entry)
    {
      Entry* next = entry->_orderNext;
      Destroy(entry);
      entry = next;
    }
    _first = _last = nullptr;
    _count = 0;
    _buckets.Fill(nullptr);
  }

  // Removes every entry and releases the table.
  void Free()
  {
    Reset();
    _buckets.Free();
  }

  void Swap(HashMap& other) noexcept
  {
    _buckets.Swap(other._buckets);
    std::swap(_first, other._first);
    std::swap(_last, other._last);
    std::swap(_count, other._count);
  }

  // Iteration over the entries in insertion order.
  Iterator<Entry> begin() { return Iterator<Entry>(_first); }
  Iterator<Entry> end() { return Iterator<Entry>(nullptr); }
  Iterator<const Entry> begin() const { return Iterator<const Entry>(_first); }
  Iterator<const Entry> end() const { return Iterator<const Entry>(nullptr); }

private:
  static constexpr Int INITIAL_BUCKETS = 16;

  static UInt64 HashOf(const K& key) { return MixHash(static_cast<UInt64>(HASH{}(key))); }

  // Bucket of a hash word; the bucket count is a power of two.
  Int BucketOf(UInt64 hash) const { return static_cast<Int>(hash & static_cast<UInt64>(_buckets.GetCount() - 1)); }

  Entry* FindEntryWithHash(const K& key, UInt64 hash)
  {
    if (_buckets.IsEmpty())
      return nullptr;
    for (Entry* entry = _buckets[BucketOf(hash)]; entry; entry = entry->_chainNext)
    {
      if (entry->_hash == hash && entry->_key == key)
        return entry;
    }
    return nullptr;
  }

  // Rebuilds the chains over bucketCount buckets; out of memory keeps the old table.
  Result<void> Rehash(Int bucketCount)
  {
    BaseArray<Entry*> buckets;
    RETURN_IF_ERROR(buckets.Resize(bucketCount));
    _buckets.Swap(buckets);
    for (Entry* entry = _first; entry; entry = entry->_orderNext)
    {
      Entry*& head = _buckets[BucketOf(entry->_hash)];
      entry->_chainNext = head;
      head = entry;
    }
    return OK;
  }

  // Adds a new entry to its chain and to the end of the insertion order.
  void Link(Entry* entry)
  {
    Entry*& head = _buckets[BucketOf(entry->_hash)];
    entry->_chainNext = head;
    head = entry;
    entry->_orderPrev = _last;
    (_last ? _last->_orderNext : _first) = entry;
    _last = entry;
    ++_count;
  }

  static void Destroy(Entry* entry)
  {
    entry->~Entry();
    FreeMemory(entry);
  }

  BaseArray<Entry*> _buckets;
  Entry* _first = nullptr;
  Entry* _last = nullptr;
  Int _count = 0;
};

// Set of keys with the same properties as HashMap: stable entries, insertion order, fallible growth.
template <typename K, typename HASH = std::hash<K>>
class HashSet
{
  struct Nothing
  {
  };
  using Map = HashMap<K, Nothing, HASH>;

public:
  class Iterator
  {
  public:
    explicit Iterator(typename Map::template Iterator<const typename Map::Entry> it) : _it(it) {}
    const K& operator*() const { return (*_it).GetKey(); }
    Iterator& operator++()
    {
      ++_it;
      return *this;
    }
    Bool operator==(const Iterator& other) const { return _it == other._it; }
    Bool operator!=(const Iterator& other) const { return _it != other._it; }

  private:
    typename Map::template Iterator<const typename Map::Entry> _it;
  };

  // Number of keys.
  Int GetCount() const { return _map.GetCount(); }

  // True when the set has no key.
  Bool IsEmpty() const { return _map.IsEmpty(); }

  // True when key is in the set.
  Bool Contains(const K& key) const { return _map.Contains(key); }

  // Adds key; the value tells whether it was new.
  Result<Bool> Insert(const K& key)
  {
    Bool created = false;
    RETURN_IF_ERROR(_map.FindOrCreateEntry(key, created));
    return created;
  }

  // Removes key; true when it was in the set.
  Bool Erase(const K& key) { return _map.Erase(key); }

  // Removes every key and keeps the table.
  void Reset() { _map.Reset(); }

  // Removes every key and releases the table.
  void Free() { _map.Free(); }

  // Iteration over the keys in insertion order.
  Iterator begin() const { return Iterator(std::as_const(_map).begin()); }
  Iterator end() const { return Iterator(std::as_const(_map).end()); }

private:
  Map _map;
};

} // namespace redov
