/*
 * Tests two things: profiling points declared by the macros, which are listed by unit when the
 * program loads and are passed to a recorder only while one is installed; and enum data types,
 * which are built from an array of values and a packed list of names and are refused when the
 * description does not hold together. RecordPasses installs a recorder for its own lifetime and
 * puts back the previous one when it is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redov/core/enumtype.h"
#include "redov/core/profiling.h"

using namespace redov;

namespace
{
// The function macro gives two points with empty labels, an entry and an exit, so the unit lists
// "Step:" twice before the labelled point.
REDOV_PROFILING_FUNCTION(g_profileStep, "tests/platform/profiling", "Step");
REDOV_PROFILING_POINT(g_profileHalfway, "tests/platform/profiling", "Step", "halfway");

// A profiled function with an early way out.
Result<void> Step(Int id, Bool early)
{
  // The scope passes the entry point with this text and the exit point when it is left, so the
  // early return still records an exit but never reaches the halfway point.
  ProfilingScope scope(g_profileStep, FormatString("objectId: @", id));
  if (early)
    return IllegalArgumentError("early");
  PassProfilingPoint(g_profileHalfway);
  return OK;
}

// Records every pass as "function kind label text".
class RecordPasses
{
public:
  RecordPasses()
  {
    // Keeps the recorder it replaced so the destructor can put it back.
    _previous = SetProfilingRecorder([this](const ProfilingPoint& point, std::string_view text) {
      // Indexed by the point's kind as an int; the expected lines rely on entry, exit and inner
      // being 0, 1 and 2.
      static const char* const kinds[] = {"entry", "exit", "inner"};
      std::string line = std::string(point.GetFunction()) + " " + kinds[static_cast<int>(point.GetKind())];
      // An empty label adds nothing, so entry and exit lines carry only the function, the kind and
      // any text.
      if (*point.GetLabel())
        line += std::string(" ") + point.GetLabel();
      if (!text.empty())
        line += " " + std::string(text);
      passes.push_back(line);
    });
  }
  ~RecordPasses() { SetProfilingRecorder(std::move(_previous)); }
  std::vector<std::string> passes;

private:
  ProfilingRecorder _previous;
};
} // namespace

TEST(Profiling, PointsAreListedAtLoadAndPassedOnlyWithARecorder)
{
  std::vector<std::string> listed;
  ForEachProfilingPoint([&](const ProfilingPoint& point) {
    if (std::string(point.GetUnit()) == "tests/platform/profiling")
      listed.push_back(std::string(point.GetFunction()) + ":" + point.GetLabel());
  });
  // Only this unit's points are kept, in the order they are declared.
  EXPECT_EQ(listed, (std::vector<std::string>{"Step:", "Step:", "Step:halfway"}));
  EXPECT_GT(g_profileStep.entry.GetLine(), 0);

  EXPECT_FALSE(IsProfilingActive());
  // With no recorder installed the call still runs but nothing is recorded.
  EXPECT_TRUE(Step(1, false).IsOk());
  {
    RecordPasses record;
    EXPECT_TRUE(IsProfilingActive());
    EXPECT_TRUE(Step(7, false).IsOk());
    EXPECT_TRUE(Step(8, true).IsError());
    // Step 8 leaves early, so it records its entry and exit but not halfway.
    EXPECT_EQ(record.passes, (std::vector<std::string>{"Step entry objectId: 7", "Step inner halfway", "Step exit",
                                                       "Step entry objectId: 8", "Step exit"}));
  }
  EXPECT_FALSE(IsProfilingActive());
}

TEST(EnumDataType, DescribesValuesAndNames)
{
  const Int64 values[] = {0, 1, 2};
  // The names are NUL-terminated strings laid end to end in value order. Width 4 is in bytes, and
  // false makes a plain enum rather than a flag set.
  Result<StrongRef<EnumDataType>> made =
    CreateEnumDataType("SELECTIONMODES", 4, false, values, 3, "SOURCE_ONLY\0OFFSET_ONLY\0BOTH_SURFACES\0");
  ASSERT_TRUE(made.IsOk());
  const EnumDataType& type = **made;
  EXPECT_EQ(type.GetName(), "SELECTIONMODES");
  EXPECT_EQ(type.GetDataType().id, Id("SELECTIONMODES"));
  EXPECT_EQ(type.GetWidth(), 4);
  EXPECT_EQ(type.GetDataType().size, 4u);
  EXPECT_FALSE(type.IsFlagSet());
  ASSERT_EQ(type.GetCount(), 3);
  EXPECT_EQ(type.GetValueName(2), "BOTH_SURFACES");
  EXPECT_EQ(type.FindName("OFFSET_ONLY"), 1);
  EXPECT_EQ(type.FindValue(7), InvalidIndex);

  // The data type handles values as 32-bit integers.
  Int32 a = 0;
  Int32 b = 2;
  // Construct overwrites b's 2 with the value a holds, 0, so the two then compare equal.
  type.GetDataType().construct(&b);
  EXPECT_TRUE(type.GetDataType().equal(&a, &b));
}

TEST(EnumDataType, RejectsInconsistentDescriptions)
{
  // The second value needs more than 32 bits.
  const Int64 values[] = {0, 0x100000000};
  struct Case
  {
    const char* name;
    Int32 width;
    Int count;
    const char* names;
  };
  // The counts do not match the names in the first two cases; a width of 4 cannot hold the second
  // value; and a width of 3 is refused outright.
  const Case cases[] = {
    {"fewer names than values", 4, 2, "A\0"},
    {"more names than values", 4, 1, "A\0B\0"},
    {"value too wide", 4, 2, "A\0B\0"},
    {"bad width", 3, 1, "A\0"},
  };
  for (const Case& c : cases)
  {
    const Result<StrongRef<EnumDataType>> made = CreateEnumDataType("E", c.width, false, values, c.count, c.names);
    ASSERT_TRUE(made.IsError()) << c.name;
    EXPECT_TRUE(made.GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT)) << c.name;
  }
  // The same two values and names are accepted once the width is 8 bytes.
  EXPECT_TRUE(CreateEnumDataType("E", 8, false, values, 2, "A\0B\0").IsOk());
}
