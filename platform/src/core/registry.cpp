/*
 * Holds named registries of reference-counted objects keyed by id. InsertEntry refuses a null
 * object or a key already present, and FindEntry returns a plain pointer or null. The registries
 * live in one process-wide map guarded by a mutex.
 */
#include "redov/core/registry.h"

#include <mutex>

namespace redov
{

Result<void> Registry::InsertEntry(const Id& key, StrongRef<RefCounted> object)
{
  if (!object)
    return NullptrError(FormatString("@: null object for @ in @", "InsertEntry", key, _id));
  Bool created = false;
  ASSIGN_OR_RETURN(auto& entry, _entries.FindOrCreateEntry(key, created, std::move(object)));
  if (!created)
    return IllegalStateError(FormatString("@: @ is already registered in @", "InsertEntry", entry.GetKey(), _id));
  return OK;
}

RefCounted* Registry::FindEntry(const Id& key) const
{
  const StrongRef<RefCounted>* object = _entries.Find(key);
  return object ? object->Get() : nullptr;
}

namespace
{
std::mutex g_registriesMutex;

// The registries by id; made on first use and kept until the process ends.
HashMap<Id, Registry>& Registries()
{
  static HashMap<Id, Registry> registries;
  return registries;
}
} // namespace

Result<Registry&> GetRegistry(const Id& id)
{
  std::lock_guard lock(g_registriesMutex);
  // The registry is made here, under its own id, on first request. FindRegistry never makes one.
  return Registries().FindOrInsert(id, id);
}

Registry* FindRegistry(const Id& id)
{
  std::lock_guard lock(g_registriesMutex);
  return Registries().Find(id);
}

} // namespace redov
