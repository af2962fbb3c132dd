// Modeling tool benchmark: a polygon object of 64K and 1M quads (a wavy grid with a UV tag that
// has seams) thickened by the tool once (apply) and by a scripted drag of ten steps, at 1, 2, 4
// and 8 threads. Each drag step restores the object from the drag's copy and runs the driver again,
// which keeps no copy of its own there (an apply's driver does), so a step should cost about one
// apply (the restore is measured alone as well); each reports the time per polygon of one apply,
// one step or one restore.
#include <benchmark/benchmark.h>

#include <cmath>
#include <oneapi/tbb/global_control.h>

#include "bench_objects.h"
#include "bench_support.h"
#include "tools/zoradero_tool.h"
#include "utils/meshobject_sync.h"
#include "veriri/polygonobject.h"

using namespace redov;

namespace
{

using benchsupport::Require;

// Steps of one benchmarked drag.
constexpr int kDragSteps = 10;

// One benchmark's objects: the source kept unchanged, the working object (active in the document)
// restored from it before every iteration, the tool with its defaults and the thread limit.
struct Bench
{
  explicit Bench(benchmark::State& state)
    : threads(oneapi::tbb::global_control::max_allowed_parallelism, size_t(state.range(1))),
      source(benchsupport::WavyGridObject(int(std::lround(std::sqrt(double(state.range(0))))))),
      doc(BaseDocument::Alloc()), objects(AtomArray::Alloc())
  {
    object = source ? static_cast<PolygonObject*>(source->GetClone(COPYFLAGS::NO_HIERARCHY)) : nullptr;
    if (!object || !doc || !objects || !objects->Append(object) || !doc->SetMode(DOCUMENTMODE_MODEL))
      Require(Result<void>(OutOfMemoryError("benchmark set-up failed")));
    doc->InsertObjectLast(object);
    tool.InitDefaults(doc, parameters);
    view.SetDragScale(0.01);
  }
  ~Bench()
  {
    AtomArray::Free(objects);
    BaseObject* doomed = source;
    BaseObject::Free(doomed);
    BaseDocument::Free(doc);
    FreePolyMeshStateCache();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  // Puts the source's content back into the working object and scripts the next drag.
  void Restore()
  {
    benchsupport::CopyBack(source, object);
    window.ClearDragSteps();
    for (int step = 0; step < kDragSteps; ++step)
    {
      if (!window.AddDragStep(1.0 + step % 3))
        Require(Result<void>(OutOfMemoryError("scripting the drag failed")));
    }
  }

  oneapi::tbb::global_control threads;
  PolygonObject* source;
  PolygonObject* object = nullptr; // owned by doc
  BaseDocument* doc;
  AtomArray* objects;
  ZoraderoTool tool;
  BaseContainer parameters;
  BaseContainer input;
  BaseDraw view;
  EditorWindow window;
};

void Report(benchmark::State& state, Int polygons, int runsPerIteration)
{
  state.SetItemsProcessed(state.iterations() * polygons * runsPerIteration);
  state.counters["threads"] = double(state.range(1));
  state.counters["ns_per_polygon"] = benchmark::Counter(
    double(polygons * runsPerIteration), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One apply: the tool's whole call on the object, offset 0.05.
void BM_ToolApply(benchmark::State& state)
{
  Bench bench(state);
  Require(bench.parameters.SetFloat(ZORADEROTOOL_OFFSET, 0.05));
  for (auto _ : state)
  {
    state.PauseTiming();
    bench.Restore();
    state.ResumeTiming();
    Require(bench.tool.CallZoradero(bench.objects, bench.doc, &bench.parameters, nullptr, nullptr, nullptr, false));
  }
  Report(state, bench.source->GetPolygonCount(), 1);
}

// A drag of ten steps (the copy made at its start included), reported per step.
void BM_ToolDragStep(benchmark::State& state)
{
  Bench bench(state);
  for (auto _ : state)
  {
    state.PauseTiming();
    bench.Restore();
    state.ResumeTiming();
    Require(bench.tool.CallZoradero(bench.objects, bench.doc, &bench.parameters, &bench.view, &bench.window,
                                    &bench.input, false));
  }
  Report(state, bench.source->GetPolygonCount(), kDragSteps);
}

// What a drag step adds to an apply: the object restored from its copy.
void BM_ToolRestore(benchmark::State& state)
{
  Bench bench(state);
  for (auto _ : state)
  {
    benchsupport::CopyBack(bench.source, bench.object);
  }
  Report(state, bench.source->GetPolygonCount(), 1);
}

void Sizes(benchmark::internal::Benchmark* b)
{
  for (int threads : {1, 2, 4, 8})
  {
    b->Args({1 << 16, threads});
    b->Args({1 << 20, threads});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ToolApply)->Apply(Sizes);
BENCHMARK(BM_ToolDragStep)->Apply(Sizes);
BENCHMARK(BM_ToolRestore)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) { return benchsupport::RunKeepingFreedMemory(argc, argv); }
