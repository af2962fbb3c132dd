// The two roads must agree: the reference module's generator thickens through its driver, the
// modeling-command module's generator through the host's migrated command, the conversion class
// and the thickening command. Both modules are loaded in turn, each thickens the same objects with
// the same settings, and the points, polygons and selections must be the same. (The host offers its
// migrated command when the modeling-command module's frameworks start.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine_fixtures.h"
#include "meshfile.h"
#include "support/host/hostfixtures.h"
#include "support/host/tagfixtures.h"
#include "veriri.h"
#include "veriri/moduleloader.h"

using namespace redov;
using namespace testsupport;

namespace
{
// Type id of the generator allocated in both module builds.
constexpr Int32 GENERATOR_ID = 1000004;

// What the comparison looks at of one thickened polygon object.
struct Shape
{
  std::vector<Vector> points;
  std::vector<std::vector<Int32>> polygons;
  std::vector<std::vector<Int32>> selections; // selected and hidden points, polygons and edges, then each selection tag
  // The defaulted equality compares all three members.
  bool operator==(const Shape&) const = default;
};

std::vector<Int32> Indices(const BaseSelect* select, Int32 count)
{
  std::vector<Int32> indices;
  // A null selection gives an empty list, so a missing selection compares equal to one with
  // nothing selected.
  for (Int32 i = 0; select && i < count; ++i)
    if (select->IsSelected(i))
      indices.push_back(i);
  return indices;
}

Shape Snapshot(const PolygonObject& object)
{
  Shape shape;
  const Int32 pointCount = object.GetPointCount();
  const Int32 polygonCount = object.GetPolygonCount();
  for (Int32 i = 0; i < pointCount; ++i)
    shape.points.push_back(object.GetPointR()[i]);
  for (Int32 i = 0; i < polygonCount; ++i)
  {
    const CPolygon& p = object.GetPolygonR()[i];
    shape.polygons.push_back({p.a, p.b, p.c, p.d});
  }
  // Edges and phong breaks are indexed four per polygon, so their range is 4 × polygonCount; for
  // example, 6 polygons give indices 0 to 23.
  shape.selections = {Indices(object.GetPointS(), pointCount),          Indices(object.GetPointH(), pointCount),
                      Indices(object.GetPolygonS(), polygonCount),      Indices(object.GetPolygonH(), polygonCount),
                      Indices(object.GetEdgeS(), 4 * polygonCount),     Indices(object.GetEdgeH(), 4 * polygonCount),
                      Indices(object.GetPhongBreak(), 4 * polygonCount)};
  for (const BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    if (const auto* selection = dynamic_cast<const SelectionTag*>(tag))
      shape.selections.push_back(Indices(selection->GetBaseSelect(), std::max(pointCount, 4 * polygonCount)));
  return shape;
}

// An object to thicken inside its own document (the document owns it).
struct Subject
{
  HostPtr<BaseDocument> doc;
  PolygonObject* object = nullptr;
};

Subject FromObject(HostPtr<PolygonObject> made)
{
  Subject subject{MakeDocument(), nullptr};
  // The document takes ownership, and the returned pointer stays valid only as long as the
  // document lives.
  subject.object = InsertIntoDocument(subject.doc.get(), std::move(made));
  return subject;
}

// A polygon object with the points and polygons of an engine fixture mesh (n-gons with their holes),
// its polygon selection 0 as the object's polygon selection.
Subject FromMesh(const MeshObjectRef& mesh)
{
  // Triangles are written as quads with the last point repeated (c == d). N-gons are set aside and
  // added from their outlines afterwards.
  std::vector<const MeshPolygon*> ngons;
  std::vector<CPolygon> plain;
  for (Int p = 0; p < mesh->GetPolygonCount(); ++p)
  {
    const MeshPolygon& polygon = *mesh->GetPolygon(p);
    if (polygon.IsNgon())
      ngons.push_back(&polygon);
    else if (polygon.IsTriangle())
      plain.push_back({Int32(polygon[0]), Int32(polygon[1]), Int32(polygon[2]), Int32(polygon[2])});
    else if (polygon.IsQuad())
      plain.push_back({Int32(polygon[0]), Int32(polygon[1]), Int32(polygon[2]), Int32(polygon[3])});
  }
  // Only the triangles and quads get slots at allocation; AddOutlineNgon appends each n-gon after
  // them.
  PolygonObject* object = PolygonObject::Alloc(Int32(mesh->GetVertexCount()), Int32(plain.size()));
  EXPECT_NE(object, nullptr);
  // The EXPECT has already failed the test, and a one-quad strip keeps the rest of the run going.
  if (!object)
    return FromObject(MakeQuadStrip(1));
  Subject subject{MakeDocument(), nullptr};
  subject.object = InsertIntoDocument(subject.doc.get(), HostPtr<PolygonObject>(object));
  for (Int v = 0; v < mesh->GetVertexCount(); ++v)
    object->GetPointW()[v] = mesh->GetVertexPosition(v);
  for (size_t p = 0; p < plain.size(); ++p)
    object->GetPolygonW()[p] = plain[p];
  for (const MeshPolygon* ngon : ngons)
  {
    std::vector<std::vector<Int32>> outlines;
    for (Int32 o = 0; o < ngon->GetOutlineCount(); ++o)
      outlines.emplace_back(ngon->GetOutlineVertexPtr(o),
                            ngon->GetOutlineVertexPtr(o) + ngon->GetOutlineVertexCount(o));
    AddOutlineNgon(object, outlines);
  }
  return subject;
}

Subject FromFile(const std::string& name)
{
  // release() hands the read object over to HostPtr, which then gives it to the document.
  Result<zhost::PolygonObjectPtr> read = zhost::ReadMeshFile(std::string(ZORADERO_SOURCE_DIR) + "/examples/" + name);
  EXPECT_TRUE(read.IsOk());
  return FromObject(read.IsOk() ? HostPtr<PolygonObject>(read->release()) : MakeQuadStrip(1));
}

Subject AllKinds()
{
  AllKindsObject made = MakeAllKindsObject();
  return Subject{std::move(made.doc), made.object};
}

struct SubjectRow
{
  const char* name;
  std::function<Subject()> make;
};

// Each subject is made fresh for every run, so both builds thicken identical but separate objects.
const SubjectRow kSubjects[] = {
  {"single quad", [] { return FromMesh(enginetest::SingleQuad()); }},
  {"fold", [] { return FromMesh(enginetest::Fold()); }},
  {"open box", [] { return FromMesh(enginetest::OpenBox()); }},
  {"closed cube", [] { return FromMesh(enginetest::ClosedCube()); }},
  {"square with hole", [] { return FromMesh(enginetest::SquareWithHole()); }},
  {"saddle strip", [] { return FromMesh(enginetest::SaddleStrip()); }},
  {"open hexagonal pyramid", [] { return FromMesh(enginetest::Pyramid(6)); }},
  {"all kinds", AllKinds},
  {"example sheet", [] { return FromFile("sheet.obj"); }},
  {"example prism", [] { return FromFile("prism.obj"); }},
  {"example tube", [] { return FromFile("tube.obj"); }},
};

// Generator parameters of one run; linkFirstTag links the subject's first polygon-selection tag.
struct SettingsRow
{
  const char* name;
  Float offset;
  Bool caps;
  Bool offsetPolygons;
  Bool keepSource;
  Bool parallelBorders;
  Bool parallelExtrude;
  Bool linkFirstTag;
};

// The rows cover both offset signs, disabled caps, offset surface and source, both parallel
// options, and a run limited by a selection tag.
const SettingsRow kSettings[] = {
  {"outward", 0.3, true, true, true, false, false, false},
  {"inward", -0.3, true, true, true, false, false, false},
  {"outward without caps, source removed", 0.25, false, true, false, false, false, false},
  {"inward with parallel borders and extrusion", -0.2, true, true, true, true, true, false},
  {"no offset surface", 0.2, true, false, true, false, false, false},
  {"limited to the first selection tag", 0.3, true, true, true, false, false, true},
};

// The thickened polygon objects of subject under a generator set by settings, in tree order.
std::vector<Shape> Thicken(const SubjectRow& row, const SettingsRow& settings)
{
  Subject subject = row.make();
  BaseObject* generator = BaseObject::Alloc(GENERATOR_ID);
  EXPECT_NE(generator, nullptr);
  if (!generator)
    return {};
  // The subject is moved under the generator so that the generator takes it as input.
  subject.doc->InsertObject(generator, nullptr, nullptr);
  subject.object->Remove();
  subject.object->InsertUnderLast(generator);
  BaseContainer& parameters = *generator->GetDataInstance();
  // These ids match the generator ids in the conversion test: 2100 offset, 2101 offset polygons,
  // 2102 caps, 2103 keep source, 2104 parallel extrude and 2105 parallel borders.
  EXPECT_TRUE(parameters.SetFloat(2100, settings.offset).IsOk());
  EXPECT_TRUE(parameters.SetBool(2101, settings.offsetPolygons).IsOk());
  EXPECT_TRUE(parameters.SetBool(2102, settings.caps).IsOk());
  EXPECT_TRUE(parameters.SetBool(2103, settings.keepSource).IsOk());
  EXPECT_TRUE(parameters.SetBool(2104, settings.parallelExtrude).IsOk());
  EXPECT_TRUE(parameters.SetBool(2105, settings.parallelBorders).IsOk());
  if (settings.linkFirstTag)
    if (BaseTag* tag = subject.object->GetTag(Tpolygonselection))
    {
      // Set only when the subject has a polygon-selection tag; otherwise the run is not limited.
      EXPECT_TRUE(parameters.SetInt32(3113, 1).IsOk());
      EXPECT_TRUE(parameters.SetLink(2114, tag).IsOk());
    }
  const Result<void> evaluated = EvaluateDocument(subject.doc.get());
  EXPECT_TRUE(evaluated.IsOk()) << (evaluated.IsError() ? evaluated.GetError().ToString() : "");
  std::vector<Shape> shapes;
  // The thickened objects are read from the children of the generator's cache, keeping polygon
  // objects only, in tree order.
  const BaseObject* output = generator->GetCache();
  for (const BaseObject* clone = output ? output->GetDown() : nullptr; clone; clone = clone->GetNext())
    if (clone->GetType() == Opolygon)
      shapes.push_back(Snapshot(*static_cast<const PolygonObject*>(clone)));
  return shapes;
}

// Every subject thickened with every settings row by the module at path, loaded for the run.
std::vector<std::vector<Shape>> ThickenEverything(const char* path)
{
  // Each build is loaded for its own run and unloaded afterwards, so the two modules are never
  // loaded together.
  Result<LoadedModule*> loaded = LoadModule(path);
  EXPECT_TRUE(loaded.IsOk()) << (loaded.IsError() ? loaded.GetError().ToString() : "");
  std::vector<std::vector<Shape>> results;
  if (loaded.IsError())
    return results;
  for (const SubjectRow& subject : kSubjects)
    for (const SettingsRow& settings : kSettings)
      results.push_back(Thicken(subject, settings));
  // The shapes are plain copies, so they stay valid after the module is unloaded.
  LoadedModule* module = *loaded;
  UnloadModule(module);
  return results;
}
} // namespace

TEST(CommandDifferential, CommandBuildThickensLikeTheDriverBuild)
{
  // Both result lists are ordered subject first and settings second, matching the nested loop
  // below.
  const std::vector<std::vector<Shape>> reference = ThickenEverything(ZORADERO_MODULE_21000);
  const std::vector<std::vector<Shape>> command = ThickenEverything(ZORADERO_MODULE_23000);
  ASSERT_EQ(reference.size(), command.size());
  size_t index = 0;
  for (const SubjectRow& subject : kSubjects)
    for (const SettingsRow& settings : kSettings)
    {
      SCOPED_TRACE(std::string(subject.name) + ", " + settings.name);
      const std::vector<Shape>& expected = reference[index];
      const std::vector<Shape>& actual = command[index];
      ++index;
      // Each run must give exactly one polygon object.
      ASSERT_EQ(expected.size(), 1u);
      ASSERT_EQ(actual.size(), 1u);
      // Point counts are compared first so a count mismatch is reported plainly; the points
      // themselves are compared exactly, with no tolerance.
      EXPECT_EQ(actual[0].points.size(), expected[0].points.size());
      EXPECT_EQ(actual[0].polygons, expected[0].polygons);
      EXPECT_EQ(actual[0].selections, expected[0].selections);
      EXPECT_TRUE(actual[0].points == expected[0].points);
    }
}
