// Parallel-border correction: straight offset borders, unchanged flat grids, split corners.
#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "tools/zoradero_geometry.h"

using namespace redov;
using namespace enginetest;

namespace
{
// A border record's source edge (entries 0 to 3) and offset edge (entries 1 to 2).
struct BorderEdges
{
  Vector source;
  Vector offset;
};

BorderEdges EdgesOf(const MeshObjectInterface& mesh, const ZoraderoBorderData& record)
{
  return {mesh.GetVertexPosition(record._vertices[3]) - mesh.GetVertexPosition(record._vertices[0]),
          mesh.GetVertexPosition(record._vertices[2]) - mesh.GetVertexPosition(record._vertices[1])};
}

// True when the record's offset edge runs parallel to its source edge.
bool OffsetEdgeParallel(const MeshObjectInterface& mesh, const ZoraderoBorderData& record)
{
  const BorderEdges edges = EdgesOf(mesh, record);
  return ZoraderoUtils::AreParallel(edges.source, edges.offset);
}

// Angle between the record's offset edge and its source edge.
double OffsetEdgeSlant(const MeshObjectInterface& mesh, const ZoraderoBorderData& record)
{
  const BorderEdges edges = EdgesOf(mesh, record);
  return GetAngle(edges.source, edges.offset);
}
} // namespace

TEST(ZoraderoParallelBorders, CurvedStripGetsStraighterOffsetBorders)
{
  // Records are corrected once each, in record order. Where two records meet, the corner keeps
  // straight the neighbour's offset edge at a record's start and the record's own edge at its end.
  // The lower border (vertices 0 to 4) runs in record order: the neighbour at each start is the
  // record corrected just before, so the whole border ends up parallel. The upper border runs
  // against record order: the neighbour at each start is not corrected yet, and each record is
  // straightened by bending the one corrected before it, by a fraction of a degree.
  for (double d : {0.2, -0.2})
  {
    SCOPED_TRACE(d);
    const MeshObjectRef plain = CurvedStrip();
    const MeshObjectRef corrected = CurvedStrip();
    ZoraderoMesh plainEngine;
    ZoraderoMesh correctedEngine;
    InitializeWhole(plainEngine, plain, Settings(d));
    InitializeWhole(correctedEngine, corrected, Settings(d, true));
    ASSERT_TRUE(plainEngine.GenerateOffset(true, false, false).IsOk());
    ASSERT_TRUE(correctedEngine.GenerateOffset(true, true, false).IsOk());
    ASSERT_EQ(correctedEngine.GetBorderData().GetCount(), 10);
    int slantedBefore = 0;
    for (Int r = 0; r < 10; ++r)
    {
      const ZoraderoBorderData& before = plainEngine.GetBorderData()[r];
      const ZoraderoBorderData& after = correctedEngine.GetBorderData()[r];
      slantedBefore += OffsetEdgeParallel(*plain, before) ? 0 : 1;
      EXPECT_TRUE(after._insertions.IsEmpty());
      EXPECT_LT(OffsetEdgeSlant(*corrected, after), 0.01);
      if (after._vertices[0] < 5 && after._vertices[3] < 5)
      {
        EXPECT_TRUE(OffsetEdgeParallel(*corrected, after)) << after._vertices[0] << "-" << after._vertices[3];
      }
    }
    EXPECT_GE(slantedBefore, 6);
  }
}

TEST(ZoraderoParallelBorders, OffsetBordersNeverFoldOrCollapse)
{
  // On bent polygons the two offset planes at a polygon's own border corner are nearly one; the
  // corrected corner must still keep every offset border edge running along its source edge.
  const struct
  {
    const char* name;
    std::function<MeshObjectRef()> make;
  } cases[] = {{"bent grid", BentGrid}, {"curved strip", CurvedStrip}, {"saddle strip", SaddleStrip}, {"open frustum", OpenFrustum}};
  const double kMaxSlant = 5.0 * M_PI / 180.0;
  for (const auto& shape : cases)
    for (double d : {0.2, -0.2})
    {
      SCOPED_TRACE(std::string(shape.name) + " offset " + std::to_string(d));
      const MeshObjectRef mesh = shape.make();
      ZoraderoMesh engine;
      InitializeWhole(engine, mesh, Settings(d, true));
      ASSERT_TRUE(engine.GenerateOffset(true, true, false).IsOk());
      for (const ZoraderoBorderData& record : engine.GetBorderData())
      {
        const BorderEdges edges = EdgesOf(*mesh, record);
        EXPECT_GT(edges.offset.GetLength(), 0.5 * edges.source.GetLength());
        EXPECT_LT(GetAngle(edges.source, edges.offset), kMaxSlant) << record._vertices[0] << "-" << record._vertices[3];
      }
    }
}

TEST(ZoraderoParallelBorders, FlatGridIsUnchanged)
{
  const MeshObjectRef plain = FlatGrid(3);
  const MeshObjectRef corrected = FlatGrid(3);
  ZoraderoMesh plainEngine;
  ZoraderoMesh correctedEngine;
  InitializeWhole(plainEngine, plain, Settings(0.2));
  InitializeWhole(correctedEngine, corrected, Settings(0.2, true));
  ASSERT_TRUE(plainEngine.GenerateOffset(true, false, false).IsOk());
  ASSERT_TRUE(correctedEngine.GenerateOffset(true, true, false).IsOk());
  ASSERT_EQ(plain->GetVertexCount(), corrected->GetVertexCount());
  for (Int v = 0; v < plain->GetVertexCount(); ++v)
    EXPECT_EQ(plain->GetVertexPosition(v), corrected->GetVertexPosition(v));
}

TEST(ZoraderoParallelBorders, SplitCornerGivesAFiveSidedCap)
{
  // The flat quad's bottom edge (record 0) is split at vertex 1, at its end or at its start: the new
  // vertex takes the record's entry on that side, and the flat quad's other border edge at 1, whose cap
  // side there runs against record 0's, takes it on its side edge {1, 1'} (not the tilted quad, which
  // only touches the flat quad at 1).
  struct Case
  {
    const char* name;
    std::function<MeshBuilder&(MeshBuilder&)> points;
    Int entry;     // entry of record 0 that the new vertex takes
    Int neighbour; // record that takes the new vertex into its cap
  };
  const Case cases[] = {
    {"split at the edge's end", SplitCornerQuads, 2, 1},       // the flat quad's edge 1 to 4
    {"split at the edge's start", SplitCornerAtStartQuads, 1, 3}, // the flat quad's edge 4 to 1
  };
  // Caps made once after the correction, or made before it and made again from the changed records
  // (the second call rebuilds the existing caps in place).
  for (const Case& c : cases)
    for (const bool capsBefore : {false, true})
    {
      SCOPED_TRACE(std::string(c.name) + (capsBefore ? ", caps made before the correction, then again"
                                                     : ", caps made after the correction"));
      MeshBuilder b;
      const MeshObjectRef mesh = Build(c.points(b));
      const double d = 0.2;
      ZoraderoMesh engine;
      PrepareSplitCorner(engine, mesh, d);
      const Int32 offsetOne = engine.GetVertexCopy(1, 0);
      ASSERT_EQ(mesh->GetVertexCount(), 14);
      if (capsBefore)
      {
        ASSERT_TRUE(engine.GenerateCaps().IsOk());
      }
      const Int polygonsBefore = mesh->GetPolygonCount();

      ASSERT_TRUE(engine.CorrectParallelBorders().IsOk());
      ASSERT_EQ(mesh->GetVertexCount(), 15); // split once
      const BaseArray<ZoraderoBorderData>& records = engine.GetBorderData();
      EXPECT_EQ(records[0]._vertices[c.entry], 14u);
      EXPECT_EQ(Int32(records[0]._vertices[3 - c.entry]), records[0]._baseVertices[3 - c.entry]);
      EXPECT_TRUE(Near(mesh->GetVertexPosition(14), Vector(1, 0, d)));
      for (Int r = 0; r < records.GetCount(); ++r)
      {
        EXPECT_EQ(records[r]._insertions.GetCount(), r == c.neighbour ? 1 : 0) << "record " << r;
      }
      ASSERT_EQ(records[c.neighbour]._insertions.GetCount(), 1);
      EXPECT_EQ(records[c.neighbour]._insertions[0]._position, 4);
      EXPECT_EQ(records[c.neighbour]._insertions[0]._edgeVertex1, 1);
      EXPECT_EQ(records[c.neighbour]._insertions[0]._edgeVertex2, offsetOne);

      ASSERT_TRUE(engine.GenerateCaps().IsOk());
      EXPECT_EQ(mesh->GetPolygonCount(), capsBefore ? polygonsBefore : polygonsBefore + 8);
      const MeshPolygon& splitCap = *mesh->GetPolygon(records[0]._capPolygon);
      const MeshPolygon& fiveSided = *mesh->GetPolygon(records[c.neighbour]._capPolygon);
      EXPECT_EQ(splitCap.GetAllVertexCount(), 4);
      EXPECT_EQ(splitCap.FindVertex(14), c.entry);
      EXPECT_EQ(fiveSided.GetAllVertexCount(), 5);
      EXPECT_GE(fiveSided.FindVertex(14), 0);
    }
}

TEST(ZoraderoParallelBorders, SplitCornerGoesIntoTheOffsetPolygon)
{
  // A floor quad, a wall quad facing +y and a sloping triangle on the floor's edge 0-1 meet at vertex 1.
  // The wall's bottom edge (4 to 1) runs along the triangle's offset plane, so its corner at 1 is split;
  // the other border edges at 1 meet the triangle's or the wall's offset plane (no mitre of the two
  // offset lines exists there). The whole offset, with the correction, puts the new vertex into the
  // wall's offset polygon beside the offset vertex of 1, on the offset copy of the split edge. A leaning
  // quad whose edge into 1 also runs along the triangle's plane reaches the split at 1 a second time: 1
  // is split once only.
  for (const bool leaningQuad : {false, true})
    for (double d : {0.2, -0.2})
    {
      SCOPED_TRACE(std::string(leaningQuad ? "with the leaning quad" : "floor, wall and triangle") + " offset " +
                   std::to_string(d));
      auto build = [&] {
        MeshBuilder b;
        b.Points(
          {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, -1, 0}, {-1, -1, -0.5}});
        b.Quad(0, 1, 2, 3).Quad(1, 6, 5, 4);
        if (leaningQuad)
          b.Points({{0, 1, 0.5}, {-0.8, 0.2, 1}, {-0.8, 1.2, 1.5}}).Quad(1, 10, 11, 9);
        b.Triangle(1, 0, 8);
        return Build(b);
      };
      const MeshObjectRef mesh = build();
      const MeshValue sourceCount = leaningQuad ? 12 : 9;
      ZoraderoMesh engine;
      InitializeWhole(engine, mesh, Settings(d, true));
      ASSERT_TRUE(engine.GenerateOffset(true, true, false).IsOk());
      const Int32 offsetOne = engine.GetVertexCopy(1, 0);
      const MeshValue splitVertex = 2 * sourceCount; // after the source and offset vertices
      ASSERT_EQ(mesh->GetVertexCount(), splitVertex + 1);
      // The wall's bottom edge is split at 1: its record names the new vertex instead of 1's offset.
      Int splitRecords = 0;
      Int insertions = 0;
      for (const ZoraderoBorderData& record : engine.GetBorderData())
      {
        const bool split = record._vertices[2] != UInt32(record._baseVertices[2]);
        splitRecords += split || record._vertices[1] != UInt32(record._baseVertices[1]) ? 1 : 0;
        if (split)
        {
          EXPECT_EQ(record._polygon, 1u);
          EXPECT_EQ(record._vertices[0], 4u);
          EXPECT_EQ(record._vertices[3], 1u);
          EXPECT_EQ(record._vertices[2], UInt32(splitVertex));
          // On the wall's offset line through 1, level with the floor.
          EXPECT_TRUE(Near(mesh->GetVertexPosition(splitVertex), Vector(0, d, 0)))
            << ToString(mesh->GetVertexPosition(splitVertex));
          const MeshPolygon& offsetWall = *mesh->GetPolygon(engine.GetOffsetPolygon(1));
          ASSERT_EQ(offsetWall.GetAllVertexCount(), 5);
          const Int32 at = offsetWall.FindVertex(splitVertex);
          EXPECT_EQ(offsetWall.FindVertex(MeshValue(engine.GetVertexCopy(4, 0))), (at + 4) % 5);
          EXPECT_EQ(offsetWall.FindVertex(MeshValue(offsetOne)), (at + 1) % 5);
        }
        for (const auto& insertion : record._insertions)
        {
          insertions += 1;
          EXPECT_EQ(insertion._edgeVertex1, 1);
          EXPECT_EQ(insertion._edgeVertex2, offsetOne);
        }
      }
      EXPECT_EQ(splitRecords, 1);
      EXPECT_EQ(insertions, 1);
      if (!leaningQuad)
      {
        // The triangle's border edge into 1 is corrected last: the offset vertex of 1 goes to where the
        // triangle's offset line meets the wall's offset plane (y = d), the wall's edge along x running
        // parallel to the triangle's offset plane.
        const Vector one = mesh->GetVertexPosition(offsetOne);
        const Vector triangleNormal = mesh->CalculatePolygonNormal(2, true, 0);
        EXPECT_NEAR(one.y, d, 1e-9) << ToString(one);
        EXPECT_TRUE(ZoraderoUtils::AreParallel(one - triangleNormal * d, Vector(1, 1, 0.5))) << ToString(one);
      }
    }
}

TEST(ZoraderoParallelBorders, SplitNeedsTheFarEdgeParallel)
{
  // The corner at 1 of the flat quad's bottom edge (record 0) would be split, but one condition of the
  // split fails: nothing is split, the record keeps the offset vertex of 1 and no cap takes a vertex.
  struct Case
  {
    const char* name;
    std::function<MeshBuilder&(MeshBuilder&)> points;
    std::vector<MeshValue> lifted; // vertices whose offset vertex is lifted by 0.05 first
    Int entry;                     // entry of record 0 that a split would change
    bool cornerStays;              // the offset vertex of 1 is not moved either
  };
  const Case cases[] = {
    // The offset edge of the record meeting the other end (3 to 0) is not parallel to its source edge.
    {"far edge lifted out of parallel", SplitCornerQuads, {3}, 2, true},
    // The far edge (2 to 3) is lifted whole and stays parallel, but the split point on the record's
    // offset line, level with the flat quad, is no longer in line with the offset vertex of 2.
    {"split point off the line through the far offset vertex", SplitCornerAtStartQuads, {2, 3}, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshBuilder b;
    const MeshObjectRef mesh = Build(c.points(b));
    const double d = 0.2;
    ZoraderoMesh engine;
    PrepareSplitCorner(engine, mesh, d);
    const Int32 offsetOne = engine.GetVertexCopy(1, 0);
    const Vector preparedOne = mesh->GetVertexPosition(offsetOne);
    for (MeshValue v : c.lifted)
    {
      const Int32 offsetVertex = engine.GetVertexCopy(v, 0);
      ASSERT_TRUE(engine.MoveVertex(offsetVertex, mesh->GetVertexPosition(offsetVertex) + Vector(0, 0, 0.05)).IsOk());
    }

    ASSERT_TRUE(engine.CorrectParallelBorders().IsOk());
    EXPECT_EQ(mesh->GetVertexCount(), 14);
    const BaseArray<ZoraderoBorderData>& records = engine.GetBorderData();
    EXPECT_EQ(records[0]._vertices[c.entry], UInt32(offsetOne));
    for (const ZoraderoBorderData& record : records)
      EXPECT_TRUE(record._insertions.IsEmpty());
    if (c.cornerStays)
    {
      EXPECT_TRUE(Near(mesh->GetVertexPosition(offsetOne), preparedOne));
    }
  }
}

TEST(ZoraderoParallelBorders, CornerTakesTheCandidateThatBendsLess)
{
  // The open box's rim: the offset vertex of 4 is pushed 0.1 further out from the front wall, so the
  // front rim (record 5 to 4) is slanted. At its corner 5 the front rim's offset line through the pushed
  // end meets the right wall's offset plane on the right rim's offset line (bending nothing), while the
  // mitre of the two offset lines would leave the front rim bent: the corner takes the first point, and
  // every offset rim edge runs parallel to its source edge again.
  for (double d : {0.2, -0.2})
  {
    SCOPED_TRACE(d);
    const MeshObjectRef mesh = OpenBox();
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(d));
    ASSERT_TRUE(engine.GenerateOffset(false, false, false).IsOk());
    const BaseArray<ZoraderoBorderData>& records = engine.GetBorderData();
    ASSERT_EQ(records.GetCount(), 4);
    ASSERT_EQ(records[0]._vertices[0], 5u);
    ASSERT_EQ(records[0]._vertices[3], 4u);
    const Int32 offsetFour = engine.GetVertexCopy(4, 0);
    const Vector pushed = mesh->GetVertexPosition(offsetFour) + Vector(0, -0.1, 0);
    ASSERT_TRUE(engine.MoveVertex(offsetFour, pushed).IsOk());

    ASSERT_TRUE(engine.CorrectParallelBorders().IsOk());
    EXPECT_TRUE(Near(mesh->GetVertexPosition(engine.GetVertexCopy(5, 0)), Vector(1 + d, -d - 0.1, 1)))
      << ToString(mesh->GetVertexPosition(engine.GetVertexCopy(5, 0)));
    EXPECT_TRUE(Near(mesh->GetVertexPosition(offsetFour), pushed));
    for (const ZoraderoBorderData& record : records)
      EXPECT_TRUE(OffsetEdgeParallel(*mesh, record)) << record._vertices[0] << "-" << record._vertices[3];
  }
}

TEST(ZoraderoParallelBorders, LongEdgeCornerTakesThePointOfTheThreePlanes)
{
  // A leaning quad (first) and a floor quad share the edge 0-3. The floor's border edge from 0 along +x
  // (length 2) is longer than the edges beside it, the quad's edge into 0 (from 4, along (1, 0, 1)) lies
  // in the plane of the floor's edge and the floor's normal, and the two offset lines pass each other.
  // The floor's offset line meets the quad's offset plane at x, the quad's offset line meets the floor's
  // offset plane a little nearer to 0; the corner goes to the point of the two offset planes and the
  // plane of the two source edges, which is x (on the floor's offset line, level with y = 0).
  for (double d : {0.2, -0.2})
  {
    SCOPED_TRACE(d);
    MeshBuilder b;
    b.Points({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {-0.3, 1, 0}, {-1, 0, -1}, {-1.3, 1, -1}});
    b.Quad(4, 0, 3, 5).Quad(0, 1, 2, 3);
    const MeshObjectRef mesh = Build(b);
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(d, true));
    ASSERT_TRUE(engine.GenerateOffset(true, true, false).IsOk());
    // The quad's normal is along (-1, -0.3, 1): its offset plane meets the line (t, 0, d) where
    // -t + d = d |(-1, -0.3, 1)|.
    const Vector corner(d * (1 - std::sqrt(2.09)), 0, d);
    const Vector offsetZero = mesh->GetVertexPosition(engine.GetVertexCopy(0, 0));
    EXPECT_TRUE(Near(offsetZero, corner)) << ToString(offsetZero);
    for (const ZoraderoBorderData& record : engine.GetBorderData())
    {
      if (record._vertices[0] == 0u && record._vertices[3] == 1u)
      {
        EXPECT_TRUE(OffsetEdgeParallel(*mesh, record));
      }
    }
  }
}

TEST(ZoraderoParallelBorders, CornerRulesPlaceTheOffsetVertex)
{
  // Each row shapes one corner so that it takes one rule of the correction, runs the correction over
  // the offset vertices (moved first where the plain offset is parallel already) and checks where the
  // corner's offset vertex ends up.
  struct Case
  {
    const char* name;
    std::function<MeshObjectRef()> make;
    // Moves offset vertices before the correction; may be empty.
    std::function<void(ZoraderoMesh&, const MeshObjectInterface&)> displace;
    MeshValue vertex;
    // The expected offset position of vertex for offset d.
    std::function<Vector(const MeshObjectInterface&, double d)> expected;
  };
  // A flat quad (0) and a quad (1) folded up by 10 degrees about their shared edge 1-3, which runs
  // slantwise across the flat quad: the two border edges at 1 are neither in line nor does the fold
  // keep their offset lines in one plane, so the offset lines pass each other.
  auto slantFold = [] {
    const Vector fold = Vector(0.3, 1, 0);
    const Vector across = Vector(1, -0.3, 0).GetNormalized();
    const double angle = 10.0 * M_PI / 180.0;
    const Vector up = across * std::cos(angle) + Vector(0, 0, std::sin(angle));
    MeshBuilder b;
    const Vector one(1, 0, 0);
    b.Points({{0, 0, 0}, one, one + up, one + fold, one + fold + up, {0, 1, 0}});
    b.Quad(0, 1, 3, 5).Quad(1, 2, 4, 3);
    return Build(b);
  };
  // The open box with its left wall flared out to x = -0.5 at the rim: the rim stays in the plane
  // z = 1 and the back wall stays upright, while the left wall's offset plane slopes.
  auto flaredBox = [] {
    const MeshObjectRef mesh = OpenBox();
    EXPECT_TRUE(mesh->SetVertexPosition(4, Vector(-0.5, 0, 1)).IsOk());
    EXPECT_TRUE(mesh->SetVertexPosition(7, Vector(-0.5, 1, 1)).IsOk());
    return mesh;
  };
  // A quad upright in x = 10 (records 0 to 3) and a quad naming vertex 5 twice (records 4 to 7: 4-5,
  // 5-5, 5-6, 6-4) in z = 0.
  auto repeatedCorner = [] {
    MeshBuilder b;
    b.Points({{10, 0, 0}, {10, 1, 0}, {10, 1, 1}, {10, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    b.Quad(0, 1, 2, 3).Quad(4, 5, 5, 6);
    return Build(b);
  };
  auto pushOffset = [](MeshValue vertex, Vector by) {
    return [vertex, by](ZoraderoMesh& engine, const MeshObjectInterface& mesh) {
      const Int32 offsetVertex = engine.GetVertexCopy(vertex, 0);
      ASSERT_GE(offsetVertex, 0);
      ASSERT_TRUE(engine.MoveVertex(offsetVertex, mesh.GetVertexPosition(offsetVertex) + by).IsOk());
    };
  };
  const Case cases[] = {
    // The faces at 1 differ by less than 25 degrees: the corner moves from 1 along the sum of the two
    // face normals onto the flat quad's offset plane (the offset vertex of 1 pushed up first).
    {"nearly flat fold, offset lines passing each other", slantFold, pushOffset(1, Vector(0, 0, 0.1)), 1,
     [](const MeshObjectInterface& mesh, double d) {
       const Vector n(0, 0, 1);
       const Vector m = mesh.CalculatePolygonNormal(1, true, 0);
       return mesh.GetVertexPosition(1) + (n + m) * (d / (1 + Dot(n, m)));
     }},
    // The back rim's offset line (y = 1 + d, z = 1) passes above the left rim's, and the four rim
    // points lie in one plane: the corner at 7 goes where the back rim's offset line meets the left
    // wall's offset plane, -2x - z = d sqrt(5).
    {"upright wall beside a flared one at a flat rim", flaredBox, {}, 7,
     [](const MeshObjectInterface&, double d) { return Vector(-(1 + d * std::sqrt(5.0)) / 2, 1 + d, 1); }},
    // The mirror corner at 4, on the front rim's offset line.
    {"the same at the front rim's far end", flaredBox, {}, 4,
     [](const MeshObjectInterface&, double d) { return Vector(-(1 + d * std::sqrt(5.0)) / 2, -d, 1); }},
    // The offset vertex of 5 pushed aside: the edge 4-5 takes 5-6 as its neighbour at 5 and puts the
    // corner back where their offset lines meet, not on the upright quad far away.
    {"face with a repeated corner", repeatedCorner, pushOffset(5, Vector(0.1, 0.05, 0.03)), 5,
     [](const MeshObjectInterface&, double d) { return Vector(1, 0, d); }},
  };
  for (const Case& c : cases)
    for (double d : {0.2, -0.2})
    {
      SCOPED_TRACE(std::string(c.name) + " offset " + std::to_string(d));
      const MeshObjectRef mesh = c.make();
      ZoraderoMesh engine;
      InitializeWhole(engine, mesh, Settings(d));
      ASSERT_TRUE(engine.GenerateOffset(false, false, false).IsOk());
      if (c.displace)
        c.displace(engine, *mesh);
      const Int vertexCount = mesh->GetVertexCount();
      ASSERT_TRUE(engine.CorrectParallelBorders().IsOk());
      EXPECT_EQ(mesh->GetVertexCount(), vertexCount); // nothing split
      const Vector corrected = mesh->GetVertexPosition(engine.GetVertexCopy(c.vertex, 0));
      const Vector expected = c.expected(*mesh, d);
      EXPECT_TRUE(Near(corrected, expected)) << ToString(corrected) << " expected " << ToString(expected);
    }
}
