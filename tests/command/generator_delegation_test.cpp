// The generator of the modeling-command build: each polygon clone is handed to the migrated command
// with the generator's parameters and the linked selections; every failure of the hand-over is
// reported and answered with the cache or an empty null, leaking nothing.
#include "frontend/generator_fixture.h"
#include "recording_command.h"

using namespace redov;
using namespace commandtest;
using namespace testsupport;

namespace
{
constexpr Int32 LINKCOUNT = 3113;
constexpr Int32 FIRSTLINK = 2114;

// The registered generator, the command framework, the module's command classes and the recording
// command in place of the host's migrated command.
class GeneratorDelegation : public GeneratorTest
{
protected:
  void SetUp() override
  {
    GeneratorTest::SetUp();
    ASSERT_TRUE(InitModule(COMMAND_FRAMEWORK_ID).IsOk());
    ASSERT_TRUE(InitModule(MODULE_ID).IsOk());
    command = InstallRecordingCommand();
    ASSERT_TRUE(command);
  }
  void TearDown() override
  {
    RemoveMigratedCommand();
    AtomArray::SetAllocFails(false);
    FreeModule(MODULE_ID);
    FreeModule(COMMAND_FRAMEWORK_ID);
    GeneratorTest::TearDown();
  }

  // Builds generator's output once, as the host does after a change.
  static BaseObject* Build(BaseObject* generator, BaseDocument* doc)
  {
    HierarchyHelp hh(doc, nullptr);
    generator->SetDirty(DIRTYFLAGS::DATA);
    return Instance(generator).BuildOutput(generator, &hh);
  }

public:
  StrongRef<RecordingCommand> command;
};
} // namespace

TEST_F(GeneratorDelegation, EachPolygonCloneIsHandedOverWithItsLinkedSelections)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  PolygonObject* first = InsertUnder(generator, MakeQuadStrip(2));
  AddPolygonSelectionTag(first, {0});
  BaseTag* linked = AddPolygonSelectionTag(first, {1});
  InsertUnder(generator, HostPtr<BaseObject>(BaseObject::Alloc(Onull)));
  InsertUnder(generator, MakeQuadStrip(1));
  ASSERT_TRUE(Parameters(generator).SetInt32(LINKCOUNT, 1).IsOk());
  ASSERT_TRUE(Parameters(generator).SetLink(FIRSTLINK, linked).IsOk());

  BaseObject* output = Build(generator, doc.get());
  ASSERT_NE(output, nullptr);
  // Two polygon clones, in child order: the first with its second selection tag (number 3), the
  // second with no linked tag of its own. The null child is cloned but not handed over.
  ASSERT_EQ(command->calls.size(), 2u);
  const std::vector<std::vector<UInt32>> selections = {{3}, {}};
  std::vector<BaseList2D*> clones;
  for (BaseObject* clone = output->GetDown(); clone; clone = clone->GetNext())
    if (clone->GetType() == Opolygon)
      clones.push_back(clone);
  ASSERT_EQ(clones.size(), 2u);
  for (size_t call = 0; call < 2; ++call)
  {
    SCOPED_TRACE("call " + std::to_string(call));
    const Seen& seen = command->calls[call];
    EXPECT_EQ(seen.document, doc.get());
    EXPECT_EQ(seen.container, &Parameters(generator));
    EXPECT_EQ(seen.objects, std::vector<BaseList2D*>{clones[call]});
    EXPECT_EQ(seen.selections, selections[call]);
    EXPECT_FALSE(seen.usingToolIds);
    EXPECT_TRUE(seen.conversionClass == Id(ZORADERO_COMMAND_CONVERSION_ID));
  }
  EXPECT_TRUE(RecordPointerCleared(*command));
  BaseObject::Free(output);
}

TEST_F(GeneratorDelegation, GeneratorWithoutPolygonChildrenHandsOverNothing)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  InsertUnder(generator, HostPtr<BaseObject>(BaseObject::Alloc(Onull)));
  BaseObject* output = Build(generator, doc.get());
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(command->calls.empty());
  BaseObject::Free(output);
}

TEST_F(GeneratorDelegation, FailedHandOverIsReportedAndAnsweredWithAnEmptyNull)
{
  struct Row
  {
    const char* name;
    std::function<void(GeneratorDelegation&)> spoil;
    const char* reported;
  };
  const Row rows[] = {
    {"no conversion class serves the legacy id", [](GeneratorDelegation&) { FreeModule(MODULE_ID); },
     "no conversion class serves legacy command 1000005"},
    {"object array cannot be made", [](GeneratorDelegation&) { AtomArray::SetAllocFails(true); },
     "cannot allocate the object array"},
    {"the command fails",
     [](GeneratorDelegation& g) { g.command->failWith = UnknownError("ZoraderoMesh GenerateOffset: failed"); },
     "ZoraderoMesh GenerateOffset: failed"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    HostPtr<BaseDocument> doc = MakeDocument();
    BaseObject* generator = AddGenerator(doc.get());
    PolygonObject* child = InsertUnder(generator, MakeQuadStrip(2));
    InsertUnder(generator, MakeQuadStrip(1));
    row.spoil(*this);
    CaptureDiagnostics diagnostics;
    BaseObject* output = Build(generator, doc.get());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetType(), Onull);
    EXPECT_EQ(output->GetDown(), nullptr);
    ASSERT_EQ(diagnostics.Lines().size(), 1u);
    EXPECT_TRUE(diagnostics.Contains(row.reported)) << diagnostics.Lines()[0];
    // The second child is not handed over after the first failed.
    EXPECT_LE(command->calls.size(), 1u);
    EXPECT_EQ(child->GetPolygonCount(), 2);
    EXPECT_TRUE(RecordPointerCleared(*command));
    BaseObject::Free(output);
    AtomArray::SetAllocFails(false);
  }
}

TEST_F(GeneratorDelegation, AllocationFailuresAreReportedAndLeakNothing)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  InsertUnder(generator, MakeQuadStrip(2));
  SweepBuildFailures(generator, doc.get(), [&](const BaseObject* output, const CaptureDiagnostics& diagnostics) {
    ASSERT_NE(output, nullptr);
    if (!diagnostics.Lines().empty())
    {
      EXPECT_EQ(output->GetDown(), nullptr);
    }
    EXPECT_TRUE(RecordPointerCleared(*command));
  });
}
