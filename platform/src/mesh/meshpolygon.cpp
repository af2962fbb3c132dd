/*
 * Implements MeshPolygon, which keeps a triangle or quad directly in its words and puts anything
 * larger, or any polygon with holes, in a separately allocated ngon block. The block is sized for
 * outline start offsets, every outline's vertices in order, and a fixed room of tessellation
 * entries of four indices each. A triangle entry repeats its third index, and unused entries have
 * all four equal. SetBlock marks a polygon as an ngon by writing NGON into word 0 and the block
 * pointer into word 2 onward. Building a polygon writes a fan over the hull, and InsertVertex
 * rebuilds the block, splitting the tessellation entry along the widened edge.
 */
#include "redov/mesh/meshpolygon.h"

#include <algorithm>
#include <cstring>

#include "meshtessellation.h"
#include "redov/core/string.h"

namespace redov
{

namespace
{
// Room for tessellation entries of V vertices and H holes: V + 2H - 2.
Int32 TessellationRoom(Int32 vertexCount, Int32 holeCount) { return vertexCount + 2 * holeCount - 2; }

// True when two of an entry's first three indices are equal.
Bool IsDegenerateEntry(const MeshValue* entry)
{
  // Fill entries have all four indices equal, so they count as degenerate and end the count in
  // GetTessellationPolygonCount.
  return entry[0] == entry[1] || entry[1] == entry[2] || entry[2] == entry[0];
}

// Writes the fan over an outline of count vertices starting at entry; returns entries written.
Int32 WriteFan(const MeshValue* outline, Int32 count, MeshValue* entry)
{
  // Each triangle is stored with its last index repeated. For outline a,b,c,d,e this writes
  // (a,b,c,c), (a,c,d,d) and (a,d,e,e), and returns 3.
  for (Int32 i = 1; i + 1 < count; ++i)
  {
    entry[0] = outline[0];
    entry[1] = outline[i];
    entry[2] = outline[i + 1];
    entry[3] = outline[i + 1];
    entry += 4;
  }
  return count - 2;
}

// Fills entries from first to room with degenerate repeats of vertex.
void FillDegenerate(MeshValue* tessellation, Int32 first, Int32 room, MeshValue vertex)
{
  // Every unused entry from first up to room becomes four copies of vertex, which
  // IsDegenerateEntry treats as the end of the tessellation.
  for (Int32 t = first; t < room; ++t)
    for (Int32 k = 0; k < 4; ++k)
      tessellation[4 * t + k] = vertex;
}
} // namespace

void meshtessellation::WriteHullFan(MeshPolygon& polygon)
{
  // Only outline 0 is fanned. For a pentagon hull with one triangular hole the room is 8 + 2 - 2 =
  // 8, so 3 fan entries are written and 5 are filled.
  const MeshValue* hull = polygon.GetOutlineVertexPtr(0);
  MeshValue* entries = polygon.GetTessellationPtr();
  const Int32 written = WriteFan(hull, polygon.GetOutlineVertexCount(0), entries);
  FillDegenerate(entries, written, polygon.GetTessellationPolygonCount(true), hull[0]);
}

MeshPolygon::NgonBlock* MeshPolygon::AllocNgonBlock(const Int32* outlineSizes, Int32 outlineCount)
{
  Int32 vertexCount = 0;
  for (Int32 o = 0; o < outlineCount; ++o)
    vertexCount += outlineSizes[o];
  // Holes are all outlines after the first. A hexagon with no hole gets room 6 - 2 = 4 triangles.
  const Int32 room = TessellationRoom(vertexCount, outlineCount - 1);
  auto* block = static_cast<NgonBlock*>(AllocMemory(BlockBytes(outlineCount, vertexCount, room)));
  if (!block)
    return nullptr;
  block->outlineCount = outlineCount;
  block->vertexCount = vertexCount;
  block->tessellationRoom = room;
  block->reserved = 0;
  // Starts are running sums with one closing entry, e.g. sizes {5,3} give {0,5,8}.
  Int32* starts = block->OutlineStarts();
  starts[0] = 0;
  for (Int32 o = 0; o < outlineCount; ++o)
    starts[o + 1] = starts[o] + outlineSizes[o];
  return block;
}

std::size_t MeshPolygon::BlockBytes(Int32 outlineCount, Int32 vertexCount, Int32 room)
{
  return sizeof(NgonBlock) + sizeof(Int32) * static_cast<std::size_t>(outlineCount + 1) +
         sizeof(MeshValue) * static_cast<std::size_t>(vertexCount + 4 * room);
}

void MeshPolygon::SetBlock(NgonBlock* block)
{
  Reset();
  // NGON in word 0 marks the polygon as an ngon. The pointer's bytes are copied into word 2 onward
  // with memcpy rather than written through a cast.
  _word[0] = MeshConstant::NGON;
  _word[1] = 0;
  std::memcpy(&_word[2], &block, sizeof(block));
}

void MeshPolygon::FreeBlock() { FreeMemory(GetBlock()); }

Result<void> MeshPolygon::InitSimple(Int count, const MeshValue* indices)
{
  // A null index array or fewer than 3 vertices is rejected.
  if (count < 3 || !indices)
    return IllegalArgumentError(FormatString("MeshPolygon::InitSimple: invalid vertex count @", count));
  if (count <= 4)
  {
    // Three or four vertices are kept inline, and a triangle's fourth word is INVALID.
    SetPlain(indices[0], indices[1], indices[2], count == 4 ? indices[3] : MeshConstant::INVALID);
    return OK;
  }
  // More than four vertices need a block with a single outline.
  const Int32 size = static_cast<Int32>(count);
  NgonBlock* block = AllocNgonBlock(&size, 1);
  if (!block)
    return OutOfMemoryError();
  std::memcpy(block->Vertices(), indices, sizeof(MeshValue) * static_cast<std::size_t>(count));
  SetBlock(block);
  meshtessellation::WriteHullFan(*this);
  return OK;
}

Result<void> MeshPolygon::Init(const BaseArray<BaseArray<MeshValue>>& outlines)
{
  const Int outlineCount = outlines.GetCount();
  // At least one outline is required, and every outline needs three or more points.
  if (outlineCount == 0)
    return IllegalArgumentError("MeshPolygon::Init: no outline");
  for (const BaseArray<MeshValue>& outline : outlines)
  {
    if (outline.GetCount() < 3)
      return IllegalArgumentError("MeshPolygon::Init: outline with fewer than 3 points");
  }
  // A single outline of up to four points takes the inline form. Holes or more points need a
  // block.
  if (outlineCount == 1 && outlines[0].GetCount() <= 4)
    return InitSimple(outlines[0].GetCount(), outlines[0].GetFirst());

  BaseArray<Int32> sizes;
  RETURN_IF_ERROR(sizes.Resize(outlineCount));
  for (Int o = 0; o < outlineCount; ++o)
    sizes[o] = static_cast<Int32>(outlines[o].GetCount());
  NgonBlock* block = AllocNgonBlock(sizes.GetFirst(), static_cast<Int32>(outlineCount));
  if (!block)
    return OutOfMemoryError();
  MeshValue* vertices = block->Vertices();
  // Outlines are copied back to back in their given order, matching the starts written by
  // AllocNgonBlock.
  for (const BaseArray<MeshValue>& outline : outlines)
  {
    std::memcpy(vertices, outline.GetFirst(), sizeof(MeshValue) * static_cast<std::size_t>(outline.GetCount()));
    vertices += outline.GetCount();
  }
  SetBlock(block);
  meshtessellation::WriteHullFan(*this);
  return OK;
}

Result<void> MeshPolygon::CopyNgonFrom(const MeshPolygon& source)
{
  NgonBlock* sourceBlock = source.GetBlock();
  // The source must be an ngon, because its block is read without a null check. The block is
  // copied byte for byte, tessellation included.
  const std::size_t bytes =
    BlockBytes(sourceBlock->outlineCount, sourceBlock->vertexCount, sourceBlock->tessellationRoom);
  auto* block = static_cast<NgonBlock*>(AllocMemory(bytes));
  if (!block)
    return OutOfMemoryError();
  std::memcpy(block, sourceBlock, bytes);
  SetBlock(block);
  return OK;
}

Int32 MeshPolygon::FindVertex(MeshValue vertex) const
{
  // The search runs over the vertices of all outlines joined together, and returns the index in
  // that joined list or -1.
  const MeshValue* vertices = GetAllVertexPtr();
  const Int32 count = GetAllVertexCount();
  for (Int32 i = 0; i < count; ++i)
  {
    if (vertices[i] == vertex)
      return i;
  }
  return -1;
}

Int32 MeshPolygon::GetTessellationPolygonCount(Bool expected) const
{
  NgonBlock* block = GetBlock();
  if (!block)
    return IsEmpty() ? 0 : 1;
  if (expected)
    return block->tessellationRoom;
  const MeshValue* entries = block->Tessellation();
  Int32 count = 0;
  // Only leading entries are counted, up to the first fill entry. In the hull-with-hole example
  // this gives 3 of the 8 room.
  while (count < block->tessellationRoom && !IsDegenerateEntry(entries + 4 * count))
    ++count;
  return count;
}

MeshValue* MeshPolygon::GetTessellationPtr()
{
  NgonBlock* block = GetBlock();
  return block ? block->Tessellation() : nullptr;
}

const MeshValue* MeshPolygon::GetTessellationPtr() const
{
  // Forwards to the non-const overload and hands its pointer back as const.
  return const_cast<MeshPolygon*>(this)->GetTessellationPtr();
}

// Either direction matches. Segment s runs from points[s] to the next point, and the last one
// wraps to the first, so for square a,b,c,d the edge (d,a) gives 3.
Int32 MeshPolygon::FindEdge(MeshValue v1, MeshValue v2, Int32& outline) const
{
  const Int32 outlineCount = GetOutlineCount();
  for (Int32 o = 0; o < outlineCount; ++o)
  {
    const MeshValue* points = GetOutlineVertexPtr(o);
    const Int32 count = GetOutlineVertexCount(o);
    for (Int32 s = 0; s < count; ++s)
    {
      const MeshValue a = points[s];
      const MeshValue b = points[s + 1 < count ? s + 1 : 0];
      if ((a == v1 && b == v2) || (a == v2 && b == v1))
      {
        outline = o;
        return s;
      }
    }
  }
  outline = -1;
  return -1;
}

// Writes a plain polygon's tessellation (a triangle, or a quad as (a, b, c) and (a, c, d)) to entries.
static Int32 WritePlainTessellation(const MeshPolygon& polygon, MeshValue* entries)
{
  // polygon[3] is read even for a triangle, but WriteFan then uses only 3 points. A quad gives
  // (a,b,c,c) and (a,c,d,d), which fits the 8-value buffer the caller provides.
  const MeshValue v[4] = {polygon[0], polygon[1], polygon[2], polygon[3]};
  return WriteFan(v, polygon.IsTriangle() ? 3 : 4, entries);
}

Result<void> MeshPolygon::InsertVertex(MeshValue vertex, Int32 count, Int32 segment, Int32 outline, Bool reverse)
{
  const Int32 outlineSize = GetOutlineVertexCount(outline);
  // The segment must lie within the chosen outline, and at least one vertex must be inserted.
  if (outlineSize == 0 || segment < 0 || segment >= outlineSize)
    return IllegalArgumentError("MeshPolygon::InsertVertex: invalid segment value");
  if (count < 1)
    return IllegalArgumentError("MeshPolygon::InsertVertex: invalid vertex count");

  // The run of new vertices in outline order.
  auto runVertex = [&](Int32 k) {
    // The run uses the consecutive indices vertex..vertex+count-1. With vertex 10 and count 3 this
    // is 10,11,12, or 12,11,10 when reversed.
    return reverse ? vertex + static_cast<MeshValue>(count - 1 - k) : vertex + static_cast<MeshValue>(k);
  };
  const MeshValue* oldOutline = GetOutlineVertexPtr(outline);
  const MeshValue u = oldOutline[segment];
  // The segment's end wraps, so the last segment ends at point 0.
  const MeshValue w = oldOutline[segment + 1 < outlineSize ? segment + 1 : 0];

  // One vertex added to a triangle gives an inline quad. For (a,b,c) with segment 1 the result is
  // (a,b,v,c).
  if (IsTriangle() && count == 1)
  {
    MeshValue v[4];
    Int32 n = 0;
    for (Int32 i = 0; i < 3; ++i)
    {
      v[n++] = _word[i];
      if (i == segment)
        v[n++] = vertex;
    }
    SetPlain(v[0], v[1], v[2], v[3]);
    return OK;
  }

  // New outline sizes and the new block.
  const Int32 outlineCount = GetOutlineCount();
  BaseArray<Int32> sizes;
  RETURN_IF_ERROR(sizes.Resize(outlineCount));
  for (Int32 o = 0; o < outlineCount; ++o)
    sizes[o] = GetOutlineVertexCount(o) + (o == outline ? count : 0);
  NgonBlock* block = AllocNgonBlock(sizes.GetFirst(), outlineCount);
  if (!block)
    return OutOfMemoryError();

  // Vertex list with the run after position segment of outline.
  MeshValue* out = block->Vertices();
  for (Int32 o = 0; o < outlineCount; ++o)
  {
    const MeshValue* points = GetOutlineVertexPtr(o);
    const Int32 n = GetOutlineVertexCount(o);
    for (Int32 i = 0; i < n; ++i)
    {
      *out++ = points[i];
      if (o == outline && i == segment)
      {
        for (Int32 k = 0; k < count; ++k)
          *out++ = runVertex(k);
      }
    }
  }

  // Old non-degenerate entries, the one along u -> w split into a fan from its third corner. A quad
  // entry (u, w, x, y) is split as the triangles (u, w, x) and (u, x, y) first; it covers two
  // triangles of the room, so the extra entry fits.
  MeshValue* entries = block->Tessellation();
  Int32 written = 0;
  MeshValue plainEntries[8];
  // For an inline polygon, the old entries are first written into the local buffer. For an ngon
  // they are read from the current block, which stays in place until SetBlock.
  const MeshValue* oldEntries = IsNgon() ? GetTessellationPtr() : plainEntries;
  const Int32 oldCount = IsNgon() ? GetTessellationPolygonCount(false) : WritePlainTessellation(*this, plainEntries);
  Bool split = false;
  for (Int32 t = 0; t < oldCount; ++t)
  {
    const MeshValue* e = oldEntries + 4 * t;
    // A repeated last index marks a triangle entry.
    const Int32 corners = e[3] == e[2] ? 3 : 4;
    Int32 corner = -1;
    // Only the directed edge u→w is searched for, and once one entry is split the check stops
    // matching, so at most one entry is split.
    for (Int32 k = 0; k < corners && !split; ++k)
    {
      if (e[k] == u && e[(k + 1) % corners] == w)
        corner = k;
    }
    if (corner < 0)
    {
      std::memcpy(entries + 4 * written++, e, 4 * sizeof(MeshValue));
      continue;
    }
    split = true;
    // The apex is the corner opposite the edge: x both for the triangle (u,w,x) and for the quad
    // (u,w,x,y).
    const MeshValue apex = e[(corner + 2) % corners];
    MeshValue previous = u;
    // This writes count + 1 triangles from u through the run to w. With count 2 they are (u,r0,x),
    // (r0,r1,x) and (r1,w,x).
    for (Int32 k = 0; k <= count; ++k)
    {
      const MeshValue next = k < count ? runVertex(k) : w;
      MeshValue* entry = entries + 4 * written++;
      entry[0] = previous;
      entry[1] = next;
      entry[2] = apex;
      entry[3] = apex;
      previous = next;
    }
    // A split quad also leaves (u, x, y), where corner + 3 selects y.
    if (corners == 4 && written < block->tessellationRoom)
    {
      MeshValue* entry = entries + 4 * written++;
      entry[0] = u;
      entry[1] = apex;
      entry[2] = e[(corner + 3) % 4];
      entry[3] = entry[2];
    }
  }
  // Any room left over is filled with the new block's first vertex.
  FillDegenerate(entries, written, block->tessellationRoom, block->Vertices()[0]);
  SetBlock(block);
  return OK;
}

void MeshPolygon::Reverse()
{
  // Each outline's vertices are reversed in place. For an inline polygon that is all the work,
  // because there is no block.
  const Int32 outlineCount = GetOutlineCount();
  for (Int32 o = 0; o < outlineCount; ++o)
  {
    MeshValue* outlineVertices = GetAllVertexPtr() + GetOutlineStart(o);
    std::reverse(outlineVertices, outlineVertices + GetOutlineVertexCount(o));
  }
  NgonBlock* block = GetBlock();
  if (!block)
    return;
  MeshValue* entries = block->Tessellation();
  for (Int32 t = 0; t < block->tessellationRoom; ++t)
  {
    MeshValue* e = entries + 4 * t;
    // For a triangle entry the first three indices are reversed and the last one is repeated
    // again, so (a,b,c,c) becomes (c,b,a,a). A quad entry reverses all four, and fill entries stay
    // the same either way.
    if (e[2] == e[3])
    {
      std::reverse(e, e + 3);
      e[3] = e[2];
    }
    else
      std::reverse(e, e + 4);
  }
}

MeshPolygonEdges MeshPolygon::GetEdges(MeshValue polygonIndex) const { return MeshPolygonEdges(*this, polygonIndex); }

MeshPolygonEdges::Iterator::Iterator(const MeshPolygon* polygon, MeshValue polygonIndex, Int32 outline, Int32 segment)
  : _polygon(polygon), _polygonIndex(polygonIndex), _outline(outline), _segment(segment)
{
  // Settling at construction lets begin skip empty outlines and gives a finished iterator the same
  // position as end.
  Settle();
}

void MeshPolygonEdges::Iterator::Settle()
{
  const Int32 outlineCount = _polygon->GetOutlineCount();
  // Moves past outlines whose segments are used up. Once every outline is done, the position is
  // set to (outlineCount, 0), the position end() uses.
  while (_outline < outlineCount && _segment >= _polygon->GetOutlineVertexCount(_outline))
  {
    ++_outline;
    _segment = 0;
  }
  if (_outline >= outlineCount)
  {
    _outline = outlineCount;
    _segment = 0;
  }
}

MeshPolygonEdges::Iterator& MeshPolygonEdges::Iterator::operator++()
{
  ++_segment;
  Settle();
  return *this;
}

// Iteration runs over every segment of every outline in order, and end() sits at (outlineCount,
// 0).
MeshPolygonEdges::Iterator MeshPolygonEdges::begin() const { return Iterator(_polygon, _polygonIndex, 0, 0); }
MeshPolygonEdges::Iterator MeshPolygonEdges::end() const
{
  return Iterator(_polygon, _polygonIndex, _polygon->GetOutlineCount(), 0);
}

} // namespace redov
