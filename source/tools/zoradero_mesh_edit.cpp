// ZoraderoMesh editing primitives: append copies, carry map values, move and exchange vertices.
#include <cstring>

#include "redov/core/string.h"
#include "redov/mesh/meshmapclass.h"
#include "tools/zoradero_mesh.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{
// True for a map of the vertex-index class: its value names the polygon-object point a vertex was
// made from, and a vertex made by the engine has none, so it keeps the default -1.
Bool IsVertexIndexMap(const MeshMap& map)
{
  static const Id vertexIndexClass(MESHMAPCLASS_VERTEXINDEX);
  return map.GetClass() && map.GetClass()->GetClassId() == vertexIndexClass;
}

// One map's part in the copies onto the offset vertices: its values as a plain array by vertex
// (valueSize bytes each), or null storage when they must be copied slot by slot.
struct OffsetMapCopy
{
  MeshMap* map;
  Byte* storage;
  std::size_t valueSize;
};

// True when some map of mesh has a sparse index.
Bool HasSparseMap(const MeshObjectInterface& mesh)
{
  for (Int m = 0; m < mesh.GetMeshMapCount(); ++m)
  {
    if (mesh.GetMeshMap(m)->HasSparseIndex())
      return true;
  }
  return false;
}
} // namespace

Result<void> ZoraderoMesh::AppendOffsetVertex(UInt32 vertex)
{
  RETURN_IF_ERROR(CheckMesh("AppendOffsetVertex"));
  if (Int(vertex) >= _vertexData.GetCount())
    return IllegalArgumentError(FormatString("ZoraderoMesh @: invalid vertex @", "AppendOffsetVertex", vertex));
  RETURN_IF_ERROR(_mesh->AppendVertex());
  return RecordVertexCopy(Int32(vertex), Int32(_mesh->GetVertexCount() - 1));
}

Result<void> ZoraderoMesh::RecordVertexCopy(Int32 vertex, Int32 copy)
{
  ZoraderoCopyList& copies = _vertexData[Int(vertex)]._copies;
  if (!copies.IsEmpty() && copies[0] == -1)
    copies[0] = copy;
  else
    RETURN_IF_ERROR(copies.Append(copy));
  return OK;
}

Result<void> ZoraderoMesh::AppendOffsetPolygon(UInt32 polygon)
{
  RETURN_IF_ERROR(CheckMesh("AppendOffsetPolygon"));
  if (Int(polygon) >= _polygonData.GetCount())
    return IllegalArgumentError(FormatString("ZoraderoMesh @: invalid polygon @", "AppendOffsetPolygon", polygon));
  RETURN_IF_ERROR(_mesh->AppendPolygon());
  return RecordOffsetPolygon(Int32(polygon), Int32(_mesh->GetPolygonCount() - 1));
}

Result<void> ZoraderoMesh::RecordOffsetPolygon(Int32 polygon, Int32 offsetPolygon)
{
  ZoraderoCopyList& copies = _polygonData[Int(polygon)]._copies;
  if (copies.IsEmpty())
    RETURN_IF_ERROR(copies.Append(offsetPolygon));
  else
    copies[0] = offsetPolygon;
  return OK;
}

Result<void> ZoraderoMesh::CopyMapSlot(MeshMap& map, Int32 source, Int32 target)
{
  if (map.GetSlotIndex(source) == MeshConstant::INVALID)
    return OK;
  if (map.GetSlotIndex(target) == MeshConstant::INVALID)
    RETURN_IF_ERROR(map.AddVertexSlot(target));
  ASSIGN_OR_RETURN(const ConstGenericVertex sourceSlot, map.GetVertex(source));
  ASSIGN_OR_RETURN(GenericVertex targetSlot, map.GetWritableVertex(target));
  return targetSlot.CopyFrom(sourceSlot);
}

Result<void> ZoraderoMesh::CopyMapSlots(Int32 source, Int32 target, Int firstMap)
{
  for (Int m = firstMap; m < _mesh->GetMeshMapCount(); ++m)
  {
    MeshMap& map = *_mesh->GetMeshMap(m);
    if (!IsVertexIndexMap(map))
      RETURN_IF_ERROR(CopyMapSlot(map, source, target));
  }
  return OK;
}

Result<void> ZoraderoMesh::CopyOffsetVertexValues(const BaseArray<Vector>& positions)
{
  // A sparse map may have to add a slot, which changes the map as a whole: then the copies run
  // serially, a vertex at a time.
  if (HasSparseMap(*_mesh))
  {
    for (const ZoraderoVertexData& record : _vertexData)
    {
      if (!record._selected)
        continue;
      RETURN_IF_ERROR(DuplicateVertex(record._vertex, record._copies[0]));
      RETURN_IF_ERROR(MoveVertex(record._copies[0], positions[record._vertex]));
    }
    return OK;
  }

  // Which maps are plain arrays is asked once, not per vertex. The positions (map 0) are not copied
  // when they are a plain array: each offset vertex takes its own position there.
  MeshMap& positionMap = *_mesh->GetMeshMap(0);
  Vector* positionStorage = positionMap.GetDataType() && positionMap.GetDataType()->size == sizeof(Vector)
                              ? static_cast<Vector*>(positionMap.GetWritableValueStorage())
                              : nullptr;
  BaseArray<OffsetMapCopy> maps;
  for (Int m = positionStorage ? 1 : 0; m < _mesh->GetMeshMapCount(); ++m)
  {
    MeshMap& map = *_mesh->GetMeshMap(m);
    if (IsVertexIndexMap(map))
      continue;
    Byte* storage = static_cast<Byte*>(map.GetWritableValueStorage());
    RETURN_IF_ERROR(maps.Append(OffsetMapCopy{&map, storage, storage ? map.GetDataType()->size : 0}));
  }

  // Each offset vertex writes only its own slots: blocks of records copy in parallel.
  return ZoraderoBlocks::ForEachBlock(_vertexData.GetCount(), [&](Int, Int from, Int to) -> Result<void> {
    for (Int i = from; i < to; ++i)
    {
      const ZoraderoVertexData& record = _vertexData[i];
      if (!record._selected)
        continue;
      const Int32 offsetVertex = record._copies[0];
      for (const OffsetMapCopy& copy : maps)
      {
        if (copy.storage)
          std::memcpy(copy.storage + std::size_t(offsetVertex) * copy.valueSize,
                      copy.storage + std::size_t(record._vertex) * copy.valueSize, copy.valueSize);
        else
          RETURN_IF_ERROR(CopyMapSlot(*copy.map, record._vertex, offsetVertex));
      }
      if (positionStorage)
        positionStorage[offsetVertex] = positions[record._vertex];
      else
        RETURN_IF_ERROR(positionMap.SetJoinedValueAs<Vector>(offsetVertex, positions[record._vertex]));
    }
    return OK;
  });
}

Result<void> ZoraderoMesh::DuplicateVertex(Int32 source, Int32 target)
{
  RETURN_IF_ERROR(CheckMesh("DuplicateVertex"));
  return CopyMapSlots(source, target, 0);
}

Result<void> ZoraderoMesh::DuplicateVertexAttributes(Int32 source, Int32 target)
{
  RETURN_IF_ERROR(CheckMesh("DuplicateVertexAttributes"));
  return CopyMapSlots(source, target, 1);
}

Result<void> ZoraderoMesh::MoveVertex(Int32 vertex, const Vector& position)
{
  RETURN_IF_ERROR(CheckMeshMaps("MoveVertex"));
  return _mesh->SetVertexPosition(vertex, position);
}

Result<void> ZoraderoMesh::ReplacePolygonVertex(UInt32 polygon, Int32 oldVertex, Int32 newVertex)
{
  RETURN_IF_ERROR(CheckMesh("ReplacePolygonVertex"));
  MeshPolygon* target = _mesh->GetPolygon(Int(polygon));
  MeshValue* vertices = target ? target->GetAllVertexPtr() : nullptr;
  if (!vertices)
    return NullptrError(FormatString(zoradero_build::THIS_BUILD.nullVertexMessage, "ReplacePolygonVertex"));
  const Int32 count = target->GetAllVertexCount();
  for (Int32 i = 0; i < count; ++i)
  {
    if (vertices[i] == MeshValue(oldVertex))
      vertices[i] = MeshValue(newVertex);
  }
  if (!target->IsNgon())
    return OK;
  ModelingContext context;
  return _mesh->TessellatePolygon(context, Int(polygon), 0);
}

Result<void> ZoraderoMesh::AppendPolygonVertex(UInt32 polygon, Int32 vertex, ZoraderoEdgePair edge)
{
  RETURN_IF_ERROR(CheckMesh("AppendPolygonVertex"));
  MeshPolygon* target = _mesh->GetPolygon(Int(polygon));
  if (!target)
    return IllegalArgumentError(FormatString("ZoraderoMesh @: invalid polygon @", "AppendPolygonVertex", polygon));
  Int32 outline = -1;
  const Int32 segment = target->FindEdge(MeshValue(edge.first), MeshValue(edge.second), outline);
  RETURN_IF_ERROR(target->InsertVertex(MeshValue(vertex), 1, segment, outline, false));
  ModelingContext context;
  return _mesh->TessellatePolygon(context, Int(polygon), 0);
}
