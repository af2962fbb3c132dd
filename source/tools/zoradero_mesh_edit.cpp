// ZoraderoMesh editing primitives: append copies, carry map values, move and exchange vertices.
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
