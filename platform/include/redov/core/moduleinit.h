// The module init list: per-unit init and free callbacks that the module loader runs.
#pragma once

#include <string_view>

#include "redov/core/result.h"
#include "redov/core/staticlist.h"

namespace redov
{

// Called when a module is initialised; an error stops the module's initialisation.
using ModuleInitCallback = Result<void> (*)();

// Called when a module is freed (also after a later record's init failed).
using ModuleFreeCallback = void (*)();

// A static record {module, source unit, init callback or none, free callback or none}.
// Constructing it appends it to the process-wide init list; destroying it removes it. Define
// records at namespace scope, so that loading a library lists its records before anything runs.
class ModuleInitRecord : public StaticListNode<ModuleInitRecord>
{
public:
  ModuleInitRecord(const char* module, const char* unit, ModuleInitCallback init, ModuleFreeCallback free);
  ~ModuleInitRecord();
  ModuleInitRecord(const ModuleInitRecord&) = delete;
  ModuleInitRecord& operator=(const ModuleInitRecord&) = delete;

  const char* GetModule() const { return _module; }
  const char* GetUnit() const { return _unit; }
  ModuleInitCallback GetInit() const { return _init; }
  ModuleFreeCallback GetFree() const { return _free; }

private:
  const char* _module;
  const char* _unit;
  ModuleInitCallback _init;
  ModuleFreeCallback _free;
};

// The callbacks below run with the list locked: they must not load libraries or touch the list.

// Resolves module's declarations (declaration.h), then runs the init callbacks of module's records
// in list order. When one fails, the free callbacks of the records before it run in reverse order,
// the declarations are released and its error is returned.
Result<void> InitModule(std::string_view module);

// Runs the free callbacks of module's records in reverse list order, then releases module's
// declarations.
void FreeModule(std::string_view module);

// Number of records of module in the list.
Int GetModuleInitRecordCount(std::string_view module);

// The first record of module for unit, or null.
const ModuleInitRecord* FindModuleInitRecord(std::string_view module, std::string_view unit);

} // namespace redov
