// ZoraderoMesh finishing steps: normal reversal, output selections, removal of the source.
#include "redov/core/string.h"
#include "tools/zoradero_mesh.h"
#include "zoradero_build.h"

using namespace redov;

// Shared by the three Reverse*Normals steps: an empty set returns OK without touching the mesh,
// otherwise the whole set is handed to the mesh's ReverseOutlines in one call with a fresh
// ModelingContext.
Result<void> ZoraderoMesh::ReversePolygons(const IndexSet& polygons)
{
  if (polygons.IsEmpty())
    return OK;
  ModelingContext context;
  return _mesh->ReverseOutlines(context, polygons);
}

Result<void> ZoraderoMesh::ReverseSourceNormals()
{
  RETURN_IF_ERROR(CheckMesh("ReverseSourceNormals"));
  // The source polygons are those whose record is marked processed, so this reverses the originals
  // and not their copies.
  ASSIGN_OR_RETURN(const IndexSet polygons, GetSelectedPolygons());
  return ReversePolygons(polygons);
}

Result<void> ZoraderoMesh::ReverseOffsetNormals()
{
  RETURN_IF_ERROR(CheckMesh("ReverseOffsetNormals"));
  IndexSet polygons;
  for (const ZoraderoPolygonData& record : _polygonData)
  {
    // An unprocessed record yields -1, and so does a processed one whose record has no copy yet
    // (GetOffsetPolygon returns -1 on an empty copy list); both are skipped.
    const Int32 offsetPolygon = record._selected ? GetOffsetPolygon(UInt32(record._polygon)) : -1;
    if (offsetPolygon >= 0)
      RETURN_IF_ERROR(polygons.Insert(UInt32(offsetPolygon)));
  }
  return ReversePolygons(polygons);
}

Result<void> ZoraderoMesh::ReverseCapNormals()
{
  RETURN_IF_ERROR(CheckMesh("ReverseCapNormals"));
  IndexSet polygons;
  for (const ZoraderoBorderData& record : _borderData)
  {
    if (record.HasCapPolygon())
      RETURN_IF_ERROR(polygons.Insert(UInt32(record._capPolygon)));
  }
  return ReversePolygons(polygons);
}

// Reads only _borderData, so it needs no mesh check; if one Select fails, the caps selected before
// it stay selected.
Result<void> ZoraderoMesh::SelectCapPolygons(MeshPolygonSelection& selection) const
{
  for (const ZoraderoBorderData& record : _borderData)
  {
    if (record.HasCapPolygon())
      RETURN_IF_ERROR(selection.Select(MeshValue(record._capPolygon)));
  }
  return OK;
}

// Fails with an empty-message IllegalStateError when there is no mesh, no such polygon, or no
// segment from a to b in it; on success the edge names the polygon, the outline FindEdge reported
// and the segment index.
Result<void> ZoraderoMesh::FindPolygonEdge(MeshValue a, MeshValue b, MeshValue polygon, MeshEdge& edge) const
{
  const MeshPolygon* target = _mesh ? _mesh->GetPolygon(Int(polygon)) : nullptr;
  Int32 outline = -1;
  const Int32 segment = target ? target->FindEdge(a, b, outline) : -1;
  if (segment < 0)
    return IllegalStateError("");
  edge = MeshEdge{polygon, outline, MeshValue(segment)};
  return OK;
}

// Dereferences _mesh, so the caller must have checked it; false when either end vertex or the
// polygon has no offset copy, or when the copied polygon has no edge between the two offset
// vertices.
Bool ZoraderoMesh::GetOffsetEdge(const MeshEdge& sourceEdge, MeshEdge& offsetEdge) const
{
  const Result<MeshVertexPair> ends = sourceEdge.GetVertices(*_mesh);
  if (ends.IsError())
    return false;
  const Int32 offsetA = GetOffsetVertex(Int32(ends->_first));
  const Int32 offsetB = GetOffsetVertex(Int32(ends->_second));
  const Int32 offsetPolygon = GetOffsetPolygon(sourceEdge._polygon);
  if (offsetA < 0 || offsetB < 0 || offsetPolygon < 0)
    return false;
  return FindPolygonEdge(MeshValue(offsetA), MeshValue(offsetB), MeshValue(offsetPolygon), offsetEdge).IsOk();
}

Result<void> ZoraderoMesh::UpdateMeshSelection(Bool sourceSelection, Bool offsetSelection, Bool capSelection)
{
  RETURN_IF_ERROR(CheckMesh("UpdateMeshSelection"));
  BaseArray<MeshValue> sourceVertices;
  BaseArray<MeshValue> sourcePolygons;
  BaseArray<MeshEdge> sourceEdges;
  BaseArray<MeshEdge> offsetEdges;

  // 1. Vertices: the offset vertex of every selected source vertex.
  if (MeshVertexSelection* vertices = _mesh->GetVertexSelection(0))
  {
    // Stops at the first index at or past _vertexCount, so vertices appended by the offset are
    // never taken as sources; no index after that one is visited.
    for (UInt32 v : *vertices)
    {
      if (Int(v) >= _vertexCount)
        break;
      RETURN_IF_ERROR(sourceVertices.Append(v));
    }
    // Sources are gathered before anything is selected so the selection is not changed while it is
    // iterated; the list is kept even without offsetSelection because step 4 deselects from it.
    for (MeshValue v : sourceVertices)
    {
      const Int32 offsetVertex = GetOffsetVertex(Int32(v));
      if (offsetSelection && offsetVertex >= 0)
        RETURN_IF_ERROR(vertices->Select(MeshValue(offsetVertex)));
    }
  }

  // 2. Polygons: the offset polygon of every selected processed polygon, and its caps.
  if (MeshPolygonSelection* polygons = _mesh->GetPolygonSelection(0))
  {
    for (UInt32 p : *polygons)
    {
      if (Int(p) >= _polygonCount)
        break;
      RETURN_IF_ERROR(sourcePolygons.Append(p));
    }
    for (MeshValue p : sourcePolygons)
    {
      const Bool processed = IsProcessedPolygon(Int(p));
      const Int32 offsetPolygon = GetOffsetPolygon(p);
      if (offsetSelection && processed && offsetPolygon >= 0)
        RETURN_IF_ERROR(polygons->Select(MeshValue(offsetPolygon)));
      // Caps are added only for processed polygons, since only those have border records.
      if (!capSelection || !processed)
        continue;
      Int first = 0;
      Int end = 0;
      // Gives the half-open range [first, end) of the border records belonging to polygon p.
      GetPolygonRecords(Int(p), first, end);
      for (Int r = first; r < end; ++r)
      {
        if (_borderData[r].HasCapPolygon())
          RETURN_IF_ERROR(polygons->Select(MeshValue(_borderData[r]._capPolygon)));
      }
    }
  }

  // 3. Edges: the offset edge of every selected edge that has one.
  if (MeshEdgeSelection* edges = _mesh->GetEdgeSelection(0))
  {
    for (const MeshEdge& edge : *edges)
    {
      RETURN_IF_ERROR(sourceEdges.Append(edge));
      MeshEdge offsetEdge;
      // Offset edges are collected first and selected after the loop, so the edge selection is not
      // changed while it is iterated.
      if (offsetSelection && GetOffsetEdge(edge, offsetEdge))
        RETURN_IF_ERROR(offsetEdges.Append(offsetEdge));
    }
    for (const MeshEdge& edge : offsetEdges)
      RETURN_IF_ERROR(edges->Select(edge));
  }

  // 4. Source: drop the source elements from the current selections.
  if (!sourceSelection)
  {
    if (MeshVertexSelection* vertices = _mesh->GetVertexSelection(0))
    {
      for (MeshValue v : sourceVertices)
        vertices->Deselect(v);
    }
    if (MeshPolygonSelection* polygons = _mesh->GetPolygonSelection(0))
    {
      for (MeshValue p : sourcePolygons)
        polygons->Deselect(p);
    }
    if (MeshEdgeSelection* edges = _mesh->GetEdgeSelection(0))
    {
      for (const MeshEdge& edge : sourceEdges)
        edges->Deselect(edge);
    }
  }

  // 5. Every cap polygon goes into polygon selection slot 2.
  const Int selectionCount = _mesh->GetPolygonSelectionCount();
  if (selectionCount < 2)
    return IllegalStateError(
      FormatString(zoradero_build::THIS_BUILD.wrongSelectionCountMessage, "UpdateMeshSelection"));
  MeshPolygonSelection* capSlot = nullptr;
  // With exactly two selections, indices 0 and 1, a new one is appended to serve as slot 2; with
  // three or more, the existing slot 2 is reused and its earlier contents stay.
  if (selectionCount == 2)
  {
    ASSIGN_OR_RETURN(capSlot, _mesh->AppendPolygonSelection());
  }
  else
    capSlot = _mesh->GetPolygonSelection(2);
  return SelectCapPolygons(*capSlot);
}

Result<void> ZoraderoMesh::DeleteSource()
{
  RETURN_IF_ERROR(CheckMesh("DeleteSource"));
  ASSIGN_OR_RETURN(const IndexSet polygons, GetSelectedPolygons());
  ModelingContext context;
  // Removes every processed source polygon, then compacts the mesh so the freed elements go.
  RETURN_IF_ERROR(_mesh->RemovePolygons(context, polygons, true));
  return _mesh->Compact(context, false, nullptr);
}

// Unlike UpdateMeshSelection, this always appends a new polygon selection for the caps rather than
// reusing slot 2.
Result<void> ZoraderoMesh::AddCapSelection()
{
  RETURN_IF_ERROR(CheckMesh("AddCapSelection"));
  ASSIGN_OR_RETURN(MeshPolygonSelection * capSlot, _mesh->AppendPolygonSelection());
  return SelectCapPolygons(*capSlot);
}
