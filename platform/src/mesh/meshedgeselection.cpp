#include "redov/mesh/meshedgeselection.h"

#include <algorithm>
#include <bit>

#include "redov/mesh/meshobject.h"

namespace redov
{

void MeshEdgeSelection::Reset()
{
  _hullMask.Reset();
  _sideList.Reset();
  _maskedCount = 0;
  _dense = false;
}

Int MeshEdgeSelection::LowerBound(const MeshEdge& edge) const
{
  return std::lower_bound(_sideList.begin(), _sideList.end(), edge) - _sideList.begin();
}

void MeshEdgeSelection::SetMaskBit(const MeshEdge& edge)
{
  UChar& mask = _hullMask[edge._polygon];
  const UChar bit = static_cast<UChar>(1u << edge._segment);
  if (!(mask & bit))
  {
    mask = static_cast<UChar>(mask | bit);
    ++_maskedCount;
  }
}

Result<void> MeshEdgeSelection::MakeDense()
{
  Int maskEnd = 0;
  Int maskable = 0;
  for (const MeshEdge& edge : _sideList)
  {
    if (IsMaskable(edge))
    {
      maskEnd = std::max(maskEnd, static_cast<Int>(edge._polygon) + 1);
      ++maskable;
    }
  }
  BaseArray<UChar> masks;
  BaseArray<MeshEdge> rest;
  RETURN_IF_ERROR(masks.Resize(maskEnd));
  RETURN_IF_ERROR(rest.EnsureCapacity(_sideList.GetCount() - maskable));
  for (const MeshEdge& edge : _sideList)
  {
    if (IsMaskable(edge))
      masks[edge._polygon] = static_cast<UChar>(masks[edge._polygon] | (1u << edge._segment));
    else
      static_cast<void>(rest.Append(edge)); // the room is there
  }
  _hullMask.Swap(masks);
  _sideList.Swap(rest);
  _maskedCount = maskable;
  _dense = true;
  return OK;
}

Result<void> MeshEdgeSelection::MakeSparse()
{
  // Each polygon's masked edges come before its listed ones, which are hull segments from 8 on or
  // hole segments.
  BaseArray<MeshEdge> all;
  RETURN_IF_ERROR(all.EnsureCapacity(GetCount()));
  Int at = 0;
  for (Int p = 0; p < _hullMask.GetCount(); ++p)
  {
    if (!_hullMask[p])
      continue;
    for (; at < _sideList.GetCount() && static_cast<Int>(_sideList[at]._polygon) < p; ++at)
      static_cast<void>(all.Append(_sideList[at]));
    for (UInt32 bits = _hullMask[p]; bits; bits &= bits - 1)
      static_cast<void>(
        all.Append(MeshEdge{static_cast<MeshValue>(p), 0, static_cast<MeshValue>(std::countr_zero(bits))}));
  }
  for (; at < _sideList.GetCount(); ++at)
    static_cast<void>(all.Append(_sideList[at]));
  _sideList.Swap(all);
  _hullMask.Reset();
  _maskedCount = 0;
  _dense = false;
  return OK;
}

Result<void> MeshEdgeSelection::Select(const MeshEdge& edge)
{
  if (edge._polygon == MeshConstant::INVALID || edge._segment == MeshConstant::INVALID || edge._outline < 0)
    return IllegalArgumentError("MeshEdgeSelection::Select: invalid edge");
  if (IsSelected(edge))
    return OK;
  // The masks are made once the selection is dense and grow with it as long as it stays so; an edge
  // far beyond them ends them. (The last listed polygon bounds the polygons of the maskable edges.)
  const Int count = GetCount() + 1;
  const Int end = static_cast<Int>(edge._polygon) + 1;
  const Int listEnd = _sideList.IsEmpty() ? 0 : static_cast<Int>(_sideList.GetLast()->_polygon) + 1;
  if (IsMasked(edge) && end > _hullMask.GetCount() && end > SPARSE_SPAN * count)
    RETURN_IF_ERROR(MakeSparse());
  else if (!_dense && count > DENSE_FROM && std::max(end, listEnd) <= DENSE_SPAN * count)
    RETURN_IF_ERROR(MakeDense());
  if (IsMasked(edge))
  {
    if (end > _hullMask.GetCount())
      RETURN_IF_ERROR(_hullMask.Resize(end));
    SetMaskBit(edge);
    return OK;
  }
  RETURN_IF_ERROR(_sideList.Insert(LowerBound(edge), edge));
  return OK;
}

void MeshEdgeSelection::Deselect(const MeshEdge& edge)
{
  if (IsMasked(edge))
  {
    if (static_cast<Int>(edge._polygon) >= _hullMask.GetCount())
      return;
    UChar& mask = _hullMask[edge._polygon];
    const UChar bit = static_cast<UChar>(1u << edge._segment);
    if (mask & bit)
    {
      mask = static_cast<UChar>(mask & ~bit);
      --_maskedCount;
    }
    return;
  }
  const Int at = LowerBound(edge);
  if (at < _sideList.GetCount() && _sideList[at] == edge)
    static_cast<void>(_sideList.Erase(at));
}

Bool MeshEdgeSelection::IsSelected(const MeshEdge& edge) const
{
  if (IsMasked(edge))
    return static_cast<Int>(edge._polygon) < _hullMask.GetCount() && (_hullMask[edge._polygon] >> edge._segment) & 1u;
  const Int at = LowerBound(edge);
  return at < _sideList.GetCount() && _sideList[at] == edge;
}

Int MeshEdgeSelection::GetCount() const { return _maskedCount + _sideList.GetCount(); }

Bool MeshEdgeSelection::FindNext(const MeshEdge* edge, MeshEdge& next) const
{
  // Candidate from the masks: the next bit of the same polygon, else the first bit of a later polygon.
  MeshEdge fromMask;
  Bool haveMask = false;
  Int polygon = edge ? static_cast<Int>(edge->_polygon) : 0;
  Int firstBit = 0;
  if (edge)
  {
    if (edge->_outline == 0 && edge->_segment + 1 < MASKED_SEGMENTS)
      firstBit = static_cast<Int>(edge->_segment) + 1;
    else
    {
      ++polygon;
      firstBit = 0;
    }
  }
  for (; polygon < _hullMask.GetCount(); ++polygon, firstBit = 0)
  {
    const UInt32 bits = static_cast<UInt32>(_hullMask[polygon]) >> firstBit;
    if (bits)
    {
      fromMask =
        MeshEdge{static_cast<MeshValue>(polygon), 0, static_cast<MeshValue>(firstBit + std::countr_zero(bits))};
      haveMask = true;
      break;
    }
  }
  // Candidate from the side list: the first entry after edge.
  Int at = 0;
  if (edge)
  {
    at = LowerBound(*edge);
    if (at < _sideList.GetCount() && _sideList[at] == *edge)
      ++at;
  }
  const Bool haveSide = at < _sideList.GetCount();
  if (!haveMask && !haveSide)
    return false;
  next = haveMask && (!haveSide || fromMask < _sideList[at]) ? fromMask : _sideList[at];
  return true;
}

Int MeshEdgeSelection::FindNextPolygon(Int from) const
{
  MeshEdge start{static_cast<MeshValue>(from), 0, 0};
  if (from < 0)
    return -1;
  if (IsSelected(start))
    return from;
  MeshEdge next;
  return FindNext(&start, next) ? static_cast<Int>(next._polygon) : -1;
}

Result<void> MeshEdgeSelection::GetPolygonEdges(MeshValue polygon, BaseArray<MeshEdge>& edges) const
{
  if (static_cast<Int>(polygon) < _hullMask.GetCount())
  {
    for (UInt32 bits = _hullMask[polygon]; bits; bits &= bits - 1)
      RETURN_IF_ERROR(edges.Append(MeshEdge{polygon, 0, static_cast<MeshValue>(std::countr_zero(bits))}));
  }
  for (Int at = LowerBound(MeshEdge{polygon, 0, 0}); at < _sideList.GetCount() && _sideList[at]._polygon == polygon;
       ++at)
    RETURN_IF_ERROR(edges.Append(_sideList[at]));
  return OK;
}

Result<void> MeshEdgeSelection::GetPolygonEdgeVertexPairs(const MeshObjectInterface& mesh, MeshValue polygon,
                                                          BaseArray<MeshVertexPair>& pairs) const
{
  BaseArray<MeshEdge> edges;
  RETURN_IF_ERROR(GetPolygonEdges(polygon, edges));
  for (const MeshEdge& edge : edges)
  {
    ASSIGN_OR_RETURN(const MeshVertexPair ends, edge.GetVertices(mesh));
    RETURN_IF_ERROR(pairs.Append(ends.Ordered()));
  }
  return OK;
}

Result<void> MeshEdgeSelection::CopyFrom(const MeshEdgeSelection& other)
{
  RETURN_IF_ERROR(_hullMask.CopyFrom(other._hullMask));
  RETURN_IF_ERROR(_sideList.CopyFrom(other._sideList));
  _maskedCount = other._maskedCount;
  _dense = other._dense;
  return OK;
}

Result<void> MeshEdgeSelection::Renumber(const MeshValue* newPolygon, Int oldPolygonCount)
{
  // New polygon indices keep the old order and never exceed the old ones: both lists shrink in place.
  Int maskEnd = 0;
  _maskedCount = 0;
  for (Int p = 0; p < _hullMask.GetCount(); ++p)
  {
    const UChar mask = _hullMask[p];
    _hullMask[p] = 0;
    if (!mask || p >= oldPolygonCount || newPolygon[p] == MeshConstant::INVALID)
      continue;
    _hullMask[newPolygon[p]] = mask;
    _maskedCount += std::popcount(static_cast<UInt32>(mask));
    maskEnd = static_cast<Int>(newPolygon[p]) + 1;
  }
  static_cast<void>(_hullMask.Resize(maskEnd));
  Int kept = 0;
  for (Int i = 0; i < _sideList.GetCount(); ++i)
  {
    const MeshEdge edge = _sideList[i];
    if (static_cast<Int>(edge._polygon) >= oldPolygonCount || newPolygon[edge._polygon] == MeshConstant::INVALID)
      continue;
    _sideList[kept++] = MeshEdge{newPolygon[edge._polygon], edge._outline, edge._segment};
  }
  static_cast<void>(_sideList.Resize(kept));
  return OK;
}

// Segment s of an outline of n points joins the same two vertices as segment (2n - 2 - s) mod n once
// the outline is reversed; n when the outline does not have segment s.
static MeshValue ReversedSegment(const MeshObjectInterface& mesh, const MeshEdge& edge)
{
  const MeshPolygon* polygon = mesh.GetPolygon(edge._polygon);
  const MeshValue n = polygon ? static_cast<MeshValue>(polygon->GetOutlineVertexCount(edge._outline)) : 0;
  return edge._segment < n ? (2 * n - 2 - edge._segment) % n : MeshConstant::INVALID;
}

Result<void> MeshEdgeSelection::ReverseSegments(const MeshObjectInterface& mesh, const IndexSet& polygons)
{
  if (IsEmpty() || polygons.IsEmpty())
    return OK;
  // Side-list segments may enter the masks, which may need to grow; masks that would span too many
  // polygons for the selection are given up first.
  Int maskNeeded = _hullMask.GetCount();
  for (const MeshEdge& edge : _sideList)
  {
    if (_dense && edge._outline == 0 && static_cast<Int>(edge._polygon) >= maskNeeded &&
        polygons.Contains(edge._polygon))
      maskNeeded = static_cast<Int>(edge._polygon) + 1;
  }
  if (_dense && maskNeeded > SPARSE_SPAN * GetCount())
    RETURN_IF_ERROR(MakeSparse());
  // Room next: hull segments that leave the masks gather in a list of their own, which is then merged
  // with the renamed side list. Only the polygons of the set within the masks are visited.
  const Int maskCount = _hullMask.GetCount();
  Int leaving = 0;
  for (Int p = maskCount > 0 ? polygons.GetFirst() : InvalidIndex; p != InvalidIndex && p < maskCount;
       p = polygons.GetNext(static_cast<UInt32>(p)))
    leaving += std::popcount(static_cast<UInt32>(_hullMask[p]));
  BaseArray<MeshEdge> fromMask;
  BaseArray<MeshEdge> merged;
  RETURN_IF_ERROR(fromMask.EnsureCapacity(leaving));
  RETURN_IF_ERROR(merged.EnsureCapacity(_sideList.GetCount() + leaving));
  if (_dense && maskNeeded > maskCount)
    RETURN_IF_ERROR(_hullMask.Resize(maskNeeded));

  // Masks of the polygons in the set, each polygon's leaving segments in ascending order.
  for (Int polygon = maskCount > 0 ? polygons.GetFirst() : InvalidIndex; polygon != InvalidIndex && polygon < maskCount;
       polygon = polygons.GetNext(static_cast<UInt32>(polygon)))
  {
    const MeshValue p = static_cast<MeshValue>(polygon);
    UInt32 bits = _hullMask[p];
    _hullMask[p] = 0;
    const Int firstLeaving = fromMask.GetCount();
    for (; bits; bits &= bits - 1)
    {
      --_maskedCount;
      const MeshEdge renamed{p, 0,
                             ReversedSegment(mesh, MeshEdge{p, 0, static_cast<MeshValue>(std::countr_zero(bits))})};
      if (renamed._segment == MeshConstant::INVALID)
        continue;
      if (!IsMasked(renamed))
        static_cast<void>(fromMask.Append(renamed)); // the room is there
      else
      {
        _hullMask[p] = static_cast<UChar>(_hullMask[p] | (1u << renamed._segment));
        ++_maskedCount;
      }
    }
    std::sort(fromMask.GetFirst() + firstLeaving, fromMask.GetFirst() + fromMask.GetCount());
  }

  // The side list renamed in place, run by run of one polygon; a renamed run is sorted again.
  Int kept = 0;
  for (Int i = 0; i < _sideList.GetCount();)
  {
    const MeshValue p = _sideList[i]._polygon;
    const Bool reversed = polygons.Contains(p);
    const Int runStart = kept;
    for (; i < _sideList.GetCount() && _sideList[i]._polygon == p; ++i)
    {
      MeshEdge edge = _sideList[i];
      if (reversed)
      {
        edge._segment = ReversedSegment(mesh, edge);
        if (edge._segment == MeshConstant::INVALID)
          continue;
        if (IsMasked(edge))
        {
          _hullMask[p] = static_cast<UChar>(_hullMask[p] | (1u << edge._segment));
          ++_maskedCount;
          continue;
        }
      }
      _sideList[kept++] = edge;
    }
    if (reversed)
      std::sort(_sideList.GetFirst() + runStart, _sideList.GetFirst() + kept);
  }
  static_cast<void>(_sideList.Resize(kept));
  static_cast<void>(merged.Resize(kept + fromMask.GetCount(), COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  std::merge(_sideList.GetFirst(), _sideList.GetFirst() + kept, fromMask.GetFirst(),
             fromMask.GetFirst() + fromMask.GetCount(), merged.GetFirst());
  _sideList.Swap(merged);
  return OK;
}

MeshEdgeSelectionIterator MeshEdgeSelection::begin() const { return MeshEdgeSelectionIterator(this, false); }
MeshEdgeSelectionIterator MeshEdgeSelection::end() const { return MeshEdgeSelectionIterator(this, true); }

MeshEdgeSelectionIterator::MeshEdgeSelectionIterator(const MeshEdgeSelection* selection, Bool atEnd)
  : _selection(selection), _atEnd(atEnd)
{
  if (!_atEnd)
    _atEnd = !_selection->FindNext(nullptr, _edge);
}

MeshEdgeSelectionIterator& MeshEdgeSelectionIterator::operator++()
{
  if (!_atEnd)
  {
    const MeshEdge current = _edge;
    _atEnd = !_selection->FindNext(&current, _edge);
  }
  return *this;
}

} // namespace redov
