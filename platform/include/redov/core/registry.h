// Registries: process-wide tables of reference-counted objects keyed by Id.
#pragma once

#include "redov/core/hashmap.h"
#include "redov/core/id.h"
#include "redov/core/strongref.h"

namespace redov
{

// Id of the registry of platform interfaces (for example the geometry utilities).
inline const char* const INTERFACE_REGISTRY_ID = "net.redov.registry.interfaces";

// Id of the registry of named data types (enumerations and other types registered by name).
inline const char* const DATATYPE_REGISTRY_ID = "net.redov.registry.datatypes";

// Entries keyed by Id, iterated in insertion order. Entries are inserted and erased while modules
// load and unload, on one thread; lookups may come from any thread in between.
class Registry
{
public:
  using Entry = HashMap<Id, StrongRef<RefCounted>>::Entry;

  explicit Registry(Id id) : _id(std::move(id)) {}

  // The registry's own id.
  const Id& GetId() const { return _id; }

  // Adds object under key; an illegal-state error when key is taken, out of memory when full.
  Result<void> InsertEntry(const Id& key, StrongRef<RefCounted> object);

  // Removes the entry of key and its reference; true when there was one.
  Bool EraseEntry(const Id& key) { return _entries.Erase(key); }

  // The object under key, or null.
  RefCounted* FindEntry(const Id& key) const;

  // The object under key when it is a T; null when absent or of another type.
  template <typename T>
  T* Find(const Id& key) const
  {
    return dynamic_cast<T*>(FindEntry(key));
  }

  // Number of entries.
  Int GetCount() const { return _entries.GetCount(); }

  // Entries in insertion order: entry.GetKey() is the Id, entry.GetValue() the reference.
  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

private:
  Id _id;
  HashMap<Id, StrongRef<RefCounted>> _entries;
};

// The process-wide registry with id, made empty on first request; out of memory when it cannot be made.
Result<Registry&> GetRegistry(const Id& id);

// The process-wide registry with id, or null when none was requested yet.
Registry* FindRegistry(const Id& id);

// The object under key in registry id when it is a T; null when absent or of another type.
template <typename T>
T* FindRegistryEntry(const Id& registryId, const Id& key)
{
  Registry* registry = FindRegistry(registryId);
  return registry ? registry->Find<T>(key) : nullptr;
}

} // namespace redov
