// Many host threads thicken distinct objects through the driver at once: the shared cache of
// conversion states keeps them apart and every result equals the serial one.
#include <atomic>
#include <functional>
#include <oneapi/tbb/global_control.h>
#include <string>
#include <thread>
#include <vector>

#include "driver_fixture.h"
#include "redov/core/parallelfor.h"
#include "support/host/tagfixtures.h"
#include "tools/zoradero.h"
#include "utils/meshobject_sync.h"

using namespace redov;
using namespace drivertest;
using testsupport::HostPtr;

namespace
{

constexpr int kThreads = 8;
constexpr int kObjects = 64;
constexpr int kRounds = 3;

// Object number i: a quad strip of its own length with a UV seam and a polygon selection.
HostPtr<PolygonObject> NumberedObject(int i)
{
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(2 + i % 5);
  testsupport::AddSeamUVWTag(object.get(), 1);
  testsupport::AddPolygonSelectionTag(object.get(), {0});
  return object;
}

// Settings of object number i: offsets of both signs, with and without caps.
ZoraderoSettings NumberedSettings(int i)
{
  ZoraderoSettings settings = SettingsWithOffset(i % 2 == 0 ? 0.25 : -0.4);
  settings.createCaps = i % 3 != 0;
  return settings;
}

using Concurrency = DriverTest;

} // namespace

TEST_F(Concurrency, EightThreadsGiveTheSerialResults)
{
  HostPtr<BaseDocument> doc = testsupport::MakeDocument();
  BaseContainer parameters;
  std::vector<ObjectCopy> serial;
  for (int i = 0; i < kObjects; ++i)
  {
    HostPtr<PolygonObject> object = NumberedObject(i);
    ASSERT_TRUE(Zoradero(object.get(), doc.get(), &parameters, NumberedSettings(i), SelectionIndexList()).IsOk());
    serial.push_back(CopyObject(*object));
  }

  for (const bool parallel : {true, false})
    for (int round = 0; round < kRounds; ++round)
    {
      SCOPED_TRACE(std::string(parallel ? "parallel loops" : "serial loops") + ", round " + std::to_string(round));
      g_enableParallelFor = parallel;
      std::vector<HostPtr<PolygonObject>> objects;
      for (int i = 0; i < kObjects; ++i)
        objects.push_back(NumberedObject(i));
      std::atomic<int> failures{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
          for (int i = t; i < kObjects; i += kThreads)
          {
            const Result<void> result =
              Zoradero(objects[i].get(), doc.get(), &parameters, NumberedSettings(i), SelectionIndexList());
            if (result.IsError())
              ++failures;
          }
        });
      for (std::thread& thread : threads)
        thread.join();
      EXPECT_EQ(failures.load(), 0);
      for (int i = 0; i < kObjects; ++i)
        EXPECT_TRUE(CopyObject(*objects[i]) == serial[i]) << "object " << i;
      EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
    }
  g_enableParallelFor = true;
}

namespace
{
// A strip long enough that every conversion loop splits into several blocks, with UV seams and a
// polygon selection.
Subject LongStrip()
{
  Subject subject{testsupport::MakeDocument(), nullptr};
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(9000);
  testsupport::AddSeamUVWTag(object.get(), 7);
  testsupport::AddPolygonSelectionTag(object.get(), {0, 4095, 4096, 8999});
  subject.object = testsupport::InsertIntoDocument(subject.doc.get(), std::move(object));
  return subject;
}

// Thickens a fresh subject through the driver with the parallel loops off (threads 0) or on the job
// system limited to threads; the object afterwards.
ObjectCopy ThickenedWith(const std::function<Subject()>& make, int threads)
{
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(threads > 0 ? threads : 1));
  g_enableParallelFor = threads > 0;
  Subject subject = make();
  BaseContainer parameters;
  const Result<void> result =
    Zoradero(subject.object, subject.doc.get(), &parameters, SettingsWithOffset(0.3), SelectionIndexList());
  g_enableParallelFor = true;
  EXPECT_TRUE(result.IsOk()) << result.GetError().ToString();
  return CopyObject(*subject.object);
}
} // namespace

TEST_F(Concurrency, ParallelConversionsGiveTheSerialObject)
{
  const std::pair<const char*, std::function<Subject()>> subjects[] = {{"long strip", LongStrip},
                                                                       {"all kinds", AllKinds}};
  for (const auto& [name, make] : subjects)
  {
    SCOPED_TRACE(name);
    const ObjectCopy serial = ThickenedWith(make, 0);
    for (int threads : {1, 2, 8})
    {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      EXPECT_TRUE(ThickenedWith(make, threads) == serial);
    }
  }
}
