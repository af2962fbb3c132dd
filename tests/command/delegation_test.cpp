// The hand-over from a front end to the migrated command: what the command data holds for each
// caller, and that every failure is returned with everything made for the call released and the
// command data's pointer to the record cleared.
#include <functional>
#include <optional>
#include <vector>

#include "command_fixture.h"
#include "recording_command.h"
#include "redov/command/commandexecution.h"
#include "redov/command/migratedcommandhelper.h"
#include "redov/core/alloc.h"
#include "redov/core/objectclass.h"
#include "support/host/hostfixtures.h"
#include "tools/zoradero_command_delegation.h"
#include "tools/zoradero_command_ids.h"
#include "veriri/modelingcommand.h"

using namespace redov;
using namespace commandtest;
using testsupport::HostPtr;

namespace
{
// Legacy command data without record slots.
class SlotlessLegacyData : public DataDictionaryOf<LegacyCommandDataInterface>
{
public:
  // Reports zero slots and refuses every read and write with the index error, so a storing failure
  // can be driven through delegation.
  Int GetLegacyDataCount() const override { return 0; }
  Result<void*> GetLegacyData(Int) const override { return IllegalArgumentError("Invalid legacy data index"); }
  Result<void> SetLegacyData(void*, Int) override { return IllegalArgumentError("Invalid legacy data index"); }
};

Result<StrongRef<ClassObject>> MakeSlotlessLegacyData()
{
  // An allocation failure is passed back from the factory. The ref is widened to the ClassObject
  // ref that the factory returns.
  ASSIGN_OR_RETURN(StrongRef<SlotlessLegacyData> data, NewObject<SlotlessLegacyData>());
  return StrongRef<ClassObject>(std::move(data));
}

SelectionIndexList Selections(std::initializer_list<Int32> numbers)
{
  SelectionIndexList list;
  // Each Append can fail, hence the EXPECT; the list keeps the given order.
  for (Int32 n : numbers)
    EXPECT_TRUE(list.Append(n).IsOk());
  return list;
}

// A document, a parameter container and one quad, with the recording command in place of the
// host's migrated command.
class Delegation : public RecordingCommandTest
{
public:
  Result<void> Delegate(const SelectionIndexList& selections, Bool usingToolIds)
  {
    // The recording command stands in the migrated command's place and keeps what each call
    // received in its calls list.
    return DelegateToCommand(document.get(), &parameters, object.get(), selections, usingToolIds);
  }

  HostPtr<BaseDocument> document = testsupport::MakeDocument();
  BaseContainer parameters;
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(1);
};
} // namespace

TEST_F(Delegation, CommandDataHoldsTheCallersRequest)
{
  struct Row
  {
    const char* name;
    SelectionIndexList selections;
    bool usingToolIds;
    std::vector<UInt32> stored;
  };
  // Selections reach the command data as UInt32 values in the given order. A -1 becomes 0xFFFFFFFF
  // through the unsigned conversion, the value the thickening command ends the list at.
  const Row rows[] = {
    {"generator, no links", Selections({}), false, {}},
    {"generator, first tag linked", Selections({2}), false, {2}},
    {"generator, two tags", Selections({3, 2}), false, {3, 2}},
    {"tool, current selection", Selections({0}), true, {0}},
    {"tool, no selection", Selections({}), true, {}},
    {"a list ended by -1", Selections({2, -1}), false, {2, 0xFFFFFFFF}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    command->calls.clear();
    const Result<void> result = Delegate(row.selections, row.usingToolIds);
    ASSERT_TRUE(result.IsOk()) << ErrorOf(result);
    ASSERT_EQ(command->calls.size(), 1u);
    const Seen& seen = command->calls[0];
    EXPECT_EQ(seen.document, document.get());
    EXPECT_EQ(seen.container, &parameters);
    // The quad travels in the object array, not in the record's single-object field, and no result
    // array is passed.
    EXPECT_EQ(seen.object, nullptr);
    EXPECT_EQ(seen.mode, MODELINGCOMMANDMODE::ALL);
    EXPECT_EQ(seen.flags, MODELINGCOMMANDFLAGS::NONE);
    EXPECT_EQ(seen.objects, std::vector<BaseList2D*>{object.get()});
    EXPECT_EQ(seen.result, nullptr);
    EXPECT_TRUE(seen.conversionClass == Id(ZORADERO_COMMAND_CONVERSION_ID));
    EXPECT_EQ(seen.selections, row.stored);
    EXPECT_EQ(seen.usingToolIds, row.usingToolIds);
    // After the call the command data must no longer point at the record that the delegation built
    // for it.
    EXPECT_TRUE(RecordPointerCleared(*command));
  }
}

TEST_F(Delegation, EveryFailureIsReturnedAndNothingIsInvokedAfterIt)
{
  struct Row
  {
    const char* name;
    std::function<void(Delegation&)> spoil;
    ERROR_TYPE type;
    const char* message; // null: any message
    bool invoked;
  };
  // Each row breaks one thing the delegation needs. The command has been invoked only in the row
  // where the command itself fails.
  const Row rows[] = {
    {"object array cannot be made", [](Delegation&) { AtomArray::SetAllocFails(true); }, ERROR_TYPE::OUT_OF_MEMORY,
     nullptr, false},
    {"no conversion class serves the legacy id", [](Delegation&) { FreeModule(MODULE_ID); },
     ERROR_TYPE::ILLEGAL_ARGUMENT, nullptr, false},
    {"no legacy command data class", [](Delegation&) { UndeclareClass(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID)); },
     ERROR_TYPE::NULLPTR, nullptr, false},
    {"legacy command data without a record slot",
     [](Delegation&) {
       // The modeling class is replaced by one without slots, so storing the record fails.
       UndeclareClass(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID));
       ASSERT_TRUE(DeclareClass(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID), &MakeSlotlessLegacyData).IsOk());
     },
     ERROR_TYPE::ILLEGAL_ARGUMENT, "Invalid legacy data index", false},
    {"no migrated command", [](Delegation&) { RemoveMigratedCommand(); }, ERROR_TYPE::ILLEGAL_ARGUMENT, nullptr, false},
    {"the command fails",
     [](Delegation& d) { d.command->failWith = IllegalStateError("ZoraderoMesh GenerateOffset: failed"); },
     ERROR_TYPE::ILLEGAL_STATE, "ZoraderoMesh GenerateOffset: failed", true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh framework and module.
    TearDown();
    SetUp();
    row.spoil(*this);
    const Result<void> result = Delegate(Selections({2}), false);
    ASSERT_TRUE(result.IsError());
    EXPECT_EQ(result.GetError().GetType(), row.type) << ErrorOf(result);
    if (row.message)
    {
      EXPECT_EQ(result.GetError().GetMessage(), row.message);
    }
    EXPECT_EQ(command->calls.size(), row.invoked ? 1u : 0u);
    // The record pointer must be cleared on every failure path, including those before the command
    // runs.
    EXPECT_TRUE(RecordPointerCleared(*command));
  }
}

TEST_F(Delegation, AllocationFailureAtEveryStepIsOutOfMemoryAndReleasesEverything)
{
  const SelectionIndexList selections = Selections({0, 2});
  // The allocations of one successful delegation are counted first, and then each one is made to
  // fail in turn.
  const Int before = GetAllocCount();
  ASSERT_TRUE(Delegate(selections, true).IsOk());
  const Int allocations = GetAllocCount() - before;
  ASSERT_GT(allocations, 0);
  Int failures = 0;
  for (Int step = 1; step <= allocations; ++step)
  {
    SCOPED_TRACE("allocation " + std::to_string(step));
    command->calls.clear();
    // Resetting kept and calls makes every step start from the same state as the counted run.
    command->kept = CommandDataRef();
    Result<void> result = OK;
    {
      AllocFailureScope failure(step);
      result = Delegate(selections, true);
    }
    if (result.IsError())
    {
      ++failures;
      EXPECT_EQ(result.GetError().GetType(), ERROR_TYPE::OUT_OF_MEMORY) << ErrorOf(result);
      EXPECT_TRUE(command->calls.empty());
    }
    // An allocation failure must also leave the record pointer cleared.
    EXPECT_TRUE(RecordPointerCleared(*command));
  }
  // No allocation of the delegation has a way around its failure.
  EXPECT_EQ(failures, allocations);
}
