// OBJ files of zhost: reading into a polygon object at 1, 2, 4 and 8 threads (per face and in bytes
// of text per second, wall time) and writing, at 64K and 1M quads with UVs; reading one convex face
// of 4K and 64K corners with UVs, per corner.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "bench_support.h"
#include "examples.h"
#include "objreader.h"
#include "objwriter.h"
#include "redov/core/jobsystem.h"

namespace
{
// The grid example's text of quads quads, made once per size.
const std::string& GridText(int quads)
{
  static std::map<int, std::string> texts;
  std::string& text = texts[quads];
  if (text.empty())
    text = benchsupport::Require(zhost::MakeExampleText("grid", quads));
  return text;
}

void SetFaces(benchmark::State& state, int quads)
{
  state.counters["per_face"] = benchmark::Counter(static_cast<double>(state.iterations()) * quads,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Limits parallel loops to threads for the life of the object.
struct JobSystemSize
{
  explicit JobSystemSize(Int threads) { benchsupport::Require(redov::SetJobSystemSize(threads)); }
  ~JobSystemSize() { benchsupport::Require(redov::SetJobSystemSize(0)); }
};

// zhost's reader: parse and build the polygon object with its UVW tag, at range(1) threads.
void BM_ZhostReadObj(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  const int quads = static_cast<int>(state.range(0));
  const std::string& text = GridText(quads);
  const JobSystemSize threads(state.range(1));
  // One read first, so that the blocks freed by it stay in the process as in a long-running host.
  benchmark::DoNotOptimize(benchsupport::Require(zhost::ReadObjText(text, "grid.obj")).get());
  for (auto _ : state)
  {
    zhost::PolygonObjectPtr object = benchsupport::Require(zhost::ReadObjText(text, "grid.obj"));
    benchmark::DoNotOptimize(object.get());
  }
  SetFaces(state, quads);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The text of one convex face of corners corners round a circle, each with its UV, made once per size.
const std::string& DiscText(int corners)
{
  static std::map<int, std::string> texts;
  std::string& text = texts[corners];
  if (!text.empty())
    return text;
  char line[96];
  for (int i = 0; i < corners; ++i)
  {
    const double angle = 2.0 * 3.141592653589793 * i / corners;
    std::snprintf(line, sizeof(line), "v %.17g %.17g 0\nvt %.17g 0\n", std::cos(angle), std::sin(angle),
                  static_cast<double>(i) / corners);
    text += line;
  }
  text += "f";
  for (int i = 1; i <= corners; ++i)
    text += " " + std::to_string(i) + "/" + std::to_string(i);
  text += "\n";
  return text;
}

// zhost's reader on one face of many corners: the n-gon's members, record and corner UVs.
void BM_ZhostReadObjLargeFace(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  const int corners = static_cast<int>(state.range(0));
  const std::string& text = DiscText(corners);
  for (auto _ : state)
  {
    zhost::PolygonObjectPtr object = benchsupport::Require(zhost::ReadObjText(text, "disc.obj"));
    benchmark::DoNotOptimize(object.get());
  }
  state.counters["per_corner"] = benchmark::Counter(static_cast<double>(state.iterations()) * corners,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// zhost's writer into text.
void BM_ZhostWriteObj(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  const int quads = static_cast<int>(state.range(0));
  zhost::PolygonObjectPtr object = benchsupport::Require(zhost::ReadObjText(GridText(quads), "grid.obj"));
  for (auto _ : state)
  {
    std::string text = benchsupport::Require(zhost::WriteObjText(*object));
    benchmark::DoNotOptimize(text.data());
  }
  SetFaces(state, quads);
}
} // namespace

BENCHMARK(BM_ZhostReadObj)
  ->ArgsProduct({{1 << 16, 1 << 20}, {1, 2, 4, 8}})
  ->ArgNames({"quads", "threads"})
  ->UseRealTime()
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhostReadObjLargeFace)->Arg(1 << 12)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhostWriteObj)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
