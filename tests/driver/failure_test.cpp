// Failure sweeps through the driver: an allocation failure at every step, a stop request at every
// test. Each run ends thickened or with the object exactly as before, and with an empty cache.
#include <functional>
#include <string>

#include "driver_fixture.h"
#include "redov/core/alloc.h"
#include "redov/core/parallelfor.h"
#include "support/host/tagfixtures.h"
#include "tools/zoradero.h"
#include "utils/meshobject_sync.h"
#include "veriri/basethread.h"

using namespace redov;
using namespace drivertest;
using testsupport::HostPtr;

namespace
{

// A quad strip with a UV seam, a polygon selection and an n-gon.
Subject StripWithSeam()
{
  Subject subject{testsupport::MakeDocument(), nullptr};
  HostPtr<PolygonObject> object = testsupport::MakeQuadStrip(4);
  testsupport::AddSeamUVWTag(object.get(), 2);
  testsupport::AddPolygonSelectionTag(object.get(), {0, 3});
  subject.object = testsupport::InsertIntoDocument(subject.doc.get(), std::move(object));
  return subject;
}

struct SubjectRow
{
  const char* name;
  std::function<Subject()> make;
};

const SubjectRow kSubjects[] = {{"strip with seam", StripWithSeam}, {"all kinds", AllKinds}};

// Runs the driver on subject with the sweep's settings.
Result<void> Thicken(Subject& subject)
{
  BaseContainer parameters;
  return Zoradero(subject.object, subject.doc.get(), &parameters, SettingsWithOffset(0.3), SelectionIndexList());
}

// What a clean run gives: the object and its number of update messages.
struct Reference
{
  ObjectCopy object;
  Int32 updates = 0;
};

Reference CleanRun(const SubjectRow& row)
{
  Subject subject = row.make();
  const Result<void> result = Thicken(subject);
  EXPECT_TRUE(result.IsOk()) << result.GetError().ToString();
  return Reference{CopyObject(*subject.object), CountUpdates(*subject.object)};
}

// Checks one failed run: the object as it was, the driver's own update not sent, no state left.
void ExpectCleanFailure(const Subject& subject, const ObjectCopy& before, const Reference& reference)
{
  EXPECT_TRUE(CopyObject(*subject.object) == before) << "the object changed";
  EXPECT_LT(CountUpdates(*subject.object), reference.updates);
  EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
}

// Runs subject's driver with failure n injected by run, for n = 1, 2, ... until a run succeeds.
// Every failed run must fail cleanly (with the error class type, when given); the successful one
// must give the clean result. Answers the number of failed runs.
using FailingRun = std::function<Result<void>(Subject& subject, Int n)>;

Int SweepFailures(const SubjectRow& row, const FailingRun& run, const ERROR_TYPE* type)
{
  const Reference reference = CleanRun(row);
  for (Int n = 1; n < 100000; ++n)
  {
    Subject subject = row.make();
    const ObjectCopy before = CopyObject(*subject.object);
    const Result<void> result = run(subject, n);
    if (result.IsOk())
    {
      EXPECT_TRUE(CopyObject(*subject.object) == reference.object);
      // After the sweep a clean run still gives the reference result.
      EXPECT_TRUE(CleanRun(row).object == reference.object);
      return n - 1;
    }
    SCOPED_TRACE("failure " + std::to_string(n) + ": " + result.GetError().ToString());
    if (type)
    {
      EXPECT_TRUE(result.GetError().Is(*type));
    }
    ExpectCleanFailure(subject, before, reference);
    if (::testing::Test::HasFailure())
      return n;
  }
  ADD_FAILURE() << "no run succeeded";
  return 0;
}

using FailureSweep = DriverTest;

} // namespace

TEST_F(FailureSweep, AllocationFailureAtEveryStep)
{
  for (const SubjectRow& row : kSubjects)
  {
    SCOPED_TRACE(row.name);
    const Int failures = SweepFailures(
      row,
      [](Subject& subject, Int n) {
        AllocFailureScope failure(n);
        return Thicken(subject);
      },
      nullptr);
    EXPECT_GT(failures, 1) << "no allocation was swept";
  }
}

TEST_F(FailureSweep, StopRequestAtEveryTest)
{
  const ERROR_TYPE cancelled = ERROR_TYPE::THREAD_CANCELLED;
  for (const bool parallel : {true, false})
    for (const SubjectRow& row : kSubjects)
    {
      SCOPED_TRACE(std::string(row.name) + (parallel ? " parallel" : " serial"));
      g_enableParallelFor = parallel;
      const Int failures = SweepFailures(
        row,
        [](Subject& subject, Int n) {
          GetCurrentThread()->SetBreakFrom(n);
          const Result<void> result = Thicken(subject);
          GetCurrentThread()->SetBreakFrom(0);
          return result;
        },
        &cancelled);
      EXPECT_GT(failures, 0) << "the write-back never tested for a stop";
    }
  g_enableParallelFor = true;
}

TEST_F(FailureSweep, DiscardedObjectsTakeNoCopyAndLeaveNoState)
{
  for (const SubjectRow& row : kSubjects)
  {
    SCOPED_TRACE(row.name);
    const Reference reference = CleanRun(row);
    // Counts the failed runs with allocation failure n = 1, 2, ... under onFailure until one succeeds.
    auto sweep = [&](ZORADERO_FAILURE onFailure) {
      for (Int n = 1; n < 100000; ++n)
      {
        Subject subject = row.make();
        BaseContainer parameters;
        Result<void> result = OK;
        {
          AllocFailureScope failure(n);
          result = Zoradero(subject.object, subject.doc.get(), &parameters, SettingsWithOffset(0.3),
                            SelectionIndexList(), onFailure);
        }
        EXPECT_EQ(GetPolyMeshStateCacheCount(), 0);
        if (result.IsOk())
        {
          EXPECT_TRUE(CopyObject(*subject.object) == reference.object);
          return n - 1;
        }
      }
      ADD_FAILURE() << "no run succeeded";
      return Int(0);
    };
    const Int restoring = sweep(ZORADERO_FAILURE::RESTORE);
    const Int discarding = sweep(ZORADERO_FAILURE::DISCARD);
    EXPECT_GT(discarding, 1);
    EXPECT_LT(discarding, restoring) << "a discarding run still copied the object";
  }
}
