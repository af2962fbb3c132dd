// BaseSelect ranges, clipping, bulk selection and remapping.
#include <gtest/gtest.h>

#include <vector>

#include "veriri.h"

namespace
{
// Inclusive first and last index of one run, as GetRange reports it.
struct Span
{
  Int32 first;
  Int32 last;
  bool operator==(const Span& other) const { return first == other.first && last == other.last; }
};

// Collects every run by asking GetRange for segment 0, 1, 2 … until it returns false.
std::vector<Span> Ranges(const BaseSelect& select, Int32 bound)
{
  std::vector<Span> ranges;
  Int32 first = 0;
  Int32 last = 0;
  for (Int32 seg = 0; select.GetRange(seg, bound, &first, &last); ++seg)
    ranges.push_back({first, last});
  return ranges;
}
} // namespace

TEST(HostBaseSelect, RangesAreMaximalAndClipped)
{
  BaseSelect* select = BaseSelect::Alloc();
  ASSERT_NE(select, nullptr);
  // Indices are given out of order; the seven are merged into the runs 1..5 and 9..10.
  for (Int32 i : {5, 1, 2, 3, 9, 10, 4})
    ASSERT_TRUE(select->Select(i));
  EXPECT_EQ(select->GetCount(), 7);
  EXPECT_EQ(Ranges(*select, 100), (std::vector<Span>{{1, 5}, {9, 10}}));
  // The bound is exclusive: with bound 10, index 10 is dropped, so 9..10 becomes 9..9; with bound
  // 5, 1..5 becomes 1..4; with bound 0, no run is left.
  EXPECT_EQ(Ranges(*select, 10), (std::vector<Span>{{1, 5}, {9, 9}}));
  EXPECT_EQ(Ranges(*select, 5), (std::vector<Span>{{1, 4}}));
  EXPECT_EQ(Ranges(*select, 0), (std::vector<Span>{}));
  BaseSelect::Free(select);
  // Free also nulls the caller's pointer.
  EXPECT_EQ(select, nullptr);
}

TEST(HostBaseSelect, SelectAndDeselectRanges)
{
  struct Case
  {
    Int32 first;
    Int32 last;
    Bool select;
    Bool ok;
    std::vector<Span> expected;
  };
  // Every case starts from 10..20 selected: touching or overlapping ranges merge (8..9 gives
  // 8..20), deselecting 12..14 splits the run, and a negative first index or last before first
  // returns false and leaves 10..20 alone.
  const Case cases[] = {
    {0, 3, true, true, {{0, 3}, {10, 20}}},
    {8, 9, true, true, {{8, 20}}},
    {12, 14, false, true, {{10, 11}, {15, 20}}},
    {0, 30, false, true, {}},
    {21, 21, true, true, {{10, 21}}},
    {15, 25, true, true, {{10, 25}}},
    {12, 14, true, true, {{10, 20}}},
    {23, 30, true, true, {{10, 20}, {23, 30}}},
    {-1, 3, true, false, {{10, 20}}},
    {5, 4, true, false, {{10, 20}}},
  };
  for (const Case& c : cases)
  {
    BaseSelect select;
    ASSERT_TRUE(select.SelectAll(10, 20));
    EXPECT_EQ(select.SelectAll(c.first, c.last, c.select), c.ok);
    EXPECT_EQ(Ranges(select, 100), c.expected) << c.first << ".." << c.last;
  }
  BaseSelect select;
  select.SelectAll(0, 5);
  select.DeselectAll();
  EXPECT_EQ(select.GetCount(), 0);
}

TEST(HostBaseSelect, FromArrayReplacesTheSelection)
{
  BaseSelect select;
  select.Select(40);
  // Each nonzero byte selects its index, and the earlier selection of 40 is replaced.
  const UChar bytes[] = {1, 1, 0, 0, 1, 0, 1, 1};
  ASSERT_TRUE(select.FromArray(bytes, 8));
  EXPECT_EQ(Ranges(select, 100), (std::vector<Span>{{0, 1}, {4, 4}, {6, 7}}));
  // A null array with a nonzero count is refused and keeps the five indices; a null array with
  // count 0 clears the selection.
  EXPECT_FALSE(select.FromArray(nullptr, 3));
  EXPECT_EQ(select.GetCount(), 5);
  ASSERT_TRUE(select.FromArray(nullptr, 0));
  EXPECT_EQ(select.GetCount(), 0);
  {
    // The first allocation fails, so FromArray returns false and the selection stays empty.
    redov::AllocFailureScope failure(1);
    EXPECT_FALSE(select.FromArray(bytes, 8));
  }
  EXPECT_EQ(select.GetCount(), 0);
  // This switch is static, so it is turned off again before the test ends.
  BaseSelect::SetFromArrayFails(true);
  EXPECT_FALSE(select.FromArray(bytes, 8));
  BaseSelect::SetFromArrayFails(false);
  EXPECT_TRUE(select.FromArray(bytes, 8));
}

TEST(HostBaseSelect, RemapMovesGroups)
{
  BaseSelect select;
  select.SelectAll(0, 1);
  select.SelectAll(8, 9);
  // Indices move in groups of four: entry k gives the new group of old group k, and -1 drops it.
  // Groups 0 and 2 trade places, so 0..1 becomes 8..9 and 8..9 becomes 0..1, which leaves the same
  // set.
  const Int32 map[3] = {2, -1, 0};
  ASSERT_TRUE(select.Remap(map, 3, 4));
  EXPECT_EQ(Ranges(select, 100), (std::vector<Span>{{0, 1}, {8, 9}}));
  // Swapping groups 0 and 1 moves 0..1 to 4..5, while group 2 keeps 8..9.
  const Int32 swap[3] = {1, 0, 2};
  ASSERT_TRUE(select.Remap(swap, 3, 4));
  EXPECT_EQ(Ranges(select, 100), (std::vector<Span>{{4, 5}, {8, 9}}));
}
