// Document file speed on square quad grids (64K and 1M quads) with a UVW tag and a vertex
// map: writing the stored form into a stream and reading it back into a new document.
// Each benchmark reports polygons per second; linear work shows the same rate at both sizes.
#include "veriri/documentfile.h"

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "veriri/polygonobject.h"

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

void BM_WriteDocument(benchmark::State& state)
{
  const Int32 n = static_cast<Int32>(state.range(0));
  BaseDocument* doc = BuildGridDocument(n);
  // One untimed write first: the heap then holds the stream's pages, as in a long-running host.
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
  state.SetItemsProcessed(state.iterations() * n * n);
  BaseDocument::Free(doc);
}

void BM_ReadDocument(benchmark::State& state)
{
  const Int32 n = static_cast<Int32>(state.range(0));
  BaseDocument* doc = BuildGridDocument(n);
  FileStream stream;
  Require(WriteDocument(*doc, stream));
  BaseDocument::Free(doc);
  // One untimed read first, for warm pages as above.
  BaseDocument* warm = Require(ReadDocument(stream));
  BaseDocument::Free(warm);
  for (auto _ : state)
  {
    stream.Seek(0);
    BaseDocument* read = Require(ReadDocument(stream));
    BaseDocument::Free(read);
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}

constexpr Int32 SIZE_64K = 256;
constexpr Int32 SIZE_1M = 1024;
} // namespace

BENCHMARK(BM_WriteDocument)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Arg(SIZE_64K)->Arg(SIZE_1M)->Unit(benchmark::kMillisecond);

// Keeps freed memory in the process, as a long-running host does, so that both sizes are
// timed on warm pages.
int main(int argc, char** argv) { return benchsupport::RunKeepingFreedMemory(argc, argv); }
