// Value arrays: values of a runtime data type in one block.
#include "redov/core/valuearray.h"

namespace redov
{

// Destroys every held value through the shrinking path of Resize; its result is dropped.
ValueArray::~ValueArray() { (void)Resize(0); }

std::size_t ValueArray::Stride() const
{
  const std::size_t alignment = _dataType->alignment ? _dataType->alignment : 1;
  // Rounds the size up to a multiple of the alignment, with alignment 0 taken as 1: size 6 and
  // alignment 4 give (6 + 3) / 4 * 4 = 8.
  return (_dataType->size + alignment - 1) / alignment * alignment;
}

Result<void> ValueArray::Resize(Int count)
{
  if (count < 0)
    return IllegalArgumentError("ValueArray::Resize: negative count");
  if (count < _count)
  {
    // Shrinking destroys the dropped tail in place, then cuts the byte block; the leading values
    // keep their bytes.
    for (Int i = count; i < _count; ++i)
      _dataType->destruct(At(i));
    _count = count;
    return _bytes.Resize(count * static_cast<Int>(Stride()));
  }
  BaseArray<Byte> grown;
  // If this allocation fails, nothing has been touched yet and the array keeps its old values.
  RETURN_IF_ERROR(grown.Resize(count * static_cast<Int>(Stride())));
  Byte* target = grown.GetFirst();
  for (Int i = 0; i < _count; ++i)
  {
    // Each old value is copied into the new block, then destroyed in the old one.
    _dataType->copy(target + i * Stride(), At(i));
    _dataType->destruct(At(i));
  }
  for (Int i = _count; i < count; ++i)
    _dataType->construct(target + i * Stride());
  _bytes = std::move(grown);
  _count = count;
  return OK;
}

Result<StrongRef<ValueArray>> NewValueArray(const DataType& dataType) { return NewObject<ValueArray>(dataType); }

} // namespace redov
