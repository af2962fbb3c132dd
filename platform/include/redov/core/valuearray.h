// ValueArray: a counted array of values of one DataType, each constructed and destroyed
// through the type.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/datatype.h"
#include "redov/core/strongref.h"

namespace redov
{

// Values packed by the data type's size (rounded up to its alignment) in one block.
class ValueArray : public RefCounted
{
public:
  explicit ValueArray(const DataType& dataType) : _dataType(&dataType) {}
  ~ValueArray() override;

  // The value type.
  const DataType& GetDataType() const { return *_dataType; }
  // Number of values.
  Int GetCount() const { return _count; }
  // Sets the count; new values are the type's default; out of memory keeps the array as it was.
  Result<void> Resize(Int count);
  // Address of value i (i below the count).
  void* At(Int i) { return _bytes.GetFirst() + i * Stride(); }
  const void* At(Int i) const { return _bytes.GetFirst() + i * Stride(); }

private:
  std::size_t Stride() const;

  const DataType* _dataType = nullptr;
  BaseArray<Byte> _bytes;
  Int _count = 0;
};

// A new empty value array of dataType; out of memory when it cannot be made.
Result<StrongRef<ValueArray>> NewValueArray(const DataType& dataType);

} // namespace redov
