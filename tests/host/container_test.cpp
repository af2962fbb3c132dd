// Containers, preferences, console, thread break tests and automatic edge breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/host/hostfixtures.h"

using testsupport::HostPtr;
using testsupport::MakePolygonObject;
using testsupport::MakeQuadStrip;

TEST(HostContainer, TypedEntriesWithDefaults)
{
  // The constructor's argument becomes the container's id.
  BaseContainer data(7);
  ASSERT_TRUE(data.SetBool(1, true).IsOk());
  ASSERT_TRUE(data.SetInt32(2, 42).IsOk());
  ASSERT_TRUE(data.SetFloat(3, 0.5).IsOk());
  ASSERT_TRUE(data.SetVector(4, Vector(1, 2, 3)).IsOk());
  ASSERT_TRUE(data.SetString(5, "text").IsOk());
  EXPECT_EQ(data.GetCount(), 5);
  EXPECT_TRUE(data.GetBool(1));
  EXPECT_EQ(data.GetInt32(2), 42);
  EXPECT_EQ(data.GetFloat(3), 0.5);
  EXPECT_EQ(data.GetVector(4), Vector(1, 2, 3));
  EXPECT_EQ(data.GetString(5), "text");
  // A missing id answers the default passed in.
  EXPECT_EQ(data.GetInt32(99, -3), -3);
  // Entry 5 holds a string, so reading it as a float also answers the default.
  EXPECT_EQ(data.GetFloat(5, 2.0), 2.0);
  EXPECT_EQ(data.GetType(4), VALUETYPE::VECTOR);
  // Setting an id that holds a bool replaces the entry, kind included.
  ASSERT_TRUE(data.SetInt32(1, 8).IsOk());
  EXPECT_EQ(data.GetType(1), VALUETYPE::INT32);
  // Removal works once; afterwards the bool read answers false.
  EXPECT_TRUE(data.RemoveData(1));
  EXPECT_FALSE(data.RemoveData(1));
  EXPECT_FALSE(data.GetBool(1));
  // Removal moved the later entries down, so index 0 now holds id 2.
  EXPECT_EQ(data.GetIndexId(0), 2);
}

TEST(HostContainer, LinksAndSubContainers)
{
  BaseContainer data;
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  ASSERT_TRUE(data.SetLink(10, object.get()).IsOk());
  BaseContainer sub(22010);
  ASSERT_TRUE(sub.SetBool(1002, true).IsOk());
  ASSERT_TRUE(data.SetContainer(20, sub).IsOk());
  BaseContainer copy;
  // The copy gets links as links and each sub-container as a new instance with the same id and
  // entries.
  ASSERT_TRUE(copy.CopyFrom(data).IsOk());
  EXPECT_EQ(copy.GetLink(10), object.get());
  BaseContainer* copySub = copy.GetContainerInstance(20);
  ASSERT_NE(copySub, nullptr);
  EXPECT_NE(copySub, data.GetContainerInstance(20));
  EXPECT_EQ(copySub->GetId(), 22010);
  EXPECT_TRUE(copySub->GetBool(1002));
  // Id 10 holds a link, not a container, so no instance is answered.
  EXPECT_EQ(copy.GetContainerInstance(10), nullptr);
  // Freeing the object empties the links to it in the original and in the copy.
  object.reset();
  EXPECT_EQ(data.GetLink(10), nullptr);
  EXPECT_EQ(copy.GetLink(10), nullptr);
  {
    // With allocation failing, SetContainer reports an error instead of storing the entry.
    redov::AllocFailureScope failure(1, true);
    EXPECT_TRUE(copy.SetContainer(30, sub).IsError());
  }
}

TEST(HostContainer, PreferencesAndConsole)
{
  // The preferences hold a PREFS_DEBUG sub-container while debug preferences are set and none once
  // they are cleared.
  testsupport::SetDebugPreferences(true, false, true);
  BaseContainer* debug = GetPreferencesContainer()->GetContainerInstance(PREFS_DEBUG);
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->GetId(), PREFS_DEBUG);
  EXPECT_TRUE(debug->GetBool(PREFS_DEBUG_ENABLE));
  EXPECT_FALSE(debug->GetBool(PREFS_DEBUG_TAGS));
  testsupport::ClearDebugPreferences();
  EXPECT_EQ(GetPreferencesContainer()->GetContainerInstance(PREFS_DEBUG), nullptr);

  ClearConsole();
  PrintConsoleLine("first");
  PrintConsoleLine("second");
  // Lines are kept in the order printed; ClearConsole empties them.
  ASSERT_EQ(GetConsoleLines().GetCount(), 2);
  EXPECT_EQ(GetConsoleLines()[1], "second");
  ClearConsole();
  EXPECT_EQ(GetConsoleLines().GetCount(), 0);
}

TEST(HostThread, BreakTestIsScripted)
{
  BaseThread* thread = GetCurrentThread();
  ASSERT_NE(thread, nullptr);
  // The same thread object is answered on each call.
  EXPECT_EQ(GetCurrentThread(), thread);
  // With 0, TestBreak never answers true.
  thread->SetBreakFrom(0);
  EXPECT_FALSE(thread->TestBreak());
  // With 3, the first two tests answer false and the third and every later one true.
  thread->SetBreakFrom(3);
  EXPECT_FALSE(thread->TestBreak());
  EXPECT_FALSE(thread->TestBreak());
  EXPECT_TRUE(thread->TestBreak());
  EXPECT_TRUE(thread->TestBreak());
  // Four tests since the last SetBreakFrom; the one before it is not counted, so SetBreakFrom
  // restarts the count.
  EXPECT_EQ(thread->GetTestCount(), 4);
  // Switching back keeps later tests in this process from seeing breaks.
  thread->SetBreakFrom(0);
}

TEST(HostAutoBreaks, ComputedLoggedAndSwitchable)
{
  // Starts from an empty call log, so the count checked at the end is of this test's calls only.
  ResetAutoEdgeBreaks();
  // Two quads folded at 90 degrees along the edge between points 2 and 3.
  HostPtr<PolygonObject> object = MakePolygonObject(
    {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0), Vector(0, 1, 1), Vector(1, 1, 1)},
    {CPolygon{0, 1, 2, 3}, CPolygon{3, 2, 5, 4}});
  // Edges are numbered 4 * polygon + side; the folded edge is side 2 of polygon 0 (edge 2) and
  // side 0 of polygon 1 (edge 4), and both are answered as breaks.
  BaseSelect* breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, false, false, M_PI, 0.5);
  ASSERT_NE(breaks, nullptr);
  EXPECT_EQ(breaks->GetCount(), 2);
  EXPECT_TRUE(breaks->IsSelected(2));
  EXPECT_TRUE(breaks->IsSelected(4));
  BaseSelect::Free(breaks);

  breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, false, true, 2.0, 0.5);
  EXPECT_EQ(breaks->GetCount(), 0);
  BaseSelect::Free(breaks);

  // With true as the third argument, edge 7 from the object's own phong break selection appears in
  // the result.
  object->GetPhongBreak()->Select(7);
  breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, true, true, 2.0, 0.5);
  EXPECT_TRUE(breaks->IsSelected(7));
  BaseSelect::Free(breaks);

  BaseSelect fixed;
  fixed.Select(1);
  // A fixed result is answered instead of a computed one, whatever the angles passed.
  SetAutoEdgeBreaksResult(&fixed);
  breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, false, false, 0.0, 0.0);
  EXPECT_EQ(breaks->GetCount(), 1);
  EXPECT_TRUE(breaks->IsSelected(1));
  BaseSelect::Free(breaks);
  // With the failure switch on, the call answers null but is still logged.
  SetAutoEdgeBreaksFails(true);
  EXPECT_EQ(ComputeAutoEdgeBreaks(object.get(), nullptr, false, false, 0.0, 0.0), nullptr);

  const redov::BaseArray<AutoBreakCall>& calls = GetAutoEdgeBreakCalls();
  // All five calls are logged, the failing one included, each with its object and the arguments it
  // was given.
  ASSERT_EQ(calls.GetCount(), 5);
  EXPECT_EQ(calls[0].object, object.get());
  EXPECT_TRUE(calls[1].useNormalTag);
  EXPECT_EQ(calls[1].normalAngle, 2.0);
  EXPECT_EQ(calls[0].phongAngle, 0.5);
  ResetAutoEdgeBreaks();
  EXPECT_EQ(GetAutoEdgeBreakCalls().GetCount(), 0);
}

TEST(HostContainer, ManyEntriesKeepTheirOrderAndAreFoundById)
{
  // Enough entries for the container to find them through its index; ids scattered, none twice.
  constexpr Int32 kCount = 1000;
  // Ids fall in -50000 to 50002; for example i = 1 gives 7919 - 50000 = -42081 and i = 13 gives
  // 102947 % 100003 - 50000 = -47056.
  auto idOf = [](Int32 i) { return static_cast<Int32>((i * 7919) % 100003) - 50000; };
  BaseContainer data;
  for (Int32 i = 0; i < kCount; ++i)
    ASSERT_TRUE(data.SetInt32(idOf(i), i).IsOk());
  ASSERT_EQ(data.GetCount(), kCount);
  // Replacing an entry, of the same kind or another, keeps its place.
  ASSERT_TRUE(data.SetInt32(idOf(10), -10).IsOk());
  ASSERT_TRUE(data.SetString(idOf(20), "twenty").IsOk());
  EXPECT_EQ(data.GetCount(), kCount);
  // Removing entries moves the later ones down by one; the removed ids are gone.
  EXPECT_TRUE(data.RemoveData(idOf(0)));
  EXPECT_TRUE(data.RemoveData(idOf(500)));
  EXPECT_FALSE(data.RemoveData(idOf(500)));
  // An id added again goes to the end.
  ASSERT_TRUE(data.SetInt32(idOf(0), 0).IsOk());
  // The expected order: 1 to 999 without 500, then 0 at the end, 999 entries in all.
  std::vector<Int32> order;
  for (Int32 i = 1; i < kCount; ++i)
  {
    if (i != 500)
      order.push_back(i);
  }
  order.push_back(0);
  ASSERT_EQ(data.GetCount(), static_cast<Int32>(order.size()));
  for (Int32 index = 0; index < data.GetCount(); ++index)
  {
    const Int32 i = order[static_cast<std::size_t>(index)];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(data.GetIndexId(index), idOf(i));
    // Entry 20 now holds a string and entry 10 the replaced -10; every other entry holds its own
    // number.
    if (i == 20)
      EXPECT_EQ(data.GetString(idOf(i)), "twenty");
    else
      EXPECT_EQ(data.GetInt32(idOf(i), -1), i == 10 ? -10 : i);
  }
  EXPECT_EQ(data.GetData(idOf(500)), nullptr);
  // An id that no entry holds answers null.
  EXPECT_EQ(data.GetData(49999), nullptr);
  // A copy has the same entries in the same order; an emptied container starts afresh.
  BaseContainer copy;
  ASSERT_TRUE(copy.CopyFrom(data).IsOk());
  ASSERT_EQ(copy.GetCount(), data.GetCount());
  for (Int32 index = 0; index < data.GetCount(); ++index)
    EXPECT_EQ(copy.GetIndexId(index), data.GetIndexId(index));
  EXPECT_EQ(copy.GetInt32(idOf(999)), 999);
  // FlushAll removes every entry, so the next entry set is the only one.
  data.FlushAll();
  EXPECT_EQ(data.GetData(idOf(999)), nullptr);
  ASSERT_TRUE(data.SetBool(idOf(999), true).IsOk());
  EXPECT_EQ(data.GetCount(), 1);
  EXPECT_TRUE(data.GetBool(idOf(999)));
}

TEST(HostContainer, AnEntryThatFindsNoMemoryLeavesTheContainerAsItWas)
{
  // Every allocation of a new entry in turn fails, around the count where the index is built and
  // where it grows.
  BaseContainer data;
  Int32 failures = 0;
  for (Int32 i = 0; i < 300; ++i)
  {
    // The n-th allocation of the set fails, for n = 1, 2, ... until a set meets all its
    // allocations and succeeds.
    for (Int n = 1;; ++n)
    {
      redov::Result<void> set = redov::OK;
      {
        redov::AllocFailureScope failure(n);
        set = data.SetInt32(1000 + i, i);
      }
      if (set.IsOk())
        break;
      ++failures;
      // A failed set leaves the count as it was and its id absent.
      ASSERT_EQ(data.GetCount(), i);
      ASSERT_EQ(data.GetData(1000 + i), nullptr);
    }
    // Every entry set before still reads back, so no failure damaged an earlier entry.
    for (Int32 k = 0; k <= i; ++k)
      ASSERT_EQ(data.GetInt32(1000 + k, -1), k);
  }
  // Had no set needed an allocation, the loop would have tested nothing.
  EXPECT_GT(failures, 0) << "no allocation failed";
}
