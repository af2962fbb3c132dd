// Element moves for count changes.
#include "elementremap.h"

#include <algorithm>
#include <cstring>

#include "veriri/baseselect.h"

void MoveElements(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, void* dest)
{
  if (!data)
    return;
  const UChar* source = static_cast<const UChar*>(data);
  UChar* target = static_cast<UChar*>(dest);
  const Int32 oldCount = change.map ? std::min(count, change.oldCount) : count;
  for (Int32 i = 0; i < oldCount; ++i)
  {
    const Int32 index = change.map ? change.map[i] : i;
    if (index < 0 || index >= change.newCount)
      continue;
    std::memcpy(target + static_cast<std::size_t>(index) * elementSize,
                source + static_cast<std::size_t>(i) * elementSize, static_cast<std::size_t>(elementSize));
  }
}

void* RemapElementBlock(const void* data, Int32 count, Int32 elementSize, const VariableChanged& change, Bool& ok)
{
  ok = true;
  if (change.newCount <= 0)
    return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(change.newCount) * static_cast<std::size_t>(elementSize);
  void* block = redov::AllocClearedMemory(bytes);
  if (!block)
  {
    ok = false;
    return nullptr;
  }
  MoveElements(data, count, elementSize, change, block);
  return block;
}

Bool RemapSelection(BaseSelect& select, const VariableChanged& change, Int32 groupSize)
{
  if (change.map)
    return select.Remap(change.map, change.oldCount, groupSize);
  select.Clip(change.newCount * groupSize);
  return true;
}
