// NgonEdgeCodes: the edge codes of one n-gon record made from the n-gon's tessellation pieces: each
// outline segment names the piece side that runs along it, and every piece without such a side is
// named once with the no-edge bit.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/mesh/meshpolygon.h"
#include "veriri/ngonbase.h"

// Highest object polygon an n-gon edge code can name (its polygon field is 27 bits wide).
inline constexpr redov::Int kMaxNgonCodePolygon = NGONCODE_POLYGONMASK >> 2;

// True when every polygon of an object of polygonCount polygons can be named by an n-gon edge code.
constexpr redov::Bool FitsNgonCodes(redov::Int polygonCount) { return polygonCount <= kMaxNgonCodePolygon + 1; }

// The sides of the pieces are kept as a flat list sorted by their unordered vertex pair and looked up
// by binary search, so an n-gon costs O(k log k) for k pieces and the work arrays are reused from one
// n-gon to the next without clearing more than the last one used.
class NgonEdgeCodes
{
public:
  // Starts a new record of pieceCount pieces. Fails for lack of memory.
  redov::Result<void> Start(redov::Int32 pieceCount);
  // Records the next piece: object polygon target made from a tessellation entry of four vertex
  // indices (a triangle repeats its third). Assumes target is at most kMaxNgonCodePolygon. Fails for
  // lack of memory.
  redov::Result<void> AddPiece(redov::UInt32 target, const redov::MeshValue* entry);
  // Walks the n-gon's outlines, hull first, and appends the code of the piece side along each
  // segment: a side running the segment's way (a later piece's side wins over an earlier one's),
  // else one running against it, since an edge walked both ways (a bridge to a hole, or a point the
  // outline passes twice) has a side each way and only the side running the segment's way starts
  // at the segment's first point. The last code of each outline gets the outline-end bit. Segments
  // no piece runs along add nothing. Fails for lack of memory.
  redov::Result<void> WalkOutlines(const redov::MeshPolygon& ngon);
  // True (between a walk and Finish) when the walk found a piece side along some outline segment; a record without any
  // outline code is no n-gon (nothing bounds its pieces).
  redov::Bool NamesSomeOutlineSegment() const { return !_codes.IsEmpty(); }
  // Appends the no-edge code of every piece that got no outline code and answers the code list.
  // Fails for lack of memory.
  redov::Result<const redov::BaseArray<redov::UInt32>&> Finish();

private:
  struct Side
  {
    redov::UInt64 pair = 0;    // the unordered vertex pair, smaller index low
    redov::UInt32 order = 0;   // insertion order, so that the latest of equal pairs is found
    redov::UInt32 piece = 0;   // index of the piece
    redov::UInt32 side = 0;    // side 0..3 of the piece
    redov::MeshValue from = 0; // the vertex the side starts at
  };
  // The latest side recorded for the pair that starts at from, else the latest side for the pair,
  // else null.
  const Side* FindSide(redov::UInt64 pair, redov::MeshValue from) const;

  redov::BaseArray<Side> _sides;
  redov::BaseArray<redov::UInt32> _targets;
  redov::BaseArray<redov::UChar> _named;
  redov::BaseArray<redov::UInt32> _codes;
};
