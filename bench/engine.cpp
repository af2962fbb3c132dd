// Thickening engine benchmark: Initialize through DeleteSource on generated meshes of 16K to 1M
// polygons (an open wavy grid, a closed sphere made from a subdivided cube, a grid with square
// holes), with default settings and once with parallel borders, at 1, 2, 4 and 8 threads. Reports the
// time per polygon and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <oneapi/tbb/global_control.h>
#include <sys/resource.h>
#include <unordered_map>
#include <vector>

#include "bench_support.h"
#include "redov/core/parallelfor.h"
#include "redov/mesh/meshmapclass.h"
#include "redov/mesh/meshobject.h"
#include "tools/zoradero_thicken.h"

using namespace redov;

namespace
{

using benchsupport::Require;

// A mesh with positions (map 0) and the selections of a converted mesh.
MeshObjectRef NewMesh(const std::vector<Vector>& points, const std::vector<MeshValue>& quads)
{
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
  ModelingContext context;
  Require(mesh->AppendVertices(Int(points.size()), 0, context));
  for (std::size_t v = 0; v < points.size(); ++v)
    Require(mesh->SetVertexPosition(Int(v), points[v]));
  const Int quadCount = Int(quads.size() / 4);
  Require(mesh->AppendPolygons(quadCount, 0));
  for (Int p = 0; p < quadCount; ++p)
    mesh->GetPolygon(p)->SetPlain(quads[4 * p], quads[4 * p + 1], quads[4 * p + 2], quads[4 * p + 3]);
  Require(mesh->AppendVertexSelections(2));
  Require(mesh->AppendEdgeSelections(4));
  Require(mesh->AppendPolygonSelections(2));
  Require(mesh->Initialize());
  return mesh;
}

// An n x n grid of unit quads on a gentle wave; with holes, every quad at (4i + 1, 4j + 1) is left out.
MeshObjectRef WavyGrid(int n, bool holes)
{
  std::vector<Vector> points;
  std::vector<MeshValue> quads;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      points.push_back(Vector(i, j, 0.8 * std::sin(i / 7.0) * std::cos(j / 9.0)));
  const MeshValue row = MeshValue(n + 1);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      if (holes && i % 4 == 1 && j % 4 == 1)
        continue;
      const MeshValue a = MeshValue(j) * row + MeshValue(i);
      quads.insert(quads.end(), {a, a + 1, a + row + 1, a + row});
    }
  return NewMesh(points, quads);
}

// A closed sphere: the six faces of a cube cut into n x n quads, pushed onto the unit sphere.
MeshObjectRef CubeSphere(int n)
{
  std::vector<Vector> points;
  std::vector<MeshValue> quads;
  std::unordered_map<long long, MeshValue> pointOf; // lattice point on the cube's surface -> vertex
  auto vertexAt = [&](int x, int y, int z) {
    const long long key = (static_cast<long long>(x) * (n + 1) + y) * (n + 1) + z;
    auto [entry, added] = pointOf.try_emplace(key, MeshValue(points.size()));
    if (added)
      points.push_back(Vector(2.0 * x / n - 1, 2.0 * y / n - 1, 2.0 * z / n - 1).GetNormalized());
    return entry->second;
  };
  // Each face: a fixed axis at 0 or n and two running axes, ordered so that the normal points out.
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side <= 1; ++side)
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
        {
          int corner[4][3];
          const int uv[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
          for (int k = 0; k < 4; ++k)
          {
            corner[k][axis] = side * n;
            corner[k][(axis + 1) % 3] = uv[k][side == 1 ? 0 : 1];
            corner[k][(axis + 2) % 3] = uv[k][side == 1 ? 1 : 0];
          }
          for (int k = 0; k < 4; ++k)
            quads.push_back(vertexAt(corner[k][0], corner[k][1], corner[k][2]));
        }
  return NewMesh(points, quads);
}

enum class Shape
{
  OPEN_GRID,
  SPHERE,
  GRID_WITH_HOLES
};

// A mesh of about polygons quads.
MeshObjectRef MakeShape(Shape shape, Int polygons)
{
  switch (shape)
  {
    case Shape::OPEN_GRID: return WavyGrid(int(std::lround(std::sqrt(double(polygons)))), false);
    case Shape::SPHERE: return CubeSphere(int(std::lround(std::sqrt(double(polygons) / 6.0))));
    case Shape::GRID_WITH_HOLES: return WavyGrid(int(std::lround(std::sqrt(double(polygons) * 16.0 / 15.0))), true);
  }
  return MeshObjectRef();
}

// Measured runs after the warm-up reuse the process's memory (see KeepFreedMemory).
const bool kKeepFreedMemory = [] {
  benchsupport::KeepFreedMemory();
  return true;
}();

// Peak resident memory of the process so far, in MiB.
double PeakResidentMiB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_Thicken(benchmark::State& state, Shape shape, bool parallelBorders)
{
  const MeshObjectRef source = MakeShape(shape, state.range(0));
  const Int polygons = source->GetPolygonCount();
  ZoraderoSettings settings;
  settings.offset = 0.05;
  settings.forceParallelBorders = parallelBorders;
  const SelectionIndexList whole;
  const int threads = int(state.range(1));
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
  g_enableParallelFor = threads > 1;
  for (auto _ : state)
  {
    state.PauseTiming();
    MeshObjectRef mesh = Require(MeshObjectRef::Create());
    Require(mesh->CopyFrom(*source));
    state.ResumeTiming();
    Require(ThickenMesh(mesh, settings, whole));
    state.PauseTiming();
    mesh.Reset();
    state.ResumeTiming();
  }
  g_enableParallelFor = true;
  state.SetItemsProcessed(state.iterations() * polygons);
  state.counters["polygons"] = double(polygons);
  state.counters["ns_per_polygon"] =
    benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_MiB"] = PeakResidentMiB();
}

// 16K, 64K, 256K and 1M polygons, each at 1, 2, 4 and 8 threads.
void Sizes(benchmark::internal::Benchmark* b)
{
  for (int polygons : {1 << 14, 1 << 16, 1 << 18, 1 << 20})
    for (int threads : {1, 2, 4, 8})
      b->Args({polygons, threads});
  b->ArgNames({"polygons", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->MinWarmUpTime(0.3);
}

} // namespace

BENCHMARK_CAPTURE(BM_Thicken, open_grid, Shape::OPEN_GRID, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, sphere, Shape::SPHERE, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, grid_with_holes, Shape::GRID_WITH_HOLES, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, open_grid_parallel_borders, Shape::OPEN_GRID, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, grid_with_holes_parallel_borders, Shape::GRID_WITH_HOLES, true)->Apply(Sizes);

BENCHMARK_MAIN();
