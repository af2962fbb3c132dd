// Declared classes, delegates bound to counted objects, and value arrays of a data type.
#include <gtest/gtest.h>

#include "redov/core/alloc.h"
#include "redov/core/delegate.h"
#include "redov/core/objectclass.h"
#include "redov/core/registry.h"
#include "redov/core/valuearray.h"

using namespace redov;

namespace
{
// An object made through a class, with one method to bind.
class Counter : public ClassObject
{
public:
  // With _base at 10, a delegate bound to Add returns 10 plus its argument, for example 15 for 5.
  Int Add(Int value) const { return _base + value; }
  Int _base = 10;
};

Result<StrongRef<ClassObject>> MakeCounter()
{
  ASSIGN_OR_RETURN(StrongRef<Counter> counter, NewObject<Counter>());
  return StrongRef<ClassObject>(std::move(counter));
}

TEST(ObjectClasses, DeclaredClassMakesInstancesThatKnowTheirClass)
{
  const Id id("net.zoradero.test.counter");
  const Id registryId("net.zoradero.test.counters");
  // Registers the class both under its id and in the given registry.
  Result<StrongRef<ObjectClass>> declared = DeclareClass(id, &MakeCounter, registryId);
  ASSERT_TRUE(declared.IsOk());
  EXPECT_EQ(FindClass(id), declared.GetValue().Get());
  EXPECT_EQ(FindRegistryEntry<ObjectClass>(registryId, id), declared.GetValue().Get());
  // Declaring the same id again fails, even without a registry.
  EXPECT_TRUE(DeclareClass(id, &MakeCounter).IsError());

  Result<StrongRef<Counter>> instance = declared.GetValue()->CreateInstanceAs<Counter>();
  ASSERT_TRUE(instance.IsOk());
  EXPECT_EQ(instance.GetValue()->GetClassId(), id);
  // Asking for a type that the instance is not gives an error.
  EXPECT_TRUE(declared.GetValue()->CreateInstanceAs<ObjectClass>().IsError());

  UndeclareClass(id, registryId);
  EXPECT_EQ(FindClass(id), nullptr);
  EXPECT_EQ(FindRegistryEntry<ObjectClass>(registryId, id), nullptr);
  // After undeclaring, only the test's own Result holds the class.
  EXPECT_EQ(declared.GetValue()->GetReferenceCount(), 1);
}

TEST(ObjectClasses, DelegateHoldsItsObject)
{
  Result<StrongRef<Counter>> counter = NewObject<Counter>();
  ASSERT_TRUE(counter.IsOk());
  Delegate<Int(Int)> empty;
  EXPECT_TRUE(empty.IsEmpty());
  Delegate<Int(Int)> add = Delegate<Int(Int)>::Bind(counter.GetValue(), &Counter::Add);
  EXPECT_FALSE(add.IsEmpty());
  // Bind holds a reference: 1 becomes 2, the copy makes 3, and Reset returns to 2.
  EXPECT_EQ(counter.GetValue()->GetReferenceCount(), 2);
  const Delegate<Int(Int)> copy = add;
  EXPECT_EQ(copy(5), 15);
  EXPECT_EQ(counter.GetValue()->GetReferenceCount(), 3);
  add.Reset();
  EXPECT_TRUE(add.IsEmpty());
  EXPECT_EQ(counter.GetValue()->GetReferenceCount(), 2);
}

TEST(ObjectClasses, ValueArrayGrowsWithDefaultsAndKeepsValuesWhenMemoryRunsOut)
{
  // At gives untyped pointers to the elements, cast here to Vector.
  Result<StrongRef<ValueArray>> values = NewValueArray(GetDataType<Vector>());
  ASSERT_TRUE(values.IsOk());
  ValueArray& array = *values.GetValue();
  ASSERT_TRUE(array.Resize(3).IsOk());
  *static_cast<Vector*>(array.At(1)) = Vector(1, 2, 3);
  {
    AllocFailureScope failure(1);
    // The failed growth leaves the count at 3 and element 1 unchanged.
    EXPECT_TRUE(array.Resize(100).IsError());
  }
  EXPECT_EQ(array.GetCount(), 3);
  ASSERT_TRUE(array.Resize(5).IsOk());
  EXPECT_EQ(*static_cast<const Vector*>(array.At(1)), Vector(1, 2, 3));
  // Elements added by growth hold Vector().
  EXPECT_EQ(*static_cast<const Vector*>(array.At(4)), Vector());
  ASSERT_TRUE(array.Resize(1).IsOk());
  EXPECT_EQ(array.GetCount(), 1);
  // A negative count is refused.
  EXPECT_TRUE(array.Resize(-1).IsError());
}

} // namespace
