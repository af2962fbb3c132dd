/*
 * Tests the core containers: IndexSet, HashMap and HashSet, BlockArray and BaseArray. IndexSet
 * results are compared against fixed expectations and against a std::set model filled from seeded
 * random draws, across the set's small and dense forms and through erasing and renumbering. The
 * Pinned value, whose instances bump a shared counter, shows that maps construct entries in place,
 * keep their addresses and destroy them on erase, reset and destruction. An injected allocation
 * failure checks that every container reports out of memory and keeps its content, and BaseArray
 * is checked on appends from its own elements and on impossible sizes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "redov/core/blockarray.h"
#include "redov/core/hashmap.h"
#include "redov/core/indexset.h"
#include "support/diagnostics.h"

using namespace redov;

namespace
{
// Collects an IndexSet's indices in ascending or descending order.
std::vector<UInt32> Ascending(const IndexSet& set)
{
  // Forward iteration must yield the indices in ascending order.
  std::vector<UInt32> out;
  for (UInt32 index : set)
    out.push_back(index);
  return out;
}
std::vector<UInt32> Descending(const IndexSet& set)
{
  std::vector<UInt32> out;
  // Backwards() must yield the same indices in descending order.
  for (UInt32 index : set.Backwards())
    out.push_back(index);
  return out;
}

// A value that can be neither copied nor moved, and counts its live instances.
struct Pinned
{
  // The constructor and destructor keep *live equal to the number of live instances; the deleted
  // copy also rules out an implicit move, so containers must construct values in place.
  explicit Pinned(Int v, Int* liveCount) : value(v), live(liveCount) { ++*live; }
  ~Pinned() { --*live; }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  Int value;
  Int* live;
};
} // namespace

TEST(IndexSet, IteratesInOrderBothWays)
{
  IndexSet set;
  // The index 3 is inserted twice but counted once, which gives 6.
  for (UInt32 index : {70u, 3u, 64u, 0u, 63u, 200u, 3u})
    ASSERT_TRUE(set.Insert(index).IsOk());
  EXPECT_EQ(set.GetCount(), 6);
  EXPECT_EQ(Ascending(set), (std::vector<UInt32>{0, 3, 63, 64, 70, 200}));
  EXPECT_EQ(Descending(set), (std::vector<UInt32>{200, 70, 64, 63, 3, 0}));
  EXPECT_EQ(set.GetFirst(), 0);
  EXPECT_EQ(set.GetLast(), 200);
  EXPECT_EQ(set.GetNext(64), 70);
  EXPECT_EQ(set.GetPrevious(64), 63);
  // Stepping past either end yields InvalidIndex.
  EXPECT_EQ(set.GetNext(200), InvalidIndex);
  EXPECT_EQ(set.GetPrevious(0), InvalidIndex);
  // A probe beyond every stored index still finds the largest one below it.
  EXPECT_EQ(set.GetPrevious(100000), 200);

  // Erase returns true only when the index was present.
  EXPECT_TRUE(set.Erase(63));
  EXPECT_FALSE(set.Erase(63));
  EXPECT_FALSE(set.Contains(63));
  EXPECT_TRUE(set.Contains(64));
  EXPECT_FALSE(set.Contains(1000000));
  EXPECT_EQ(set.GetCount(), 5);

  // Both ends are inclusive, so 126 to 130 adds five indices.
  ASSERT_TRUE(set.InsertRange(126, 130).IsOk());
  EXPECT_EQ(Ascending(set), (std::vector<UInt32>{0, 3, 64, 70, 126, 127, 128, 129, 130, 200}));

  IndexSet copy;
  ASSERT_TRUE(copy.CopyFrom(set).IsOk());
  EXPECT_TRUE(copy.IsEqual(set));
  set.Reset();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.GetFirst(), InvalidIndex);
  EXPECT_EQ(set.GetLast(), InvalidIndex);
  EXPECT_TRUE(Ascending(set).empty());
  // The copy has its own storage: resetting the source leaves the copy's indices intact.
  EXPECT_FALSE(copy.IsEqual(set));
}

TEST(IndexSet, SmallAndDenseFormsAgree)
{
  // Past SMALL_LIMIT indices the set changes form; order, membership and equality must not.
  IndexSet grown;
  std::vector<UInt32> expected;
  // This inserts SMALL_LIMIT indices from 3*SMALL_LIMIT down to 3, each one ahead of all those
  // already present.
  for (UInt32 index = 3 * IndexSet::SMALL_LIMIT; index > 0; index -= 3)
  {
    ASSERT_TRUE(grown.Insert(index).IsOk());
    expected.insert(expected.begin(), index);
    EXPECT_EQ(Ascending(grown), expected);
  }
  ASSERT_TRUE(grown.Insert(1000000u).IsOk());
  EXPECT_EQ(grown.GetLast(), 1000000);
  // The previous index below 1000000 is the largest index of the loop.
  EXPECT_EQ(grown.GetPrevious(1000000u), 3 * IndexSet::SMALL_LIMIT);
  // Erasing from 6 upward leaves only 3 and 1000000.
  for (UInt32 index = 6; index <= 3 * IndexSet::SMALL_LIMIT; index += 3)
    EXPECT_TRUE(grown.Erase(index));
  EXPECT_FALSE(grown.Erase(1000001u));

  IndexSet small;
  ASSERT_TRUE(small.Insert(1000000u).IsOk());
  ASSERT_TRUE(small.Insert(3).IsOk());
  EXPECT_TRUE(small.IsEqual(grown));
  EXPECT_TRUE(grown.IsEqual(small));
  EXPECT_EQ(Descending(grown), (std::vector<UInt32>{1000000u, 3}));

  IndexSet range;
  ASSERT_TRUE(range.InsertRange(10, 12).IsOk());
  // The range holds SMALL_LIMIT+1 indices, which together with 10 to 12 gives the count below.
  ASSERT_TRUE(range.InsertRange(100, 100 + IndexSet::SMALL_LIMIT).IsOk());
  EXPECT_EQ(range.GetCount(), 3 + IndexSet::SMALL_LIMIT + 1);
  // GetNext jumps the gap between the two ranges.
  EXPECT_EQ(range.GetNext(12), 100);
  EXPECT_TRUE(range.Contains(11));
}

TEST(IndexSet, EveryFormAgreesWithAnOrderedSet)
{
  // Each row inserts indices (and now and then a range of them) drawn from its ranges, one after
  // the other: many far apart stay a list, many close together become a bit field, and an index far
  // beyond a field turns it back into a list.
  struct Draw
  {
    Int count;
    UInt32 first;
    UInt32 span;
  };
  const struct
  {
    const char* name;
    std::vector<Draw> draws;
  } rows[] = {
    {"many far apart", {{3000, 0, 2000000}}},
    {"many close together", {{3000, 0, 5000}}},
    {"close together, then far away", {{3000, 0, 5000}, {20, 10000000, 1000000}}},
    {"far apart, then close together", {{100, 0, 1000000}, {5000, 1000, 20000}}},
    {"close together far from zero", {{3000, 2000000, 5000}}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    // Reseeding with a fixed value for each row makes every row reproducible.
    std::mt19937 random(11);
    IndexSet set;
    std::set<UInt32> model;
    UInt32 end = 0;
    for (const Draw& draw : row.draws)
    {
      for (Int i = 0; i < draw.count; ++i)
      {
        // The index lies in [first, first+span).
        const UInt32 index = draw.first + static_cast<UInt32>(random() % draw.span);
        // About one draw in 16 becomes a range of up to 99 further indices.
        const UInt32 last = random() % 16 == 0 ? index + static_cast<UInt32>(random() % 100) : index;
        ASSERT_TRUE((last == index ? set.Insert(index) : set.InsertRange(index, last)).IsOk());
        for (UInt32 k = index; k <= last; ++k)
          model.insert(k);
        // end is one past the largest index inserted and bounds the probes below, which reach 10
        // past it.
        end = std::max(end, last + 1);
      }
    }
    auto expectSameIndices = [&](const IndexSet& indices) {
      EXPECT_EQ(Ascending(indices), std::vector<UInt32>(model.begin(), model.end()));
      EXPECT_EQ(Descending(indices), std::vector<UInt32>(model.rbegin(), model.rend()));
      EXPECT_EQ(indices.GetCount(), static_cast<Int>(model.size()));
    };
    expectSameIndices(set);
    for (Int i = 0; i < 2000; ++i)
    {
      const UInt32 probe = static_cast<UInt32>(random() % (end + 10));
      ASSERT_EQ(set.Contains(probe), model.count(probe) == 1);
      // upper_bound gives the smallest index strictly above the probe; the element before
      // lower_bound gives the largest index strictly below it. With model {3, 5} and probe 5, the
      // next is InvalidIndex and the previous is 3.
      const auto next = model.upper_bound(probe);
      ASSERT_EQ(set.GetNext(probe), next == model.end() ? InvalidIndex : Int(*next));
      const auto previous = model.lower_bound(probe);
      ASSERT_EQ(set.GetPrevious(probe), previous == model.begin() ? InvalidIndex : Int(*std::prev(previous)));
    }
    // Every third index erased; a copy holds the same indices.
    Int k = 0;
    // k counts model positions, so positions 0, 3, 6 and so on are erased from both sides; the
    // iterator advances only when nothing is erased, because erase already returns the next one.
    for (auto it = model.begin(); it != model.end(); ++k)
    {
      if (k % 3 != 0)
      {
        ++it;
        continue;
      }
      EXPECT_TRUE(set.Erase(*it));
      it = model.erase(it);
    }
    expectSameIndices(set);
    IndexSet copy;
    ASSERT_TRUE(copy.CopyFrom(set).IsOk());
    EXPECT_TRUE(copy.IsEqual(set));
    // Every fifth index dropped, the others moved down; the renumbering covers all but the last.
    const UInt32 oldCount = end - 1;
    std::vector<UInt32> newIndex(oldCount);
    for (UInt32 i = 0; i < oldCount; ++i)
      newIndex[i] = i % 5 == 0 ? IndexSet::DROPPED : i - i / 5 - 1;
    set.Renumber(newIndex.data(), oldCount);
    std::set<UInt32> renumbered;
    for (const UInt32 index : model)
    {
      // Indices outside the map are left out of the model, so Renumber is expected to drop them
      // from the set.
      if (index < oldCount && newIndex[index] != IndexSet::DROPPED)
        renumbered.insert(newIndex[index]);
    }
    model.swap(renumbered);
    expectSameIndices(set);
  }
}

TEST(HashMap, KeepsEntriesInPlaceAndInInsertionOrder)
{
  Int live = 0;
  {
    HashMap<UInt64, Pinned> map;
    std::vector<const Pinned*> addresses;
    for (Int i = 0; i < 100; ++i)
    {
      // The arguments after the key go to Pinned's constructor; the keys are multiples of 16, from
      // 0 to 1584.
      Result<Pinned&> value = map.FindOrInsert(UInt64(i * 16), i, &live);
      ASSERT_TRUE(value.IsOk());
      addresses.push_back(&*value);
    }
    EXPECT_EQ(map.GetCount(), 100);
    EXPECT_EQ(live, 100);
    for (Int i = 0; i < 100; ++i)
      EXPECT_EQ(map.Find(UInt64(i * 16)), addresses[i]) << "entries stay put while the table grows";

    Bool created = true;
    // For an existing key created comes back false and the 999 is not used, so key 32 still holds
    // the value 2 stored at i = 2.
    auto again = map.FindOrCreateEntry(UInt64(32), created, 999, &live);
    ASSERT_TRUE(again.IsOk());
    EXPECT_FALSE(created);
    EXPECT_EQ(again->GetValue().value, 2);

    EXPECT_TRUE(map.Erase(UInt64(0)));
    EXPECT_FALSE(map.Erase(UInt64(0)));
    EXPECT_EQ(map.Find(UInt64(0)), nullptr);
    // Erasing destroyed the entry's value.
    EXPECT_EQ(live, 99);
    Int expected = 1;
    // After key 0 is erased, iteration follows insertion order starting from the value 1.
    for (const auto& entry : map)
      EXPECT_EQ(entry.GetValue().value, expected++);

    map.Reset();
    EXPECT_TRUE(map.IsEmpty());
    // Reset destroys every value at once.
    EXPECT_EQ(live, 0);
    ASSERT_TRUE(map.FindOrInsert(UInt64(5), 5, &live).IsOk());
    EXPECT_EQ(map.Find(UInt64(5))->value, 5);
  }
  EXPECT_EQ(live, 0) << "the destructor destroys the remaining entries";
}

TEST(HashMap, SetAssignsOrAdds)
{
  HashMap<Int, std::unique_ptr<Int>> map;
  // Set accepts a move-only value; setting the same key again replaces the value, so the count
  // stays 1.
  ASSERT_TRUE(map.Set(1, std::make_unique<Int>(10)).IsOk());
  ASSERT_TRUE(map.Set(1, std::make_unique<Int>(11)).IsOk());
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_EQ(**map.Find(1), 11);
}

TEST(HashSet, InsertReportsNewKeys)
{
  HashSet<Int> set;
  // Insert yields true only for a key that was not yet present.
  EXPECT_TRUE(*set.Insert(7));
  EXPECT_FALSE(*set.Insert(7));
  EXPECT_TRUE(*set.Insert(-3));
  EXPECT_TRUE(set.Contains(-3));
  std::vector<Int> keys;
  for (Int key : set)
    keys.push_back(key);
  // Iteration follows insertion order, not key order.
  EXPECT_EQ(keys, (std::vector<Int>{7, -3}));
  EXPECT_TRUE(set.Erase(7));
  EXPECT_EQ(set.GetCount(), 1);
}

TEST(BlockArray, AppendKeepsAddresses)
{
  // Blocks of 4 elements, so the ten appends span three blocks without moving earlier elements.
  BlockArray<Int, 4> values;
  std::vector<const Int*> addresses;
  for (Int i = 0; i < 10; ++i)
  {
    Result<Int&> value = values.Append(i * i);
    ASSERT_TRUE(value.IsOk());
    addresses.push_back(&*value);
  }
  for (Int i = 0; i < 10; ++i)
  {
    EXPECT_EQ(&values[i], addresses[i]);
    EXPECT_EQ(values[i], i * i);
  }
  {
    // Any diagnostic emitted during Pop would show up in the captured lines.
    testsupport::CaptureDiagnostics capture;
    values.Pop();
    EXPECT_TRUE(capture.Lines().empty()) << "popping reaches only live elements";
  }
  EXPECT_EQ(values.GetCount(), 9);
  // The last remaining element is 8*8.
  EXPECT_EQ(values[8], 64);
  values.Reset();
  ASSERT_TRUE(values.Append(5).IsOk());
  // After Reset, the first append lands in the first block's original slot.
  EXPECT_EQ(&values[0], addresses[0]) << "reset keeps the blocks for reuse";
}

// Every container's growth meets an injected allocation failure with out of memory and stays intact.
TEST(Containers, FailedGrowthIsOutOfMemoryAndKeepsContent)
{
  struct Case
  {
    const char* name;
    std::function<Result<void>()> grow;
    std::function<Bool()> intact;
  };
  BaseArray<Int> array;
  IndexSet indices;
  HashMap<Int, Int> map;
  HashSet<Int> set;
  BlockArray<Int, 2> blocks;
  ASSERT_TRUE(array.Append(1).IsOk());
  ASSERT_TRUE(indices.Insert(1).IsOk());
  ASSERT_TRUE(map.Set(1, 1).IsOk());
  ASSERT_TRUE(set.Insert(1).IsOk());
  // With two elements, the block of 2 is full, so the next append needs a new block.
  ASSERT_TRUE(blocks.Append(1).IsOk());
  ASSERT_TRUE(blocks.Append(2).IsOk());
  const Case cases[] = {
    {"BaseArray", [&] { return Result<void>(array.Resize(1000)); },
     [&] { return array.GetCount() == 1 && array[0] == 1; }},
    {"IndexSet", [&] { return indices.InsertRange(100000, 100000 + IndexSet::SMALL_LIMIT); },
     [&] { return indices.GetCount() == 1 && indices.Contains(1); }},
    {"HashMap", [&] { return Result<void>(map.Set(2, 2)); }, [&] { return map.GetCount() == 1 && *map.Find(1) == 1; }},
    {"HashSet", [&] { return Result<void>(set.Insert(2)); }, [&] { return set.GetCount() == 1 && set.Contains(1); }},
    {"BlockArray", [&] { return Result<void>(blocks.Append(3)); },
     [&] { return blocks.GetCount() == 2 && blocks[1] == 2; }},
  };
  for (const Case& c : cases)
  {
    {
      // Allocation fails only while this scope is alive.
      AllocFailureScope fail(1);
      const Result<void> grown = c.grow();
      ASSERT_TRUE(grown.IsError()) << c.name;
      EXPECT_TRUE(grown.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY)) << c.name;
    }
    // Content is checked after the scope ends, against the state from before the failed growth.
    EXPECT_TRUE(c.intact()) << c.name;
    // The same growth succeeds once allocation works again, so a failure leaves the container
    // usable.
    EXPECT_TRUE(c.grow().IsOk()) << c.name << " grows once memory is back";
  }
}

TEST(BaseArray, AppendsFromItselfAndRejectsImpossibleSizes)
{
  BaseArray<String> words;
  ASSERT_TRUE(words.Append(String("alpha")).IsOk());
  ASSERT_TRUE(words.Append(String("beta")).IsOk());
  for (Int round = 0; round < 4; ++round)
  {
    // Each round outgrows the capacity while copying from the array's own elements.
    ASSERT_TRUE(words.AppendBlock(words.GetFirst(), words.GetCount()).IsOk());
    // The value passed in refers to the array's own element.
    ASSERT_TRUE(words.AppendCopies(words[1], 3).IsOk());
  }
  EXPECT_EQ(words[words.GetCount() - 1], "beta");
  // After the first round's block copy the array holds alpha, beta, alpha, beta, so index 2 stays
  // alpha; the last element comes from the final AppendCopies of beta.
  EXPECT_EQ(words[2], "alpha");
  // Single appends from the array's own elements, each forcing growth.
  BaseArray<String> moved;
  ASSERT_TRUE(moved.Append(String("gamma")).IsOk());
  for (Int round = 0; round < 20; ++round)
  {
    // The element being copied is inside the array that is growing.
    ASSERT_TRUE(moved.Append(moved[0]).IsOk());
    // Moving out of the last element into the new slot must still append the value, so the new
    // last element is gamma.
    ASSERT_TRUE(moved.Append(std::move(moved[moved.GetCount() - 1])).IsOk());
  }
  EXPECT_EQ(moved[0], "gamma");
  EXPECT_EQ(moved[moved.GetCount() - 1], "gamma");

  BaseArray<Int> values;
  // This element count cannot be allocated and must be reported as OUT_OF_MEMORY.
  const Result<void> huge = values.Resize(std::numeric_limits<Int>::max() / 2);
  ASSERT_TRUE(huge.IsError());
  EXPECT_TRUE(huge.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
  // A negative count is refused with ILLEGAL_ARGUMENT.
  EXPECT_TRUE(values.AppendCopies(1, -1).GetError().Is(ERROR_TYPE::ILLEGAL_ARGUMENT));
  // Neither refused call changed the array.
  EXPECT_EQ(values.GetCount(), 0);
}
