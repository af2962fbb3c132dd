// Mesh kernel speed on square quad grids (64K and 1M quads): building with a per-corner UV map,
// Initialize and appending polygons (at 1, 2, 4 and 8 threads), fans around every vertex, reversing every polygon,
// removing half and compacting; and reversing 4K and 64K 12-gons whose every edge is selected. Each benchmark reports
// ns per element; linear work shows the same figure at both sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "bench_support.h"
#include "redov/core/jobsystem.h"
#include "redov/mesh/meshobject.h"
#include "redov/mesh/meshvaluetypes.h"

using namespace redov;

namespace
{
using benchsupport::Require;

// An n x n grid of quads with positions and a UV map stored per corner: every vertex holds a block
// with one entry per polygon around it, joined into one group except on the seams every 8 columns.
MeshObjectRef BuildGrid(Int n)
{
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  const Int row = n + 1;
  Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
  MeshMap* uv = Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_UV), MESHMAPTYPE::VERTEX));
  ModelingContext context;
  Require(mesh->AppendVertices(row * row, 0, context));
  Vector* positions = static_cast<Vector*>(mesh->GetMeshMap(0)->GetWritableValueStorage());
  for (Int j = 0; j < row; ++j)
    for (Int i = 0; i < row; ++i)
      positions[j * row + i] = Vector(static_cast<Float64>(i), static_cast<Float64>(j), 0.0);
  const MeshValue first = Require(mesh->AppendPolygons(n * n, 2));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
    {
      const MeshValue a = static_cast<MeshValue>(j * row + i);
      mesh->GetPolygon(first + j * n + i)
        ->SetPlain(a, a + 1, a + static_cast<MeshValue>(row) + 1, a + static_cast<MeshValue>(row));
    }
  Require(mesh->Initialize());
  for (Int v = 0; v < row * row; ++v)
  {
    const MeshPolygonList around = mesh->GetVertexPolygons(v);
    GenericVertex slot = Require(uv->GetWritableVertex(v));
    Require(slot.AllocDisjoint(around.GetCount()));
    const Int column = v % row;
    for (Int e = 0; e < around.GetCount(); ++e)
    {
      const MeshValue p = around[e];
      // On a seam column the polygons to the left take u + 1: they form a second group.
      const Bool left = column % 8 == 0 && static_cast<Int>(p % static_cast<MeshValue>(n)) < column;
      const VertexUV value{static_cast<Float32>(column) + (left ? 1.0f : 0.0f), static_cast<Float32>(v / row)};
      Require(slot.SetPolygonIndexAtIndex(e, p));
      Require(slot.SetPolyDataValueAtIndex(e, &value));
    }
    // Entries come in polygon order; group the ones with equal values by joining each to its predecessor.
    for (Int e = 1; e < around.GetCount(); ++e)
      Require(slot.SetJoined(e, *static_cast<const VertexUV*>(slot.GetPolyDataValueAtIndex(e)) ==
                                  *static_cast<const VertexUV*>(slot.GetPolyDataValueAtIndex(e - 1))));
  }
  return mesh;
}

// Reports the time per element and the element count.
void PerElement(benchmark::State& state, Int elements)
{
  state.counters["time_per_element"] = benchmark::Counter(
    static_cast<double>(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["elements"] = static_cast<double>(elements);
}

void BM_BuildGridWithCornerUV(benchmark::State& state)
{
  const Int n = state.range(0);
  // One untimed build first, so that every size is timed on a heap that has held a mesh of its size
  // (a single timed run of the large grid would otherwise also pay the first touch of every page).
  MeshObjectRef mesh = BuildGrid(n);
  mesh.Reset();
  for (auto _ : state)
    benchmark::DoNotOptimize(BuildGrid(n).Get());
  PerElement(state, n * n);
  // Memory per element of the built mesh.
  mesh = BuildGrid(n);
  const double vertices = static_cast<double>(mesh->GetVertexCount());
  const double polygons = static_cast<double>(mesh->GetPolygonCount());
  state.counters["B_per_polygon_structure"] =
    static_cast<double>(mesh->_polygonStructure.GetCapacity() * sizeof(MeshPolygon)) / polygons;
  state.counters["B_per_vertex_polygon_lists"] =
    static_cast<double>(mesh->_vertexPolygonList.GetMemoryUsage()) / vertices;
  state.counters["B_per_vertex_positions"] = static_cast<double>(mesh->GetMeshMap(0)->GetMemoryUsage()) / vertices;
  state.counters["B_per_vertex_uv_blocks"] = static_cast<double>(mesh->GetMeshMap(1)->GetMemoryUsage()) / vertices;
  state.counters["B_per_polygon_total"] = static_cast<double>(mesh->GetMemoryUsage()) / polygons;
}

// Limits parallel loops to threads for the life of the object.
struct JobSystemSize
{
  explicit JobSystemSize(Int threads) { Require(SetJobSystemSize(threads)); }
  ~JobSystemSize() { Require(SetJobSystemSize(0)); }
};

// The n x n grid's quads with their vertices and their order shuffled (as exported meshes often come);
// no positions.
MeshObjectRef BuildShuffledQuads(Int n)
{
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  const Int row = n + 1;
  ModelingContext context;
  Require(mesh->AppendVertices(row * row, 0, context));
  std::vector<MeshValue> vertexName(static_cast<std::size_t>(row * row));
  std::vector<Int> polygonSlot(static_cast<std::size_t>(n * n));
  std::iota(vertexName.begin(), vertexName.end(), 0u);
  std::iota(polygonSlot.begin(), polygonSlot.end(), 0);
  std::mt19937 random(7);
  std::shuffle(vertexName.begin(), vertexName.end(), random);
  std::shuffle(polygonSlot.begin(), polygonSlot.end(), random);
  const MeshValue first = Require(mesh->AppendPolygons(n * n, 0));
  for (Int j = 0; j < n; ++j)
    for (Int i = 0; i < n; ++i)
    {
      const Int a = j * row + i;
      mesh->GetPolygon(first + polygonSlot[static_cast<std::size_t>(j * n + i)])
        ->SetPlain(vertexName[a], vertexName[a + 1], vertexName[a + row + 1], vertexName[a + row]);
    }
  return mesh;
}

// Rebuilding the polygon lists of the grid (range 2: 1 shuffled, 0 in rows).
void BM_Initialize(benchmark::State& state)
{
  const Int n = state.range(0);
  MeshObjectRef mesh = state.range(2) ? BuildShuffledQuads(n) : BuildGrid(n);
  const JobSystemSize threads(state.range(1));
  for (auto _ : state)
    Require(mesh->Initialize());
  PerElement(state, n * n);
}

// Appending n x n empty polygons to a mesh without any.
void BM_AppendPolygons(benchmark::State& state)
{
  const Int n = state.range(0);
  const JobSystemSize threads(state.range(1));
  for (auto _ : state)
  {
    MeshObjectRef mesh = Require(MeshObjectRef::Create());
    Require(mesh->AppendPolygons(n * n, 0));
    benchmark::DoNotOptimize(mesh->GetPolygon(n * n - 1));
  }
  PerElement(state, n * n);
}

void BM_FanGroupsOfEveryVertex(benchmark::State& state)
{
  const Int n = state.range(0);
  MeshObjectRef mesh = BuildGrid(n);
  const MeshMap* uv = mesh->GetMeshMap(1);
  BaseArray<Int32> groupOfEntry;
  for (auto _ : state)
  {
    Int fans = 0;
    for (Int v = 0; v < mesh->GetVertexCount(); ++v)
      fans += Require(mesh->FindConnectedPolygonGroups(uv, static_cast<MeshValue>(v), groupOfEntry));
    benchmark::DoNotOptimize(fans);
  }
  PerElement(state, mesh->GetVertexCount());
}

// The same with one IndexSet per fan: small sets stay sorted lists, so each costs only its own polygons.
void BM_FanGroupsAsIndexSets(benchmark::State& state)
{
  const Int n = state.range(0);
  MeshObjectRef mesh = BuildGrid(n);
  const MeshMap* uv = mesh->GetMeshMap(1);
  BaseArray<IndexSet> groups;
  for (auto _ : state)
  {
    for (Int v = 0; v < mesh->GetVertexCount(); ++v)
      Require(mesh->FindConnectedPolygonGroups(uv, static_cast<MeshValue>(v), groups));
    benchmark::DoNotOptimize(groups.GetCount());
  }
  PerElement(state, mesh->GetVertexCount());
}

void BM_ReverseEveryPolygon(benchmark::State& state)
{
  const Int n = state.range(0);
  MeshObjectRef mesh = BuildGrid(n);
  IndexSet all;
  Require(all.InsertRange(0, static_cast<UInt32>(n * n - 1)));
  for (auto _ : state)
  {
    ModelingContext context;
    Require(mesh->ReverseOutlines(context, all));
  }
  PerElement(state, n * n);
}

// count separate 12-gons with every edge selected: most selected segments lie beyond the per-polygon
// masks, so reversing every polygon renames a long list of selected edges.
MeshObjectRef BuildSelectedNgons(Int count)
{
  constexpr Int SIDES = 12;
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
  ModelingContext context;
  Require(mesh->AppendVertices(count * SIDES, 0, context));
  const MeshValue first = Require(mesh->AppendPolygons(count, 2));
  MeshEdgeSelection* edges = Require(mesh->AppendEdgeSelection());
  for (Int p = 0; p < count; ++p)
  {
    MeshValue hull[SIDES];
    for (Int k = 0; k < SIDES; ++k)
      hull[k] = static_cast<MeshValue>(p * SIDES + k);
    Require(mesh->GetPolygon(first + p)->InitSimple(SIDES, hull));
    for (Int k = 0; k < SIDES; ++k)
      Require(edges->Select(MeshEdge{static_cast<MeshValue>(p), 0, static_cast<MeshValue>(k)}));
  }
  Require(mesh->Initialize());
  return mesh;
}

void BM_ReverseNgonsWithSelectedEdges(benchmark::State& state)
{
  const Int count = state.range(0);
  MeshObjectRef mesh = BuildSelectedNgons(count);
  IndexSet all;
  Require(all.InsertRange(0, static_cast<UInt32>(count - 1)));
  for (auto _ : state)
  {
    ModelingContext context;
    Require(mesh->ReverseOutlines(context, all));
  }
  PerElement(state, count);
}

void BM_RemoveHalfAndCompact(benchmark::State& state)
{
  const Int n = state.range(0);
  MeshObjectRef source = BuildGrid(n);
  IndexSet half;
  for (Int p = 0; p < n * n; p += 2)
    Require(half.Insert(static_cast<UInt32>(p)));
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  for (auto _ : state)
  {
    state.PauseTiming();
    Require(mesh->CopyFrom(*source));
    state.ResumeTiming();
    ModelingContext context;
    Require(mesh->RemovePolygons(context, half, true));
    Require(mesh->Compact(context, false, nullptr));
  }
  PerElement(state, n * n);
}

constexpr Int SIZE_64K = 256;
constexpr Int SIZE_1M = 1024;
} // namespace

BENCHMARK(BM_BuildGridWithCornerUV)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);
// Both sizes at 1, 2, 4 and 8 threads.
void SizesAndThreads(benchmark::internal::Benchmark* b)
{
  for (Int n : {SIZE_64K, SIZE_1M})
    for (Int threads : {1, 2, 4, 8})
      b->Args({n, threads});
  b->ArgNames({"n", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Initialize)->Apply([](benchmark::internal::Benchmark* b) {
  for (Int shuffled : {0, 1})
    for (Int n : {SIZE_64K, SIZE_1M})
      for (Int threads : {1, 2, 4, 8})
        b->Args({n, threads, shuffled});
  b->ArgNames({"n", "threads", "shuffled"})->Unit(benchmark::kMillisecond)->UseRealTime();
});
BENCHMARK(BM_AppendPolygons)->Apply(SizesAndThreads);
BENCHMARK(BM_FanGroupsOfEveryVertex)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanGroupsAsIndexSets)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverseEveryPolygon)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverseNgonsWithSelectedEdges)
  ->Arg(SIZE_64K* SIZE_64K / 16)
  ->Arg(SIZE_1M* SIZE_1M / 16)
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveHalfAndCompact)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);

// Keeps freed memory in the process (no trimming of the heap, no separate mappings for big arrays),
// as a long-running host does: every size is then timed on warm pages. With the allocator's defaults
// the pages of a large mesh go back to the system when it is freed and the next build pays a page
// fault for each of them again, which only the large grid would be charged for.
int main(int argc, char** argv) { return benchsupport::RunKeepingFreedMemory(argc, argv); }
