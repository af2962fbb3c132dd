// MeshEdgeSelection: selected polygon segments (MeshEdge), iterated by polygon, outline, segment.
#pragma once

#include <iterator>

#include "redov/core/basearray.h"
#include "redov/core/indexset.h"
#include "redov/mesh/meshedge.h"

namespace redov
{

class MeshEdgeSelectionIterator;
class MeshObjectInterface;

// Selected edges in a sorted side list; once the selection is dense (more than DENSE_FROM edges and
// a polygon span of at most DENSE_SPAN polygons per edge), hull segments 0 to 7 of a polygon are
// bits of one byte per polygon instead, with constant-time selection and membership, and only the
// other edges (n-gon hull segments from 8 on, hole segments) stay in the list. A selection whose
// span grows past SPARSE_SPAN polygons per edge goes back to the list alone, so memory and the work
// of every walk stay in proportion to the edges selected, wherever they lie.
class MeshEdgeSelection
{
public:
  MeshEdgeSelection() = default;
  MeshEdgeSelection(MeshEdgeSelection&&) noexcept = default;
  MeshEdgeSelection& operator=(MeshEdgeSelection&&) noexcept = default;

  // Deselects everything (memory kept).
  void Reset();
  // Selects edge (grows as needed); idempotent.
  Result<void> Select(const MeshEdge& edge);
  // Deselects edge; idempotent.
  void Deselect(const MeshEdge& edge);
  // True when edge is selected.
  Bool IsSelected(const MeshEdge& edge) const;
  // Number of selected edges.
  Int GetCount() const;
  // True when nothing is selected.
  Bool IsEmpty() const { return GetCount() == 0; }

  // Smallest selected edge after edge (or the first one when edge is null); false when none.
  Bool FindNext(const MeshEdge* edge, MeshEdge& next) const;
  // Smallest polygon at or after from that has a selected edge; -1 when none.
  Int FindNextPolygon(Int from) const;
  // Appends the selected edges of polygon to edges, ascending.
  Result<void> GetPolygonEdges(MeshValue polygon, BaseArray<MeshEdge>& edges) const;
  // Appends the selected edges of polygon to pairs as vertex pairs (smaller index first); an error
  // for an edge that the mesh's polygon does not have.
  Result<void> GetPolygonEdgeVertexPairs(const MeshObjectInterface& mesh, MeshValue polygon,
                                         BaseArray<MeshVertexPair>& pairs) const;

  // Copy of another selection.
  Result<void> CopyFrom(const MeshEdgeSelection& other);
  // Renumbers polygons: newPolygon[p] is p's new index or INVALID to drop its edges.
  Result<void> Renumber(const MeshValue* newPolygon, Int oldPolygonCount);
  // Renames the selected segments of the given polygons of mesh as reversing their outlines moves
  // them, so they keep naming the same vertex pairs; segments an outline does not have are dropped.
  // Linear in the selection and in the polygons of the set its masks reach; out of memory changes
  // nothing.
  Result<void> ReverseSegments(const MeshObjectInterface& mesh, const IndexSet& polygons);

  MeshEdgeSelectionIterator begin() const;
  MeshEdgeSelectionIterator end() const;

  // Edges a selection holds before it may keep masks, and the polygons per edge its masks may span
  // when they are made and before they are given up.
  static constexpr Int DENSE_FROM = 64;
  static constexpr Int DENSE_SPAN = 64;
  static constexpr Int SPARSE_SPAN = 256;

private:
  static constexpr Int32 MASKED_SEGMENTS = 8;
  // True for an edge that a mask would hold: hull segments 0 to 7.
  static Bool IsMaskable(const MeshEdge& edge) { return edge._outline == 0 && edge._segment < MASKED_SEGMENTS; }
  // True for an edge held in the masks: a maskable edge of a dense selection.
  Bool IsMasked(const MeshEdge& edge) const { return _dense && IsMaskable(edge); }
  // Position of the first side-list edge not less than edge.
  Int LowerBound(const MeshEdge& edge) const;
  // Sets the mask bit of a maskable edge below the masks' end, counting it when it was clear.
  void SetMaskBit(const MeshEdge& edge);
  // Moves the maskable edges of the side list into masks.
  Result<void> MakeDense();
  // Moves every masked edge into the side list and drops the masks.
  Result<void> MakeSparse();

  BaseArray<UChar> _hullMask;
  BaseArray<MeshEdge> _sideList;
  Int _maskedCount = 0;
  Bool _dense = false;
};

// Ascending iteration over the selected edges of a MeshEdgeSelection.
class MeshEdgeSelectionIterator
{
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = MeshEdge;
  using difference_type = std::ptrdiff_t;
  using pointer = const MeshEdge*;
  using reference = const MeshEdge&;

  MeshEdgeSelectionIterator() = default;
  MeshEdgeSelectionIterator(const MeshEdgeSelection* selection, Bool atEnd);
  const MeshEdge& operator*() const { return _edge; }
  const MeshEdge* operator->() const { return &_edge; }
  MeshEdgeSelectionIterator& operator++();
  Bool operator==(const MeshEdgeSelectionIterator& other) const
  {
    return _atEnd == other._atEnd && (_atEnd || _edge == other._edge);
  }

private:
  const MeshEdgeSelection* _selection = nullptr;
  MeshEdge _edge;
  Bool _atEnd = true;
};

} // namespace redov
