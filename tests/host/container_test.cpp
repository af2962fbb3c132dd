// Containers, preferences, console, thread break tests and automatic edge breaks.
#include <gtest/gtest.h>

#include <cmath>

#include "support/host/hostfixtures.h"

using testsupport::HostPtr;
using testsupport::MakePolygonObject;
using testsupport::MakeQuadStrip;

TEST(HostContainer, TypedEntriesWithDefaults)
{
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
  EXPECT_EQ(data.GetInt32(99, -3), -3);
  EXPECT_EQ(data.GetFloat(5, 2.0), 2.0);
  EXPECT_EQ(data.GetType(4), VALUETYPE::VECTOR);
  ASSERT_TRUE(data.SetInt32(1, 8).IsOk());
  EXPECT_EQ(data.GetType(1), VALUETYPE::INT32);
  EXPECT_TRUE(data.RemoveData(1));
  EXPECT_FALSE(data.RemoveData(1));
  EXPECT_FALSE(data.GetBool(1));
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
  ASSERT_TRUE(copy.CopyFrom(data).IsOk());
  EXPECT_EQ(copy.GetLink(10), object.get());
  BaseContainer* copySub = copy.GetContainerInstance(20);
  ASSERT_NE(copySub, nullptr);
  EXPECT_NE(copySub, data.GetContainerInstance(20));
  EXPECT_EQ(copySub->GetId(), 22010);
  EXPECT_TRUE(copySub->GetBool(1002));
  EXPECT_EQ(copy.GetContainerInstance(10), nullptr);
  object.reset();
  EXPECT_EQ(data.GetLink(10), nullptr);
  EXPECT_EQ(copy.GetLink(10), nullptr);
  {
    redov::AllocFailureScope failure(1, true);
    EXPECT_TRUE(copy.SetContainer(30, sub).IsError());
  }
}

TEST(HostContainer, PreferencesAndConsole)
{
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
  ASSERT_EQ(GetConsoleLines().GetCount(), 2);
  EXPECT_EQ(GetConsoleLines()[1], "second");
  ClearConsole();
  EXPECT_EQ(GetConsoleLines().GetCount(), 0);
}

TEST(HostThread, BreakTestIsScripted)
{
  BaseThread* thread = GetCurrentThread();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(GetCurrentThread(), thread);
  thread->SetBreakFrom(0);
  EXPECT_FALSE(thread->TestBreak());
  thread->SetBreakFrom(3);
  EXPECT_FALSE(thread->TestBreak());
  EXPECT_FALSE(thread->TestBreak());
  EXPECT_TRUE(thread->TestBreak());
  EXPECT_TRUE(thread->TestBreak());
  EXPECT_EQ(thread->GetTestCount(), 4);
  thread->SetBreakFrom(0);
}

TEST(HostAutoBreaks, ComputedLoggedAndSwitchable)
{
  ResetAutoEdgeBreaks();
  // Two quads folded at 90 degrees along the edge between points 2 and 3.
  HostPtr<PolygonObject> object = MakePolygonObject(
    {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0), Vector(0, 1, 1), Vector(1, 1, 1)},
    {CPolygon{0, 1, 2, 3}, CPolygon{3, 2, 5, 4}});
  BaseSelect* breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, false, false, M_PI, 0.5);
  ASSERT_NE(breaks, nullptr);
  EXPECT_EQ(breaks->GetCount(), 2);
  EXPECT_TRUE(breaks->IsSelected(2));
  EXPECT_TRUE(breaks->IsSelected(4));
  BaseSelect::Free(breaks);

  breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, false, true, 2.0, 0.5);
  EXPECT_EQ(breaks->GetCount(), 0);
  BaseSelect::Free(breaks);

  object->GetPhongBreak()->Select(7);
  breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, true, true, 2.0, 0.5);
  EXPECT_TRUE(breaks->IsSelected(7));
  BaseSelect::Free(breaks);

  BaseSelect fixed;
  fixed.Select(1);
  SetAutoEdgeBreaksResult(&fixed);
  breaks = ComputeAutoEdgeBreaks(object.get(), nullptr, false, false, 0.0, 0.0);
  EXPECT_EQ(breaks->GetCount(), 1);
  EXPECT_TRUE(breaks->IsSelected(1));
  BaseSelect::Free(breaks);
  SetAutoEdgeBreaksFails(true);
  EXPECT_EQ(ComputeAutoEdgeBreaks(object.get(), nullptr, false, false, 0.0, 0.0), nullptr);

  const redov::BaseArray<AutoBreakCall>& calls = GetAutoEdgeBreakCalls();
  ASSERT_EQ(calls.GetCount(), 5);
  EXPECT_EQ(calls[0].object, object.get());
  EXPECT_TRUE(calls[1].useNormalTag);
  EXPECT_EQ(calls[1].normalAngle, 2.0);
  EXPECT_EQ(calls[0].phongAngle, 0.5);
  ResetAutoEdgeBreaks();
  EXPECT_EQ(GetAutoEdgeBreakCalls().GetCount(), 0);
}
