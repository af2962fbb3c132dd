// The host's migrated modeling command, run through the command framework with a conversion class
// and a command that the test registers: conversion, run, write-back all or nothing, release.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hostcommand/migratedcommand.h"
#include "redov/command/commandexecution.h"
#include "redov/command/legacycommanddata.h"
#include "redov/command/migratedcommandhelper.h"
#include "redov/command/modelingcontextids.h"
#include "redov/core/alloc.h"
#include "redov/core/moduleinit.h"
#include "support/host/hostfixtures.h"
#include "veriri/modelingcommand.h"

using namespace redov;
using namespace testsupport;

namespace
{
// SetUp registers TestConversion under CONVERSION_ID and TestCommand under COMMAND_ID; LegacyRun
// stores CONVERSION_ID in the data, and TestConversion answers COMMAND_ID, so the migrated command
// reaches TestCommand only through the conversion class.
const char* const CONVERSION_ID = "net.zoradero.test.conversion";
const char* const COMMAND_ID = "net.zoradero.test.command";
const Int32 LEGACY_ID = 1000099;
// All selection, hidden-state and data flags of the conversion, as a conversion class asks for them.
const Int64 CONVERT_FLAGS = 0xFFDF;

// What the test's conversion class and command do in one run, and what they saw.
struct Script
{
  // The defaults give a run that converts input, edits every mesh and ends with OK; each table row
  // changes only the fields it needs.
  Bool convertInputFails = false;
  Bool affectPolygons = true;
  // With this default, ConvertOutput answers function-not-implemented, and the "output not
  // converted" row still expects success and write-back.
  std::optional<ERROR_TYPE> convertOutputError = ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED;
  Int commandFailsAfter = -1; // meshes edited before failing
  COMMANDRESULT commandResult = COMMANDRESULT::OK;

  // Counters written by the classes during a run; meshesSeen stays -1 when Execute never reads the
  // input array, so a row can tell that the command was not reached.
  Int convertOutputCalls = 0;
  Int meshesSeen = -1;
};
// The registered classes cannot be handed parameters, so they read and write this global; SetUp
// resets it and each row assigns it before its run.
Script g_script;

// A conversion class that writes the migration settings a modeling conversion writes.
class TestConversion : public CommandConversionClassInterface
{
public:
  // Reads the record from slot 0 of the legacy data and writes the three migration settings in
  // order, returning at the first failure.
  Result<void> ConvertInput(CommandDataInterface* data) const override
  {
    if (g_script.convertInputFails)
      return IllegalArgumentError("TestConversion: refused");
    auto* legacy = dynamic_cast<LegacyCommandDataInterface*>(data);
    ASSIGN_OR_RETURN(const ModelingCommandArgs* record, legacy->GetLegacyRecord<ModelingCommandArgs>(0));
    // Bit 0 of the record's flags is kept and bit 2 is always set: flags 1 give 5, flags 0 give 4.
    const UInt32 contextFlags = (static_cast<UInt32>(record->flags) & 1) | 4;
    RETURN_IF_ERROR(data->SetData(Id(MIGRATION_AFFECTPOLYGONOBJ_ID), Data(g_script.affectPolygons)));
    RETURN_IF_ERROR(data->SetData(Id(MIGRATION_CONVERTFLAGS_ID), Data(CONVERT_FLAGS)));
    return data->SetData(Id(MODELING_CONTEXT_FLAGS_ID), Data(contextFlags));
  }
  Result<void> ExecuteCustomActions(CommandDataInterface*) const override { return OK; }
  Result<void> ConvertOutput(CommandDataInterface*) const override
  {
    // Counted before the outcome is chosen, so every call shows in the rows, failed ones too.
    ++g_script.convertOutputCalls;
    // No error set means success; FUNCTION_NOT_IMPLEMENTED returns that error; any other error
    // type returns an illegal-state error, so the "output fails" row uses ILLEGAL_STATE to match.
    if (!g_script.convertOutputError)
      return OK;
    if (g_script.convertOutputError == ERROR_TYPE::FUNCTION_NOT_IMPLEMENTED)
      return FunctionNotImplementedError("");
    return IllegalStateError("TestConversion: output refused");
  }
  Int32 GetLegacyCommandId() const override { return LEGACY_ID; }
  Id GetCommandId() const override { return Id(COMMAND_ID); }
};

// A command that lifts every vertex of every input mesh by 1 in y, failing midway when asked.
class TestCommand : public CommandClassInterface
{
public:
  COMMANDSTATE GetState(CommandDataInterface*) const override { return COMMANDSTATE::ENABLED; }
  // Takes the mesh array the framework put into the data as input objects and lifts each vertex.
  Result<COMMANDRESULT> Execute(CommandDataInterface* data) const override
  {
    ASSIGN_OR_RETURN(const Data input, data->GetData(Id(MODELING_CONTEXT_INPUTOBJECTS_ID)));
    ASSIGN_OR_RETURN(const MeshObjectArrayRef meshes, input.Get<MeshObjectArrayRef>());
    // Recorded before the loop, so a run that fails midway still reports the mesh count, as the
    // "command fails midway" row expects with 2.
    g_script.meshesSeen = meshes->GetCount();
    for (Int index = 0; index < meshes->GetCount(); ++index)
    {
      // With commandFailsAfter 1, mesh 0 is already lifted when the error returns; the row still
      // expects both objects unchanged, so a partial edit must not reach them.
      if (index == g_script.commandFailsAfter)
        return UnknownError("TestCommand: failed midway");
      MeshObjectInterface& mesh = *(*meshes)[index];
      for (Int vertex = 0; vertex < mesh.GetVertexCount(); ++vertex)
        RETURN_IF_ERROR(mesh.SetVertexPosition(vertex, mesh.GetVertexPosition(vertex) + Vector(0, 1, 0)));
    }
    // OK or SKIP as scripted; with SKIP the row expects the lifted meshes not to be written back.
    return g_script.commandResult;
  }
};

// The points of object.
std::vector<Vector> PointsOf(const PolygonObject& object)
{
  // Copies the points so that a later comparison is by value and not affected by edits to the
  // object.
  return std::vector<Vector>(object.GetPointR(), object.GetPointR() + object.GetPointCount());
}

// points lifted by 1 in y.
std::vector<Vector> Lifted(std::vector<Vector> points)
{
  // Works on its own copy, so before stays the untouched reference.
  for (Vector& point : points)
    point.y += 1;
  return points;
}

// Two quad strips in a document, the legacy record naming them and legacy command data holding it.
struct LegacyRun
{
  // Two strips of 2 and 3 quads go into the document; their points are recorded in before, and the
  // legacy record names the document and an array of both objects.
  LegacyRun()
  {
    document = MakeDocument();
    for (Int32 count : {2, 3})
    {
      // release ends the smart pointer's hold before the object goes into the document, so it is
      // not freed at the end of this loop; objects keeps plain pointers.
      PolygonObject* object = MakeQuadStrip(count).release();
      document->InsertObjectLast(object);
      objects.push_back(object);
      before.push_back(PointsOf(*object));
    }
    array = AtomArray::Alloc();
    for (PolygonObject* object : objects)
      array->Append(object);
    record.document = document.get();
    record.objects = array;
    // The data is of the modeling legacy class, which is what TestConversion and the migrated
    // command read the record from.
    data = CreateLegacyCommandData(Id(LEGACYCOMMANDDATA_MODELING_CLASS_ID)).GetValue();
    EXPECT_TRUE(data->SetLegacyData(&record, 0).IsOk());
    EXPECT_TRUE(data->SetData(Id(MIGRATION_CONVERSIONCLASSID_ID), Data(Id(CONVERSION_ID))).IsOk());
  }
  ~LegacyRun()
  {
    // Slot 0 is cleared before the array is freed and before record goes with the run, so the data
    // never points at a gone record.
    static_cast<void>(data->SetLegacyData(nullptr, 0));
    AtomArray::Free(array);
  }

  // Runs the migrated command on the data.
  Result<COMMANDRESULT> Invoke() { return CommandExecution::Invoke(Id(MIGRATED_MODELING_COMMAND_ID), data); }

  // True when every object holds points (one list per object).
  Bool ObjectsHold(const std::vector<std::vector<Vector>>& points) const
  {
    // Expects points to hold at least one list per object, in the order of objects.
    for (std::size_t index = 0; index < objects.size(); ++index)
    {
      if (PointsOf(*objects[index]) != points[index])
        return false;
    }
    return true;
  }
  // What the objects must hold after a full write-back: before, with each point lifted by 1 in y.
  std::vector<std::vector<Vector>> LiftedPoints() const
  {
    std::vector<std::vector<Vector>> lifted;
    for (const auto& points : before)
      lifted.push_back(Lifted(points));
    return lifted;
  }

  HostPtr<BaseDocument> document;
  std::vector<PolygonObject*> objects;
  std::vector<std::vector<Vector>> before;
  // Holds the same pointers as objects; it does not own them, and the destructor frees only the
  // array.
  AtomArray* array = nullptr;
  // Its flags are set by each row after construction, since ConvertInput reads them only when the
  // run starts.
  ModelingCommandArgs record;
  LegacyCommandDataRef data;
};

class MigratedCommandTest : public testing::Test
{
protected:
  // The framework module is initialised before the registries are used; the script is reset first
  // so that no earlier test's counters remain.
  void SetUp() override
  {
    g_script = Script();
    ASSERT_TRUE(InitModule(COMMAND_FRAMEWORK_ID).IsOk());
    ASSERT_TRUE(RegisterMigratedModelingCommand().IsOk());
    ASSERT_TRUE(GetRegistry(Id(COMMAND_CONVERSION_CLASS_REGISTRY_ID))
                  ->InsertEntry(Id(CONVERSION_ID), NewObject<TestConversion>().GetValue())
                  .IsOk());
    ASSERT_TRUE(GetRegistry(Id(COMMAND_CLASS_REGISTRY_ID))
                  ->InsertEntry(Id(COMMAND_ID), NewObject<TestCommand>().GetValue())
                  .IsOk());
  }
  // Undoes SetUp in reverse order; erasing an entry that a row already removed is tolerated here.
  void TearDown() override
  {
    FindRegistry(Id(COMMAND_CLASS_REGISTRY_ID))->EraseEntry(Id(COMMAND_ID));
    FindRegistry(Id(COMMAND_CONVERSION_CLASS_REGISTRY_ID))->EraseEntry(Id(CONVERSION_ID));
    UnregisterMigratedModelingCommand();
    FreeModule(COMMAND_FRAMEWORK_ID);
  }
};

// Each row gives a script, the record flags and the expected error, write-back, undo count, meshes
// seen and ConvertOutput calls.
TEST_F(MigratedCommandTest, WritesBackOnlyARunThatEndsWell)
{
  const Script plain;
  const struct
  {
    const char* name;
    Script script;
    MODELINGCOMMANDFLAGS flags;
    std::optional<ERROR_TYPE> error;
    Bool written;
    Int32 undoEntries;
    Int meshesSeen;
    // Failed input conversion never reaches the command (-1, 0); a command error skips
    // ConvertOutput (0); not affecting polygon objects hands the command an empty array (0) yet
    // still calls ConvertOutput.
    Int convertOutputCalls;
  } rows[] = {
    {"output not converted", plain, MODELINGCOMMANDFLAGS::NONE, std::nullopt, true, 0, 2, 1},
    {"output converted", {.convertOutputError = std::nullopt}, MODELINGCOMMANDFLAGS::NONE, std::nullopt, true, 0, 2, 1},
    {"undo asked", plain, MODELINGCOMMANDFLAGS::CREATEUNDO, std::nullopt, true, 2, 2, 1},
    {"output fails",
     {.convertOutputError = ERROR_TYPE::ILLEGAL_STATE},
     MODELINGCOMMANDFLAGS::CREATEUNDO,
     ERROR_TYPE::ILLEGAL_STATE,
     false,
     0,
     2,
     1},
    {"input refused",
     {.convertInputFails = true},
     MODELINGCOMMANDFLAGS::NONE,
     ERROR_TYPE::ILLEGAL_ARGUMENT,
     false,
     0,
     -1,
     0},
    {"command fails midway",
     {.commandFailsAfter = 1},
     MODELINGCOMMANDFLAGS::CREATEUNDO,
     ERROR_TYPE::UNKNOWN,
     false,
     0,
     2,
     0},
    {"command skips", {.commandResult = COMMANDRESULT::SKIP}, MODELINGCOMMANDFLAGS::NONE, std::nullopt, false, 0, 2, 1},
    {"polygon objects not affected",
     {.affectPolygons = false},
     MODELINGCOMMANDFLAGS::NONE,
     std::nullopt,
     false,
     0,
     0,
     1},
  };
  // Each row builds a fresh LegacyRun, so no row sees objects lifted by an earlier one.
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    g_script = row.script;
    LegacyRun run;
    run.record.flags = row.flags;
    const Result<COMMANDRESULT> ran = run.Invoke();
    // Successful rows must also pass on the command's own result, OK or SKIP.
    if (!row.error)
    {
      ASSERT_TRUE(ran.IsOk()) << ran.GetError().ToString();
      EXPECT_EQ(ran.GetValue(), row.script.commandResult);
    }
    else
      EXPECT_TRUE(ran.GetError().Is(*row.error)) << ran.GetError().ToString();
    // Either every object is lifted or none is; no row accepts a partial edit.
    EXPECT_TRUE(run.ObjectsHold(row.written ? run.LiftedPoints() : run.before));
    EXPECT_EQ(run.document->GetUndoCount(), row.undoEntries);
    EXPECT_EQ(g_script.meshesSeen, row.meshesSeen);
    EXPECT_EQ(g_script.convertOutputCalls, row.convertOutputCalls);
    // After every run, failed or not, the input meshes are removed from the data and no extra
    // reference to the data remains.
    EXPECT_TRUE(run.data->GetData(Id(MODELING_CONTEXT_INPUTOBJECTS_ID)).IsError()) << "no mesh stays in the data";
    EXPECT_EQ(run.data->GetReferenceCount(), 1);
  }
}

// Each row spoils one precondition; the run must fail with the given error and leave the points as
// before.
TEST_F(MigratedCommandTest, RefusesDataItCannotRunAndLeavesTheObjects)
{
  const struct
  {
    const char* name;
    void (*spoil)(LegacyRun& run);
    ERROR_TYPE error;
  } rows[] = {
    {"no conversion class id",
     [](LegacyRun& run) { ASSERT_TRUE(run.data->SetData(Id(MIGRATION_CONVERSIONCLASSID_ID), Data()).IsOk()); },
     ERROR_TYPE::ILLEGAL_ARGUMENT},
    {"conversion class id not an Id",
     [](LegacyRun& run) { ASSERT_TRUE(run.data->SetData(Id(MIGRATION_CONVERSIONCLASSID_ID), Data(UInt32(1))).IsOk()); },
     ERROR_TYPE::ILLEGAL_ARGUMENT},
    {"unregistered conversion class",
     [](LegacyRun& run) {
       ASSERT_TRUE(run.data->SetData(Id(MIGRATION_CONVERSIONCLASSID_ID), Data(Id("net.zoradero.test.none"))).IsOk());
     },
     ERROR_TYPE::ILLEGAL_ARGUMENT},
    {"command not registered",
     [](LegacyRun&) { FindRegistry(Id(COMMAND_CLASS_REGISTRY_ID))->EraseEntry(Id(COMMAND_ID)); },
     ERROR_TYPE::ILLEGAL_ARGUMENT},
    {"no record", [](LegacyRun& run) { ASSERT_TRUE(run.data->SetLegacyData(nullptr, 0).IsOk()); },
     ERROR_TYPE::ILLEGAL_STATE},
    {"undo refused",
     [](LegacyRun& run) {
       // Undo is asked for so that the document's refusal falls inside the run; the row expects an
       // unknown error and untouched objects.
       run.record.flags = MODELINGCOMMANDFLAGS::CREATEUNDO;
       run.document->SetUndoFailAt(2);
     },
     ERROR_TYPE::UNKNOWN},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Rebuilds the fixture per row because the "command not registered" row erases a registry
    // entry that later rows need.
    TearDown();
    SetUp();
    LegacyRun run;
    row.spoil(run);
    const Result<COMMANDRESULT> ran = run.Invoke();
    ASSERT_TRUE(ran.IsError());
    EXPECT_TRUE(ran.GetError().Is(row.error)) << ran.GetError().ToString();
    EXPECT_TRUE(run.ObjectsHold(run.before));
  }
  // Data of another class, and no data at all.
  const CommandDataRef plain = CreateCommandData(Id(COMMANDDATA_CLASS_ID)).GetValue();
  // Command data not of the legacy class is an illegal argument; no data at all is a null-pointer
  // error.
  EXPECT_TRUE(
    CommandExecution::Invoke(Id(MIGRATED_MODELING_COMMAND_ID), plain).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  EXPECT_TRUE(CommandExecution::Invoke(Id(MIGRATED_MODELING_COMMAND_ID), nullptr).GetError().Is(ERROR_TYPE::NULLPTR));
}

// Every allocation of a run made to fail in turn: the run either fails and leaves every object as it
// was, or succeeds with every object written; nothing leaks either way.
TEST_F(MigratedCommandTest, AFailedAllocationLeavesEveryObjectAsItWas)
{
  // Makes the nth allocation of the run fail, for n = 1, 2, and so on, until a run no longer hits
  // a failing allocation and succeeds.
  Int failures = 0;
  for (Int nth = 1;; ++nth)
  {
    SCOPED_TRACE(nth);
    LegacyRun run;
    run.record.flags = MODELINGCOMMANDFLAGS::CREATEUNDO;
    // Holds a value so it can be assigned inside the inner scope; that scope ends before the
    // checks, so the checks' own allocations do not fail.
    Result<COMMANDRESULT> ran = COMMANDRESULT::OK;
    {
      AllocFailureScope failure(nth);
      ran = run.Invoke();
    }
    if (ran.IsOk())
    {
      EXPECT_TRUE(run.ObjectsHold(run.LiftedPoints()));
      break;
    }
    ++failures;
    EXPECT_TRUE(run.ObjectsHold(run.before)) << ran.GetError().ToString();
    EXPECT_TRUE(run.data->GetData(Id(MODELING_CONTEXT_INPUTOBJECTS_ID)).IsError());
    // Stops the loop if no allocation count ever lets the run through.
    ASSERT_LT(nth, 100000) << "the run never succeeds";
  }
  // A run makes more than ten allocations that can fail, and each of them is covered.
  EXPECT_GT(failures, 10);
}
} // namespace

namespace
{
// The command is only present while its module is initialised, and registering it a second time is
// refused with an illegal-state error.
TEST(MigratedCommandRegistration, TheHybridLayerOffersTheCommandAndNoConversionRecordOfTheModule)
{
  const Id commandId(MIGRATED_MODELING_COMMAND_ID);
  EXPECT_EQ(FindCommandClass(commandId), nullptr);
  ASSERT_TRUE(InitModule(MIGRATED_COMMAND_FRAMEWORK_ID).IsOk());
  EXPECT_NE(dynamic_cast<MigratedModelingCommand*>(FindCommandClass(commandId)), nullptr);
  EXPECT_TRUE(RegisterMigratedModelingCommand().GetError().Is(ERROR_TYPE::ILLEGAL_STATE)) << "the id is taken";
  FreeModule(MIGRATED_COMMAND_FRAMEWORK_ID);
  EXPECT_EQ(FindCommandClass(commandId), nullptr);
  // The conversion code the command layer links lists none of the module's init records.
  for (const char* unit : {"source/utils/syncflags", "source/utils/meshobject_sync"})
    EXPECT_EQ(FindModuleInitRecord("net.zidavirav.zoradero", unit), nullptr) << unit;
}
} // namespace
