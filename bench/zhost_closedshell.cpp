// zhost's check that a shell is closed: every edge of a closed grid of quads whose rows and columns
// wrap round (so the whole check runs and finds nothing), at 256K and 4M quads, 1, 2, 4 and 8 threads,
// per quad, wall time. A thickened grid of 1M quads makes a shell of about 2M polygons.
#include <benchmark/benchmark.h>

#include <map>

#include "bench_support.h"
#include "closedshell.h"
#include "redov/core/jobsystem.h"

namespace
{
// The closed grid of side x side quads over side x side points, made once per size.
const PolygonObject& ClosedGrid(Int32 side)
{
  static std::map<Int32, zhost::PolygonObjectPtr> grids;
  zhost::PolygonObjectPtr& grid = grids[side];
  if (!grid)
  {
    grid.reset(PolygonObject::Alloc(side * side, side * side));
    CPolygon* quads = grid->GetPolygonW();
    auto at = [side](Int32 i, Int32 j) { return (j % side) * side + (i % side); };
    for (Int32 j = 0; j < side; ++j)
    {
      for (Int32 i = 0; i < side; ++i)
        quads[j * side + i] = CPolygon{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
    }
  }
  return *grid;
}

// The check on the closed grid of range(0) quads at range(1) threads.
void BM_ZhostClosedShell(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  const Int32 side = state.range(0) == (1 << 18) ? 512 : 2048;
  const PolygonObject& grid = ClosedGrid(side);
  benchsupport::Require(redov::SetJobSystemSize(state.range(1)));
  if (benchsupport::Require(zhost::FindUnpairedEdge(grid)).low >= 0)
    benchsupport::Require(redov::IllegalStateError("the closed grid has an unpaired edge"));
  for (auto _ : state)
    benchmark::DoNotOptimize(benchsupport::Require(zhost::FindUnpairedEdge(grid)).low);
  benchsupport::Require(redov::SetJobSystemSize(0));
  state.counters["per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * side * side,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_ZhostClosedShell)
  ->ArgsProduct({{1 << 18, 1 << 22}, {1, 2, 4, 8}})
  ->ArgNames({"quads", "threads"})
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
