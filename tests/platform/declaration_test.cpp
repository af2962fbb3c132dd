// Declarations of a module: resolved when the platform initialises the module, released when it
// frees it, each making step run once, a failed allocation an out-of-memory error with nothing left
// behind.
#include <gtest/gtest.h>

#include "redov/core/alloc.h"
#include "redov/core/declaration.h"
#include "redov/core/moduleinit.h"
#include "redov/core/registry.h"

using namespace redov;

namespace
{
// The three declarations of the counter, the class and the id name this module, so InitModule and
// FreeModule on it resolve and release all of them together.
constexpr const char* MODULE = "net.zoradero.test.declaringmodule";
constexpr const char* UNIT = "tests/platform/declaration_test";
constexpr const char* ID_TEXT = "net.zoradero.test.declared.id";
constexpr const char* CLASS_ID = "net.zoradero.test.declared.counter";
// This module holds only g_loneClass, so initialising it resolves a class for which no component
// of the same id exists.
constexpr const char* LONE_MODULE = "net.zoradero.test.lonemodule";
constexpr const char* LONE_CLASS_ID = "net.zoradero.test.declared.lone";

// An object of the declared component.
class Counter : public ClassObject
{
public:
  // The default 7 lets the init test tell that an instance came from MakeCounter.
  Int _value = 7;
};

// Makes a Counter and passes it on as its ClassObject base; a failed NewObject returns its error
// through ASSIGN_OR_RETURN.
Result<StrongRef<ClassObject>> MakeCounter()
{
  ASSIGN_OR_RETURN(StrongRef<Counter> counter, NewObject<Counter>());
  return StrongRef<ClassObject>(std::move(counter));
}

// How often the class's making step ran.
Int g_makings = 0;

Result<StrongRef<ObjectClass>> MakeCountedClass(const Id& id)
{
  // The count rises before the class is built, so the tests can check that a second InitModule
  // does not make the class again.
  ++g_makings;
  // The lone-class test shows that when no component of this id exists, the init fails with
  // ILLEGAL_STATE.
  return MakeClassOfComponent(id);
}

// Declared in the order class, component, Id: resolution orders them by kind, not by the list.
ClassDeclaration g_counterClass(MODULE, UNIT, CLASS_ID, &MakeCountedClass);
// Shares CLASS_ID with g_counterClass, which gives the class its component when it resolves.
ComponentDeclaration g_counterComponent(MODULE, UNIT, CLASS_ID, &MakeCounter);
IdDeclaration g_declaredId(MODULE, UNIT, ID_TEXT);
// A class of another module without a component of its id.
ClassDeclaration g_loneClass(LONE_MODULE, UNIT, LONE_CLASS_ID, &MakeClassOfComponent);

// A registry that does not exist counts as 0, so counts taken before and after an init can be
// compared either way.
Int RegistryCount(const char* id)
{
  const Registry* registry = FindRegistry(Id(id));
  return registry ? registry->GetCount() : 0;
}

// Nothing of the test module is resolved.
void ExpectReleased()
{
  // Checks both the lookups by id and each declaration's own resolved flag, since a release must
  // clear both.
  EXPECT_EQ(FindClass(Id(CLASS_ID)), nullptr);
  EXPECT_EQ(FindComponent(Id(CLASS_ID)), nullptr);
  EXPECT_FALSE(g_counterClass.IsResolved());
  EXPECT_FALSE(g_counterComponent.IsResolved());
  EXPECT_FALSE(g_declaredId.IsResolved());
}
} // namespace

TEST(Declarations, ResolvedAtModuleInitAndReleasedAtFree)
{
  // These counts come from the global declarations alone, before InitModule has run.
  EXPECT_EQ(GetDeclarationCount(MODULE, DECLARATIONKIND::ID), 1);
  EXPECT_EQ(GetDeclarationCount(MODULE, DECLARATIONKIND::COMPONENT), 1);
  EXPECT_EQ(GetDeclarationCount(MODULE, DECLARATIONKIND::CLASS), 1);
  // The sizes are taken first, so the end of the test can show that FreeModule removed every entry
  // the init added.
  const Int classes = RegistryCount(CLASS_REGISTRY_ID);
  const Int components = RegistryCount(COMPONENT_REGISTRY_ID);
  ExpectReleased();
  // Reset so that the count covers only this test's inits.
  g_makings = 0;

  ASSERT_TRUE(InitModule(MODULE).IsOk());
  EXPECT_EQ(g_makings, 1);
  ObjectClass* declared = FindClass(Id(CLASS_ID));
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(g_counterClass.Get(), declared);
  // Resolution finalizes the class; the built-class test shows that an unfinalized class creates
  // nothing.
  EXPECT_TRUE(declared->IsFinalized());
  EXPECT_NE(FindComponent(Id(CLASS_ID)), nullptr);
  EXPECT_EQ(g_declaredId.Get(), Id(ID_TEXT));
  Result<StrongRef<Counter>> instance = declared->CreateInstanceAs<Counter>();
  ASSERT_TRUE(instance.IsOk());
  EXPECT_EQ(instance.GetValue()->GetClassId(), Id(CLASS_ID));
  EXPECT_EQ(instance.GetValue()->_value, 7);
  // A second initialisation finds everything resolved and makes nothing again.
  ASSERT_TRUE(InitModule(MODULE).IsOk());
  EXPECT_EQ(g_makings, 1);

  FreeModule(MODULE);
  ExpectReleased();
  EXPECT_EQ(RegistryCount(CLASS_REGISTRY_ID), classes);
  EXPECT_EQ(RegistryCount(COMPONENT_REGISTRY_ID), components);
}

// Get on a declaration that is not resolved resolves it on demand, together with the component of
// its id. FreeModule releases it even though InitModule never ran.
TEST(Declarations, AClassAskedForBeforeInitResolvesWithItsComponents)
{
  ExpectReleased();
  ObjectClass* declared = g_counterClass.Get();
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(FindClass(Id(CLASS_ID)), declared);
  EXPECT_TRUE(g_counterComponent.IsResolved());
  EXPECT_TRUE(declared->CreateInstance().IsOk());
  FreeModule(MODULE);
  ExpectReleased();
}

TEST(Declarations, EveryFailedAllocationFailsTheInitWithOutOfMemoryAndLeavesNothing)
{
  const Int classes = RegistryCount(CLASS_REGISTRY_ID);
  const Int components = RegistryCount(COMPONENT_REGISTRY_ID);
  Int failures = 0;
  // Each pass arms AllocFailureScope with a larger step. The loop ends at the first init that
  // succeeds, and that init is freed so the module is left released.
  for (Int step = 1;; ++step)
  {
    SCOPED_TRACE(step);
    // The lambda ends the failure scope before the checks and FreeModule run, so those do not meet
    // the armed failure.
    Result<void> init = [&] {
      AllocFailureScope failure(step);
      return InitModule(MODULE);
    }();
    if (init.IsOk())
    {
      FreeModule(MODULE);
      break;
    }
    ++failures;
    // ToString shows the unexpected error when it is not out-of-memory.
    EXPECT_TRUE(init.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << init.GetError().ToString();
    ExpectReleased();
    EXPECT_EQ(RegistryCount(CLASS_REGISTRY_ID), classes);
    EXPECT_EQ(RegistryCount(COMPONENT_REGISTRY_ID), components);
  }
  // At least one failure shows that init allocates at all; without one, the loop would have
  // checked nothing.
  EXPECT_GT(failures, 0);
}

TEST(Declarations, AClassWithoutItsComponentFailsTheInitNamingTheDeclaration)
{
  Result<void> init = InitModule(LONE_MODULE);
  ASSERT_TRUE(init.IsError());
  EXPECT_TRUE(init.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
  // The message must name the class id, so the failing declaration can be found.
  EXPECT_NE(init.GetError().GetMessage().find(LONE_CLASS_ID), std::string::npos) << init.GetError().GetMessage();
  EXPECT_EQ(g_loneClass.Get(), nullptr);
  EXPECT_EQ(FindClass(Id(LONE_CLASS_ID)), nullptr);
}

TEST(Declarations, ABuiltClassTakesOneComponentAndMakesNothingBeforeItIsFinalized)
{
  // A component made directly, without a declaration or a module.
  const ObjectComponent component(Id(CLASS_ID), &MakeCounter);
  Result<StrongRef<ObjectClass>> made = NewObject<ObjectClass>(Id("net.zoradero.test.built"));
  ASSERT_TRUE(made.IsOk());
  ObjectClass& built = *made.GetValue();
  // The order under test: Finalize and CreateInstance fail with no component, a second
  // AddComponent fails, AddComponent fails after Finalize, and instances come only after Finalize.
  EXPECT_TRUE(built.Finalize().IsError());
  EXPECT_TRUE(built.CreateInstance().IsError());
  ASSERT_TRUE(built.AddComponent(component).IsOk());
  EXPECT_TRUE(built.AddComponent(component).IsError());
  EXPECT_TRUE(built.CreateInstance().IsError());
  ASSERT_TRUE(built.Finalize().IsOk());
  EXPECT_TRUE(built.AddComponent(component).IsError());
  EXPECT_TRUE(built.CreateInstance().IsOk());
}
