// Writing OBJ text with zhost's writer: one face of many corners, convex and concave (a sawtooth),
// time per corner at 16K, 64K and 256K (linear when equal), and the grid example with UVs at 1, 2, 4
// and 8 threads (bytes per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <vector>

#include "bench_objects.h"
#include "bench_support.h"
#include "examples.h"
#include "objreader.h"
#include "objwriter.h"
#include "redov/core/jobsystem.h"
#include "veriri/ngonbase.h"

namespace
{
// A polygon object holding one convex n-gon of corners corners (a circle in the xy plane): a fan of
// triangles from point 0 and the record along the outline, made directly (the n-gon builder's cut
// is not what is measured).
zhost::PolygonObjectPtr ManyCornerFace(Int32 corners)
{
  const Int32 triangles = corners - 2;
  zhost::PolygonObjectPtr object(PolygonObject::Alloc(corners, triangles));
  if (!object || !object->GetAndBuildNgon())
    benchsupport::Require(redov::Result<void>(redov::OutOfMemoryError()));
  Vector* points = object->GetPointW();
  for (Int32 k = 0; k < corners; ++k)
    points[k] = Vector(std::cos(2.0 * M_PI * k / corners), std::sin(2.0 * M_PI * k / corners), 0.0);
  CPolygon* polygons = object->GetPolygonW();
  for (Int32 t = 0; t < triangles; ++t)
    polygons[t] = CPolygon{0, t + 1, t + 2, t + 2};
  // Edge 0 -> 1 is side 0 of triangle 0, edge k -> k + 1 side 1 of triangle k - 1 and the closing
  // edge the closing side (3) of the last triangle.
  std::vector<UInt32> codes;
  codes.push_back(0);
  for (Int32 k = 1; k < corners - 1; ++k)
    codes.push_back((UInt32(k - 1) << 2) | 1u | (k == 1 ? NGONCODE_REPEATED : 0u));
  codes.push_back((UInt32(triangles - 1) << 2) | 3u | NGONCODE_REPEATED | NGONCODE_OUTLINEEND);
  NgonBase* ngons = object->GetNgonBase();
  if (!ngons->Create(codes.data(), Int32(codes.size())))
    benchsupport::Require(redov::Result<void>(redov::OutOfMemoryError()));
  ngons->InitMap();
  if (!ngons->ResetPoints(object.get()))
    benchsupport::Require(redov::Result<void>(redov::IllegalStateError("the n-gon record")));
  return object;
}

// One face of state.range(0) corners written as text, convex (made directly) or (range(1) 1) a
// sawtooth (read: its cut is set-up, not measured), each written after the writer checks that the
// reader's cut takes it; per corner.
void BM_ZhostWriteManyCornerFace(benchmark::State& state)
{
  const Int32 corners = static_cast<Int32>(state.range(0));
  zhost::PolygonObjectPtr object =
    state.range(1) == 0
      ? ManyCornerFace(corners)
      : benchsupport::Require(zhost::ReadObjText(benchsupport::LargeFaceText(corners, true), "sawtooth.obj"));
  for (auto _ : state)
  {
    std::string text = benchsupport::Require(zhost::WriteObjText(*object));
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["per_corner"] = benchmark::Counter(static_cast<double>(state.iterations()) * corners,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The grid example of state.range(0) quads (with UVs), read once.
PolygonObject& Grid(int quads)
{
  static std::map<int, zhost::PolygonObjectPtr> grids;
  zhost::PolygonObjectPtr& grid = grids[quads];
  if (!grid)
    grid = benchsupport::Require(
      zhost::ReadObjText(benchsupport::Require(zhost::MakeExampleText("grid", quads)), "grid.obj"));
  return *grid;
}

// The grid written as text at state.range(1) threads; bytes of text per second, time per face.
void BM_ZhostWriteObjThreads(benchmark::State& state)
{
  const int quads = static_cast<int>(state.range(0));
  PolygonObject& grid = Grid(quads);
  benchsupport::Require(redov::SetJobSystemSize(state.range(1)));
  std::size_t bytes = 0;
  for (auto _ : state)
  {
    std::string text = benchsupport::Require(zhost::WriteObjText(grid));
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  benchsupport::Require(redov::SetJobSystemSize(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["per_face"] = benchmark::Counter(static_cast<double>(state.iterations()) * quads,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_ZhostWriteManyCornerFace)
  ->ArgsProduct({{1 << 14, 1 << 16, 1 << 18}, {0, 1}})
  ->ArgNames({"corners", "sawtooth"})
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhostWriteObjThreads)
  ->ArgsProduct({{1 << 16, 1 << 20}, {1, 2, 4, 8}})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

int main(int argc, char** argv) { return benchsupport::RunKeepingFreedMemory(argc, argv); }
