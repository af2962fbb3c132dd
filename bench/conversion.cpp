// Polygon object to mesh object benchmark: square grids of 64K and 1M quads converted into a mesh
// object, with points and polygons alone, with a UVW tag with seams, a normal tag, a vertex map and
// a per-corner custom data tag (Float64, with the same seams), and the same with about 10% of the
// faces in n-gons with a hole (rings of eight quads around a missing one). Each runs at 1, 2, 4 and
// 8 threads; reports the time per polygon.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <oneapi/tbb/global_control.h>
#include <vector>

#include "bench_support.h"
#include "redov/core/parallelfor.h"
#include "support/host/customdataclasses.h"
#include "utils/customdatatag.h"
#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"
#include "utils/poly_to_mesh.h"
#include "veriri/ngonbase.h"
#include "veriri/polygonobject.h"

using namespace redov;

namespace
{

using benchsupport::Require;

// Cells of a block that holds one n-gon ring: the ring takes the 3 x 3 cells at the block's corner
// (without the middle one), so 8 of every 81 cells, about 10%, are n-gon members.
constexpr int kRingBlock = 9;

enum class Variant
{
  POLYGONS,
  TAGS,
  TAGS_AND_NGONS,
};

// True when grid cell (i, j) is the hole in the middle of a ring.
bool IsRingHole(int i, int j, bool ngons) { return ngons && i % kRingBlock == 1 && j % kRingBlock == 1; }

// The n-gon record of the ring whose lower-left cell is (i0, j0): its hull walked along the ring
// quads' own sides, then its hole; later mentions of a member carry the repeat bit.
void AddRingRecord(NgonBase& ngons, const std::vector<Int32>& cellPolygon, int n, int i0, int j0)
{
  auto polygon = [&](int di, int dj) { return cellPolygon[std::size_t((j0 + dj) * n + i0 + di)]; };
  const int walk[16][3] = {
    {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {2, 2, 2}, {1, 2, 2},
    {0, 2, 2}, {0, 2, 3}, {0, 1, 3}, {0, 0, 3}, {1, 0, 2}, {0, 1, 1}, {1, 2, 0}, {2, 1, 3},
  };
  std::vector<UInt32> codes;
  std::vector<Int32> named;
  for (const auto& step : walk)
  {
    const Int32 q = polygon(step[0], step[1]);
    const bool repeated = std::find(named.begin(), named.end(), q) != named.end();
    named.push_back(q);
    codes.push_back(UInt32(q) << 2 | UInt32(step[2]) | (repeated ? NGONCODE_REPEATED : 0u));
  }
  if (!ngons.Create(codes.data(), Int32(codes.size())))
    Require(OutOfMemoryError());
}

// A grid of n x n unit quads (ring holes left out for the n-gon variant) with the variant's tags.
PolygonObject* MakeGrid(int n, Variant variant)
{
  const bool ngons = variant == Variant::TAGS_AND_NGONS;
  std::vector<Int32> cellPolygon(std::size_t(n) * n, -1);
  Int32 polygonCount = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (!IsRingHole(i, j, ngons))
        cellPolygon[std::size_t(j * n + i)] = polygonCount++;

  const Int32 row = n + 1;
  PolygonObject* object = PolygonObject::Alloc(row * row, polygonCount);
  if (!object)
    Require(OutOfMemoryError());
  Vector* points = object->GetPointW();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      points[j * row + i] = Vector(i, j, 0.0);
  CPolygon* polygons = object->GetPolygonW();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      const Int32 q = cellPolygon[std::size_t(j * n + i)];
      if (q >= 0)
      {
        const Int32 a = j * row + i;
        polygons[q] = CPolygon{a, a + 1, a + row + 1, a + row};
      }
    }
  if (ngons)
  {
    if (!object->GetAndBuildNgon())
      Require(OutOfMemoryError());
    for (int j0 = 0; j0 + 3 <= n; j0 += kRingBlock)
      for (int i0 = 0; i0 + 3 <= n; i0 += kRingBlock)
        AddRingRecord(*object->GetNgonBase(), cellPolygon, n, i0, j0);
  }
  if (variant == Variant::POLYGONS)
    return object;

  // UVs are the positions, shifted on every other band of 32 columns: a seam every 32 columns.
  BaseTag* uvw = object->CreateDataTag(Tuvw, polygonCount, object->GetLastTag());
  BaseTag* normals = object->CreateDataTag(Tnormal, polygonCount, object->GetLastTag());
  BaseTag* weights = object->CreateDataTag(Tvertexmap, row * row, object->GetLastTag());
  if (!uvw || !normals || !weights)
    Require(OutOfMemoryError());
  UVWStruct* uvwData = uvw->WritableData<Tuvw>();
  NormalStruct* normalData = normals->WritableData<Tnormal>();
  for (Int32 q = 0; q < polygonCount; ++q)
  {
    const CPolygon& p = polygons[q];
    const double shift = (Int32(points[p.a].x) / 32) % 2 == 1 ? 0.5 : 0.0;
    auto uv = [&](Int32 point) { return Vector(points[point].x / n + shift, points[point].y / n, 0.0); };
    uvwData[q] = UVWStruct{uv(p.a), uv(p.b), uv(p.c), uv(p.d)};
    const Vector up(0.0, 0.0, 1.0);
    normalData[q] = NormalStruct{up, up, up, up};
  }
  Float32* weightData = weights->WritableData<Tvertexmap>();
  for (Int32 i = 0; i < row * row; ++i)
    weightData[i] = Float32(i % 97) / 97.0f;

  // Custom data per corner: the corner's x, shifted on the same bands as the UVs.
  BaseTag* custom = BaseTag::Alloc(testsupport::FLOAT_TAG_ID);
  if (!custom)
    Require(OutOfMemoryError());
  object->InsertTagLast(custom);
  CustomDataTagData* customData = dynamic_cast<CustomDataTagData*>(custom->GetNodeData());
  Require(customData ? customData->InitData(custom, Id(testsupport::FLOAT_CLASS_ID), polygonCount, 1)
                     : Result<void>(IllegalStateError(String("no custom data tag"))));
  for (Int32 q = 0; q < polygonCount; ++q)
  {
    const Int32 corners[4] = {polygons[q].a, polygons[q].b, polygons[q].c, polygons[q].d};
    const Float64 shift = (Int32(points[polygons[q].a].x) / 32) % 2 == 1 ? 1000.0 : 0.0;
    for (Int32 k = 0; k < 4; ++k)
    {
      const Float64 value = points[corners[k]].x + shift;
      CustomDataTagLib::SetValue(custom, &value, q, k);
    }
  }
  return object;
}

// Measured runs after the warm-up reuse the process's memory (see KeepFreedMemory); the custom
// data test classes, their tags and the tag library are registered for the whole run.
const bool kSetUp = [] {
  benchsupport::KeepFreedMemory();
  Require(testsupport::RegisterTestCustomDataClasses());
  if (!RegisterCustomDataTagDescription())
    Require(IllegalStateError(String("custom data tag description")));
  Require(RegisterCustomDataTags());
  if (!InstallCustomDataTagLib())
    Require(IllegalStateError(String("custom data tag library")));
  return true;
}();

void BM_PolyToMesh(benchmark::State& state, Variant variant)
{
  const int n = int(std::lround(std::sqrt(double(state.range(0)))));
  const int threads = int(state.range(1));
  std::unique_ptr<PolygonObject, void (*)(PolygonObject*)> object(MakeGrid(n, variant), [](PolygonObject* o) {
    BaseObject* base = o;
    BaseObject::Free(base);
  });
  const SYNCFLAGS flags = variant == Variant::POLYGONS ? SYNCFLAGS::NONE : SYNCFLAGS::SYNCFLAGS_ALL;
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
  g_enableParallelFor = threads > 1;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto conversion = std::make_unique<PolyMeshState>();
    Require(conversion->Init());
    conversion->_flags = flags;
    MeshObjectRef mesh = Require(MeshObjectRef::Create());
    state.ResumeTiming();
    Require(ConvertPolyToMeshObject(nullptr, object.get(), mesh, *conversion));
    state.PauseTiming();
    conversion.reset();
    mesh.Reset();
    state.ResumeTiming();
  }
  g_enableParallelFor = true;
  const double polygons = double(object->GetPolygonCount());
  state.SetItemsProcessed(state.iterations() * Int(polygons));
  state.counters["polygons"] = polygons;
  state.counters["us_per_polygon"] =
    benchmark::Counter(polygons * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 64K and 1M polygons at 1, 2, 4 and 8 threads.
void SizesAndThreads(benchmark::internal::Benchmark* b)
{
  for (int polygons : {1 << 16, 1 << 20})
    for (int threads : {1, 2, 4, 8})
      b->Args({polygons, threads});
  b->ArgNames({"polygons", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->MinWarmUpTime(0.3);
}

} // namespace

BENCHMARK_CAPTURE(BM_PolyToMesh, polygons, Variant::POLYGONS)->Apply(SizesAndThreads);
BENCHMARK_CAPTURE(BM_PolyToMesh, tags, Variant::TAGS)->Apply(SizesAndThreads);
BENCHMARK_CAPTURE(BM_PolyToMesh, tags_and_ngons, Variant::TAGS_AND_NGONS)->Apply(SizesAndThreads);

BENCHMARK_MAIN();
