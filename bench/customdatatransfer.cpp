// Custom data values through modeling operations on a strip of quads with a per-corner Float64
// tag: reversing the point order records every polygon's corners, then recomputes every corner
// through the point translation. Reports polygons per second; linear work shows the same rate
// at both sizes.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "support/host/customdataclasses.h"
#include "support/host/hostfixtures.h"
#include "utils/customdatatag.h"
#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"
#include "veriri/basetag.h"
#include "veriri/modelingops.h"
#include "veriri/polygonobject.h"

namespace
{
using benchsupport::Require;

constexpr Int32 SIZE_16K = 1 << 14;
constexpr Int32 SIZE_256K = 1 << 18;

// Stops the program when a host set-up call answered false.
void RequireTrue(Bool ok, const char* step)
{
  if (!ok)
    Require(redov::IllegalStateError(step));
}

// A strip of count quads carrying a per-corner Float64 tag with distinct values.
testsupport::HostPtr<PolygonObject> BuildStrip(Int32 count)
{
  testsupport::HostPtr<PolygonObject> strip = testsupport::MakeQuadStrip(count);
  RequireTrue(strip != nullptr, "strip");
  BaseTag* tag = BaseTag::Alloc(testsupport::FLOAT_TAG_ID);
  RequireTrue(tag != nullptr, "tag");
  strip->InsertTagLast(tag);
  CustomDataTagData* data = static_cast<CustomDataTagData*>(tag->GetNodeData());
  Require(data->InitData(tag, redov::Id(testsupport::FLOAT_CLASS_ID), count, 1));
  for (Int32 i = 0; i < 4 * count; ++i)
  {
    const Float64 value = 0.25 * i;
    data->SetEntry(i, &value);
  }
  return strip;
}

void BM_ReversePointsPerCorner(benchmark::State& state)
{
  const Int32 count = static_cast<Int32>(state.range(0));
  testsupport::HostPtr<PolygonObject> strip = BuildStrip(count);
  for (auto _ : state)
    RequireTrue(ReversePoints(strip.get()), "reverse points");
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ReversePointsPerCorner)->Arg(SIZE_16K)->Arg(SIZE_256K)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  Require(testsupport::RegisterTestCustomDataClasses());
  RequireTrue(RegisterCustomDataTagDescription(), "tag description");
  Require(RegisterCustomDataTags());
  RequireTrue(InstallCustomDataTagLib(), "tag library");
  const int result = benchsupport::RunKeepingFreedMemory(argc, argv);
  FreeCustomDataTagRegistrations();
  testsupport::UnregisterTestCustomDataClasses();
  return result;
}
