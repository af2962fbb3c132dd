// The engine's parallel loops: a thickened mesh is the same, bit for bit, whether the loops run on
// several threads in many small blocks or serially on the caller.
#include <gtest/gtest.h>

#include <cmath>
#include <oneapi/tbb/global_control.h>
#include <sstream>

#include "engine_fixtures.h"
#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"
#include "tools/zoradero_thicken.h"

using namespace redov;
using namespace enginetest;

namespace
{
struct FixtureRow
{
  const char* name;
  std::function<MeshObjectRef()> make;
  bool selectionZeroOnly = false; // thicken only the polygons of polygon selection 0
};

// The shuffled wavy grid with every polygon whose first corner lies left of x = 10 in polygon
// selection 0: the processed region's border runs through the scrambled arrays.
MeshObjectRef ShuffledWavyGridPartSelected()
{
  const MeshObjectRef mesh = ShuffledWavyGrid();
  for (Int p = 0; p < mesh->GetPolygonCount(); ++p)
  {
    const bool left = mesh->GetVertexPosition(Int((*mesh->GetPolygon(p))[0])).x < 10.0;
    EXPECT_TRUE(!left || mesh->GetPolygonSelection(0)->Select(UInt32(p)).IsOk());
  }
  return mesh;
}

// A grid of 6 x 5 quads with a UV value per polygon corner, split along the seam x = 2.
MeshObjectRef GridWithCornerMaps()
{
  MeshBuilder builder;
  builder.Grid(6, 5);
  builder.CornerMapOf<VertexUV>(MESHMAPCLASS_UV, [](MeshValue v, MeshValue p) {
    return VertexUV{float(v % 7) + (v % 7 == 2 ? 0.5f * float(p % 2) : 0.0f), float(v / 7)};
  });
  builder.JoinedMapOf<Int32>(MESHMAPCLASS_VERTEXINDEX, [](MeshValue v) { return Int32(v); });
  return Build(builder);
}

// The same grid with a UV value per vertex (held as a plain array), and vertices 3 to 9 without a
// slot in it (a map on part of the mesh).
MeshObjectRef GridWithJoinedMaps(bool onPart)
{
  MeshBuilder builder;
  builder.Grid(6, 5);
  builder.JoinedMapOf<VertexUV>(MESHMAPCLASS_UV, [](MeshValue v) { return VertexUV{float(v % 7), float(v / 7)}; });
  builder.JoinedMapOf<Int32>(MESHMAPCLASS_VERTEXINDEX, [](MeshValue v) { return Int32(v); });
  const MeshObjectRef mesh = Build(builder);
  if (onPart)
  {
    MeshMap& uv = *mesh->GetMeshMap(1);
    EXPECT_TRUE(uv.MakeSparse().IsOk());
    for (Int v = 3; v < 10; ++v)
      EXPECT_TRUE(uv.RemoveVertexSlot(v).IsOk());
  }
  return mesh;
}

// Two disk n-gons of 80 corners (beyond the corner index's threshold), each ringed by 80 quads that
// rise outward, side by side.
MeshObjectRef RingedDisks()
{
  constexpr int kCorners = 80;
  MeshBuilder builder;
  for (int disk = 0; disk < 2; ++disk)
  {
    const MeshValue first = MeshValue(disk * 2 * kCorners);
    for (int ring = 0; ring < 2; ++ring)
      for (int k = 0; k < kCorners; ++k)
      {
        const double angle = 2.0 * M_PI * k / kCorners;
        builder.Point(Vector(5.0 * disk + (1.0 + ring) * std::cos(angle), (1.0 + ring) * std::sin(angle), 0.5 * ring));
      }
    std::vector<MeshValue> hull;
    for (int k = 0; k < kCorners; ++k)
      hull.push_back(first + MeshValue(k));
    builder.Ngon(hull);
    for (int k = 0; k < kCorners; ++k)
    {
      const MeshValue next = MeshValue((k + 1) % kCorners);
      builder.Quad(first + MeshValue(k), first + MeshValue(kCorners + k), first + MeshValue(kCorners) + next,
                   first + next);
    }
  }
  return Build(builder);
}

const FixtureRow kFixtures[] = {
  {"single quad", SingleQuad},
  {"flat grid", [] { return FlatGrid(3); }},
  {"large flat grid", [] { return FlatGrid(24); }},
  {"fold", Fold},
  {"bent grid", BentGrid},
  {"open box", OpenBox},
  {"open frustum", OpenFrustum},
  {"closed cube", ClosedCube},
  {"square with hole", SquareWithHole},
  {"curved strip", CurvedStrip},
  {"saddle strip", SaddleStrip},
  {"open hexagonal pyramid", [] { return Pyramid(6); }},
  {"back to back", BackToBack},
  {"three normals about one axis", ThreeNormalsAboutOneAxis},
  {"grid with corner maps", GridWithCornerMaps},
  {"grid with a UV value per vertex", [] { return GridWithJoinedMaps(false); }},
  {"grid with a map on part of it", [] { return GridWithJoinedMaps(true); }},
  {"two ringed disk n-gons", RingedDisks},
  {"shuffled wavy grid", ShuffledWavyGrid},
  {"shuffled wavy grid, part selected", ShuffledWavyGridPartSelected, true},
};

// Appends the bytes of a value in hex, so that equal texts mean equal bits.
void AppendBytes(std::ostringstream& out, const void* value, std::size_t size)
{
  static const char kDigits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const unsigned char*>(value);
  for (std::size_t i = 0; i < size; ++i)
    out << kDigits[bytes[i] >> 4] << kDigits[bytes[i] & 15];
  out << ' ';
}

// Every polygon (vertex lists and tessellation), every map slot and every selection of mesh as text.
std::string Fingerprint(const MeshObjectInterface& mesh)
{
  std::ostringstream out;
  out << "vertices " << mesh.GetVertexCount() << " polygons " << mesh.GetPolygonCount() << '\n';
  for (Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const MeshPolygon& polygon = *mesh.GetPolygon(p);
    out << 'p' << p << " outlines " << polygon.GetOutlineCount() << ':';
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
      out << ' ' << polygon.GetAllVertexPtr()[i];
    if (const MeshValue* entries = polygon.GetTessellationPtr())
    {
      out << " |";
      for (Int32 i = 0; i < 4 * polygon.GetTessellationPolygonCount(true); ++i)
        out << ' ' << entries[i];
    }
    out << '\n';
  }
  for (Int m = 0; m < mesh.GetMeshMapCount(); ++m)
  {
    const MeshMap& map = *mesh.GetMeshMap(m);
    const std::size_t size = map.GetDataType()->size;
    out << "map " << m << " slots " << map.GetSlotCount() << '\n';
    for (Int v = 0; v < map.GetVertexCount(); ++v)
    {
      out << 'v' << v << ' ' << map.GetSlotIndex(v) << ": ";
      const Result<ConstGenericVertex> slot = map.GetVertex(v);
      if (slot.IsError())
        continue;
      if (!slot->IsDisjoint())
        AppendBytes(out, slot->GetJoinedValue(), size);
      else
        for (Int entry = 0; entry < slot->GetEntryCount(); ++entry)
        {
          out << slot->GetPolygonIndexAtIndex(entry) << (slot->GetJoined(entry) ? "j " : " ");
          AppendBytes(out, slot->GetPolyDataValueAtIndex(entry), size);
        }
      out << '\n';
    }
  }
  for (Int s = 0; s < mesh.GetVertexSelectionCount(); ++s)
  {
    out << "vertex selection " << s << ':';
    for (UInt32 v : *mesh.GetVertexSelection(s))
      out << ' ' << v;
    out << '\n';
  }
  for (Int s = 0; s < mesh.GetEdgeSelectionCount(); ++s)
  {
    out << "edge selection " << s << ':';
    for (const MeshEdge& edge : *mesh.GetEdgeSelection(s))
      out << ' ' << edge._polygon << '/' << edge._outline << '/' << edge._segment;
    out << '\n';
  }
  for (Int s = 0; s < mesh.GetPolygonSelectionCount(); ++s)
  {
    out << "polygon selection " << s << ':';
    for (UInt32 p : *mesh.GetPolygonSelection(s))
      out << ' ' << p;
    out << '\n';
  }
  return out.str();
}

// Thickens a fresh copy of the fixture with the engine's loops serial (threads 0) or split into blocks
// of one element each on the job system limited to threads; the fingerprint of the result.
std::string ThickenedFingerprint(const FixtureRow& row, const ZoraderoSettings& settings, int threads)
{
  const bool parallel = threads > 0;
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(parallel ? threads : 1));
  g_enableParallelFor = parallel;
  const Int blockSize = g_zoraderoBlockSize;
  g_zoraderoBlockSize = parallel ? 1 : blockSize;
  const MeshObjectRef mesh = row.make();
  const Result<void> result =
    ThickenMesh(mesh, settings, row.selectionZeroOnly ? Selections({0}) : SelectionIndexList());
  g_zoraderoBlockSize = blockSize;
  g_enableParallelFor = true;
  EXPECT_TRUE(result.IsOk()) << ErrorText(result);
  return Fingerprint(*mesh);
}
} // namespace

TEST(ZoraderoSerialParallel, ParallelLoopsGiveTheSerialMeshBitForBit)
{
  for (const FixtureRow& row : kFixtures)
    for (double offset : {0.2, -0.2})
      for (bool parallelBorders : {false, true})
        for (bool keepSource : {true, false})
        {
          SCOPED_TRACE(std::string(row.name) + " offset " + std::to_string(offset) +
                       (parallelBorders ? " parallel borders" : "") + (keepSource ? "" : " source deleted"));
          ZoraderoSettings settings = Settings(offset, parallelBorders);
          settings.keepSource = keepSource;
          const std::string serial = ThickenedFingerprint(row, settings, 0);
          for (int threads : {1, 2, 8})
          {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            EXPECT_EQ(serial, ThickenedFingerprint(row, settings, threads));
          }
        }
}
