/*
 * Builds, from one fixed shape, both a mesh object and a polygon object plus the translation
 * tables that tie them, so conversion tests start from a PolyMeshState as if the way back had
 * already run. A shape face has outlines of mesh vertex indices, hull first and then holes, and
 * pieces: the object polygons covering it as four point indices, a triangle repeating its third
 * point. ConversionFixture sets the state up in order: Init, object, mesh, flags and tables, and
 * SetSource last. The helpers convert selections between polygon-side edge indices (polygon × 4 +
 * side) and point pairs, and between selections and plain vectors.
 */
#include "conversion_fixture.h"

#include <gtest/gtest.h>

#include "support/mesh_builder.h"
#include "veriri/basetag.h"

using namespace redov;

namespace conversiontest
{

const Shape& TriangleShape()
{
  static const Shape shape{"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{{0, 1, 2}}, {{0, 1, 2, 2}}}}};
  return shape;
}

const Shape& QuadShape()
{
  static const Shape shape{"quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{{0, 1, 2, 3}}, {{0, 1, 2, 3}}}}};
  return shape;
}

const Shape& StripShape()
{
  static const Shape shape{"strip",
                           {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                           {{{{0, 1, 4, 3}}, {{0, 1, 4, 3}}}, {{{1, 2, 5, 4}}, {{1, 2, 5, 4}}}}};
  return shape;
}

const Shape& PentagonShape()
{
  static const Shape shape{"pentagon",
                           {{0, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, {1, 3, 0}, {-1, 1.5, 0}},
                           {{{{0, 1, 2, 3, 4}}, {{0, 1, 2, 2}, {0, 2, 3, 4}}}}};
  return shape;
}

const Shape& RingShape()
{
  static const Shape shape{"ring",
                           {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                           {{{{0, 1, 2, 3}, {4, 7, 6, 5}}, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}}}};
  return shape;
}

const Shape& GridShape()
{
  // Point (i, j) has index j × 5 + i, so the quad at i = 1, j = 0 has a = 1 and corners 1, 2, 7,
  // 6.
  static const Shape shape = [] {
    Shape grid{"grid", {}, {}};
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 4; ++i)
        grid.points.push_back(Vector(i, j, 0));
    for (MeshValue j = 0; j < 4; ++j)
      for (MeshValue i = 0; i < 4; ++i)
      {
        const MeshValue a = j * 5 + i;
        grid.faces.push_back(
          ShapeFace{{{a, a + 1, a + 6, a + 5}}, {{Int32(a), Int32(a + 1), Int32(a + 6), Int32(a + 5)}}});
      }
    return grid;
  }();
  return shape;
}

namespace
{

// The mesh of shape: its points, one polygon per face, and 2 vertex, 4 edge and 2 polygon selections.
MeshObjectRef BuildMesh(const Shape& shape)
{
  testsupport::MeshBuilder builder;
  for (const Vector& point : shape.points)
    builder.Point(point);
  for (const ShapeFace& face : shape.faces)
  {
    const std::vector<MeshValue>& hull = face.outlines[0];
    // More than one outline means holes; otherwise the hull's size picks triangle, quad or n-gon.
    if (face.outlines.size() > 1)
      builder.NgonWithHoles(face.outlines);
    else if (hull.size() == 3)
      builder.Triangle(hull[0], hull[1], hull[2]);
    else if (hull.size() == 4)
      builder.Quad(hull[0], hull[1], hull[2], hull[3]);
    else
      builder.Ngon(hull);
  }
  builder.StandardSelections();
  Result<MeshObjectRef> mesh = builder.Build();
  EXPECT_TRUE(mesh.IsOk()) << shape.name << ": " << mesh.GetError().ToString();
  return mesh.IsOk() ? std::move(mesh).GetValue() : MeshObjectRef();
}

// Fills the tables as the way back leaves them: piece k of all faces is object polygon k, each face's
// pieces follow one another, and every side has its pair of points (a triangle's c-a in E2).
void FillTranslation(const Shape& shape, MeshTranslation& translation)
{
  const Int32 pointCount = static_cast<Int32>(shape.points.size());
  translation._meshVertexCount = pointCount;
  translation._pointCount = pointCount;
  UInt32 polygon = 0;
  for (UInt32 face = 0; face < shape.faces.size(); ++face)
  {
    // Object polygon at which this face's pieces begin; pieces are numbered in face order,
    // matching BuildObject.
    ASSERT_TRUE(translation._polygonListStart.Append(polygon).IsOk());
    for (const std::array<Int32, 4>& piece : shape.faces[face].pieces)
    {
      const UInt32 a = piece[0], b = piece[1], c = piece[2], d = piece[3];
      const Bool triangle = c == d;
      // A triangle's third side closes from c to a and its fourth is empty: pentagon piece {0, 1,
      // 2, 2} gives (0,1), (1,2), (2,0), none; piece {0, 2, 3, 4} gives (0,2), (2,3), (3,4),
      // (4,0).
      const UInt64 sides[4] = {PackEdge(a, b), PackEdge(b, c), triangle ? PackEdge(c, a) : PackEdge(c, d),
                               triangle ? kEdgeNone : PackEdge(d, a)};
      ASSERT_TRUE(translation._polygonTranslate.Append(face).IsOk());
      ASSERT_TRUE(translation._polygonSlot.Append(static_cast<Int32>(polygon)).IsOk());
      ASSERT_TRUE(translation._polygonList.Append(polygon).IsOk());
      ASSERT_TRUE(translation._edgeTranslate.AppendBlock(sides, 4).IsOk());
      ++polygon;
    }
  }
  translation._objectPolygonCount = static_cast<Int32>(polygon);
}

// The polygon object of shape: its points and every piece of every face.
PolygonObject* BuildObject(const Shape& shape)
{
  Int32 pieceCount = 0;
  for (const ShapeFace& face : shape.faces)
    pieceCount += static_cast<Int32>(face.pieces.size());
  // Room for every point and every piece; pieces are then written in face order, so object polygon
  // k is the k-th piece, as the tables expect.
  PolygonObject* object = PolygonObject::Alloc(static_cast<Int32>(shape.points.size()), pieceCount);
  EXPECT_NE(object, nullptr);
  if (!object)
    return nullptr;
  for (size_t i = 0; i < shape.points.size(); ++i)
    object->GetPointW()[i] = shape.points[i];
  CPolygon* polygons = object->GetPolygonW();
  for (const ShapeFace& face : shape.faces)
  {
    for (const std::array<Int32, 4>& piece : face.pieces)
      *polygons++ = CPolygon{piece[0], piece[1], piece[2], piece[3]};
  }
  return object;
}

} // namespace

ConversionFixture::ConversionFixture(const Shape& shape, SYNCFLAGS flags)
{
  EXPECT_TRUE(state.Init().IsOk());
  object = BuildObject(shape);
  mesh = BuildMesh(shape);
  state._object = mesh;
  state._flags = flags;
  FillTranslation(shape, state._translation);
  EXPECT_TRUE(state.SetSource(object).IsOk());
}

ConversionFixture::~ConversionFixture()
{
  BaseObject* doomed = object;
  BaseObject::Free(doomed);
}

std::set<EdgePair> SelectedEdgePairs(const PolygonObject& object, const BaseSelect& edges)
{
  std::set<EdgePair> pairs;
  const CPolygon* polygons = object.GetPolygonR();
  for (const Int32 edge : SelectedIndices(edges))
  {
    // Edge index = polygon × 4 + side, so edge 7 is side 3 of polygon 1, from d back to a.
    const CPolygon& polygon = polygons[edge / 4];
    const Int32 side = edge % 4;
    // A triangle's side 2 runs from c to d, which is c again, so it names no edge; a selected one
    // is reported as the marker pair {-2, -2}, while side 3 gives c and a.
    if (polygon.IsTriangle() && side == 2)
    {
      pairs.insert({-2, -2});
      continue;
    }
    const Int32 corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
    const Int32 p1 = corners[side];
    const Int32 p2 = corners[(side + 1) % 4];
    pairs.insert({std::min(p1, p2), std::max(p1, p2)});
  }
  return pairs;
}

void SelectEdgePairs(const PolygonObject& object, BaseSelect& edges, const std::vector<EdgePair>& pairs)
{
  const CPolygon* polygons = object.GetPolygonR();
  for (Int32 polygon = 0; polygon < object.GetPolygonCount(); ++polygon)
  {
    const CPolygon& points = polygons[polygon];
    const Int32 corners[4] = {points.a, points.b, points.c, points.d};
    for (Int32 side = 0; side < 4; ++side)
    {
      // Side 2 of a triangle is skipped, as it names no edge; its closing edge c-a is side 3.
      if (points.IsTriangle() && side == 2)
        continue;
      const EdgePair pair{std::min(corners[side], corners[(side + 1) % 4]),
                          std::max(corners[side], corners[(side + 1) % 4])};
      for (const EdgePair& wanted : pairs)
      {
        // Every side with a wanted pair is selected, so a shared edge is selected in both
        // polygons: on the strip, pair (1, 4) selects edge 1 of polygon 0 and edge 7 of polygon 1.
        if (wanted == pair)
          edges.Select(polygon * 4 + side);
      }
    }
  }
}

std::vector<Int32> SelectedIndices(const BaseSelect& select)
{
  std::vector<Int32> indices;
  Int32 first = 0;
  Int32 last = 0;
  // Each segment is one inclusive range of selected indices; the loop ends when GetRange reports
  // no further segment, and indices come out in segment order.
  for (Int32 seg = 0; select.GetRange(seg, std::numeric_limits<Int32>::max(), &first, &last); ++seg)
  {
    for (Int32 i = first; i <= last; ++i)
      indices.push_back(i);
  }
  return indices;
}

void SelectIndices(BaseSelect& select, const std::vector<Int32>& indices)
{
  for (const Int32 index : indices)
    EXPECT_TRUE(select.Select(index));
}

void ClearObjectSets(PolygonObject& object)
{
  // Every selection set up to COUNT is cleared; a set the object lacks (null) is skipped.
  for (Int32 set = 0; set < static_cast<Int32>(SELECTIONSET::COUNT); ++set)
  {
    if (BaseSelect* select = object.GetSelection(static_cast<SELECTIONSET>(set)))
      select->DeselectAll();
  }
}

std::vector<MeshValue> MeshIndices(const MeshIndexSelection& selection)
{
  std::vector<MeshValue> indices;
  for (const UInt32 index : selection)
    indices.push_back(index);
  return indices;
}

std::set<std::pair<MeshValue, MeshValue>> MeshEdgePairs(const MeshObjectInterface& mesh, const MeshEdgeSelection& edges)
{
  std::set<std::pair<MeshValue, MeshValue>> pairs;
  for (const MeshEdge& edge : edges)
  {
    const Result<MeshVertexPair> vertices = edge.GetVertices(mesh);
    EXPECT_TRUE(vertices.IsOk());
    if (vertices.IsOk())
    {
      // Ordered puts the pair in one form, so the set compares edges regardless of direction; an
      // edge whose vertices cannot be read is reported and left out.
      const MeshVertexPair ordered = vertices->Ordered();
      pairs.insert({ordered._first, ordered._second});
    }
  }
  return pairs;
}

BaseTag* AppendTag(PolygonObject& object, Int32 type)
{
  BaseTag* tag = BaseTag::Alloc(type);
  EXPECT_NE(tag, nullptr);
  if (tag)
    object.InsertTagLast(tag);
  return tag;
}

} // namespace conversiontest
