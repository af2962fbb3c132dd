/*
 * Tests reference-counted objects made by NewObject, plain objects made by NewObj and freed by
 * DeleteObj, and a registry that keeps objects under keys in insertion order. It also tests a
 * module's init list, whose records run their init functions in order and their free functions in
 * reverse, and the geometry utilities, which can be looked up only while the geometry module is
 * initialised.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redov/core/moduleinit.h"
#include "redov/core/newobj.h"
#include "redov/core/registry.h"
#include "redov/geom/geometryutils.h"

using namespace redov;

namespace
{
// A counted object that reports its destruction.
class Probe : public RefCounted
{
public:
  // The counter belongs to the caller and must outlive the probe.
  explicit Probe(Int* destroyed) : _destroyed(destroyed) {}
  ~Probe() override { ++*_destroyed; }

private:
  Int* _destroyed;
};

// A second type, so lookups by type can miss.
class OtherProbe : public RefCounted
{
};

// Calls made by the init list records of the test module below, in order.
std::vector<std::string> g_calls;
// When set, InitSecond fails, which tests that the init list unwinds.
Bool g_failSecondInit = false;

Result<void> InitFirst()
{
  g_calls.push_back("init first");
  return OK;
}
void FreeFirst() { g_calls.push_back("free first"); }
Result<void> InitSecond()
{
  g_calls.push_back("init second");
  if (g_failSecondInit)
    return IllegalStateError("second unit cannot start");
  return OK;
}
void FreeThird() { g_calls.push_back("free third"); }

// Three records in one list: the second has no free function and the third has no init function.
ModuleInitRecord g_first("net.test.initlist", "first", &InitFirst, &FreeFirst);
ModuleInitRecord g_second("net.test.initlist", "second", &InitSecond, nullptr);
ModuleInitRecord g_third("net.test.initlist", "third", nullptr, &FreeThird);
} // namespace

TEST(StrongRef, LastReferenceDestroysTheObject)
{
  Int destroyed = 0;
  {
    Result<StrongRef<Probe>> made = NewObject<Probe>(&destroyed);
    ASSERT_TRUE(made.IsOk());
    StrongRef<Probe> first = *made;
    // Drops the result's reference, so first and second are then the only two holders.
    made = StrongRef<Probe>();
    // A base-class reference shares the same count.
    StrongRef<RefCounted> second = first;
    EXPECT_EQ(first->GetReferenceCount(), 2);
    first.Reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(second->GetReferenceCount(), 1);
  }
  EXPECT_EQ(destroyed, 1);

  // While the scope is active, NewObject reports OUT_OF_MEMORY instead of returning an object.
  AllocFailureScope fail(1);
  const Result<StrongRef<Probe>> failed = NewObject<Probe>(&destroyed);
  ASSERT_TRUE(failed.IsError());
  EXPECT_TRUE(failed.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
}

TEST(NewObj, MakesAndDeletesPlainObjects)
{
  Result<std::string*> made = NewObj<std::string>("text");
  ASSERT_TRUE(made.IsOk());
  std::string* text = *made;
  EXPECT_EQ(*text, "text");
  DeleteObj(text);
  // DeleteObj also sets the pointer it is given to null.
  EXPECT_EQ(text, nullptr);
}

TEST(Registry, InsertsFindsByTypeAndKeepsOrder)
{
  Result<Registry&> made = GetRegistry(Id("net.test.registry.probes"));
  ASSERT_TRUE(made.IsOk());
  Registry& registry = *made;
  EXPECT_EQ(FindRegistry(Id("net.test.registry.probes")), &registry);
  EXPECT_EQ(FindRegistry(Id("net.test.registry.none")), nullptr);

  Int destroyed = 0;
  const char* keys[] = {"net.test.c", "net.test.a", "net.test.b"};
  for (const char* key : keys)
    ASSERT_TRUE(registry.InsertEntry(Id(key), *NewObject<Probe>(&destroyed)).IsOk());
  ASSERT_TRUE(registry.InsertEntry(Id("net.test.other"), *NewObject<OtherProbe>()).IsOk());

  // A duplicate key is refused with ILLEGAL_STATE and the new probe is released, which brings
  // destroyed to 1.
  const Result<void> twice = registry.InsertEntry(Id("net.test.a"), *NewObject<Probe>(&destroyed));
  ASSERT_TRUE(twice.IsError());
  EXPECT_TRUE(twice.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  EXPECT_EQ(destroyed, 1) << "the refused object is released";

  EXPECT_NE(registry.Find<Probe>(Id("net.test.a")), nullptr);
  // Find returns null when the entry under the key has another type.
  EXPECT_EQ(registry.Find<Probe>(Id("net.test.other")), nullptr) << "an entry of another type counts as absent";
  EXPECT_NE(FindRegistryEntry<OtherProbe>(Id("net.test.registry.probes"), Id("net.test.other")), nullptr);

  std::vector<std::string> order;
  for (const auto& entry : registry)
    order.push_back(entry.GetKey().ToString());
  EXPECT_EQ(order, (std::vector<std::string>{"net.test.c", "net.test.a", "net.test.b", "net.test.other"}));

  // Erasing releases the entry, so destroyed becomes 2; a second erase of the same key returns
  // false.
  EXPECT_TRUE(registry.EraseEntry(Id("net.test.a")));
  EXPECT_FALSE(registry.EraseEntry(Id("net.test.a")));
  EXPECT_EQ(destroyed, 2);
  for (const char* key : keys)
    registry.EraseEntry(Id(key));
  registry.EraseEntry(Id("net.test.other"));
  // Four probes have been destroyed: the three inserted and the refused one. OtherProbe keeps no
  // count.
  EXPECT_EQ(destroyed, 4);
}

TEST(ModuleInitList, RunsInitInOrderAndFreeInReverse)
{
  EXPECT_EQ(GetModuleInitRecordCount("net.test.initlist"), 3);
  ASSERT_NE(FindModuleInitRecord("net.test.initlist", "third"), nullptr);
  EXPECT_EQ(FindModuleInitRecord("net.test.initlist", "third")->GetFree(), &FreeThird);
  EXPECT_EQ(FindModuleInitRecord("net.test.initlist", "fourth"), nullptr);
  g_calls.clear();
  g_failSecondInit = false;
  ASSERT_TRUE(InitModule("net.test.initlist").IsOk());
  // The free functions run in reverse and the second record, which has none, is skipped.
  FreeModule("net.test.initlist");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init first", "init second", "free third", "free first"}));

  g_calls.clear();
  g_failSecondInit = true;
  // Init stops at the second record, so the third never runs and only the first record's free is
  // called.
  const Result<void> failed = InitModule("net.test.initlist");
  ASSERT_TRUE(failed.IsError());
  EXPECT_EQ(failed.GetError().GetMessage(), "second unit cannot start");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"init first", "init second", "free first"}))
    << "only the records before the failing one are freed";
  // A module with no records initialises without error.
  EXPECT_TRUE(InitModule("net.test.nothing").IsOk());
}

TEST(GeometryUtils, ResolvedThroughTheInterfaceRegistry)
{
  ASSERT_TRUE(InitModule(GEOM_FRAMEWORK_ID).IsOk());
  Result<const GeometryUtilsInterface*> utils = GetGeometryUtils();
  ASSERT_TRUE(utils.IsOk());
  Vector result;
  // A line through (0, 0, 5) going along (0, 0, -1) meets the plane through the origin with normal
  // z at the origin.
  EXPECT_TRUE(
    (*utils)->IntersectLinePlane(Vector(0, 0, 5), Vector(0, 0, -1), Vector(), Vector(0, 0, 1), 0.0001, result));
  EXPECT_EQ(result, Vector(0, 0, 0));
  FreeModule(GEOM_FRAMEWORK_ID);
  const Result<const GeometryUtilsInterface*> gone = GetGeometryUtils();
  ASSERT_TRUE(gone.IsError());
  // Once the module is freed the lookup fails with ILLEGAL_STATE.
  EXPECT_TRUE(gone.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
}
