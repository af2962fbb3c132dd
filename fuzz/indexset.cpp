// Fuzzes IndexSet against std::set: every operation, in both the sorted-list and the bit-field
// form, must agree on content, order and neighbours, and a failed allocation must change nothing.
#include "redov/core/indexset.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <iterator>
#include <set>

using namespace redov;

namespace
{
// Stops the run when an expectation does not hold.
void Check(Bool condition)
{
  if (!condition)
    std::abort();
}

// An index from the input: mostly small, sometimes far out so that the bit field has to grow.
UInt32 TakeIndex(FuzzedDataProvider& input)
{
  return input.ConsumeBool() ? input.ConsumeIntegralInRange<UInt32>(0, 300)
                             : input.ConsumeIntegralInRange<UInt32>(0, 1u << 20);
}

// True when set holds exactly the indices of model, in the same order both ways.
Bool SameContent(const IndexSet& set, const std::set<UInt32>& model)
{
  if (set.GetCount() != Int(model.size()))
    return false;
  auto expected = model.begin();
  for (UInt32 index : set)
  {
    if (expected == model.end() || *expected != index)
      return false;
    ++expected;
  }
  auto expectedBack = model.rbegin();
  for (UInt32 index : set.Backwards())
  {
    if (expectedBack == model.rend() || *expectedBack != index)
      return false;
    ++expectedBack;
  }
  return expected == model.end() && expectedBack == model.rend();
}

// The neighbours of index in model, as IndexSet reports them (InvalidIndex for none).
Int ModelNext(const std::set<UInt32>& model, UInt32 index)
{
  const auto it = model.upper_bound(index);
  return it == model.end() ? InvalidIndex : Int(*it);
}
Int ModelPrevious(const std::set<UInt32>& model, UInt32 index)
{
  const auto it = model.lower_bound(index);
  return it == model.begin() ? InvalidIndex : Int(*std::prev(it));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzedDataProvider input(data, size);
  IndexSet set;
  std::set<UInt32> model;
  while (input.remaining_bytes() > 0)
  {
    const UInt32 index = TakeIndex(input);
    switch (input.ConsumeIntegralInRange<Int32>(0, 5))
    {
      case 0:
        Check(set.Insert(index).IsOk());
        model.insert(index);
        break;
      case 1:
      {
        const UInt32 last = index + input.ConsumeIntegralInRange<UInt32>(0, 100);
        Check(set.InsertRange(index, last).IsOk());
        for (UInt64 i = index; i <= last; ++i)
          model.insert(static_cast<UInt32>(i));
        break;
      }
      case 2: Check(set.Erase(index) == (model.erase(index) == 1)); break;
      case 3:
      {
        // The next allocation fails: the set either needed none or stays as it was.
        AllocFailureScope fail(1);
        const Result<void> inserted = set.Insert(index);
        if (inserted.IsOk())
          model.insert(index);
        else
          Check(inserted.GetError().Is(ERROR_TYPE::OUT_OF_MEMORY));
        break;
      }
      case 4:
      {
        IndexSet copy;
        Check(copy.CopyFrom(set).IsOk());
        Check(copy.IsEqual(set) && set.IsEqual(copy));
        set = std::move(copy);
        break;
      }
      default:
        Check(set.Contains(index) == (model.count(index) == 1));
        Check(set.GetNext(index) == ModelNext(model, index));
        Check(set.GetPrevious(index) == ModelPrevious(model, index));
        break;
    }
    Check(set.GetFirst() == (model.empty() ? InvalidIndex : Int(*model.begin())));
    Check(set.GetLast() == (model.empty() ? InvalidIndex : Int(*model.rbegin())));
  }
  Check(SameContent(set, model));
  return 0;
}
