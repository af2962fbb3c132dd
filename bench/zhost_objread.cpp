// OBJ files of zhost: reading into a polygon object at 1, 2, 4 and 8 threads (per face and in bytes
// of text per second, wall time) and writing, at 64K and 1M quads with UVs; reading one face of 16K,
// 64K and 256K corners with UVs, convex and concave (a sawtooth), per corner; reading and writing
// 100K and 1M quads each in a group of its own (as CAD exports name every part), per group.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "bench_objects.h"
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

// The text of one face of corners corners with UVs, convex or a sawtooth, made once per size and shape.
const std::string& LargeFaceText(int corners, bool sawtooth)
{
  static std::map<std::pair<int, bool>, std::string> texts;
  std::string& text = texts[{corners, sawtooth}];
  if (text.empty())
    text = benchsupport::LargeFaceText(corners, sawtooth);
  return text;
}

// zhost's reader on one face of range(0) corners, convex or (range(1) 1) a sawtooth: the n-gon's
// members, record and corner UVs.
void BM_ZhostReadObjLargeFace(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  const int corners = static_cast<int>(state.range(0));
  const std::string& text = LargeFaceText(corners, state.range(1) != 0);
  for (auto _ : state)
  {
    zhost::PolygonObjectPtr object = benchsupport::Require(zhost::ReadObjText(text, "face.obj"));
    benchmark::DoNotOptimize(object.get());
  }
  state.counters["per_corner"] = benchmark::Counter(static_cast<double>(state.iterations()) * corners,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The grid example's text of about quads quads with each face in a group of its own, made once per
// size.
const std::string& GroupedGridText(int quads)
{
  static std::map<int, std::string> texts;
  std::string& text = texts[quads];
  if (!text.empty())
    return text;
  const std::string& grid = GridText(quads);
  int group = 0;
  for (std::size_t line = 0; line < grid.size();)
  {
    const std::size_t end = grid.find('\n', line) + 1;
    if (grid.compare(line, 2, "f ") == 0)
      text += "g part" + std::to_string(group++) + "\n";
    text.append(grid, line, end - line);
    line = end;
  }
  return text;
}

void SetGroups(benchmark::State& state, Int groups)
{
  state.counters["per_group"] = benchmark::Counter(static_cast<double>(state.iterations()) * groups,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// zhost's reader on range(0) quads each in a group of its own: the polygon object with one
// polygon-selection tag per group.
void BM_ZhostReadObjGroups(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  const std::string& text = GroupedGridText(static_cast<int>(state.range(0)));
  Int groups = 0;
  for (auto _ : state)
  {
    zhost::PolygonObjectPtr object = benchsupport::Require(zhost::ReadObjText(text, "groups.obj"));
    groups = object->GetTagCount();
    benchmark::DoNotOptimize(object.get());
  }
  SetGroups(state, groups);
}

// zhost's writer into text on range(0) quads each in a group of its own.
void BM_ZhostWriteObjGroups(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  zhost::PolygonObjectPtr object =
    benchsupport::Require(zhost::ReadObjText(GroupedGridText(static_cast<int>(state.range(0))), "groups.obj"));
  for (auto _ : state)
  {
    std::string text = benchsupport::Require(zhost::WriteObjText(*object));
    benchmark::DoNotOptimize(text.data());
  }
  SetGroups(state, object->GetTagCount());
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
BENCHMARK(BM_ZhostReadObjLargeFace)
  ->ArgsProduct({{1 << 14, 1 << 16, 1 << 18}, {0, 1}})
  ->ArgNames({"corners", "sawtooth"})
  ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhostWriteObj)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhostReadObjGroups)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhostWriteObjGroups)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
