// Legacy command data: a command data object that also carries pointers to records of the host's
// older command form, which conversion classes read.
#pragma once

#include "redov/command/datadictionary.h"

namespace redov
{

// Class of the legacy command data of modeling commands: one record slot, index 0.
inline const char* const LEGACYCOMMANDDATA_MODELING_CLASS_ID = "net.redov.legacycommanddata.modeling";

// A command data object with a fixed number of record slots. The object never owns the records:
// whoever stores a pointer keeps the record alive while it is stored and clears the slot
// (SetLegacyData(nullptr, index)) before the record goes.
class LegacyCommandDataInterface : public CommandDataInterface
{
public:
  // Number of record slots.
  virtual Int GetLegacyDataCount() const = 0;
  // The record pointer in slot index: an illegal-argument error "Invalid legacy data index" when
  // index is not below the count, an illegal-state error "legacy data ss nullptr" when the slot is empty.
  virtual Result<void*> GetLegacyData(Int index) const = 0;
  // Stores record (null empties the slot) in slot index: an illegal-argument error
  // "Invalid legacy data index" when index is not below the count.
  virtual Result<void> SetLegacyData(void* record, Int index) = 0;

  // The record in slot index as a T (the caller knows what it stored); the errors of GetLegacyData.
  template <typename T>
  Result<T*> GetLegacyRecord(Int index) const
  {
    ASSIGN_OR_RETURN(void* record, GetLegacyData(index));
    return static_cast<T*>(record);
  }
};

using LegacyCommandDataRef = StrongRef<LegacyCommandDataInterface>;

// A new object of the legacy command data class classId; the errors of CreateCommandData.
inline Result<LegacyCommandDataRef> CreateLegacyCommandData(const Id& classId)
{
  return CreateCommandData<LegacyCommandDataInterface>(classId);
}

} // namespace redov
