// ZoraderoMesh::GenerateOffset: offset vertices, border records, parallel borders, offset polygons.
#include <algorithm>

#include "redov/core/string.h"
#include "tools/zoradero_mesh.h"
#include "tools/zoradero_utils.h"
#include "zoradero_build.h"

using namespace redov;

Result<void> ZoraderoMesh::GenerateOffset(Bool createOffsetPolygons, Bool forceParallelBorders, Bool parallelExtrude)
{
  RETURN_IF_ERROR(CheckMeshMaps("GenerateOffset"));
  ModelingContext context;

  // One common direction: the mean of the unit normals of all polygons, not normalised again.
  const Int polygonCount = _mesh->GetPolygonCount();
  if (parallelExtrude && polygonCount > 0)
  {
    Vector sum;
    for (Int p = 0; p < polygonCount; ++p)
      sum += _mesh->CalculatePolygonNormal(p, true, 0);
    _direction = sum * (1.0 / Float64(polygonCount));
  }

  Bool anyProcessed = false;
  for (const ZoraderoVertexData& record : _vertexData)
    anyProcessed = anyProcessed || record._selected;

  // Without a processed vertex there is nothing to offset: the mesh is only re-initialised.
  if (anyProcessed)
  {
    BaseArray<Vector> positions;
    RETURN_IF_ERROR(ComputeOffsetVertices(_offset, _direction, positions));

    RETURN_IF_ERROR(ReserveOffsetElements());
    RETURN_IF_ERROR(AppendOffsetVertices(positions, context));
    positions.Free();

    RETURN_IF_ERROR(InitBorderData());
    if (forceParallelBorders && !_borderData.IsEmpty())
      RETURN_IF_ERROR(CorrectParallelBorders());
    if (createOffsetPolygons)
    {
      RETURN_IF_ERROR(GenerateOffsetPolygons());
      RETURN_IF_ERROR(RenameOffsetPolygonEntries());
    }
  }
  return _deferPolygonLists ? Result<void>(OK) : _mesh->Initialize();
}

Result<void> ZoraderoMesh::ReserveOffsetElements()
{
  // Growing the mesh's arrays once to their final size spares the copies of repeated growth.
  Int vertices = 0;
  for (const ZoraderoVertexData& record : _vertexData)
    vertices += record._selected ? 1 : 0;
  const Int vertexCount = _mesh->GetVertexCount() + vertices;
  for (Int m = 0; m < _mesh->GetMeshMapCount(); ++m)
    RETURN_IF_ERROR(_mesh->GetMeshMap(m)->Reserve(vertexCount));
  return _mesh->_vertexPolygonList.Starts().EnsureCapacity(vertexCount + 1);
}

Result<void> ZoraderoMesh::AppendOffsetVertices(const BaseArray<Vector>& positions, ModelingContext& context)
{
  // The offset vertices are appended at once, numbered in record order.
  Int processed = 0;
  for (const ZoraderoVertexData& record : _vertexData)
    processed += record._selected ? 1 : 0;
  ASSIGN_OR_RETURN(const MeshValue first, _mesh->AppendVertices(processed, 0, context));
  Int32 next = Int32(first);
  for (const ZoraderoVertexData& record : _vertexData)
  {
    if (record._selected)
      RETURN_IF_ERROR(RecordVertexCopy(record._vertex, next++));
  }

  // Each offset vertex takes its source's map values and its own position.
  return CopyOffsetVertexValues(positions);
}

Result<void> ZoraderoMesh::GenerateOffsetPolygons()
{
  // The offset polygons are appended at once, numbered in record order.
  Int processed = 0;
  for (const ZoraderoPolygonData& record : _polygonData)
    processed += record._selected ? 1 : 0;
  // Room for a cap per border record as well: the caps then follow without moving every polygon.
  RETURN_IF_ERROR(
    _mesh->_polygonStructure.EnsureCapacity(_mesh->GetPolygonCount() + processed + _borderData.GetCount()));
  ASSIGN_OR_RETURN(const MeshValue first, _mesh->AppendPolygons(processed, 0));
  Int32 next = Int32(first);
  for (const ZoraderoPolygonData& record : _polygonData)
  {
    if (record._selected)
      RETURN_IF_ERROR(RecordOffsetPolygon(record._polygon, next++));
  }

  // The offset vertex of every vertex record side by side: the corners of a scrambled mesh then read
  // a small dense array instead of scattered records.
  BaseArray<Int32> offsetVertices;
  RETURN_IF_ERROR(GatherOffsetVertices(offsetVertices));

  // Each offset polygon is made from its source alone: blocks of records fill them in parallel, in
  // index order (the records, the sources and the offset polygons stream).
  const Int32 vertexRecordCount = Int32(offsetVertices.GetCount());
  const Int recordCount = _polygonData.GetCount();
  const Result<void> filled = ZoraderoBlocks::ForEachBlock(recordCount, [&](Int, Int from, Int to) -> Result<void> {
    ModelingContext blockContext;
    for (Int k = from; k < to; ++k)
    {
      const ZoraderoPolygonData& record = _polygonData[k];
      if (!record._selected)
        continue;
      const UInt32 source = UInt32(record._polygon);
      const Int offsetIndex = record._copies[0];
      MeshPolygon& offsetPolygon = *_mesh->GetPolygon(offsetIndex);
      const MeshPolygon& sourcePolygon = *_mesh->GetPolygon(Int(source));
      RETURN_IF_ERROR(offsetPolygon.CopyFrom(sourcePolygon));
      MeshValue* vertices = offsetPolygon.GetAllVertexPtr();
      if (!vertices)
      {
        if constexpr (zoradero_build::HOST_API == 20017)
          return NullptrError("ZoraderoMesh: invalid MeshValue pointer");
        return NullptrError(
          FormatString("ZoraderoMesh @: GetAllVertexPtr failed for polygon @", "GenerateOffset", source));
      }
      const Int32 count = sourcePolygon.GetAllVertexCount();
      for (Int32 i = 0; i < count; ++i)
      {
        const Int32 vertex = Int32(vertices[i]);
        vertices[i] = MeshValue(vertex >= 0 && vertex < vertexRecordCount ? offsetVertices[vertex] : -1);
      }
      if (sourcePolygon.IsNgon())
        RETURN_IF_ERROR(_mesh->TessellatePolygon(blockContext, offsetIndex, 0));
    }
    return OK;
  });
  RETURN_IF_ERROR(filled);

  // A corner split by the parallel-border correction puts its new vertex into the offset polygon on the
  // offset copy of the border edge, beside the offset vertex it took the place of in the cap: the
  // polygons around that offset vertex keep it, and the step between the two is the side of the cap
  // across the corner. The edge from a' to b' may hold a new vertex at each end: a's first, then b's.
  for (const ZoraderoBorderData& border : _borderData)
  {
    const Int32 offsetPolygon = GetOffsetPolygon(UInt32(border._polygon));
    if (offsetPolygon < 0)
      continue;
    const Int32 offsetA = border._baseVertices[1];
    const Int32 offsetB = border._baseVertices[2];
    const Int32 atA = Int32(border._vertices[1]);
    const Int32 atB = Int32(border._vertices[2]);
    if (atA != offsetA)
      RETURN_IF_ERROR(AppendPolygonVertex(UInt32(offsetPolygon), atA, std::minmax(offsetA, offsetB)));
    if (atB != offsetB)
      RETURN_IF_ERROR(AppendPolygonVertex(UInt32(offsetPolygon), atB, std::minmax(atA, offsetB)));
  }
  return OK;
}

Result<void> ZoraderoMesh::GatherOffsetVertices(BaseArray<Int32>& offsetVertices) const
{
  const Int recordCount = _vertexData.GetCount();
  RETURN_IF_ERROR(offsetVertices.Resize(recordCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  return ZoraderoBlocks::ForEachBlock(recordCount, [&](Int, Int from, Int to) -> Result<void> {
    for (Int i = from; i < to; ++i)
      offsetVertices[i] = _vertexData[i]._copies[0];
    return OK;
  });
}

Result<void> ZoraderoMesh::RenameOffsetPolygonEntries()
{
  // Every vertex from _vertexCount on was made by the engine from a source vertex, whose per-polygon
  // entries name source polygons; the offset polygons take their place.
  const Int vertexCount = _mesh->GetVertexCount();
  for (Int m = 0; m < _mesh->GetMeshMapCount(); ++m)
  {
    MeshMap& map = *_mesh->GetMeshMap(m);
    if (!map.DisjointAllowed())
      continue;
    // Each vertex owns its slot: blocks of vertices rename in parallel.
    const Result<void> renamed =
      ZoraderoBlocks::ForEachBlock(vertexCount - _vertexCount, [&](Int, Int from, Int to) -> Result<void> {
        for (Int vertex = _vertexCount + from; vertex < _vertexCount + to; ++vertex)
        {
          if (map.GetSlotIndex(vertex) == MeshConstant::INVALID)
            continue;
          ASSIGN_OR_RETURN(GenericVertex slot, map.GetWritableVertex(vertex));
          for (Int entry = 0; entry < slot.GetEntryCount(); ++entry)
          {
            const Int32 offsetPolygon = GetOffsetPolygon(slot.GetPolygonIndexAtIndex(entry));
            if (offsetPolygon >= 0)
              RETURN_IF_ERROR(slot.SetPolygonIndexAtIndex(entry, MeshValue(offsetPolygon)));
          }
        }
        return OK;
      });
    RETURN_IF_ERROR(renamed);
  }
  return OK;
}
