/*
 * Runs the init and free callbacks that a named module's units register. Each ModuleInitRecord
 * links itself into a process-wide list when constructed. InitModule resolves the module's
 * declarations first, then calls its records' init callbacks in list order. On the first failure
 * it frees the records before the failed one in reverse order and releases the declarations.
 * FreeModule frees all of the module's records from the end of the list back, then releases the
 * declarations.
 */
#include "redov/core/moduleinit.h"

#include "redov/core/declaration.h"

namespace redov
{

namespace
{
constinit StaticList<ModuleInitRecord> g_records;

// True when record belongs to module.
Bool BelongsTo(const ModuleInitRecord& record, std::string_view module) { return module == record.GetModule(); }

// Runs the free callbacks of module's records from last back to the first of the list (list locked).
void FreeBackwardsFrom(const ModuleInitRecord* last, std::string_view module)
{
  for (const ModuleInitRecord* record = last; record; record = record->GetPrevious())
  {
    if (BelongsTo(*record, module) && record->GetFree())
      record->GetFree()();
  }
}
} // namespace

ModuleInitRecord::ModuleInitRecord(const char* module, const char* unit, ModuleInitCallback init,
                                   ModuleFreeCallback free)
  : _module(module), _unit(unit), _init(init), _free(free)
{
  g_records.Link(this);
}

ModuleInitRecord::~ModuleInitRecord() { g_records.Unlink(this); }

Result<void> InitModule(std::string_view module)
{
  RETURN_IF_ERROR(ResolveDeclarations(module));
  std::lock_guard lock(g_records.GetMutex());
  for (const ModuleInitRecord* record = g_records.GetFirst(); record; record = record->GetNext())
  {
    if (!BelongsTo(*record, module) || !record->GetInit())
      continue;
    Result<void> result = record->GetInit()();
    if (result.IsError())
    {
      // The walk starts at the record before the failed one, so the failed record's free is never
      // called, and only records earlier in the list are freed.
      FreeBackwardsFrom(record->GetPrevious(), module);
      ReleaseDeclarations(module);
      return result;
    }
  }
  return OK;
}

void FreeModule(std::string_view module)
{
  {
    std::lock_guard lock(g_records.GetMutex());
    FreeBackwardsFrom(g_records.GetLast(), module);
  }
  // As in InitModule, the declarations are handled outside the list lock, here after it is
  // dropped.
  ReleaseDeclarations(module);
}

Int GetModuleInitRecordCount(std::string_view module)
{
  std::lock_guard lock(g_records.GetMutex());
  Int count = 0;
  for (const ModuleInitRecord* record = g_records.GetFirst(); record; record = record->GetNext())
    count += BelongsTo(*record, module) ? 1 : 0;
  return count;
}

const ModuleInitRecord* FindModuleInitRecord(std::string_view module, std::string_view unit)
{
  std::lock_guard lock(g_records.GetMutex());
  for (const ModuleInitRecord* record = g_records.GetFirst(); record; record = record->GetNext())
  {
    if (BelongsTo(*record, module) && unit == record->GetUnit())
      return record;
  }
  return nullptr;
}

} // namespace redov
