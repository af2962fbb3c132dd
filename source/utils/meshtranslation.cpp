/*
 * Implements MeshTranslation's lookups and builds its point split. BuildTranslationTable sets V
 * and P from the mesh's vertex count, then walks the position map twice through ForEachExtraGroup:
 * the first pass counts the extra points and the second numbers them from V. Each extra point is
 * stored both ways, point to pair in _extraPoints and pair to point in _extraPointMap, which
 * GetPointVertex and GetPoint read. GetPieceCount and GetPiece only read _polygonListStart and
 * _polygonList.
 */
#include "utils/meshtranslation.h"

using namespace redov;

void MeshTranslation::Reset()
{
  _meshVertexCount = 0;
  _pointCount = 0;
  _polygonTranslate.Reset();
  _edgeTranslate.Reset();
  _polygonListStart.Reset();
  _polygonList.Reset();
  _extraPoints.Reset();
  _extraPointMap.Reset();
}

Int32 MeshTranslation::GetPieceCount(UInt32 meshPolygon) const
{
  const Int meshPolygonCount = _polygonListStart.GetCount();
  const Int index = meshPolygon;
  DebugAssert(index < meshPolygonCount);
  if (index >= meshPolygonCount)
    return 0;
  const Int start = _polygonListStart[index];
  // The last mesh polygon's pieces end at _objectPolygonCount. For example, with starts {0, 2, 5}
  // and a count of 6, polygon 2 has one piece and polygon 1 has three.
  const Int next = index + 1 < meshPolygonCount ? Int(_polygonListStart[index + 1]) : Int(_objectPolygonCount);
  // Clipping to _polygonList keeps a larger end from counting pieces the list does not hold.
  const Int end = next < _polygonList.GetCount() ? next : _polygonList.GetCount();
  return end > start ? static_cast<Int32>(end - start) : 0;
}

UInt32 MeshTranslation::GetPiece(UInt32 meshPolygon, Int32 piece) const
{
  if (piece < 0 || piece >= GetPieceCount(meshPolygon))
    return kTranslateNone;
  // The check above ensures that meshPolygon has a list start and that start + piece lies below
  // the clipped end.
  return _polygonList[Int(_polygonListStart[meshPolygon]) + piece];
}

Int32 MeshTranslation::GetPoint(const VertexEntry& pair) const
{
  if (pair.vertex >= static_cast<UInt32>(_meshVertexCount) || _meshVertexCount < 0)
    return -1;
  // Entry 0 is the vertex's own group, so its point keeps the vertex's number.
  if (pair.entry == 0)
    return static_cast<Int32>(pair.vertex);
  const Int32* value = _extraPointMap.Find(pair);
  DebugAssert(value != nullptr);
  return value ? *value : -1;
}

UInt32 MeshTranslation::GetPointVertex(UInt32 point) const
{
  if (_meshVertexCount < 0)
    return kTranslateNone;
  const UInt32 vertexCount = static_cast<UInt32>(_meshVertexCount);
  if (point < vertexCount)
    return point;
  // For example, with V = 10 and P = 13, point 12 is extra point 2 of 3 and is read from
  // _extraPoints[2].
  const Int extra = Int(point) - Int(vertexCount);
  const Int extraCount = Int(_pointCount) - Int(vertexCount);
  // Both bounds are checked, so a P that is out of step with _extraPoints reads nothing past the
  // array.
  if (extra >= extraCount || extra >= _extraPoints.GetCount())
    return kTranslateNone;
  return VertexEntry::Unpack(_extraPoints[extra]).vertex;
}

namespace
{

// Calls visit(vertex, entry) for every entry j >= 1 of a disjoint slot of positionMap that starts a
// group of its own (is not joined to entry j - 1), vertices ascending; vertices without a slot are
// skipped. Both passes of BuildTranslationTable walk the map through this one loop so they agree.
template <typename VISIT>
Result<void> ForEachExtraGroup(const MeshObjectInterface& mesh, const MeshMap& positionMap, VISIT&& visit)
{
  const Int vertexCount = mesh.GetVertexCount();
  for (Int v = 0; v < vertexCount; ++v)
  {
    // In a sparse map, a vertex whose slot index is INVALID has no values.
    if (positionMap.HasSparseIndex() && positionMap.GetSlotIndex(v) == MeshConstant::INVALID)
      continue;
    const Result<ConstGenericVertex> slot = positionMap.GetVertex(v);
    // A vertex that is not disjoint shares one value among its corners and so adds no point;
    // failed lookups are skipped the same way.
    if (slot.IsError() || !slot->IsDisjoint())
      continue;
    const Int entryCount = slot->GetEntryCount();
    for (Int j = 1; j < entryCount; ++j)
    {
      // An entry joined to entry j - 1 belongs to that group and gets no point of its own.
      if (!slot->GetJoined(j))
        RETURN_IF_ERROR(visit(static_cast<UInt32>(v), static_cast<UInt32>(j)));
    }
  }
  return OK;
}

} // namespace

Result<void> BuildTranslationTable(MeshTranslation& translation, const MeshObjectInterface& mesh,
                                   const MeshMap& positionMap)
{
  const Int32 vertexCount = static_cast<Int32>(mesh.GetVertexCount());
  translation._meshVertexCount = vertexCount;
  translation._pointCount = vertexCount;
  translation._extraPoints.Reset();
  translation._extraPointMap.Reset();
  // Without disjoint values every group is a vertex, so P stays V.
  if (!positionMap.DisjointAllowed())
    return OK;

  Int32 pointCount = vertexCount;
  const auto countPoint = [&pointCount](UInt32, UInt32) -> Result<void> {
    ++pointCount;
    return OK;
  };
  RETURN_IF_ERROR(ForEachExtraGroup(mesh, positionMap, countPoint));
  // The array is sized from the count of the first pass before the second pass writes into it by
  // index.
  RETURN_IF_ERROR(translation._extraPoints.Resize(pointCount - vertexCount));

  Int32 nextPoint = vertexCount;
  const auto numberPoint = [&](UInt32 vertex, UInt32 entry) -> Result<void> {
    const VertexEntry pair{vertex, entry};
    // For example, with V = 4, if the first group is vertex 1 entry 2, it becomes point 4 and is
    // stored as _extraPoints[0].
    translation._extraPoints[nextPoint - vertexCount] = pair.Pack();
    RETURN_IF_ERROR(translation._extraPointMap.Set(pair, nextPoint));
    ++nextPoint;
    return OK;
  };
  RETURN_IF_ERROR(ForEachExtraGroup(mesh, positionMap, numberPoint));
  // P is set only after both passes succeed. On failure it stays V, although the tables may be
  // partly filled.
  translation._pointCount = pointCount;
  return OK;
}
