// Stored-form helpers: checked counts.
#include "storedvalues.h"

// Division keeps the check from overflowing: 100 bytes left and minBytes 5 allow at most 20
// values.
Bool ReadStoredCount(FileStream& stream, Int32* count, Int64 minBytes)
{
  Int32 value = 0;
  if (!stream.ReadInt32(&value) || value < 0)
    return false;
  const Int64 left = stream.GetSize() - stream.GetPosition();
  if (minBytes > 0 && value > left / minBytes)
    return false;
  *count = value;
  return true;
}
