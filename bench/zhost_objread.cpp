// OBJ files of zhost: reading into a polygon object and writing, at 64K and 1M quads with UVs, per
// face.
#include <benchmark/benchmark.h>

#include <map>

#include "bench_support.h"
#include "examples.h"
#include "objreader.h"
#include "objwriter.h"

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

// zhost's reader: parse and build the polygon object with its UVW tag.
void BM_ZhostReadObj(benchmark::State& state)
{
  benchsupport::KeepFreedMemory();
  const int quads = static_cast<int>(state.range(0));
  const std::string& text = GridText(quads);
  for (auto _ : state)
  {
    zhost::PolygonObjectPtr object = benchsupport::Require(zhost::ReadObjText(text, "grid.obj"));
    benchmark::DoNotOptimize(object.get());
  }
  SetFaces(state, quads);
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

BENCHMARK(BM_ZhostReadObj)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhostWriteObj)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
