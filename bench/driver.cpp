// Driver benchmark: a polygon object of 64K, 256K and 1M quads (a wavy grid) with a UV tag that has
// seams, thickened through Zoradero: the whole driver on a fresh object (first build), the driver
// on an object whose converted state is already cached (rebuild), and its three stages alone
// (conversion, engine, write-back), at 1, 2, 4 and 8 threads. Reports the time per polygon. Then
// the whole driver on such an object with a selection tag of one element per polygon (polygon,
// point and edge selections in turn), at 64K and 1M tags: the time per tag.
#include <benchmark/benchmark.h>

#include <cmath>
#include <oneapi/tbb/global_control.h>

#include "bench_objects.h"
#include "bench_support.h"
#include "tools/zoradero.h"
#include "tools/zoradero_thicken.h"
#include "utils/meshobject_sync.h"
#include "veriri/basedocument.h"
#include "veriri/polygonobject.h"
#include "veriri/selectiontag.h"

using namespace redov;

namespace
{

using benchsupport::Require;
using benchsupport::WavyGridObject;

constexpr SYNCFLAGS kCached = SYNCFLAGS::SYNCFLAGS_ALL;

// Measured runs after the warm-up reuse the process's memory (see KeepFreedMemory).
const bool kKeepFreedMemory = [] {
  benchsupport::KeepFreedMemory();
  return true;
}();

ZoraderoSettings BenchSettings()
{
  ZoraderoSettings settings;
  settings.offset = 0.05;
  return settings;
}

// The wavy grid of n x n quads with a selection tag of one element per polygon: polygon, point and
// edge selections in turn, each of an element of its polygon.
PolygonObject* GridWithSelectionTags(int n)
{
  PolygonObject* grid = WavyGridObject(n);
  const Int32 types[] = {Tpolygonselection, Tpointselection, Tedgeselection};
  for (Int32 p = 0; p < grid->GetPolygonCount(); ++p)
  {
    BaseTag* tag = BaseTag::Alloc(types[p % 3]);
    if (!tag)
      Require(Result<void>(OutOfMemoryError("BaseTag::Alloc failed")));
    grid->InsertTagLast(tag);
    const Int32 element = p % 3 == 0 ? p : p % 3 == 1 ? grid->GetPolygonR()[p].c : 4 * p + 2;
    if (!static_cast<SelectionTag*>(tag)->GetBaseSelect()->Select(element))
      Require(Result<void>(OutOfMemoryError("BaseSelect::Select failed")));
  }
  return grid;
}

// One benchmark's objects: the source kept unchanged, the working object restored from it before
// every iteration, a document and the thread limit of the run.
struct Bench
{
  explicit Bench(benchmark::State& state, Bool withSelectionTags = false)
    : threads(oneapi::tbb::global_control::max_allowed_parallelism, size_t(state.range(1))),
      source(withSelectionTags ? GridWithSelectionTags(int(std::lround(std::sqrt(double(state.range(0))))))
                               : WavyGridObject(int(std::lround(std::sqrt(double(state.range(0))))))),
      object(static_cast<PolygonObject*>(source->GetClone(COPYFLAGS::NO_HIERARCHY))), doc(BaseDocument::Alloc())
  {
    if (!object || !doc)
      Require(Result<void>(OutOfMemoryError("benchmark set-up failed")));
  }
  ~Bench()
  {
    BaseObject* doomed = source;
    BaseObject::Free(doomed);
    doomed = object;
    BaseObject::Free(doomed);
    BaseDocument::Free(doc);
    FreePolyMeshStateCache();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  // Puts the source's content back into the working object.
  void Restore() { benchsupport::CopyBack(source, object); }
  // The working object's cached state, converted.
  PolyMeshState* Convert() { return Require(GetPolyMeshState(doc, object, true, true, kCached)); }
  // Drops the working object's state.
  void Release(PolyMeshState* state) { Require(ReleasePolyMeshState(state, true)); }

  oneapi::tbb::global_control threads;
  PolygonObject* source;
  PolygonObject* object;
  BaseDocument* doc;
  BaseContainer parameters;
  ZoraderoSettings settings = BenchSettings();
  SelectionIndexList whole;
};

void Report(benchmark::State& state, Int polygons)
{
  state.SetItemsProcessed(state.iterations() * polygons);
  state.counters["threads"] = double(state.range(1));
  state.counters["ns_per_polygon"] =
    benchmark::Counter(double(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The whole driver on a fresh object: conversion, engine, write-back, release, update.
void BM_DriverFirstBuild(benchmark::State& state)
{
  Bench bench(state);
  for (auto _ : state)
  {
    state.PauseTiming();
    bench.Restore();
    state.ResumeTiming();
    benchsupport::Require(Zoradero(bench.object, bench.doc, &bench.parameters, bench.settings, bench.whole));
  }
  Report(state, bench.source->GetPolygonCount());
}

// The driver on an object whose converted state is already in the cache: no conversion.
void BM_DriverRebuild(benchmark::State& state)
{
  Bench bench(state);
  for (auto _ : state)
  {
    state.PauseTiming();
    bench.Restore();
    bench.Convert();
    state.ResumeTiming();
    benchsupport::Require(Zoradero(bench.object, bench.doc, &bench.parameters, bench.settings, bench.whole));
  }
  Report(state, bench.source->GetPolygonCount());
}

// Stage 1: the polygon object into a cached state's mesh.
void BM_StageConvert(benchmark::State& state)
{
  Bench bench(state);
  for (auto _ : state)
  {
    PolyMeshState* converted = bench.Convert();
    state.PauseTiming();
    bench.Release(converted);
    state.ResumeTiming();
  }
  Report(state, bench.source->GetPolygonCount());
}

// Stage 2: the engine on the converted mesh.
void BM_StageEngine(benchmark::State& state)
{
  Bench bench(state);
  PolyMeshState* converted = bench.Convert();
  const MeshObjectRef source = converted->_object;
  for (auto _ : state)
  {
    state.PauseTiming();
    MeshObjectRef mesh = Require(MeshObjectRef::Create());
    Require(mesh->CopyFrom(*source));
    state.ResumeTiming();
    Require(ThickenMesh(mesh, bench.settings, bench.whole));
    state.PauseTiming();
    mesh.Reset();
    state.ResumeTiming();
  }
  bench.Release(converted);
  Report(state, bench.source->GetPolygonCount());
}

// Stage 3: the thickened mesh written back into the polygon object.
void BM_StageWriteBack(benchmark::State& state)
{
  Bench bench(state);
  for (auto _ : state)
  {
    state.PauseTiming();
    bench.Restore();
    PolyMeshState* converted = bench.Convert();
    Require(ThickenMesh(converted->_object, bench.settings, bench.whole));
    converted->_object->SetChangeFlags(MESHCHANGEFLAGS::GEOMETRY);
    state.ResumeTiming();
    Require(SyncPolyMeshState(bench.doc, nullptr, converted, false));
    state.PauseTiming();
    bench.Release(converted);
    state.ResumeTiming();
  }
  Report(state, bench.source->GetPolygonCount());
}

// The whole driver on a fresh object with a selection tag per polygon; per tag.
void BM_DriverSelectionTags(benchmark::State& state)
{
  Bench bench(state, true);
  for (auto _ : state)
  {
    state.PauseTiming();
    bench.Restore();
    state.ResumeTiming();
    benchsupport::Require(Zoradero(bench.object, bench.doc, &bench.parameters, bench.settings, bench.whole));
  }
  state.counters["threads"] = double(state.range(1));
  state.counters["per_tag"] =
    benchmark::Counter(double(bench.source->GetTagCount() - 1),
                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 64K and 1M tags at 1, 2, 4 and 8 threads.
void TagsAndThreads(benchmark::internal::Benchmark* b)
{
  for (const int64_t threads : {1, 2, 4, 8})
    for (const int64_t tags : {int64_t(1) << 16, int64_t(1) << 20})
      b->Args({tags, threads});
  b->ArgNames({"tags", "threads"})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

// 64K, 256K and 1M quads at 1, 2, 4 and 8 threads.
void SizesAndThreads(benchmark::internal::Benchmark* b)
{
  for (const int64_t threads : {1, 2, 4, 8})
    for (const int64_t quads : {int64_t(1) << 16, int64_t(1) << 18, int64_t(1) << 20})
      b->Args({quads, threads});
  b->ArgNames({"quads", "threads"})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
}

} // namespace

BENCHMARK(BM_DriverFirstBuild)->Apply(SizesAndThreads);
BENCHMARK(BM_DriverRebuild)->Apply(SizesAndThreads);
BENCHMARK(BM_StageConvert)->Apply(SizesAndThreads);
BENCHMARK(BM_StageEngine)->Apply(SizesAndThreads);
BENCHMARK(BM_StageWriteBack)->Apply(SizesAndThreads);
BENCHMARK(BM_DriverSelectionTags)->Apply(TagsAndThreads);

BENCHMARK_MAIN();
