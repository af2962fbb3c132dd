// Thickening engine benchmark: Initialize through DeleteSource on generated meshes of 16K to 1M
// polygons (an open wavy grid, a closed sphere made from a subdivided cube, a grid with square
// holes), with default settings and once with parallel borders, at 1, 2, 4 and 8 threads. Reports the
// time per polygon and the process's peak resident memory. A second set thickens one large n-gon (a
// finely divided disk's outline, plain, with a wavy rim, or with a hole, or a sawtooth across it) of
// 16K and 64K corners. The shuffled variants hold the same grid and sphere with vertices and
// polygons in a random order. BM_OffsetPositions times the vertex normal step alone on the grid, in
// order and shuffled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <oneapi/tbb/global_control.h>
#include <random>
#include <sys/resource.h>
#include <unordered_map>
#include <vector>

#include "bench_support.h"
#include "redov/core/parallelfor.h"
#include "redov/mesh/meshmapclass.h"
#include "redov/mesh/meshobject.h"
#include "tools/zoradero_mesh.h"
#include "tools/zoradero_thicken.h"

using namespace redov;

namespace
{

using benchsupport::Require;

// A mesh with positions (map 0) at points and no polygons yet.
MeshObjectRef NewMeshWithPoints(const std::vector<Vector>& points)
{
  MeshObjectRef mesh = Require(MeshObjectRef::Create());
  Require(mesh->AppendMeshMap(Id(MESHMAPCLASS_DATA3D), MESHMAPTYPE::VERTEX));
  ModelingContext context;
  Require(mesh->AppendVertices(Int(points.size()), 0, context));
  for (std::size_t v = 0; v < points.size(); ++v)
    Require(mesh->SetVertexPosition(Int(v), points[v]));
  return mesh;
}

// A mesh with positions (map 0) and the selections of a converted mesh.
MeshObjectRef NewMesh(const std::vector<Vector>& points, const std::vector<MeshValue>& quads)
{
  MeshObjectRef mesh = NewMeshWithPoints(points);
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

// Points and the quads over them (four vertex indices each).
struct QuadSoup
{
  std::vector<Vector> points;
  std::vector<MeshValue> quads;
};

// The same surface with its vertices and its quads in a random (fixed-seed) order, as exported
// meshes often are; every quad keeps its corner order.
QuadSoup Shuffled(const QuadSoup& soup)
{
  std::mt19937 random(20261213);
  std::vector<MeshValue> newIndex(soup.points.size());
  std::iota(newIndex.begin(), newIndex.end(), MeshValue(0));
  std::shuffle(newIndex.begin(), newIndex.end(), random);
  QuadSoup shuffled;
  shuffled.points.resize(soup.points.size());
  for (std::size_t v = 0; v < soup.points.size(); ++v)
    shuffled.points[newIndex[v]] = soup.points[v];
  std::vector<std::size_t> quadOrder(soup.quads.size() / 4);
  std::iota(quadOrder.begin(), quadOrder.end(), std::size_t(0));
  std::shuffle(quadOrder.begin(), quadOrder.end(), random);
  for (std::size_t q : quadOrder)
    for (std::size_t k = 0; k < 4; ++k)
      shuffled.quads.push_back(newIndex[soup.quads[4 * q + k]]);
  return shuffled;
}

// An n x n grid of unit quads on a gentle wave; with holes, every quad at (4i + 1, 4j + 1) is left out.
QuadSoup WavyGrid(int n, bool holes)
{
  QuadSoup soup;
  std::vector<Vector>& points = soup.points;
  std::vector<MeshValue>& quads = soup.quads;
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
  return soup;
}

// A closed sphere: the six faces of a cube cut into n x n quads, pushed onto the unit sphere.
QuadSoup CubeSphere(int n)
{
  QuadSoup soup;
  std::vector<Vector>& points = soup.points;
  std::vector<MeshValue>& quads = soup.quads;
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
  return soup;
}

enum class Disk
{
  ROUND,
  WAVY_RIM,
  WITH_HOLE,
  SAWTOOTH
};

// One n-gon of about corners corners around the unit disk, tessellated as a converted mesh is: a round
// rim, a rim that waves in and out (every other corner reflex), or a round rim with a concentric hole
// of half the radius that takes a quarter of the corners; or a sawtooth across the disk, a straight
// base under a zigzag (the base corners' ears hold half the zigzag until the teeth near them go).
MeshObjectRef DiskNgon(Disk disk, int corners)
{
  const int holeCorners = disk == Disk::WITH_HOLE ? corners / 4 : 0;
  const int rimCorners = corners - holeCorners;
  std::vector<Vector> points;
  BaseArray<BaseArray<MeshValue>> outlines;
  Require(outlines.Resize(holeCorners > 0 ? 2 : 1));
  for (int k = 0; disk == Disk::SAWTOOTH && k < rimCorners; ++k)
  {
    // (-1, 0), (1, 0), then the zigzag from right to left at heights 0.002 and 0.001.
    const int tooth = rimCorners - 1 - k;
    const double x = k < 2 ? 2.0 * k - 1.0 : 2.0 * tooth / (rimCorners - 3) - 1.0;
    const double y = k < 2 ? 0.0 : (tooth % 2 == 0 ? 0.002 : 0.001);
    Require(outlines[0].Append(MeshValue(points.size())));
    points.push_back(Vector(x, y, 0.0));
  }
  for (int k = 0; disk != Disk::SAWTOOTH && k < rimCorners; ++k)
  {
    const double angle = 2.0 * M_PI * k / rimCorners;
    const double radius = disk == Disk::WAVY_RIM && k % 2 == 1 ? 0.999 : 1.0;
    Require(outlines[0].Append(MeshValue(points.size())));
    points.push_back(Vector(radius * std::cos(angle), radius * std::sin(angle), 0.0));
  }
  // The hole runs clockwise, opposite to the rim.
  for (int k = 0; k < holeCorners; ++k)
  {
    const double angle = -2.0 * M_PI * k / holeCorners;
    Require(outlines[1].Append(MeshValue(points.size())));
    points.push_back(Vector(0.5 * std::cos(angle), 0.5 * std::sin(angle), 0.0));
  }
  MeshObjectRef mesh = NewMeshWithPoints(points);
  Require(mesh->AppendPolygons(1, 0));
  Require(mesh->GetPolygon(0)->Init(outlines));
  Require(mesh->AppendVertexSelections(2));
  Require(mesh->AppendEdgeSelections(4));
  Require(mesh->AppendPolygonSelections(2));
  Require(mesh->Initialize());
  ModelingContext context;
  Require(mesh->TessellatePolygon(context, 0, 0));
  return mesh;
}

enum class Shape
{
  OPEN_GRID,
  SPHERE,
  GRID_WITH_HOLES
};

// The quads of a mesh of about polygons quads.
QuadSoup ShapeQuads(Shape shape, Int polygons)
{
  switch (shape)
  {
    case Shape::OPEN_GRID: return WavyGrid(int(std::lround(std::sqrt(double(polygons)))), false);
    case Shape::SPHERE: return CubeSphere(int(std::lround(std::sqrt(double(polygons) / 6.0))));
    case Shape::GRID_WITH_HOLES: return WavyGrid(int(std::lround(std::sqrt(double(polygons) * 16.0 / 15.0))), true);
  }
  return QuadSoup();
}

// A mesh of about polygons quads, its vertices and quads in a random order when shuffled.
MeshObjectRef MakeShape(Shape shape, Int polygons, bool shuffled)
{
  const QuadSoup soup = shuffled ? Shuffled(ShapeQuads(shape, polygons)) : ShapeQuads(shape, polygons);
  return NewMesh(soup.points, soup.quads);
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

// Times ThickenMesh on fresh copies of source (the copies are not timed), on as many threads as
// the benchmark's second argument says.
void TimeThickening(benchmark::State& state, const MeshObjectRef& source, const ZoraderoSettings& settings)
{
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
}

void BM_Thicken(benchmark::State& state, Shape shape, bool parallelBorders, bool shuffled)
{
  const MeshObjectRef source = MakeShape(shape, state.range(0), shuffled);
  const Int polygons = source->GetPolygonCount();
  ZoraderoSettings settings;
  settings.offset = 0.05;
  settings.forceParallelBorders = parallelBorders;
  TimeThickening(state, source, settings);
  state.SetItemsProcessed(state.iterations() * polygons);
  state.counters["polygons"] = double(polygons);
  state.counters["ns_per_polygon"] =
    benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_MiB"] = PeakResidentMiB();
}

// The vertex normal step alone (polygon normals, vertex fans and normals, offset positions) on a
// mesh the engine has taken, at as many threads as the second argument says.
void BM_OffsetPositions(benchmark::State& state, bool shuffled)
{
  const MeshObjectRef mesh = MakeShape(Shape::OPEN_GRID, state.range(0), shuffled);
  const Int polygons = mesh->GetPolygonCount();
  ZoraderoSettings settings;
  settings.offset = 0.05;
  ZoraderoMesh engine;
  Require(engine.Initialize(mesh, settings, SelectionIndexList()));
  const int threads = int(state.range(1));
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
  g_enableParallelFor = threads > 1;
  BaseArray<Vector> positions;
  for (auto _ : state)
  {
    positions.Reset();
    Require(engine.ComputeOffsetVertices(settings.offset, Vector(), positions));
  }
  g_enableParallelFor = true;
  state.counters["ns_per_polygon"] =
    benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ThickenDisk(benchmark::State& state, Disk disk)
{
  const MeshObjectRef source = DiskNgon(disk, int(state.range(0)));
  const Int corners = source->GetVertexCount();
  ZoraderoSettings settings;
  settings.offset = 0.05;
  TimeThickening(state, source, settings);
  state.counters["corners"] = double(corners);
  state.counters["ns_per_corner"] =
    benchmark::Counter(double(corners), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 16K and 64K corners, at 1 and 8 threads.
void DiskSizes(benchmark::internal::Benchmark* b)
{
  for (int corners : {16000, 64000})
    for (int threads : {1, 8})
      b->Args({corners, threads});
  b->ArgNames({"corners", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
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

BENCHMARK_CAPTURE(BM_Thicken, open_grid, Shape::OPEN_GRID, false, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, sphere, Shape::SPHERE, false, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, grid_with_holes, Shape::GRID_WITH_HOLES, false, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, open_grid_parallel_borders, Shape::OPEN_GRID, true, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, grid_with_holes_parallel_borders, Shape::GRID_WITH_HOLES, true, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, open_grid_shuffled, Shape::OPEN_GRID, false, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Thicken, sphere_shuffled, Shape::SPHERE, false, true)->Apply(Sizes);

BENCHMARK_CAPTURE(BM_OffsetPositions, open_grid, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_OffsetPositions, open_grid_shuffled, true)->Apply(Sizes);

BENCHMARK_CAPTURE(BM_ThickenDisk, disk, Disk::ROUND)->Apply(DiskSizes);
BENCHMARK_CAPTURE(BM_ThickenDisk, disk_wavy_rim, Disk::WAVY_RIM)->Apply(DiskSizes);
BENCHMARK_CAPTURE(BM_ThickenDisk, disk_with_hole, Disk::WITH_HOLE)->Apply(DiskSizes);
BENCHMARK_CAPTURE(BM_ThickenDisk, sawtooth, Disk::SAWTOOTH)->Apply(DiskSizes);

BENCHMARK_MAIN();
