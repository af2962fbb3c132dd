// The generator's thickened output against direct driver runs: whole children, nested children,
// linked selections, children whose copy is not of their own kind, offset 0, and failing builds.
#include <limits>
#include <vector>

#include "generator_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/moduleinit.h"
#include "tools/zoradero.h"

using namespace testsupport;

namespace
{
// Plugin id for QuadRowGenerator, registered in SetUp and removed in TearDown.
constexpr Int32 QUAD_GENERATOR = 1999101;
constexpr const char* MODULE_ID = "net.zidavirav.zoradero";

// A generator that builds one polygon object (a row of quads) and has no polygon children of its own.
class QuadRowGenerator : public ObjectData
{
public:
  static NodeData* Alloc() { return HostNew<QuadRowGenerator>(); }
  BaseObject* BuildOutput(BaseObject* op, HierarchyHelp* hh) override
  {
    // Answers the kept cache when the host has one, so repeated evaluations return the same strip.
    if (BaseObject* cache = op->GetCache(hh))
      return cache;
    // release hands the strip over to the host as the output.
    return MakeQuadStrip(2).release();
  }
};

// Points and polygons of a polygon object, for comparing results.
struct Shape
{
  std::vector<Vector> points;
  std::vector<std::vector<Int32>> polygons;
  // Points and polygon corners must match in the same order, so a shape equal to a direct run
  // means the generator did exactly the driver's work.
  friend bool operator==(const Shape&, const Shape&) = default;
};

Shape ShapeOf(const BaseObject* object)
{
  Shape shape;
  // Assumes a polygon object. Callers pass only quad strips or thickened outputs.
  const auto* polygons = static_cast<const PolygonObject*>(object);
  for (Int32 point = 0; point < polygons->GetPointCount(); ++point)
    shape.points.push_back(polygons->GetPointR()[point]);
  for (Int32 polygon = 0; polygon < polygons->GetPolygonCount(); ++polygon)
  {
    const CPolygon& p = polygons->GetPolygonR()[polygon];
    // All four corner indices go in, so a triangle with a repeated last corner still compares
    // exactly.
    shape.polygons.push_back({p.a, p.b, p.c, p.d});
  }
  return shape;
}

class GeneratorThickening : public GeneratorTest
{
protected:
  void SetUp() override
  {
    GeneratorTest::SetUp();
    // The module is initialised after the base fixture has loaded the resources and registered the
    // generator. TearDown frees it again before the base fixture undoes its own setup.
    ASSERT_TRUE(redov::InitModule(MODULE_ID).IsOk());
    ASSERT_TRUE(
      RegisterObjectPlugin(QUAD_GENERATOR, "Quad Row", OBJECT_GENERATOR, &QuadRowGenerator::Alloc, "", nullptr, 0));
    // Checked in SetUp, so if the driver itself fails, every test stops here with this message
    // instead of a shape mismatch.
    ASSERT_TRUE(DriverWorks()) << "a direct driver run does not thicken a quad";
  }
  void TearDown() override
  {
    EXPECT_TRUE(UnregisterObjectPlugin(QUAD_GENERATOR));
    redov::FreeModule(MODULE_ID);
    GeneratorTest::TearDown();
  }

  // True when a direct driver run thickens a quad.
  static Bool DriverWorks()
  {
    HostPtr<BaseDocument> doc = MakeDocument();
    PolygonObject* quad = InsertIntoDocument(doc.get(), MakeQuadStrip(1));
    BaseContainer parameters;
    // An empty parameter container, default settings and no selections make the simplest possible
    // driver run.
    return Zoradero(quad, doc.get(), &parameters, ZoraderoSettings(), SelectionIndexList()).IsOk();
  }

  // The shape of a copy of source thickened directly by the driver with settings and selections.
  static Shape DirectRun(BaseDocument* doc, const BaseObject* source, const ZoraderoSettings& settings,
                         std::vector<Int32> selections = {})
  {
    // A copy without children, so the driver touches neither the source nor its subtree.
    BaseObject* copy = static_cast<BaseObject*>(source->GetClone(COPYFLAGS::NO_HIERARCHY));
    // The driver runs on the copy inside doc. The copy is freed once its shape has been read.
    doc->InsertObjectLast(copy);
    SelectionIndexList list;
    for (Int32 selection : selections)
      EXPECT_TRUE(list.Append(selection).IsOk());
    BaseContainer parameters;
    // The parameters are empty, so every setting comes from the settings argument.
    EXPECT_TRUE(Zoradero(copy, doc, &parameters, settings, list).IsOk());
    Shape shape = ShapeOf(copy);
    BaseObject::Free(copy);
    return shape;
  }
};

TEST_F(GeneratorThickening, EachChildEqualsADirectDriverRun)
{
  struct Row
  {
    const char* name;
    Float offset;
    Bool caps;
    Bool keepSource;
  };
  // The rows cover a negative offset, caps turned off and the source dropped. Each is compared
  // with a driver run using the same settings.
  const Row rows[] = {{"default", 25.0, true, true},
                      {"inward", -0.5, true, true},
                      {"no caps", 1.0, false, true},
                      {"source removed", 1.0, true, false}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<BaseDocument> doc = MakeDocument();
    BaseObject* generator = AddGenerator(doc.get());
    PolygonObject* strip = InsertUnder(generator, MakeQuadStrip(3));
    ASSERT_TRUE(Parameters(generator).SetFloat(2100, row.offset).IsOk());
    ASSERT_TRUE(Parameters(generator).SetBool(2102, row.caps).IsOk());
    ASSERT_TRUE(Parameters(generator).SetBool(2103, row.keepSource).IsOk());
    const Shape before = ShapeOf(strip);
    CaptureDiagnostics diagnostics;
    ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
    // A build that works writes no diagnostics.
    EXPECT_TRUE(diagnostics.Lines().empty());
    const BaseObject* output = generator->GetCache();
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(CountChildren(output), 1);
    // The expected shape uses the settings read from the generator's own container, so both sides
    // use the same values.
    EXPECT_EQ(ShapeOf(output->GetDown()), DirectRun(doc.get(), strip, ReadGeneratorSettings(Parameters(generator))));
    // The child in the document is not changed by the build.
    EXPECT_EQ(ShapeOf(strip), before);
  }
}

TEST_F(GeneratorThickening, OffsetZeroGivesUnchangedCopies)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  PolygonObject* strip = InsertUnder(generator, MakeQuadStrip(2));
  ASSERT_TRUE(Parameters(generator).SetFloat(2100, 0.0).IsOk());
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  ASSERT_NE(generator->GetCache()->GetDown(), nullptr);
  EXPECT_EQ(ShapeOf(generator->GetCache()->GetDown()), ShapeOf(strip));
}

TEST_F(GeneratorThickening, NestedChildrenAreAllThickened)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  BaseObject* group = BaseObject::Alloc(Onull);
  group->InsertUnderLast(generator);
  PolygonObject* first = InsertUnder(group, MakeQuadStrip(1));
  PolygonObject* second = InsertUnder(group, MakeQuadStrip(2));
  PolygonObject* third = InsertUnder(second, MakeQuadStrip(3));
  PolygonObject* top = InsertUnder(generator, MakeQuadStrip(4));
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  const ZoraderoSettings settings = ReadGeneratorSettings(Parameters(generator));
  const BaseObject* output = generator->GetCache();
  // The output mirrors the hierarchy: the group copy holds first and second, second holds third,
  // and top comes last under the output.
  const BaseObject* groupCopy = output->GetDown();
  ASSERT_NE(groupCopy, nullptr);
  EXPECT_EQ(ShapeOf(groupCopy->GetDown()), DirectRun(doc.get(), first, settings));
  EXPECT_EQ(ShapeOf(groupCopy->GetDownLast()), DirectRun(doc.get(), second, settings));
  EXPECT_EQ(ShapeOf(groupCopy->GetDownLast()->GetDown()), DirectRun(doc.get(), third, settings));
  EXPECT_EQ(ShapeOf(output->GetDownLast()), DirectRun(doc.get(), top, settings));
}

TEST_F(GeneratorThickening, LinkedSelectionsLimitTheirOwnSourceOnly)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  PolygonObject* linked = InsertUnder(generator, MakeQuadStrip(4));
  BaseTag* a = AddPolygonSelectionTag(linked, {0});
  AddPolygonSelectionTag(linked, {1, 2});
  BaseTag* c = AddPolygonSelectionTag(linked, {3});
  PolygonObject* other = InsertUnder(generator, MakeQuadStrip(4));
  AddPolygonSelectionTag(other, {0});
  // Two slots: c in FIRSTLINK and a in FIRSTLINK + 1. On this source, a lists as 2 and c as 4.
  ASSERT_TRUE(Parameters(generator).SetInt32(3113, 2).IsOk());
  ASSERT_TRUE(Parameters(generator).SetLink(2114, c).IsOk());
  ASSERT_TRUE(Parameters(generator).SetLink(2115, a).IsOk());
  const ZoraderoSettings settings = ReadGeneratorSettings(Parameters(generator));
  const Shape expectedLinked = DirectRun(doc.get(), linked, settings, {2, 4});
  const Shape expectedOther = DirectRun(doc.get(), other, settings);
  // Limiting to {2, 4} must change the result. Otherwise the checks below would pass without the
  // selections being applied.
  EXPECT_NE(expectedLinked, DirectRun(doc.get(), linked, settings));
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  EXPECT_EQ(ShapeOf(generator->GetCache()->GetDown()), expectedLinked);
  // other's own tag is not linked, so it is thickened whole.
  EXPECT_EQ(ShapeOf(generator->GetCache()->GetDownLast()), expectedOther);
  // A build outside a document resolves the links in the generator's own document.
  generator->SetDirty(DIRTYFLAGS::DATA);
  HierarchyHelp noDocument(nullptr, nullptr);
  // There is no document in the HierarchyHelp, yet the links to c and a still resolve and give the
  // same limited shape. This output is not the cache, so the test frees it.
  BaseObject* built = Instance(generator).BuildOutput(generator, &noDocument);
  ASSERT_NE(built, nullptr);
  ASSERT_NE(built, generator->GetCache());
  EXPECT_EQ(ShapeOf(built->GetDown()), expectedLinked);
  BaseObject::Free(built);
}

TEST_F(GeneratorThickening, ClonesThatAreNotCopiesOfTheirChildThickenWhole)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  BaseObject* quads = BaseObject::Alloc(QUAD_GENERATOR);
  quads->InsertUnderLast(generator);
  PolygonObject* source = InsertUnder(generator, MakeQuadStrip(4));
  AddPolygonSelectionTag(source, {0});
  BaseTag* b = AddPolygonSelectionTag(source, {2, 3});
  // Only the default single slot is read. It links b, which lists as 3 on source.
  ASSERT_TRUE(Parameters(generator).SetLink(2114, b).IsOk());
  ASSERT_TRUE(EvaluateDocument(doc.get()).IsOk());
  const ZoraderoSettings settings = ReadGeneratorSettings(Parameters(generator));
  const BaseObject* output = generator->GetCache();
  ASSERT_EQ(CountChildren(output), 2);
  // The quad row child is compared with a direct run on its cache, thickened whole even though a
  // slot links a selection.
  EXPECT_EQ(ShapeOf(output->GetDown()), DirectRun(doc.get(), quads->GetCache(), settings));
  EXPECT_EQ(ShapeOf(output->GetDownLast()), DirectRun(doc.get(), source, settings, {3}));
}

TEST_F(GeneratorThickening, FailedBuildsLeakNothingAndLeaveTheSourcesAlone)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  BaseObject* generator = AddGenerator(doc.get());
  PolygonObject* strip = InsertUnder(generator, MakeQuadStrip(2));
  AddPolygonSelectionTag(strip, {1});
  ASSERT_TRUE(Parameters(generator).SetLink(2114, strip->GetFirstTag()).IsOk());
  const Shape before = ShapeOf(strip);
  // Every failing build must leave the child's points and polygons as they were. An answer that
  // comes after a reported failure must be a bare null.
  SweepBuildFailures(generator, doc.get(), [&](const BaseObject* output, const CaptureDiagnostics& diagnostics) {
    EXPECT_EQ(ShapeOf(strip), before);
    if (output && !diagnostics.Lines().empty())
    {
      EXPECT_EQ(output->GetDown(), nullptr);
    }
  });
}
} // namespace
