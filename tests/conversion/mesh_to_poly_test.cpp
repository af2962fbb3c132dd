// The way back from a mesh object: points and their bounding box, triangles and quads, n-gon pieces
// and records, the translation tables, over a table of small meshes, with parallel loops on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "back_fixture.h"
#include "redov/core/parallelfor.h"
#include "redov/core/profiling.h"
#include "support/mesh_builder.h"
#include "utils/mesh_to_poly.h"

using namespace redov;
using namespace backtest;
using testsupport::MeshBuilder;

namespace
{

// One row of the mesh table: a label that appears in trace messages and a callback that fills a
// fresh builder.
struct MeshCase
{
  const char* name;
  std::function<void(MeshBuilder&)> build;
};

// The rows cover plain triangles and quads, n-gons that tessellate into several pieces, a hole
// given as a second outline, outlines that revisit a point, an empty polygon between filled ones,
// and a mesh with no vertices. The profiling test takes row 3 (pentagon) and the position-map
// tests take row 2 (triangle plus quad).
const MeshCase kMeshes[] = {
  {"triangle",
   [](MeshBuilder& b) {
     b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangle(0, 1, 2);
   }},
  {"strip", [](MeshBuilder& b) { b.Grid(2, 1); }},
  {"triangle plus quad",
   [](MeshBuilder& b) {
     // The quad 0-1-2-3 and the triangle 1-4-2 share the edge from point 1 to point 2.
     b.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}).Quad(0, 1, 2, 3).Triangle(1, 4, 2);
   }},
  {"pentagon",
   [](MeshBuilder& b) {
     b.Points({{0, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, {1, 3, 0}, {-1, 1.5, 0}}).Ngon({0, 1, 2, 3, 4});
   }},
  {"ring",
   [](MeshBuilder& b) {
     b.Points({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}})
       .NgonWithHoles({{0, 1, 2, 3}, {4, 7, 6, 5}});
   }},
  {"two n-gons sharing an edge",
   [](MeshBuilder& b) {
     b.Points(
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}})
       .Ngon({0, 1, 2, 7, 6, 5})
       .Ngon({2, 3, 4, 9, 8, 7});
   }},
  {"keyhole: a hole joined to its hull by an edge walked both ways",
   [](MeshBuilder& b) {
     // The outline goes round the hull 0 to 3, back to 0, across to 4, round the hole in reverse
     // and back to 4, so the edge 0-4 is walked in both directions.
     b.Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}})
       .Ngon({0, 1, 2, 3, 0, 4, 7, 6, 5, 4});
   }},
  {"bow tie: an outline through one point twice",
   [](MeshBuilder& b) {
     b.Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}, {0, 10, 0}})
       .Ngon({6, 2, 5, 4, 3, 2, 1, 0});
   }},
  {"quad, empty polygon, n-gon",
   [](MeshBuilder& b) {
     // The n-gon's indices 4 to 8 assume the grid contributes four points ahead of the five added
     // here.
     b.Grid(1, 1).Points({{3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {4, 2, 0}, {3, 2, 0}}).EmptyPolygon().Ngon({4, 5, 6, 7, 8});
   }},
  {"no points", [](MeshBuilder&) {}},
};

// A failed build is recorded as a non-fatal failure with its error text and yields a
// default-constructed reference.
MeshObjectRef Build(const MeshCase& row)
{
  MeshBuilder builder;
  row.build(builder);
  Result<MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk()) << ErrorText(mesh);
  return mesh.IsOk() ? std::move(mesh).GetValue() : MeshObjectRef();
}

// The centre and half size of the box around the mesh's vertices; both zero without vertices.
std::pair<Vector, Vector> VertexBounds(const MeshObjectInterface& mesh)
{
  // Without this guard vertex 0 would be read from an empty mesh.
  if (mesh.GetVertexCount() == 0)
    return {Vector(), Vector()};
  Vector low = mesh.GetVertexPosition(0);
  Vector high = low;
  for (Int v = 1; v < mesh.GetVertexCount(); ++v)
  {
    const Vector p = mesh.GetVertexPosition(v);
    low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  // Example with the triangle row: low is (0,0,0) and high is (1,1,0), so the centre is
  // (0.5,0.5,0) and the half size is (0.5,0.5,0).
  return {Vector((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2),
          Vector((high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2)};
}

// The properties every written object has, whatever its mesh.
void CheckWritten(const MeshObjectInterface& mesh, const BackRun& run)
{
  // An ASSERT only returns from this void helper, so none of the checks below run on a failed
  // conversion.
  ASSERT_TRUE(run.result.IsOk()) << ErrorText(run.result);
  const PolygonObject& object = *run.object;
  const MeshTranslation& translation = run.state._translation;

  // Points are compared to vertices one to one by index.
  ASSERT_EQ(object.GetPointCount(), mesh.GetVertexCount());
  for (Int32 p = 0; p < object.GetPointCount(); ++p)
    EXPECT_EQ(object.GetPointR()[p], mesh.GetVertexPosition(p)) << "point " << p;
  // The bounds are only filled in when the run asks for them, which the caller arranges through
  // its setup callback.
  ASSERT_TRUE(run.withBounds);
  const auto [center, halfSize] = VertexBounds(mesh);
  EXPECT_EQ(run.center, center);
  EXPECT_EQ(run.halfSize, halfSize);

  // pieces totals the object polygons expected. ngonRecords counts the n-gons that split into two
  // or more pieces and so need a record.
  Int32 pieces = 0;
  Int32 ngonRecords = 0;
  for (Int m = 0; m < mesh.GetPolygonCount(); ++m)
  {
    const MeshPolygon& polygon = *mesh.GetPolygon(m);
    // An n-gon yields one object polygon per tessellation piece, while triangles, quads and empty
    // polygons yield exactly one.
    const Int32 count = polygon.IsNgon() ? polygon.GetTessellationPolygonCount(false) : 1;
    ASSERT_EQ(translation.GetPieceCount(UInt32(m)), count) << "mesh polygon " << m;
    pieces += count;
    for (Int32 k = 0; k < count; ++k)
    {
      const UInt32 q = translation.GetPiece(UInt32(m), k);
      ASSERT_LT(Int32(q), object.GetPolygonCount());
      const CPolygon& written = object.GetPolygonR()[q];
      // An empty polygon still takes an object polygon slot, but its translation names no mesh
      // polygon and its corners are not checked.
      if (polygon.IsEmpty())
      {
        EXPECT_EQ(translation._polygonTranslate[q], kTranslateNone);
        continue;
      }
      EXPECT_EQ(translation._polygonTranslate[q], UInt32(m));
      // The tessellation stores four corner indices per piece, so piece k starts at offset 4 * k.
      const MeshValue* corners = polygon.IsNgon() ? polygon.GetTessellationPtr() + 4 * k : nullptr;
      // A triangle is expected with its third corner repeated as d; for example, the triangle 1,
      // 4, 2 gives a=1, b=4, c=2, d=2.
      const CPolygon expected = corners
                                  ? CPolygon{Int32(corners[0]), Int32(corners[1]), Int32(corners[2]), Int32(corners[3])}
                                  : CPolygon{Int32(polygon[0]), Int32(polygon[1]), Int32(polygon[2]),
                                             polygon.IsTriangle() ? Int32(polygon[2]) : Int32(polygon[3])};
      EXPECT_EQ(std::vector<Int32>({written.a, written.b, written.c, written.d}),
                std::vector<Int32>({expected.a, expected.b, expected.c, expected.d}))
        << "piece " << k << " of mesh polygon " << m;
      // The edge table holds four slots per object polygon. Only side 0 (a to b) and side 2 (c to
      // d, or c back to a for a triangle) are checked.
      const UInt64* sides = &translation._edgeTranslate[Int(q) * 4];
      EXPECT_EQ(sides[0], PackEdge(written.a, written.b));
      EXPECT_EQ(sides[2], written.IsTriangle() ? PackEdge(written.c, written.a) : PackEdge(written.c, written.d));
    }
    // Records are numbered in mesh polygon order, so before the increment ngonRecords is the index
    // of this n-gon's record.
    if (polygon.IsNgon() && count >= 2)
    {
      EXPECT_EQ(RecordOutlines(object, ngonRecords), MeshOutlines(polygon)) << "n-gon " << m;
      ++ngonRecords;
    }
  }
  // Together these checks rule out any object polygon beyond the counted pieces.
  EXPECT_EQ(object.GetPolygonCount(), pieces);
  EXPECT_EQ(translation._objectPolygonCount, pieces);
  EXPECT_EQ(object.CountNgons(), ngonRecords);
  // The last message sent to the object must be MSG_UPDATE. An empty log yields 0, which fails the
  // comparison.
  EXPECT_EQ(object.GetMessageLog().GetCount() > 0 ? *object.GetMessageLog().GetLast() : 0, MSG_UPDATE);
}

} // namespace

TEST(MeshToPoly, WritesPointsPolygonsAndNgonRecords)
{
  // Each mesh row runs once with parallel loops enabled and once with them disabled.
  for (const Bool parallel : {true, false})
  {
    g_enableParallelFor = parallel;
    for (const MeshCase& row : kMeshes)
    {
      SCOPED_TRACE(std::string(row.name) + (parallel ? " parallel" : " serial"));
      const MeshObjectRef mesh = Build(row);
      // The callback turns on withBounds for the run, which CheckWritten requires.
      const std::unique_ptr<BackRun> run =
        ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL, nullptr, [](BackRun& r) { r.withBounds = true; });
      CheckWritten(*mesh, *run);
    }
  }
  // The global flag is set back to true so that later tests run with parallel loops on.
  g_enableParallelFor = true;
}

TEST(MeshToPoly, StepsMarkTheirProfilingPointsInOrder)
{
  std::vector<std::string> labels;
  // The recorder keeps only the inner points of ConvertMeshToPolyObject, so the expected list
  // fixes the order of that function's steps.
  const ProfilingRecorder previous = SetProfilingRecorder([&labels](const ProfilingPoint& point, std::string_view) {
    if (point.GetKind() == PROFILING_POINT_KIND::INNER && std::string(point.GetFunction()) == "ConvertMeshToPolyObject")
      labels.push_back(point.GetLabel());
  });
  const MeshObjectRef mesh = Build(kMeshes[3]);
  const std::unique_ptr<BackRun> run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL);
  // The previous recorder is restored before any assertion, so a failure cannot leave the lambda
  // that captures labels installed after labels goes out of scope.
  SetProfilingRecorder(previous);
  ASSERT_TRUE(run->result.IsOk());
  EXPECT_EQ(labels, std::vector<std::string>(
                      {"BuildTranslationTable", "count polygons", "plain polygon translation tables", "ResizeObject",
                       "resize translation tables", "ConvertVertices", "ConvertPolygons", "ConvertSelections",
                       "ConvertMeshMapsToTags", "polyObject->Message(MSG_UPDATE)"}));
}

TEST(MeshToPoly, PointsGoIntoThePositionMapUnlessTheirCountChanges)
{
  // Without fromMesh an object of as many points as the mesh has vertices writes its points into the
  // position map; one of another point count takes the map's positions as a conversion from the mesh.
  const struct
  {
    const char* name;
    Int32 extraPoints;
    Bool intoMap;
  } rows[] = {{"same point count", 0, true}, {"one point more", 1, false}, {"no points", -5, false}};
  const Vector shift(1, 2, 3);
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = Build(kMeshes[2]);
    const Int32 vertexCount = static_cast<Int32>(mesh->GetVertexCount());
    ASSERT_EQ(vertexCount, 5);
    testsupport::HostPtr<PolygonObject> object(PolygonObject::Alloc(vertexCount + row.extraPoints, 0));
    ASSERT_NE(object, nullptr);
    // Each object point is the vertex position shifted by (1,2,3), wrapping through a %
    // vertexCount for the extra point, so positions written into the map are distinguishable from
    // the mesh's own.
    for (Int32 a = 0; a < object->GetPointCount(); ++a)
      object->GetPointW()[a] = mesh->GetVertexPosition(a % vertexCount) + shift;
    // The positions are copied before conversion because the conversion may change the mesh's
    // vertices.
    std::vector<Vector> meshPositions;
    for (Int32 v = 0; v < vertexCount; ++v)
      meshPositions.push_back(mesh->GetVertexPosition(v));

    const std::unique_ptr<BackRun> run =
      ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL, std::move(object), [](BackRun& r) { r.fromMesh = false; });
    ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
    ASSERT_EQ(run->object->GetPointCount(), vertexCount);
    for (Int32 v = 0; v < vertexCount; ++v)
    {
      // Both the object and the mesh must end up with the shifted positions when they go into the
      // map, and with the original mesh positions otherwise.
      const Vector expected = row.intoMap ? meshPositions[v] + shift : meshPositions[v];
      EXPECT_EQ(run->object->GetPointR()[v], expected) << "point " << v;
      EXPECT_EQ(mesh->GetVertexPosition(v), expected) << "vertex " << v;
    }
  }
}

TEST(MeshToPoly, PointsIntoThePositionMapOrTheErrorOfItsStorage)
{
  const struct
  {
    const char* name;
    // The failure is injected into the next make-writable call. The type column is only read in
    // rows that expect an error.
    MAKEWRITABLE_FAILURE failure;
    Bool written;
    ERROR_TYPE type;
  } rows[] = {
    {"storage made writable", MAKEWRITABLE_FAILURE::NONE, true, ERROR_TYPE::UNKNOWN},
    {"storage cannot be made writable", MAKEWRITABLE_FAILURE::NOT_WRITABLE, false, ERROR_TYPE::NULLPTR},
    {"first value cannot be had", MAKEWRITABLE_FAILURE::NO_FIRST_VALUE, false, ERROR_TYPE::OUT_OF_MEMORY},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const MeshObjectRef mesh = Build(kMeshes[2]);
    const std::unique_ptr<BackRun> run = ConvertBack(mesh, SYNCFLAGS::SYNCFLAGS_ALL);
    ASSERT_TRUE(run->result.IsOk()) << ErrorText(run->result);
    PolygonObject& object = *run->object;
    // Map 0 holds the positions that are read here as joined Vector values.
    MeshMap& positions = *mesh->GetMeshMap(0);
    const Int32 pointCount = object.GetPointCount();
    std::vector<Vector> before;
    for (Int32 a = 0; a < pointCount; ++a)
    {
      ASSERT_NE(positions.GetJoinedValueAs<Vector>(a), nullptr);
      before.push_back(*positions.GetJoinedValueAs<Vector>(a));
      // The object's points are shifted after conversion, so a successful ConvertVertices shows up
      // as the map taking these new values.
      object.GetPointW()[a] = before.back() + Vector(1, 2, 3);
    }

    FailNextMakeWritable(row.failure);
    const Result<void> result =
      ConvertVertices(*mesh, &object, positions, run->state._translation, false, nullptr, nullptr);
    // The injection is cleared at once so an unconsumed failure cannot hit a later call.
    FailNextMakeWritable(MAKEWRITABLE_FAILURE::NONE);
    if (row.written)
      ASSERT_TRUE(result.IsOk()) << ErrorText(result);
    else
    {
      ASSERT_TRUE(result.IsError());
      EXPECT_EQ(result.GetError().GetType(), row.type) << ErrorText(result);
    }
    // On success the map must equal the object's points; on failure it must keep its earlier
    // values.
    for (Int32 a = 0; a < pointCount; ++a)
      EXPECT_EQ(*positions.GetJoinedValueAs<Vector>(a), row.written ? object.GetPointR()[a] : before[a]) << a;
  }
}
