// Fixture of the custom data tag tests: the test classes registered and the subsystem
// started for each test, stopped afterwards; helpers that put a tag on an object, fill it
// with distinct values and compare tags.
#pragma once

#include <gtest/gtest.h>

#include "support/host/customdataclasses.h"
#include "support/host/hostfixtures.h"
#include "utils/customdatatag.h"
#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"

namespace customdatatest
{

using testsupport::HostPtr;

// One of the test classes: its tag type and value type.
enum class VALUEKIND
{
  FLOAT,
  INT,
  VECTOR,
};

// Tag plugin id of a value kind's class.
Int32 TagTypeOf(VALUEKIND kind);
// Class id text of a value kind's class.
const char* ClassIdOf(VALUEKIND kind);
// Name of a value kind for traces.
const char* NameOf(VALUEKIND kind);

// A value of kind made from seed, distinct for distinct seeds (Int32 values are odd), held
// as bytes of the kind's size.
struct TestValue
{
  alignas(8) unsigned char bytes[24] = {};
};
TestValue MakeValue(VALUEKIND kind, Int32 seed);
// True when the value at value equals expected for kind.
Bool ValueEquals(VALUEKIND kind, const void* value, const TestValue& expected);

// The closed unit cube: 8 points, 6 quads.
HostPtr<PolygonObject> MakeCube();
// A triangle and a quad sharing an edge: 5 points.
HostPtr<PolygonObject> MakeTriangleAndQuad();

// The data object of a custom data tag (null for another tag).
CustomDataTagData* DataOf(BaseTag* tag);

// Puts a new tag of kind's class on object, initialised in mode (0 per point, 1 per corner)
// for the object's counts; asserts on failure.
BaseTag* AttachTag(BaseObject* object, VALUEKIND kind, Int32 mode);
// Gives entry i of tag the value MakeValue(kind, seed + i) for every entry.
void FillValues(BaseTag* tag, VALUEKIND kind, Int32 seed);
// Expects tag's entries to hold MakeValue(kind, seed + i).
void ExpectValues(BaseTag* tag, VALUEKIND kind, Int32 seed);
// Entry count of tag's storage (-1 when not initialised).
Int64 EntryCount(BaseTag* tag);

// Registers the test classes and starts the subsystem; undoes both afterwards.
class CustomDataTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
};

} // namespace customdatatest
