// The way back from a mesh object to a polygon object on quad grids of 64K and 1M polygons carrying
// UVs with seams, per-corner normals, a vertex map and per-corner custom data (a Float64 class of the
// test classes), plain and with about 10% n-gons, at 1, 2, 4 and 8 threads; and the round trip of the
// object written from it (object to mesh to object). Reports the time per polygon.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <tbb/global_control.h>

#include "bench_support.h"
#include "redov/mesh/meshmapclass.h"
#include "redov/mesh/meshobject.h"
#include "redov/mesh/meshvaluetypes.h"
#include "support/host/customdataclasses.h"
#include "utils/conversion.h"
#include "utils/customdatatag.h"
#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"
#include "utils/mesh_to_poly.h"
#include "utils/poly_to_mesh.h"
#include "veriri/polygonobject.h"

using namespace redov;

namespace
{

using benchsupport::Require;

// Columns per UV island: the vertices on an island's border get two UV values.
constexpr int kIslandWidth = 16;

// Fills map with value(vertex, polygon) at every corner: one joined value where a vertex's corners
// agree, else a disjoint block whose equal values form one group.
template <typename T, typename VALUE>
void FillCornerMap(MeshObjectInterface& mesh, MeshMap& map, VALUE&& value)
{
  std::vector<T> values;
  std::vector<MeshValue> polygons;
  for (Int v = 0; v < mesh.GetVertexCount(); ++v)
  {
    const MeshPolygonList around = mesh.GetVertexPolygons(v);
    values.clear();
    polygons.clear();
    for (Int i = 0; i < around.GetCount(); ++i)
    {
      polygons.push_back(around[i]);
      values.push_back(value(MeshValue(v), around[i]));
    }
    GenericVertex slot = Require(map.GetWritableVertex(v));
    bool same = true;
    for (const T& other : values)
      same = same && other == values[0];
    if (values.empty() || same)
    {
      if (!values.empty())
        Require(slot.SetJoinedValue(&values[0]));
      continue;
    }
    // Entries grouped by value: each group's first entry holds it, the others join it.
    Require(slot.AllocDisjoint(Int(values.size())));
    std::vector<bool> placed(values.size(), false);
    Int entry = 0;
    for (std::size_t first = 0; first < values.size(); ++first)
    {
      if (placed[first])
        continue;
      for (std::size_t i = first; i < values.size(); ++i)
      {
        if (placed[i] || !(values[i] == values[first]))
          continue;
        placed[i] = true;
        Require(slot.SetPolygonIndexAtIndex(entry, polygons[i]));
        Require(slot.SetPolyDataValueAtIndex(entry, &values[i]));
        Require(slot.SetJoined(entry, i != first));
        ++entry;
      }
    }
  }
}

// An n x n grid of quads on a gentle wave; with ngons, every tenth pair of quads in a row is one
// six-point n-gon. Maps: 1 UV with a seam every kIslandWidth columns, 2 per-polygon normals, 3 a
// vertex weight.
MeshObjectRef GridMesh(int n, bool ngons)
{
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
  ModelingContext context;
  const MeshValue row = MeshValue(n + 1);
  Require(mesh->AppendVertices(Int(row) * row, 0, context));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      Require(mesh->SetVertexPosition(Int(j) * row + i, Vector(i, j, 0.8 * std::sin(i / 7.0) * std::cos(j / 9.0))));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      const MeshValue a = MeshValue(j) * row + MeshValue(i);
      const MeshValue p = Require(mesh->AppendPolygon());
      if (ngons && i % 10 == 0 && i + 1 < n)
      {
        const MeshValue hexagon[6] = {a, a + 1, a + 2, a + row + 2, a + row + 1, a + row};
        Require(mesh->GetPolygon(p)->InitSimple(6, hexagon));
        ++i;
        continue;
      }
      mesh->GetPolygon(p)->SetPlain(a, a + 1, a + row + 1, a + row);
    }
  Require(mesh->AppendVertexSelections(2));
  Require(mesh->AppendEdgeSelections(4));
  Require(mesh->AppendPolygonSelections(2));
  Require(mesh->Initialize());
  for (Int p = 0; p < mesh->GetPolygonCount(); ++p)
    Require(mesh->TessellatePolygon(context, p, 0));

  MeshMap* uv = Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_UV), MESHMAPTYPE::VERTEX));
  MeshMap* normal = Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_NORMAL), MESHMAPTYPE::VERTEX));
  MeshMap* weight = Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_WEIGHT), MESHMAPTYPE::VERTEX));
  // A polygon's island is the column of its first vertex.
  auto island = [&](MeshValue polygon) {
    const MeshPolygon& shape = *mesh->GetPolygon(polygon);
    return int(shape.GetAllVertexPtr()[0] % row) / kIslandWidth;
  };
  FillCornerMap<VertexUV>(*mesh, *uv, [&](MeshValue v, MeshValue polygon) {
    return VertexUV{Float32(v % row) / Float32(n) + 0.01f * Float32(island(polygon)), Float32(v / row) / Float32(n)};
  });
  FillCornerMap<VertexNormal>(*mesh, *normal, [&](MeshValue, MeshValue polygon) {
    const Vector faceNormal = mesh->CalculatePolygonNormal(polygon, true);
    return VertexNormal{Float32(faceNormal.x), Float32(faceNormal.y), Float32(faceNormal.z)};
  });
  for (Int v = 0; v < mesh->GetVertexCount(); ++v)
    Require(weight->SetJoinedValueAs<VertexWeight>(v, VertexWeight{Float64(v % 97) / 97.0}));
  return mesh;
}

// The custom data tag classes of the tests, registered once for the program.
const bool kCustomDataClasses = [] {
  Require(testsupport::RegisterTestCustomDataClasses());
  Require(RegisterCustomDataTags());
  if (!RegisterCustomDataTagDescription() || !InstallCustomDataTagLib())
    Require(UnknownError("custom data tags cannot be started"));
  return true;
}();

// Appends to mesh a map of the class of tag's stored map holding the polygon's number at every
// corner, so that every vertex has one value per polygon around it.
void AppendCornerCustomData(MeshObjectInterface& mesh, BaseTag* tag)
{
  const MeshMapContainer* stored = Require(CustomDataTagLib::GetDataConst(tag));
  const MeshMap* storedMap = Require(stored->GetMeshMap());
  MeshMap* map = Require(mesh.AppendMeshMap(*storedMap->GetClass(), MESHMAPTYPE::VERTEX));
  FillCornerMap<Float64>(mesh, *map, [](MeshValue, MeshValue polygon) { return Float64(polygon); });
}

// One n-gon of count points on a circle followed by count pentagons: the edge-code work of every small
// n-gon after the large one must not cost what the large one did.
MeshObjectRef LargeThenSmallNgons(int count)
{
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
  ModelingContext context;
  Require(mesh->AppendVertices(Int(count) * 6, 0, context));
  std::vector<MeshValue> circle(std::size_t(count), 0);
  for (int i = 0; i < count; ++i)
  {
    const double angle = 2.0 * M_PI * i / count;
    Require(mesh->SetVertexPosition(i, Vector(count * std::cos(angle), count * std::sin(angle), -1.0)));
    circle[std::size_t(i)] = MeshValue(i);
  }
  Require(mesh->GetPolygon(Require(mesh->AppendPolygon()))->InitSimple(count, circle.data()));
  const Vector pentagon[5] = {Vector(0, 0, 0), Vector(2, 0, 0), Vector(3, 1.5, 0), Vector(1, 3, 0), Vector(-1, 1.5, 0)};
  for (int k = 0; k < count; ++k)
  {
    MeshValue corners[5];
    for (int c = 0; c < 5; ++c)
    {
      corners[c] = MeshValue(count + 5 * k + c);
      Require(mesh->SetVertexPosition(corners[c], pentagon[c] + Vector(4.0 * k, 0, 0)));
    }
    Require(mesh->GetPolygon(Require(mesh->AppendPolygon()))->InitSimple(5, corners));
  }
  Require(mesh->Initialize());
  return mesh;
}

// A polygon object with a UVW, a normal, a vertex map and a per-corner custom data tag, tied to
// maps 1 to 4 of mesh (map 4 is appended here).
struct Target
{
  PolygonObject* object = nullptr;
  PolyMeshState state;

  Target(const MeshObjectRef& mesh)
  {
    object = PolygonObject::Alloc(0, 0);
    Require(state.Init());
    state._object = mesh;
    state._flags = SYNCFLAGS::SYNCFLAGS_ALL;
    Require(state.SetSource(object));
    const Int32 types[4] = {Tuvw, Tnormal, Tvertexmap, testsupport::FLOAT_TAG_ID};
    for (Int32 map = 1; map <= 4; ++map)
    {
      BaseTag* tag = map < 4 ? object->CreateDataTag(types[map - 1], 0, object->GetLastTag())
                             : BaseTag::Alloc(testsupport::FLOAT_TAG_ID);
      if (map == 4)
      {
        object->InsertTagLast(tag);
        CustomDataTagData* data = dynamic_cast<CustomDataTagData*>(tag->GetNodeData());
        Require(data->InitData(tag, Id(testsupport::FLOAT_CLASS_ID), 0, Int32(CUSTOMDATATAG_MODE::POLYVERTEX)));
        AppendCornerCustomData(*mesh, tag);
      }
      MapSyncInfo* record = AllocMapSyncInfo();
      Require(state._mapSyncInfo.Append(record));
      Require(record->Set(map, tag, map - 1, types[map - 1], 0));
    }
  }
  ~Target()
  {
    // The state empties its mesh when it goes; the benchmark's mesh outlives it untouched.
    state._object = MeshObjectRef();
    BaseObject* doomed = object;
    BaseObject::Free(doomed);
  }
};

void BM_MeshToObject(benchmark::State& state)
{
  const int n = int(std::lround(std::sqrt(double(state.range(0)))));
  const bool ngons = state.range(2) != 0;
  const MeshObjectRef mesh = GridMesh(n, ngons);
  const Int polygons = mesh->GetPolygonCount();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, std::size_t(state.range(1)));
  Target target(mesh);
  for (auto _ : state)
    Require(
      ConvertMeshToPolyObject(nullptr, nullptr, *mesh, target.object, target.state, nullptr, nullptr, 0, true, true));
  state.SetItemsProcessed(state.iterations() * polygons);
  state.counters["polygons"] = double(polygons);
  state.counters["s_per_polygon"] =
    benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The round trip: the object written from the grid converted into a new mesh and written back.
void BM_RoundTrip(benchmark::State& state)
{
  const int n = int(std::lround(std::sqrt(double(state.range(0)))));
  const MeshObjectRef grid = GridMesh(n, state.range(2) != 0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, std::size_t(state.range(1)));
  Target target(grid);
  Require(
    ConvertMeshToPolyObject(nullptr, nullptr, *grid, target.object, target.state, nullptr, nullptr, 0, true, true));
  const Int polygons = target.object->GetPolygonCount();
  PolyMeshState trip;
  Require(trip.Init());
  trip._flags = SYNCFLAGS::SYNCFLAGS_ALL;
  Require(trip.SetSource(target.object));
  for (auto _ : state)
  {
    MeshObjectRef mesh = Require(MeshObjectRef::Create());
    Require(ConvertPolyToMeshObject(nullptr, target.object, mesh, trip));
    trip._object = mesh;
    Require(ConvertMeshToPolyObject(nullptr, nullptr, *mesh, target.object, trip, nullptr, nullptr, 0, true, true));
  }
  state.SetItemsProcessed(state.iterations() * polygons);
  state.counters["polygons"] = double(polygons);
  state.counters["s_per_polygon"] =
    benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The n-gon pass alone: one large n-gon, then as many pentagons as it has points.
void BM_LargeThenSmallNgons(benchmark::State& state)
{
  const MeshObjectRef mesh = LargeThenSmallNgons(int(state.range(0)));
  const Int polygons = mesh->GetPolygonCount();
  PolygonObject* object = PolygonObject::Alloc(0, 0);
  {
    PolyMeshState target;
    Require(target.Init());
    target._object = mesh;
    target._flags = SYNCFLAGS::SYNCFLAGS_ALL;
    for (auto _ : state)
      Require(ConvertMeshToPolyObject(nullptr, nullptr, *mesh, object, target, nullptr, nullptr, 0, true, true));
    target._object = MeshObjectRef();
  }
  BaseObject* doomed = object;
  BaseObject::Free(doomed);
  state.SetItemsProcessed(state.iterations() * polygons);
  state.counters["s_per_polygon"] =
    benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 64K and 1M quads, 1 to 8 threads, without and with n-gons.
void Sizes(benchmark::internal::Benchmark* b)
{
  b->ArgsProduct({{1 << 16, 1 << 20}, {1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"quads", "threads", "ngons"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MinWarmUpTime(0.3)
    ->UseRealTime();
}

} // namespace

BENCHMARK(BM_MeshToObject)->Apply(Sizes);
BENCHMARK(BM_RoundTrip)->Apply(Sizes);
BENCHMARK(BM_LargeThenSmallNgons)->Arg(1 << 12)->Arg(1 << 16)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return benchsupport::RunKeepingFreedMemory(argc, argv); }
