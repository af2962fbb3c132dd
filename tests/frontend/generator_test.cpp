// The generator's registration, parameters, buttons, drops, description, link lists and the shape of
// its output.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "generator_fixture.h"
#include "redov/core/alloc.h"

using namespace testsupport;

namespace
{
// Parameter id holding how many link slots the generator shows. Reads clamp it to 1 through 101,
// as the clamping test below shows, while the stored value can lie outside that range.
constexpr Int32 LINKCOUNT = 3113;
// Id of the first link slot. Slot i lives at FIRSTLINK + i, so 101 slots run from 2114 up to 2214.
constexpr Int32 FIRSTLINK = 2114;

TEST_F(GeneratorTest, RegistersAsAGeneratorWithNameDescriptionAndIcon)
{
  const ObjectPluginInfo* plugin = FindObjectPlugin(ID_ZORADERO_GENERATOR);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name, "Zoradero");
  EXPECT_EQ(plugin->info, OBJECT_GENERATOR);
  EXPECT_EQ(plugin->description, "ozoraderogen");
  ASSERT_NE(plugin->icon, nullptr);
  EXPECT_EQ(plugin->icon->GetWidth(), 32);
  EXPECT_EQ(plugin->icon->GetProperty(BaseBitmap::BITMAPPROPERTY_SCALE), 1.0);
  // The description is looked up apart from the plugin record, and both must name the same
  // resource.
  ASSERT_NE(FindDescription(ID_ZORADERO_GENERATOR), nullptr);
  EXPECT_EQ(*FindDescription(ID_ZORADERO_GENERATOR), "ozoraderogen");
}

TEST_F(GeneratorTest, ASecondRegistrationIsRefused)
{
  CaptureDiagnostics diagnostics;
  // Registering the same id a second time is refused and reported, and the first registration
  // stays.
  EXPECT_FALSE(
    RegisterObjectPlugin(ID_ZORADERO_GENERATOR, "again", OBJECT_GENERATOR, &ZoraderoGenerator::Alloc, "", nullptr, 0));
  EXPECT_TRUE(diagnostics.Contains("already registered"));
  // A null allocator is refused outright and nothing is recorded under the id, so the lookup below
  // finds nothing.
  EXPECT_FALSE(RegisterObjectPlugin(1000999, "no allocator", OBJECT_GENERATOR, nullptr, "", nullptr, 0));
  EXPECT_EQ(FindObjectPlugin(1000999), nullptr);
}

TEST_F(GeneratorTest, InitWritesTheDefaults)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  ASSERT_NE(generator, nullptr);
  const BaseContainer& data = Parameters(generator);
  EXPECT_EQ(data.GetFloat(2100), 25.0);
  EXPECT_TRUE(data.GetBool(2101));
  EXPECT_TRUE(data.GetBool(2102));
  EXPECT_TRUE(data.GetBool(2103));
  // Passing true as the fallback gives this check meaning: an absent value would read back true,
  // so false shows that Init wrote false.
  EXPECT_FALSE(data.GetBool(2104, true));
  EXPECT_FALSE(data.GetBool(2105, true));
  EXPECT_EQ(data.GetInt32(LINKCOUNT), 1);
  // With no node to write into, Init answers false.
  EXPECT_FALSE(Instance(generator).Init(nullptr));
}

TEST_F(GeneratorTest, ButtonsAddAndRemoveSlotsWithinOneToOneHundredAndOne)
{
  struct Row
  {
    const char* name;
    std::optional<Int32> count; // 3113 before (absent when empty)
    Int32 button;
    std::optional<Int32> countAfter; // 3113 after
    Int32 clearedLink;               // link slot id cleared by the press (0: none)
  };
  // Worked rows: an absent or 0 count reads as 1, so add gives 2, while remove at 0 keeps the
  // stored 0 and remove on an absent count stores nothing. Remove at 100 gives 99 and clears
  // FIRSTLINK + 99 (2213), the last slot before the press. 150 reads as 101, so remove stores 100
  // and clears FIRSTLINK + 100 (2214). Add at 101 or 150 leaves the stored value as it was.
  const Row rows[] = {
    {"add, absent", std::nullopt, 2111, 2, 0},
    {"remove, absent", std::nullopt, 2112, std::nullopt, 0},
    {"add, 0", 0, 2111, 2, 0},
    {"remove, 0", 0, 2112, 0, 0},
    {"add, 1", 1, 2111, 2, 0},
    {"remove, 1", 1, 2112, 1, 0},
    {"add, 100", 100, 2111, 101, 0},
    {"remove, 100", 100, 2112, 99, 2213},
    {"add, 101", 101, 2111, 101, 0},
    {"remove, 101", 101, 2112, 100, 2214},
    {"add, 150", 150, 2111, 150, 0},
    {"remove, 150", 150, 2112, 100, 2214},
    {"other button, 5", 5, 2100, 5, 0},
  };
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  HostPtr<PolygonObject> target = MakeQuadStrip(1);
  // The same tag fills both watched slots in every row, so a cleared slot shows up as a missing
  // value rather than a changed link.
  BaseTag* tag = AddPolygonSelectionTag(target.get(), {0});
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    BaseContainer& data = Parameters(generator);
    // Removing the count first lets the absent rows start with no count at all.
    data.RemoveData(LINKCOUNT);
    if (row.count)
    {
      ASSERT_TRUE(data.SetInt32(LINKCOUNT, *row.count).IsOk());
    }
    // Only the two highest slots are filled, because only a press at a count of 100 or more can
    // clear one of them.
    for (Int32 id = 2213; id <= 2214; ++id)
    {
      ASSERT_TRUE(data.SetLink(id, tag).IsOk());
    }
    DescriptionCommand command{DescID(row.button)};
    // A press on a parameter that is no button (2100) still answers true and changes nothing.
    EXPECT_TRUE(generator->Message(MSG_DESCRIPTION_COMMAND, &command));
    if (row.countAfter)
      EXPECT_EQ(data.GetInt32(LINKCOUNT, -1), *row.countAfter);
    else
      EXPECT_EQ(data.GetType(LINKCOUNT), VALUETYPE::NONE);
    for (Int32 id = 2213; id <= 2214; ++id)
      EXPECT_EQ(data.GetType(id), id == row.clearedLink ? VALUETYPE::NONE : VALUETYPE::LINK) << id;
  }
  // Without a command structure the message is not handled.
  EXPECT_FALSE(generator->Message(MSG_DESCRIPTION_COMMAND, nullptr));
}

TEST_F(GeneratorTest, OnlyPolygonSelectionTagsMayBeDropped)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  HostPtr<PolygonObject> target = MakeQuadStrip(2);
  struct Row
  {
    const char* name;
    BaseTag* element;
    Bool accepted;
  };
  const Row rows[] = {
    {"polygon selection", AddPolygonSelectionTag(target.get(), {0}), true},
    {"point selection", AddSelectionTag(target.get(), Tpointselection, {0}), false},
    {"edge selection", AddSelectionTag(target.get(), Tedgeselection, {0}), false},
    {"nothing dragged", nullptr, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // The answer must not depend on where the drop lands, so a non-link parameter and two slot ids
    // are all tried.
    for (Int32 parameter : {2100, FIRSTLINK, FIRSTLINK + 3})
    {
      DescriptionCheckDragAndDrop drop{DescID(parameter), row.element, false};
      // The message is handled in every case, even for an empty drag. Acceptance is reported only
      // through drop.result.
      EXPECT_TRUE(generator->Message(MSG_DESCRIPTION_CHECKDRAGANDDROP, &drop));
      EXPECT_EQ(drop.result, row.accepted);
    }
  }
}

TEST_F(GeneratorTest, DescriptionAddsOneNamedLinkParameterPerExtraSlot)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  // Three slots: FIRSTLINK, FIRSTLINK + 1 and FIRSTLINK + 2.
  ASSERT_TRUE(Parameters(generator).SetInt32(LINKCOUNT, 3).IsOk());
  Description description;
  Int32 flags = 0;
  ASSERT_TRUE(GetNodeDescription(generator, &description, flags));
  // A successful build sets DESCFLAGS_DONE in the flags it is handed.
  EXPECT_EQ(flags & DESCFLAGS_DONE, DESCFLAGS_DONE);
  for (Int32 id : {FIRSTLINK, FIRSTLINK + 1, FIRSTLINK + 2})
  {
    SCOPED_TRACE(id);
    const BaseContainer* parameter = description.GetParameterI(DescID(id), nullptr);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->GetString(DESC_NAME), "Polygon Selection");
    EXPECT_EQ(parameter->GetString(DESC_SHORT_NAME), "Selection");
  }
  EXPECT_EQ(description.GetParameterI(DescID(FIRSTLINK + 3), nullptr), nullptr);
  // The added slots come last in the description. The final entry is FIRSTLINK + 2, a link
  // parameter inside group 2109.
  const Int32 last = description.GetParameterCount() - 1;
  EXPECT_EQ(description.GetParameterId(last)[0].id, FIRSTLINK + 2);
  EXPECT_EQ(description.GetParameterId(last)[0].dtype, DTYPE_BASELISTLINK);
  EXPECT_EQ(description.GetParameterGroup(last)[0].id, 2109);
  // The copied slots stay animatable.
  EXPECT_EQ(description.GetParameterI(DescID(FIRSTLINK + 2), nullptr)->GetInt32(DESC_ANIMATE), 1);
}

TEST_F(GeneratorTest, DescriptionForOneParameterAddsOnlyThatSlot)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  // 150 reads as 101 slots.
  ASSERT_TRUE(Parameters(generator).SetInt32(LINKCOUNT, 150).IsOk());
  Description description;
  // A request for one id builds only that slot, even though 101 are shown.
  description.SetSingleDescID(DescID(FIRSTLINK + 2));
  Int32 flags = 0;
  ASSERT_TRUE(GetNodeDescription(generator, &description, flags));
  EXPECT_NE(description.GetParameterI(DescID(FIRSTLINK + 2), nullptr), nullptr);
  EXPECT_EQ(description.GetParameterI(DescID(FIRSTLINK + 1), nullptr), nullptr);
  Description all;
  ASSERT_TRUE(GetNodeDescription(generator, &all, flags));
  // Without a single id the slots run from FIRSTLINK to FIRSTLINK + 100, and the clamp keeps
  // FIRSTLINK + 101 out.
  EXPECT_NE(all.GetParameterI(DescID(FIRSTLINK + 100), nullptr), nullptr);
  EXPECT_EQ(all.GetParameterI(DescID(FIRSTLINK + 101), nullptr), nullptr);
}

TEST_F(GeneratorTest, DescriptionFailsWithoutItsResourceOrArguments)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  Int32 flags = 0;
  // BuildDescription answers false when either the description or the node is null.
  EXPECT_FALSE(Instance(generator).BuildDescription(generator, nullptr, flags));
  Description description;
  EXPECT_FALSE(Instance(generator).BuildDescription(nullptr, &description, flags));
  // Without the resources the description has no first link slot to copy: false, and the lookup
  // array is freed (the leak checker would see it otherwise).
  GetModuleResource().Free();
  Description bare;
  EXPECT_FALSE(GetNodeDescription(generator, &bare, flags));
  // A failed build leaves DESCFLAGS_DONE unset.
  EXPECT_EQ(flags & DESCFLAGS_DONE, 0);
  // The resources come back, but the lookup array cannot be allocated, so the build fails at that
  // step instead.
  AtomArray::SetAllocFails(true);
  ASSERT_TRUE(GetModuleResource().Load(ZORADERO_RESOURCE_FOLDER).IsOk());
  Description noArray;
  EXPECT_FALSE(GetNodeDescription(generator, &noArray, flags));
  // Reset so that later tests allocate arrays normally.
  AtomArray::SetAllocFails(false);
}

// Numbers of source's selection tags linked by parameters, resolved in doc.
std::vector<Int32> LinkedSelections(const BaseObject& source, const BaseContainer& parameters, const BaseDocument* doc)
{
  // A fresh list on every call keeps the results of earlier rows out.
  SelectionIndexList selections;
  EXPECT_TRUE(CollectLinkedSelections(source, parameters, doc, selections).IsOk());
  // Copied into a vector so that gtest can compare and print whole lists.
  return std::vector<Int32>(selections.begin(), selections.end());
}

TEST_F(GeneratorTest, LinkSlotsListTheNumbersOfTheLinkedTagsOfTheSource)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<BaseDocument> otherDoc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  // source is a child of the generator, so its tags resolve in doc. neighbour (another child) and
  // elsewhere (in a separate document) provide the two kinds of link that are rejected.
  PolygonObject* source = InsertUnder(generator, MakeQuadStrip(3));
  BaseTag* a = AddPolygonSelectionTag(source, {0});
  AddSelectionTag(source, Tpointselection, {0});
  BaseTag* b = AddPolygonSelectionTag(source, {1});
  BaseTag* c = AddPolygonSelectionTag(source, {2});
  PolygonObject* neighbour = InsertUnder(generator, MakeQuadStrip(1));
  BaseTag* foreign = AddPolygonSelectionTag(neighbour, {0});
  PolygonObject* elsewhere = InsertIntoDocument(otherDoc.get(), MakeQuadStrip(1));
  BaseTag* outside = AddPolygonSelectionTag(elsewhere, {0});
  (void)b;
  struct Row
  {
    const char* name;
    std::vector<BaseTag*> links; // slot i links links[i] (null: empty slot)
    std::vector<Int32> expected;
  };
  // Results come out sorted with duplicates kept: linking c then a yields {2, 4}, where a lists as
  // 2 and c as 4 in this fixture. An empty slot, or a tag of another object or another document,
  // adds nothing.
  const Row rows[] = {
    {"no links", {}, {}},
    {"C and A", {c, a}, {2, 4}},
    {"A twice", {a, a}, {2, 2}},
    {"A after an empty slot", {nullptr, a}, {2}},
    {"a tag of another object", {foreign}, {}},
    {"a tag in another document", {outside}, {}},
    {"foreign and C", {foreign, c}, {4}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    BaseContainer& data = Parameters(generator);
    // Clears slots 0 through 3 so that links from an earlier row cannot leak into this one. No row
    // uses more than two.
    for (Int32 slot = 0; slot < 4; ++slot)
      data.RemoveData(FIRSTLINK + slot);
    // The count is at least 1, so the "no links" row still reads one empty slot.
    ASSERT_TRUE(data.SetInt32(LINKCOUNT, std::max<Int32>(1, static_cast<Int32>(row.links.size()))).IsOk());
    for (size_t slot = 0; slot < row.links.size(); ++slot)
    {
      if (row.links[slot])
      {
        ASSERT_TRUE(data.SetLink(FIRSTLINK + static_cast<Int32>(slot), row.links[slot]).IsOk());
      }
    }
    EXPECT_EQ(LinkedSelections(*source, data, doc.get()), row.expected);
  }
  // Slots beyond the count are not read, and a count above the maximum reads 101 slots.
  BaseContainer& data = Parameters(generator);
  // After the last row, slot 0 still holds foreign. With a count of 1 nothing is listed, and c in
  // slot 1 is ignored.
  ASSERT_TRUE(data.SetInt32(LINKCOUNT, 1).IsOk());
  ASSERT_TRUE(data.SetLink(FIRSTLINK + 1, c).IsOk());
  EXPECT_EQ(LinkedSelections(*source, data, doc.get()), std::vector<Int32>());
  // 500 reads as 101 slots, FIRSTLINK through FIRSTLINK + 100. c in slot 1 gives 4, a in slot 100
  // gives 2, and b in slot 101 is never read, so the result is {2, 4}.
  ASSERT_TRUE(data.SetInt32(LINKCOUNT, 500).IsOk());
  ASSERT_TRUE(data.SetLink(FIRSTLINK + 100, a).IsOk());
  ASSERT_TRUE(data.SetLink(FIRSTLINK + 101, b).IsOk());
  EXPECT_EQ(LinkedSelections(*source, data, doc.get()), (std::vector<Int32>{2, 4}));
}

TEST_F(GeneratorTest, OutputOfGeneratorsWithoutPolygonChildren)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* lonely = AddGenerator(doc.get());
  BaseObject* withNulls = AddGenerator(doc.get());
  // withNulls gets a null group holding one null, a bare null, and a polygon object with no points
  // or polygons. The generator thickens none of them.
  BaseObject* group = BaseObject::Alloc(Onull);
  group->InsertUnderLast(withNulls);
  BaseObject::Alloc(Onull)->InsertUnderLast(group);
  BaseObject::Alloc(Onull)->InsertUnderLast(withNulls);
  InsertUnder(withNulls, MakePolygonObject({}, {}));
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  // A generator with nothing to work on still outputs one childless null.
  const BaseObject* empty = lonely->GetCache();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetType(), Onull);
  EXPECT_EQ(empty->GetDown(), nullptr);
  const BaseObject* nulls = withNulls->GetCache();
  ASSERT_NE(nulls, nullptr);
  // Each child is copied into the output in order, the group together with its own child, and the
  // empty polygon object stays a polygon object.
  EXPECT_EQ(CountChildren(nulls), 3);
  EXPECT_EQ(CountChildren(nulls->GetDown()), 1);
  EXPECT_EQ(nulls->GetDown()->GetType(), Onull);
  EXPECT_EQ(nulls->GetDownLast()->GetType(), Opolygon);
}

TEST_F(GeneratorTest, NothingChangedReturnsTheCacheWithoutCloning)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  BaseObject* child = BaseObject::Alloc(Onull);
  child->InsertUnderLast(generator);
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  const BaseObject* first = generator->GetCache();
  ASSERT_NE(first, nullptr);
  // The allocation counter shows that an evaluation with nothing changed makes no allocation at
  // all.
  const redov::Int allocations = redov::GetAllocCount();
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_EQ(generator->GetCache(), first);
  EXPECT_EQ(redov::GetAllocCount(), allocations);
  struct Change
  {
    const char* name;
    std::function<void()> apply;
  };
  // Each change must make the next evaluation build a new output. The changes apply in turn to the
  // same generator, so the removal takes off the null that the previous row added.
  const Change changes[] = {
    {"a parameter",
     [&] {
       ParameterValue offset;
       offset.SetFloat(7.0);
       generator->WriteParameterValue(ParamId{2100}, offset);
     }},
    {"a child's data", [&] { child->Message(MSG_UPDATE); }},
    {"a new child", [&] { BaseObject::Alloc(Onull)->InsertUnderLast(generator); }},
    {"a removed child",
     [&] {
       BaseObject* last = generator->GetDownLast();
       BaseObject::Free(last);
     }},
  };
  for (const Change& change : changes)
  {
    SCOPED_TRACE(change.name);
    const BaseObject* before = generator->GetCache();
    change.apply();
    ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
    // Compared with the output from before this change, not with the first output.
    EXPECT_NE(generator->GetCache(), before);
  }
}

TEST_F(GeneratorTest, OutputNotKeptByTheHostIsBuiltAgain)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  BaseObject::Alloc(Onull)->InsertUnderLast(generator);
  // Built outside the host's evaluation, the output is not kept as the cache. Each call builds
  // again and hands back a new object that the caller frees.
  HierarchyHelp hh(doc.get(), nullptr);
  BaseObject* first = Instance(generator).BuildOutput(generator, &hh);
  ASSERT_NE(first, nullptr);
  BaseObject* second = Instance(generator).BuildOutput(generator, &hh);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(CountChildren(second), 1);
  BaseObject::Free(first);
  BaseObject::Free(second);
}

TEST_F(GeneratorTest, FailedBuildsReportAndAnswerTheCacheOrANewNull)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  InsertUnder(generator, MakeQuadStrip(2));
  // A NaN offset makes the thickening fail while the build itself goes on and answers.
  ASSERT_TRUE(Parameters(generator).SetFloat(2100, std::numeric_limits<Float>::quiet_NaN()).IsOk());
  CaptureDiagnostics diagnostics;
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_EQ(diagnostics.Lines().size(), 1u);
  const BaseObject* fallback = generator->GetCache();
  ASSERT_NE(fallback, nullptr);
  // With no earlier cache, the failed build answers a new childless null and drops the polygon
  // child.
  EXPECT_EQ(fallback->GetType(), Onull);
  EXPECT_EQ(fallback->GetDown(), nullptr);
  // The input record was ended: with nothing changed the kept answer stands without a new build.
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_EQ(generator->GetCache(), fallback);
  EXPECT_EQ(diagnostics.Lines().size(), 1u);
  // A failing build after a change answers the cache it had.
  generator->SetDirty(DIRTYFLAGS::DATA);
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_EQ(generator->GetCache(), fallback);
  EXPECT_EQ(diagnostics.Lines().size(), 2u);
}

TEST_F(GeneratorTest, AllocationFailuresAreReportedAndLeakNothing)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  // The nested null gives the build copies to allocate at more than one depth.
  BaseObject* group = BaseObject::Alloc(Onull);
  group->InsertUnderLast(generator);
  BaseObject::Alloc(Onull)->InsertUnderLast(group);
  Bool outputNullFailed = false;
  SweepBuildFailures(generator, doc.get(), [&](const BaseObject* output, const CaptureDiagnostics& diagnostics) {
    outputNullFailed |= diagnostics.Contains("cannot allocate the output null object");
    // A build that reported a failure and still answered must answer a bare null, with no partial
    // copies under it.
    if (output && !diagnostics.Lines().empty())
    {
      EXPECT_EQ(output->GetDown(), nullptr);
    }
  });
  EXPECT_TRUE(outputNullFailed);
}

TEST_F(GeneratorTest, EachBuildReadsItsOwnSettings)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  BaseObject::Alloc(Onull)->InsertUnderLast(generator);
  // Both values differ from the defaults, so settings read back after the build can be told apart
  // from what Init writes.
  ASSERT_TRUE(Parameters(generator).SetFloat(2100, 5.0).IsOk());
  ASSERT_TRUE(Parameters(generator).SetBool(2103, false).IsOk());
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  const ZoraderoSettings settings = ReadGeneratorSettings(Parameters(generator));
  EXPECT_EQ(settings.offset, 5.0);
  EXPECT_FALSE(settings.keepSource);
  EXPECT_FALSE(settings.capSelection);
  EXPECT_EQ(settings.selectionMode, SELECTIONMODES::OFFSET_ONLY);
  // The instance's own settings are not rewritten by a build: Init still writes the defaults.
  ASSERT_TRUE(Instance(generator).Init(generator));
  EXPECT_EQ(Parameters(generator).GetFloat(2100), 25.0);
  EXPECT_TRUE(Parameters(generator).GetBool(2103));
}

TEST_F(GeneratorTest, SlotCountReadsClampedToOneThroughOneHundredAndOne)
{
  struct Row
  {
    std::optional<Int32> stored;
    Int32 read;
  };
  // Absent, zero and negative counts read as 1, anything above 101 reads as 101, and 57 shows that
  // values in range pass through.
  const Row rows[] = {{std::nullopt, 1}, {-5, 1}, {0, 1}, {1, 1}, {57, 57}, {101, 101}, {102, 101}, {150, 101}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.stored.value_or(-999));
    // A fresh container for each row, so an absent count is really absent.
    BaseContainer data;
    if (row.stored)
    {
      ASSERT_TRUE(data.SetInt32(LINKCOUNT, *row.stored).IsOk());
    }
    EXPECT_EQ(GetLinkSlotCount(data), row.read);
  }
}

TEST_F(GeneratorTest, OnlyPolygonObjectsWithPolygonsAreThickened)
{
  HostPtr<PolygonObject> quads = MakeQuadStrip(1);
  HostPtr<PolygonObject> empty = MakePolygonObject({Vector(0, 0, 0)}, {});
  HostPtr<PolygonObject> derived =
    MakePolygonObject({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 1)}, {{0, 1, 2, 2}}, Opolygonderived);
  BaseObject* plain = BaseObject::Alloc(Onull);
  EXPECT_TRUE(IsZoraderoSourceObject(quads.get()));
  EXPECT_FALSE(IsZoraderoSourceObject(empty.get()));
  EXPECT_FALSE(IsZoraderoSourceObject(derived.get()));
  EXPECT_FALSE(IsZoraderoSourceObject(plain));
  EXPECT_FALSE(IsZoraderoSourceObject(nullptr));
  // plain is not held by a HostPtr, so it is freed by hand.
  BaseObject::Free(plain);
}
} // namespace
