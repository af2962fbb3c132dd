// Element moves for count changes.
#include "elementremap.h"

void* RemapElementBlock(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, Bool& ok)
{
  ok = true;
  if (change.newCount <= 0)
    return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(change.newCount) * static_cast<std::size_t>(elementSize);
  UChar* block = static_cast<UChar*>(redov::AllocMemory(bytes));
  if (!block)
  {
    ok = false;
    return nullptr;
  }
  std::memset(block, 0, bytes);
  if (!data)
    return block;
  const UChar* source = static_cast<const UChar*>(data);
  const Int32 oldCount = change.map ? std::min(count, change.oldCount) : count;
  for (Int32 i = 0; i < oldCount; ++i)
  {
    const Int32 target = change.map ? change.map[i] : i;
    if (target < 0 || target >= change.newCount)
      continue;
    std::memcpy(block + static_cast<std::size_t>(target) * elementSize,
                source + static_cast<std::size_t>(i) * elementSize, static_cast<std::size_t>(elementSize));
  }
  return block;
}
