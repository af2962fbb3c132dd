// Data dictionaries: typed values keyed by Id, and the command data object that carries a command's
// settings and context from its caller to the command.
#pragma once

#include "redov/command/data.h"
#include "redov/core/hashmap.h"
#include "redov/core/objectclass.h"

namespace redov
{

// Values keyed by Id.
class DataDictionaryObjectInterface
{
public:
  virtual ~DataDictionaryObjectInterface() = default;

  // The value stored under key; an illegal-argument error "... no data under <key>" when none is.
  virtual Result<Data> GetData(const Id& key) const = 0;
  // Stores value under key, replacing what was there (an empty value erases the entry); out of
  // memory keeps the dictionary as it was.
  virtual Result<void> SetData(const Id& key, Data value) = 0;
};

// The object handed to commands and conversion classes: a data dictionary made through a class.
class CommandDataInterface : public ClassObject, public DataDictionaryObjectInterface
{
};

using CommandDataRef = StrongRef<CommandDataInterface>;

// Data dictionary storage for an interface derived from CommandDataInterface: entries kept in a
// hash map, in insertion order.
template <typename INTERFACE>
class DataDictionaryOf : public INTERFACE
{
public:
  Result<Data> GetData(const Id& key) const override
  {
    const Data* value = _entries.Find(key);
    if (!value)
      return IllegalArgumentError(FormatString("@: no data under @", "GetData", key));
    return *value;
  }

  Result<void> SetData(const Id& key, Data value) override
  {
    if (value.IsEmpty())
    {
      _entries.Erase(key);
      return OK;
    }
    return _entries.Set(key, std::move(value));
  }

  // Number of entries.
  Int GetCount() const { return _entries.GetCount(); }

private:
  HashMap<Id, Data> _entries;
};

// A plain command data object.
using DataDictionary = DataDictionaryOf<CommandDataInterface>;

// Id of the command framework, whose init record declares the command data classes.
inline const char* const COMMAND_FRAMEWORK_ID = "net.redov.command.framework";

// Id of the class of plain command data objects (DataDictionary), declared by the command framework.
inline const char* const COMMANDDATA_CLASS_ID = "net.redov.commanddata.base";

// A new object of the declared command data class classId as a T; the null-pointer error when no
// such class is declared, illegal state when the class makes no T, or the class's error.
template <typename T = CommandDataInterface>
Result<StrongRef<T>> CreateCommandData(const Id& classId)
{
  ObjectClass* dataClass = FindClass(classId);
  if (!dataClass)
    return NullptrError(FormatString("@: no class @", "CreateCommandData", classId));
  return dataClass->CreateInstanceAs<T>();
}

} // namespace redov
