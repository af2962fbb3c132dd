#include "redov/mesh/meshobject.h"

namespace redov
{

// Error unless the set's indices are below count.
static Result<void> CheckIndices(const IndexSet& indices, Int count, const char* function)
{
  if (!indices.IsEmpty() && indices.GetLast() >= count)
    return IllegalArgumentError(FormatString("@: polygon @ out of range", function, indices.GetLast()));
  return OK;
}

Result<void> MeshObjectInterface::RemovePolygons(ModelingContext& context, const IndexSet& polygons,
                                                 Bool removeVertices)
{
  if (context._mesh && context._mesh != this)
    return IllegalStateError("MeshObjectInterface::RemovePolygons: the context holds removals of another mesh");
  RETURN_IF_ERROR(CheckIndices(polygons, GetPolygonCount(), "MeshObjectInterface::RemovePolygons"));
  context._mesh = this;
  for (UInt32 p : polygons)
  {
    RETURN_IF_ERROR(context._removedPolygons.Insert(p));
    if (!removeVertices)
      continue;
    const MeshPolygon& polygon = _polygonStructure[p];
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
      RETURN_IF_ERROR(context._vertexCandidates.Insert(vertices[i]));
  }
  return OK;
}

// Renames every vertex index of a polygon (full list and tessellation entries) through newVertex;
// entry indices at or beyond vertexCount become INVALID.
static void RenamePolygonVertices(MeshPolygon& polygon, const MeshValue* newVertex, Int vertexCount)
{
  MeshValue* vertices = polygon.GetAllVertexPtr();
  for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
    vertices[i] = newVertex[vertices[i]];
  MeshValue* entries = polygon.GetTessellationPtr();
  const Int32 entryValues = entries ? 4 * polygon.GetTessellationPolygonCount(true) : 0;
  for (Int32 i = 0; i < entryValues; ++i)
    entries[i] = entries[i] < static_cast<MeshValue>(vertexCount) ? newVertex[entries[i]] : MeshConstant::INVALID;
}

Result<void> MeshObjectInterface::Compact(ModelingContext& context, Bool removeIsolatedVertices,
                                          MeshCompactCallback* callback)
{
  if (context._mesh && context._mesh != this)
    return IllegalStateError("MeshObjectInterface::Compact: the context holds removals of another mesh");
  if (!context.HasQueuedRemovals() && !removeIsolatedVertices)
  {
    context.Clear();
    return OK;
  }
  const Int vertexCount = GetVertexCount();
  const Int polygonCount = GetPolygonCount();
  // A map that does not cover every vertex could not be renumbered with the rest: refuse before any change.
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
  {
    if (_meshMap[m].GetVertexCount() != vertexCount)
      return IllegalStateError(FormatString("MeshObjectInterface::Compact: map @ covers @ vertices of @", m,
                                            _meshMap[m].GetVertexCount(), vertexCount));
  }

  // Every allocation comes first, so that nothing is changed when one fails.
  BaseArray<MeshValue> newPolygon;
  BaseArray<MeshValue> newVertex;
  BaseArray<MeshValue> scratch;
  BaseArray<UInt32> cursor;
  RETURN_IF_ERROR(cursor.Resize(vertexCount + 1));
  RETURN_IF_ERROR(newPolygon.Resize(polygonCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(newVertex.Resize(vertexCount));
  Int scratchCount = 0;
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
    scratchCount = _meshMap[m].GetSlotCount() > scratchCount ? _meshMap[m].GetSlotCount() : scratchCount;
  RETURN_IF_ERROR(scratch.Resize(scratchCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));

  // Polygons that stay, and the vertices they use (newVertex holds 1 for a used vertex first).
  Int keptPolygons = 0;
  Int keptCorners = 0;
  for (Int p = 0; p < polygonCount; ++p)
  {
    if (context._removedPolygons.Contains(static_cast<UInt32>(p)))
    {
      newPolygon[p] = MeshConstant::INVALID;
      continue;
    }
    newPolygon[p] = static_cast<MeshValue>(keptPolygons++);
    const MeshPolygon& polygon = _polygonStructure[p];
    keptCorners += polygon.GetAllVertexCount();
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
    {
      if (vertices[i] >= static_cast<MeshValue>(vertexCount))
        return IllegalStateError(
          FormatString("MeshObjectInterface::Compact: polygon @ uses vertex @ of @", p, vertices[i], vertexCount));
      newVertex[vertices[i]] = 1;
    }
  }
  RETURN_IF_ERROR(_vertexPolygonList.Entries().EnsureCapacity(keptCorners));
  RETURN_IF_ERROR(_vertexPolygonList.Starts().EnsureCapacity(vertexCount + 1));
  Int keptVertices = 0;
  for (Int v = 0; v < vertexCount; ++v)
  {
    const Bool used = newVertex[v] != 0;
    const Bool removed =
      !used && (removeIsolatedVertices || context._vertexCandidates.Contains(static_cast<UInt32>(v)));
    newVertex[v] = removed ? MeshConstant::INVALID : static_cast<MeshValue>(keptVertices++);
  }

  // Apply: polygons move down in order with their vertex indices renamed.
  for (Int p = 0; p < polygonCount; ++p)
  {
    if (newPolygon[p] == MeshConstant::INVALID)
      continue;
    RenamePolygonVertices(_polygonStructure[p], newVertex.GetFirst(), vertexCount);
    if (newPolygon[p] != static_cast<MeshValue>(p))
      _polygonStructure[newPolygon[p]] = std::move(_polygonStructure[p]);
  }
  static_cast<void>(_polygonStructure.Resize(keptPolygons));
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
    RETURN_IF_ERROR(_meshMap[m].Compact(newVertex.GetFirst(), vertexCount, keptVertices, newPolygon.GetFirst(),
                                        polygonCount, scratch));
  for (Int s = 0; s < _vertexSelection.GetCount(); ++s)
    RETURN_IF_ERROR(
      _vertexSelection[s].Renumber(newVertex.GetFirst(), vertexCount, newPolygon.GetFirst(), polygonCount));
  for (Int s = 0; s < _edgeSelection.GetCount(); ++s)
    RETURN_IF_ERROR(_edgeSelection[s].Renumber(newPolygon.GetFirst(), polygonCount));
  for (Int s = 0; s < _polygonSelection.GetCount(); ++s)
    RETURN_IF_ERROR(_polygonSelection[s].Renumber(newPolygon.GetFirst(), polygonCount));
  context.Clear();

  // The polygon lists: one list per remaining vertex, rebuilt in the room reserved above.
  static_cast<void>(_vertexPolygonList.Starts().Resize(keptVertices + 1));
  RETURN_IF_ERROR(RebuildPolygonLists(cursor));
  if (callback)
    return callback->Renumbered(newVertex, newPolygon);
  return OK;
}

Result<void> MeshObjectInterface::ReverseOutlines(ModelingContext& context, const IndexSet& polygons)
{
  static_cast<void>(context);
  RETURN_IF_ERROR(CheckIndices(polygons, GetPolygonCount(), "MeshObjectInterface::ReverseOutlines"));
  // Segments are renamed from the outlines as they are now; reversing keeps every outline's length.
  for (Int e = 0; e < _edgeSelection.GetCount(); ++e)
    RETURN_IF_ERROR(_edgeSelection[e].ReverseSegments(*this, polygons));
  for (UInt32 p : polygons)
    _polygonStructure[p].Reverse();
  return OK;
}

} // namespace redov
