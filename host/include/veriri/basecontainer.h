// Id-keyed container of typed values (parameters, preferences, settings).
//
// Entries are kept in an array in insertion order (GetIndexId numbers them so). A container of up
// to INDEXED_FROM entries finds an id by walking them; a larger one also keeps an index from ids to
// entries (open addressing, at least twice as many slots as entries), so that finding, replacing and
// appending an entry cost constant time whatever the count. Removing an entry costs the count.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "veriri/parametervalue.h"

class BaseDocument;

class BaseContainer
{
public:
  explicit BaseContainer(Int32 id = 0) : _id(id) {}
  ~BaseContainer() = default;
  BaseContainer(const BaseContainer&) = delete;
  BaseContainer& operator=(const BaseContainer&) = delete;

  // The container's own id.
  Int32 GetId() const { return _id; }
  // Sets the container's own id.
  void SetId(Int32 id) { _id = id; }
  // Number of entries.
  Int32 GetCount() const { return static_cast<Int32>(_entries.GetCount()); }
  // Id of entry index (0 .. count - 1), or NOTOK when out of range.
  Int32 GetIndexId(Int32 index) const;
  // The entry's value, or null when absent.
  const ParameterValue* GetData(Int32 id) const;
  // The kind of the entry, NONE when absent.
  VALUETYPE GetType(Int32 id) const;
  // Removes an entry; false when absent.
  Bool RemoveData(Int32 id);
  // Removes every entry.
  void FlushAll();
  // Replaces this container's entries and id by a deep copy of source.
  redov::Result<void> CopyFrom(const BaseContainer& source);

  // Readers with a default when the entry is absent or of another kind.
  Bool GetBool(Int32 id, Bool def = false) const;
  Int32 GetInt32(Int32 id, Int32 def = 0) const;
  Float GetFloat(Int32 id, Float def = 0.0) const;
  Vector GetVector(Int32 id, const Vector& def = Vector()) const;
  String GetString(Int32 id, const String& def = String()) const;
  // The linked node, or null (absent, not a link, or the node is gone).
  BaseList2D* GetLink(Int32 id) const;
  // The linked node when it lies in doc (the document itself, an object of its tree or a tag of
  // such an object), else null.
  BaseList2D* GetLink(Int32 id, const BaseDocument* doc) const;
  // The sub-container held under id (owned by this container), or null.
  BaseContainer* GetContainerInstance(Int32 id) const;

  // Setters; each replaces an entry of any kind under id.
  redov::Result<void> SetBool(Int32 id, Bool value);
  redov::Result<void> SetInt32(Int32 id, Int32 value);
  redov::Result<void> SetFloat(Int32 id, Float value);
  redov::Result<void> SetVector(Int32 id, const Vector& value);
  redov::Result<void> SetString(Int32 id, const String& value);
  redov::Result<void> SetLink(Int32 id, BaseList2D* node);
  // Stores a deep copy of value (its own id kept) under id.
  redov::Result<void> SetContainer(Int32 id, const BaseContainer& value);
  // Stores a deep copy of value under id.
  redov::Result<void> SetData(Int32 id, const ParameterValue& value);

private:
  struct Entry
  {
    Int32 id = 0;
    ParameterValue value;
  };
  // Containers of up to this many entries are searched in order, without an index.
  static constexpr Int INDEXED_FROM = 16;

  // The entry for id, appended (type NONE) when absent.
  redov::Result<ParameterValue&> FindOrAppend(Int32 id);
  // Position of id's entry, or -1.
  Int FindIndex(Int32 id) const;
  // Makes the index ready for count entries: built (or rebuilt larger) once count passes
  // INDEXED_FROM; out of memory leaves it as it was.
  redov::Result<void> ReserveIndex(Int count);
  // Enters the entry at position into the index (which has room for it).
  void IndexEntry(Int position);
  // Enters every entry into the emptied index.
  void RebuildIndex();

  Int32 _id = 0;
  redov::BaseArray<Entry> _entries;
  // Per slot the position of an entry plus one, 0 for an empty slot; empty while the container is
  // searched in order. Its size is a power of two.
  redov::BaseArray<Int32> _slots;
};
