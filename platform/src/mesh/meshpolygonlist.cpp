/*
 * Implements the sorted polygon index list and the per-vertex polygon lists. In the latter, _start
 * holds one offset per vertex plus a closing offset into _polygons.
 */
#include "redov/mesh/meshpolygonlist.h"

#include <algorithm>

namespace redov
{

// binary_search needs the polygons sorted in ascending order.
Bool MeshPolygonList::Contains(MeshValue polygon) const { return std::binary_search(begin(), end(), polygon); }

String MeshPolygonList::ToString() const
{
  String text = "[";
  for (Int i = 0; i < _count; ++i)
    text += (i ? ", " : "") + ToText(_polygons[i]);
  return text + "]";
}

Result<void> MeshVertexPolygonLists::AppendEmpty(Int count)
{
  if (count <= 0)
    return OK;
  if (_start.IsEmpty())
    RETURN_IF_ERROR(_start.Append(0));
  // New vertices start at the current end and so get empty ranges, e.g. {0,2,5} with 2 added
  // becomes {0,2,5,5,5}.
  const UInt32 end = *_start.GetLast();
  return _start.AppendCopies(end, count);
}

void MeshVertexPolygonLists::Reset()
{
  _start.Reset();
  _polygons.Reset();
}

// Counts 4 bytes for each slot of capacity in both arrays, including slots not in use.
Int MeshVertexPolygonLists::GetMemoryUsage() const { return (_start.GetCapacity() + _polygons.GetCapacity()) * 4; }

} // namespace redov
