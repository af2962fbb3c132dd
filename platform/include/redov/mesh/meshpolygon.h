// MeshPolygon: a triangle or quad in four words, or an n-gon with holes in a block of its own.
#pragma once

#include <cstring>
#include <iterator>

#include "redov/core/basearray.h"
#include "redov/mesh/meshedge.h"
#include "redov/mesh/meshtypes.h"

namespace redov
{

class MeshPolygonEdges;

// A polygon is one of:
// - empty: all four words INVALID;
// - plain: four vertex words a, b, c, d (a triangle has d INVALID);
// - n-gon: word 0 is MeshConstant::NGON and the polygon owns a block with its outlines (hull first,
//   then the holes, each counter-clockwise seen from the normal side for the hull and opposite for a
//   hole), the full vertex list (outlines concatenated) and tessellation entries of four indices each
//   (a triangle repeats its third index: a, b, c, c). The block has room for V + 2H - 2 entries
//   (V vertices, H holes); the non-degenerate entries come first.
// Copying is explicit (CopyFrom) because it can run out of memory; moving is free.
class alignas(8) MeshPolygon
{
public:
  MeshPolygon() = default;
  ~MeshPolygon() { Reset(); }
  // Takes other's words (and n-gon block); other becomes empty.
  MeshPolygon(MeshPolygon&& other) noexcept { TakeWords(other); }
  MeshPolygon& operator=(MeshPolygon&& other) noexcept
  {
    if (this != &other)
    {
      Reset();
      TakeWords(other);
    }
    return *this;
  }
  MeshPolygon(const MeshPolygon&) = delete;
  MeshPolygon& operator=(const MeshPolygon&) = delete;

  // Makes the polygon empty (frees an n-gon block).
  void Reset()
  {
    if (IsNgon())
      FreeBlock();
    for (MeshValue& w : _word)
      w = MeshConstant::INVALID;
  }

  // Sets the polygon from outlines (hull first): fails for an empty list or an outline of fewer than
  // 3 points; exactly one outline of 3 or 4 points gives a plain polygon, anything else an n-gon whose
  // tessellation is a fan over the hull until TessellatePolygon rebuilds it.
  Result<void> Init(const BaseArray<BaseArray<MeshValue>>& outlines);
  // Sets the polygon from one hole-free outline: 3 a triangle, 4 a quad, more an n-gon, fewer an error.
  Result<void> InitSimple(Int count, const MeshValue* indices);
  // Sets a plain polygon; d = INVALID makes a triangle.
  void SetPlain(MeshValue a, MeshValue b, MeshValue c, MeshValue d)
  {
    Reset();
    _word[0] = a;
    _word[1] = b;
    _word[2] = c;
    _word[3] = d;
  }
  // Makes this an exact copy of source (n-gon block included); only copying an n-gon can run out of memory.
  Result<void> CopyFrom(const MeshPolygon& source)
  {
    if (this == &source)
      return OK;
    if (source.IsNgon())
      return CopyNgonFrom(source);
    SetPlain(source._word[0], source._word[1], source._word[2], source._word[3]);
    return OK;
  }

  Bool IsEmpty() const { return _word[0] == MeshConstant::INVALID; }
  Bool IsNgon() const { return _word[0] == MeshConstant::NGON; }
  Bool IsTriangle() const { return !IsEmpty() && !IsNgon() && _word[3] == MeshConstant::INVALID; }
  Bool IsQuad() const { return !IsEmpty() && !IsNgon() && _word[3] != MeshConstant::INVALID; }
  // Word i (0..3) of the plain form; for an n-gon only word 0 (NGON) is meaningful.
  MeshValue operator[](Int i) const { return _word[i & 3]; }

  // Number of outlines: 0 empty, 1 plain, hull plus holes for an n-gon.
  inline Int32 GetOutlineCount() const;
  // Number of holes (outlines after the hull).
  Int32 GetHoleCount() const
  {
    const Int32 n = GetOutlineCount();
    return n > 0 ? n - 1 : 0;
  }
  // Vertex count of one outline; 0 for an outline that does not exist.
  inline Int32 GetOutlineVertexCount(Int32 outline) const;
  // First vertex of one outline inside the full vertex list; null for an outline that does not exist.
  inline const MeshValue* GetOutlineVertexPtr(Int32 outline) const;
  // Position of the outline's first vertex in the full vertex list; -1 for an outline that does not exist.
  inline Int32 GetOutlineStart(Int32 outline) const;

  // The full, writable vertex list (hull then holes; the four words' first 3 or 4 for a plain polygon);
  // null when the polygon has no vertex.
  inline MeshValue* GetAllVertexPtr();
  const MeshValue* GetAllVertexPtr() const { return const_cast<MeshPolygon*>(this)->GetAllVertexPtr(); }
  // Length of the full vertex list.
  inline Int32 GetAllVertexCount() const;
  // Position of the first occurrence of vertex in the full vertex list; -1 when absent.
  Int32 FindVertex(MeshValue vertex) const;

  // N-gon: the room for entries (expected = true) or the number of leading non-degenerate entries
  // (false; an entry is degenerate when two of its first three indices are equal). Plain: 1, empty: 0.
  Int32 GetTessellationPolygonCount(Bool expected) const;
  // Writable tessellation entries of an n-gon (4 indices each, room entries); null for a plain polygon.
  MeshValue* GetTessellationPtr();
  const MeshValue* GetTessellationPtr() const;

  // Segment joining v1 and v2 in either direction (hull first, then holes) and its outline; -1 (and
  // outline -1) when none.
  Int32 FindEdge(MeshValue v1, MeshValue v2, Int32& outline) const;
  // Inserts count vertices (vertex, vertex + 1, ... or descending when reverse) after segment of outline,
  // i.e. between its two ends; a triangle becomes a quad, a quad or larger an n-gon. The tessellation
  // stays valid (the entry along the segment is split). "MeshPolygon::InsertVertex: invalid segment value"
  // for a segment or outline that does not exist.
  Result<void> InsertVertex(MeshValue vertex, Int32 count, Int32 segment, Int32 outline, Bool reverse);
  // Reverses every outline (holes stay opposite to the hull) and the winding of the tessellation entries;
  // a triangle keeps INVALID in its fourth word.
  void Reverse();

  // Every segment of the polygon as a MeshEdge naming polygonIndex, hull first, then each hole.
  MeshPolygonEdges GetEdges(MeshValue polygonIndex) const;

private:
  struct NgonBlock;
  // Bytes of a block with the given outline, vertex and entry counts.
  static std::size_t BlockBytes(Int32 outlineCount, Int32 vertexCount, Int32 room);
  // Allocates a block for the given outline sizes (starts filled); null when out of memory.
  static NgonBlock* AllocNgonBlock(const Int32* outlineSizes, Int32 outlineCount);
  inline NgonBlock* GetBlock() const;
  void SetBlock(NgonBlock* block);
  // Frees the n-gon block (the words still name it).
  void FreeBlock();
  // CopyFrom for an n-gon source: copies its block.
  Result<void> CopyNgonFrom(const MeshPolygon& source);
  // Takes other's words; other becomes empty (this must own no block).
  void TakeWords(MeshPolygon& other)
  {
    std::memcpy(_word, other._word, sizeof(_word));
    for (MeshValue& w : other._word)
      w = MeshConstant::INVALID;
  }
  friend class MeshPolygonEdges;

  // Plain: four vertex words. N-gon: word 0 NGON, word 1 unused, words 2 and 3 the block pointer.
  MeshValue _word[4] = {MeshConstant::INVALID, MeshConstant::INVALID, MeshConstant::INVALID, MeshConstant::INVALID};
};

static_assert(sizeof(MeshPolygon) == 16, "a plain polygon costs four words");

// Header of an n-gon block, followed in the same allocation by Int32 outline starts
// (outlineCount + 1 entries), the full vertex list and 4 * tessellationRoom entry indices.
struct MeshPolygon::NgonBlock
{
  Int32 outlineCount;
  Int32 vertexCount;
  Int32 tessellationRoom;
  Int32 reserved;

  Int32* OutlineStarts() { return reinterpret_cast<Int32*>(this + 1); }
  MeshValue* Vertices() { return reinterpret_cast<MeshValue*>(OutlineStarts() + outlineCount + 1); }
  MeshValue* Tessellation() { return Vertices() + vertexCount; }
};

inline MeshPolygon::NgonBlock* MeshPolygon::GetBlock() const
{
  if (!IsNgon())
    return nullptr;
  NgonBlock* block = nullptr;
  std::memcpy(&block, &_word[2], sizeof(block));
  return block;
}

inline Int32 MeshPolygon::GetOutlineCount() const
{
  if (IsEmpty())
    return 0;
  const NgonBlock* block = GetBlock();
  return block ? block->outlineCount : 1;
}

inline Int32 MeshPolygon::GetOutlineStart(Int32 outline) const
{
  if (outline < 0 || outline >= GetOutlineCount())
    return -1;
  NgonBlock* block = GetBlock();
  return block ? block->OutlineStarts()[outline] : 0;
}

inline Int32 MeshPolygon::GetOutlineVertexCount(Int32 outline) const
{
  if (outline < 0 || outline >= GetOutlineCount())
    return 0;
  NgonBlock* block = GetBlock();
  if (!block)
    return IsTriangle() ? 3 : 4;
  return block->OutlineStarts()[outline + 1] - block->OutlineStarts()[outline];
}

inline const MeshValue* MeshPolygon::GetOutlineVertexPtr(Int32 outline) const
{
  const Int32 start = GetOutlineStart(outline);
  return start < 0 ? nullptr : GetAllVertexPtr() + start;
}

inline MeshValue* MeshPolygon::GetAllVertexPtr()
{
  if (IsEmpty())
    return nullptr;
  NgonBlock* block = GetBlock();
  return block ? block->Vertices() : _word;
}

inline Int32 MeshPolygon::GetAllVertexCount() const
{
  if (IsEmpty())
    return 0;
  NgonBlock* block = GetBlock();
  if (block)
    return block->vertexCount;
  return IsTriangle() ? 3 : 4;
}

// Range over the segments of one polygon, hull first.
class MeshPolygonEdges
{
public:
  class Iterator
  {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = MeshEdge;
    using difference_type = std::ptrdiff_t;
    using pointer = const MeshEdge*;
    using reference = MeshEdge;

    Iterator() = default;
    Iterator(const MeshPolygon* polygon, MeshValue polygonIndex, Int32 outline, Int32 segment);
    MeshEdge operator*() const { return MeshEdge{_polygonIndex, _outline, static_cast<MeshValue>(_segment)}; }
    Iterator& operator++();
    Bool operator==(const Iterator& other) const { return _outline == other._outline && _segment == other._segment; }

  private:
    // Skips outlines without vertices.
    void Settle();
    const MeshPolygon* _polygon = nullptr;
    MeshValue _polygonIndex = MeshConstant::INVALID;
    Int32 _outline = 0;
    Int32 _segment = 0;
  };

  MeshPolygonEdges(const MeshPolygon& polygon, MeshValue polygonIndex) : _polygon(&polygon), _polygonIndex(polygonIndex)
  {
  }
  Iterator begin() const;
  Iterator end() const;

private:
  const MeshPolygon* _polygon;
  MeshValue _polygonIndex;
};

} // namespace redov
