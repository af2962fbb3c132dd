// Legacy command data of modeling commands: a data dictionary with one record slot.
#include "redov/command/legacycommanddata.h"

#include "commanddataclasses.h"

namespace redov
{

namespace
{
// The legacy command data class of modeling commands: one slot for a ModelingCommandArgs record.
class ModelingLegacyCommandData : public DataDictionaryOf<LegacyCommandDataInterface>
{
public:
  Int GetLegacyDataCount() const override { return SLOT_COUNT; }

  Result<void*> GetLegacyData(Int index) const override
  {
    if (index < 0 || index >= SLOT_COUNT)
      return IllegalArgumentError("Invalid legacy data index");
    if (!_records[index])
      return IllegalStateError("legacy data ss nullptr");
    return _records[index];
  }

  Result<void> SetLegacyData(void* record, Int index) override
  {
    if (index < 0 || index >= SLOT_COUNT)
      return IllegalArgumentError("Invalid legacy data index");
    _records[index] = record;
    return OK;
  }

private:
  static constexpr Int SLOT_COUNT = 1;
  void* _records[SLOT_COUNT] = {};
};
} // namespace

Result<StrongRef<ClassObject>> MakeModelingLegacyCommandData()
{
  ASSIGN_OR_RETURN(StrongRef<ModelingLegacyCommandData> data, NewObject<ModelingLegacyCommandData>());
  return StrongRef<ClassObject>(std::move(data));
}

} // namespace redov
