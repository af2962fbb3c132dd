// Document file speed on square quad grids (64K and 1M quads) with a UVW tag and a vertex
// map: writing the stored form into a stream and reading it back into a new document. Then the
// same, per element, for documents that are large in one dimension each, at 64K and 1M elements:
// entries of one container, top-level objects each linking another, objects nested 150 deep (as
// deep as a file holds, the nesting limit being 200), tracks of one object, selection tags, the
// ranges of long selections and n-gon records; and freeing a hierarchy 64K and 1M levels deep.
// Each benchmark reports elements per second; linear work shows the same rate at both sizes.
#include "veriri/documentfile.h"

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "veriri/animation.h"
#include "veriri/ngonbase.h"
#include "veriri/polygonobject.h"
#include "veriri/selectiontag.h"

namespace
{
using benchsupport::Require;

// Stops the program when a host set-up call answered false.
void RequireTrue(Bool ok, const char* step)
{
  if (!ok)
    Require(redov::IllegalStateError(step));
}

// A document holding one n x n grid of quads with a UVW tag and a vertex map.
BaseDocument* BuildGridDocument(Int32 n)
{
  BaseDocument* doc = BaseDocument::Alloc();
  const Int32 row = n + 1;
  PolygonObject* grid = PolygonObject::Alloc(row * row, n * n);
  RequireTrue(doc && grid, "document and grid");
  doc->InsertObjectLast(grid);
  Vector* points = grid->GetPointW();
  for (Int32 j = 0; j < row; ++j)
    for (Int32 i = 0; i < row; ++i)
      points[j * row + i] = Vector(i, j, 0.0);
  CPolygon* polygons = grid->GetPolygonW();
  for (Int32 j = 0; j < n; ++j)
    for (Int32 i = 0; i < n; ++i)
    {
      const Int32 a = j * row + i;
      polygons[j * n + i] = CPolygon{a, a + 1, a + row + 1, a + row};
    }
  BaseTag* uvw = grid->CreateDataTag(Tuvw, n * n);
  BaseTag* weights = grid->CreateDataTag(Tvertexmap, row * row);
  RequireTrue(uvw && weights, "tags");
  UVWStruct* uvs = uvw->WritableData<Tuvw>();
  for (Int32 p = 0; p < n * n; ++p)
    uvs[p] = UVWStruct{Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};
  Float32* values = weights->WritableData<Tvertexmap>();
  for (Int32 v = 0; v < row * row; ++v)
    values[v] = static_cast<Float32>(v % 7) / 7.0f;
  return doc;
}

// Times writing doc's stored form into a stream, per element of elements, after one untimed write:
// the heap then holds the stream's pages, as in a long-running host. Frees doc.
void TimeWrites(benchmark::State& state, BaseDocument* doc, Int64 elements)
{
  {
    FileStream warm;
    Require(WriteDocument(*doc, warm));
  }
  for (auto _ : state)
  {
    FileStream stream;
    Require(WriteDocument(*doc, stream));
    benchmark::DoNotOptimize(stream.GetBytes());
  }
  state.SetItemsProcessed(state.iterations() * elements);
  BaseDocument::Free(doc);
}

// Times reading doc's stored form into a new document, per element of elements, after one untimed
// read for warm pages as above. Frees doc.
void TimeReads(benchmark::State& state, BaseDocument* doc, Int64 elements)
{
  FileStream stream;
  Require(WriteDocument(*doc, stream));
  BaseDocument::Free(doc);
  BaseDocument* warm = Require(ReadDocument(stream));
  BaseDocument::Free(warm);
  for (auto _ : state)
  {
    stream.Seek(0);
    BaseDocument* read = Require(ReadDocument(stream));
    BaseDocument::Free(read);
  }
  state.SetItemsProcessed(state.iterations() * elements);
}

void BM_WriteDocument(benchmark::State& state)
{
  const Int32 n = static_cast<Int32>(state.range(0));
  TimeWrites(state, BuildGridDocument(n), Int64(n) * n);
}

void BM_ReadDocument(benchmark::State& state)
{
  const Int32 n = static_cast<Int32>(state.range(0));
  TimeReads(state, BuildGridDocument(n), Int64(n) * n);
}

constexpr Int32 SIZE_64K = 256;
constexpr Int32 SIZE_1M = 1024;

// The dimensions a document may be large in.
enum class LARGE
{
  ENTRIES,
  LINKED_OBJECTS,
  NESTED_OBJECTS,
  TRACKS,
  SELECTION_TAGS,
  SELECTION_RANGES,
  NGON_RECORDS,
};

// Levels of each chain of nested objects: deep, and within the nesting limit.
constexpr Int32 kChainLevels = 150;

// A strip of count quads, each sharing its right side with the next, named "strip".
PolygonObject* QuadStrip(Int32 count)
{
  PolygonObject* strip = PolygonObject::Alloc(2 * (count + 1), count);
  RequireTrue(strip != nullptr, "strip");
  Vector* points = strip->GetPointW();
  for (Int32 i = 0; i <= count; ++i)
  {
    points[2 * i] = Vector(i, 0, 0);
    points[2 * i + 1] = Vector(i, 1, 0);
  }
  CPolygon* polygons = strip->GetPolygonW();
  for (Int32 i = 0; i < count; ++i)
    polygons[i] = CPolygon{2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1};
  strip->SetName("strip");
  return strip;
}

// A document large in one dimension, with count elements of it.
BaseDocument* BuildLargeDocument(LARGE large, Int32 count)
{
  BaseDocument* doc = BaseDocument::Alloc();
  RequireTrue(doc != nullptr, "document");
  switch (large)
  {
    case LARGE::ENTRIES:
    {
      PolygonObject* strip = QuadStrip(1);
      doc->InsertObjectLast(strip);
      for (Int32 i = 0; i < count; ++i)
        Require(strip->GetDataInstance()->SetInt32(1000 + 7 * i, i));
      break;
    }
    case LARGE::LINKED_OBJECTS:
    {
      BaseObject* previous = nullptr;
      for (Int32 i = 0; i < count; ++i)
      {
        BaseObject* object = BaseObject::Alloc(Onull);
        RequireTrue(object != nullptr, "object");
        doc->InsertObjectLast(object);
        if (previous)
          Require(object->GetDataInstance()->SetLink(1, previous));
        previous = object;
      }
      break;
    }
    case LARGE::NESTED_OBJECTS:
    {
      BaseObject* parent = nullptr;
      for (Int32 i = 0; i < count; ++i)
      {
        BaseObject* object = BaseObject::Alloc(Onull);
        RequireTrue(object != nullptr, "object");
        if (i % kChainLevels == 0)
          doc->InsertObjectLast(object);
        else
          object->InsertUnderLast(parent);
        parent = object;
      }
      break;
    }
    case LARGE::TRACKS:
    {
      PolygonObject* strip = QuadStrip(1);
      doc->InsertObjectLast(strip);
      for (Int32 i = 0; i < count; ++i)
      {
        AnimationTrack* track = AnimationTrack::Alloc(ParamId{1000 + i, 0});
        RequireTrue(track && track->GetCurve()->AddKey(0.5 * i), "track");
        strip->InsertTrackLast(track);
      }
      break;
    }
    case LARGE::SELECTION_TAGS:
    {
      // Polygon, point and edge selections in turn, each of one element.
      PolygonObject* strip = QuadStrip(count);
      doc->InsertObjectLast(strip);
      const Int32 types[] = {Tpolygonselection, Tpointselection, Tedgeselection};
      for (Int32 i = 0; i < count; ++i)
      {
        BaseTag* tag = BaseTag::Alloc(types[i % 3]);
        RequireTrue(tag != nullptr, "tag");
        tag->SetName("part" + std::to_string(i));
        strip->InsertTagLast(tag);
        RequireTrue(static_cast<SelectionTag*>(tag)->GetBaseSelect()->Select(i % 3 == 2 ? 4 * i + 1 : i), "select");
      }
      break;
    }
    case LARGE::SELECTION_RANGES:
    {
      // Every other polygon, point and edge selected: one range each.
      PolygonObject* strip = QuadStrip(2 * count);
      doc->InsertObjectLast(strip);
      for (Int32 i = 0; i < count; ++i)
        RequireTrue(strip->GetPolygonS()->Select(2 * i) && strip->GetPointS()->Select(2 * i) &&
                      strip->GetEdgeS()->Select(8 * i),
                    "select");
      break;
    }
    case LARGE::NGON_RECORDS:
    {
      // Each pair of quads one n-gon along their outer sides.
      PolygonObject* strip = QuadStrip(2 * count);
      doc->InsertObjectLast(strip);
      RequireTrue(strip->GetAndBuildNgon() != nullptr, "n-gons");
      for (Int32 i = 0; i < count; ++i)
      {
        const UInt32 a = UInt32(2 * i) << 2;
        const UInt32 b = UInt32(2 * i + 1) << 2;
        const UInt32 codes[] = {a | 0, b | 0, b | 1, b | 2, a | 2, a | 3 | NGONCODE_OUTLINEEND};
        RequireTrue(strip->GetNgonBase()->Create(codes, 6), "n-gon record");
      }
      break;
    }
  }
  return doc;
}

void BM_WriteLargeDocument(benchmark::State& state, LARGE large)
{
  const Int32 count = static_cast<Int32>(state.range(0));
  TimeWrites(state, BuildLargeDocument(large, count), count);
}

void BM_ReadLargeDocument(benchmark::State& state, LARGE large)
{
  const Int32 count = static_cast<Int32>(state.range(0));
  TimeReads(state, BuildLargeDocument(large, count), count);
}

// Frees a document whose one object has a chain of range(0) levels below it.
void BM_FreeDeepHierarchy(benchmark::State& state)
{
  const Int32 levels = static_cast<Int32>(state.range(0));
  for (auto _ : state)
  {
    state.PauseTiming();
    BaseDocument* doc = BaseDocument::Alloc();
    RequireTrue(doc != nullptr, "document");
    BaseObject* parent = nullptr;
    for (Int32 i = 0; i < levels; ++i)
    {
      BaseObject* object = BaseObject::Alloc(Onull);
      RequireTrue(object != nullptr, "object");
      if (parent)
        object->InsertUnderLast(parent);
      else
        doc->InsertObjectLast(object);
      parent = object;
    }
    state.ResumeTiming();
    BaseDocument::Free(doc);
  }
  state.SetItemsProcessed(state.iterations() * levels);
}

// 64K and 1M elements.
void LargeSizes(benchmark::internal::Benchmark* b)
{
  b->Arg(int64_t(1) << 16)->Arg(int64_t(1) << 20)->Unit(benchmark::kMillisecond);
}
} // namespace

BENCHMARK(BM_WriteDocument)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_WriteLargeDocument, entries, LARGE::ENTRIES)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, entries, LARGE::ENTRIES)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_WriteLargeDocument, linked_objects, LARGE::LINKED_OBJECTS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, linked_objects, LARGE::LINKED_OBJECTS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_WriteLargeDocument, nested_objects, LARGE::NESTED_OBJECTS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, nested_objects, LARGE::NESTED_OBJECTS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_WriteLargeDocument, tracks, LARGE::TRACKS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, tracks, LARGE::TRACKS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_WriteLargeDocument, selection_tags, LARGE::SELECTION_TAGS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, selection_tags, LARGE::SELECTION_TAGS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_WriteLargeDocument, selection_ranges, LARGE::SELECTION_RANGES)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, selection_ranges, LARGE::SELECTION_RANGES)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_WriteLargeDocument, ngon_records, LARGE::NGON_RECORDS)->Apply(LargeSizes);
BENCHMARK_CAPTURE(BM_ReadLargeDocument, ngon_records, LARGE::NGON_RECORDS)->Apply(LargeSizes);
BENCHMARK(BM_FreeDeepHierarchy)->Apply(LargeSizes);

// Keeps freed memory in the process, as a long-running host does, so that both sizes are
// timed on warm pages.
int main(int argc, char** argv) { return benchsupport::RunKeepingFreedMemory(argc, argv); }
