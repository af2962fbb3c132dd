// ZoraderoMesh::GenerateCaps: one cap polygon per border record, joining the source edge to its offset.
#include <algorithm>

#include "tools/zoradero_mesh.h"

using namespace redov;

// Fills an already appended polygon with the record's corners and returns its tessellation result;
// a record of four or fewer vertices needs no tessellation and returns at once.
Result<void> ZoraderoMesh::BuildCapPolygon(ModelingContext& context, const ZoraderoBorderData& record,
                                           MeshValue capPolygon)
{
  MeshPolygon& cap = *_mesh->GetPolygon(Int(capPolygon));
  const Int vertexCount = record._vertices.GetCount();
  // Only the first four vertices make the simple polygon; with six vertices, for example, entries
  // 4 and 5 come in only through the insertions below.
  RETURN_IF_ERROR(cap.InitSimple(std::min<Int>(vertexCount, 4), record._vertices.GetFirst()));
  if (vertexCount <= 4)
    return OK;
  // Vertices of split neighbour corners go onto the cap edge they were recorded with.
  for (const ZoraderoBorderInsertion& insertion : record._insertions)
  {
    Int32 outline = -1;
    // FindEdge reports both the edge segment and its outline, and InsertVertex needs both to place
    // the vertex.
    const Int32 segment = cap.FindEdge(MeshValue(insertion._edgeVertex1), MeshValue(insertion._edgeVertex2), outline);
    RETURN_IF_ERROR(cap.InsertVertex(record._vertices[insertion._position], 1, segment, outline, false));
  }
  return _mesh->TessellatePolygon(context, Int(capPolygon), 0);
}

Result<void> ZoraderoMesh::GenerateCaps()
{
  RETURN_IF_ERROR(CheckMeshMaps("GenerateCaps"));
  ModelingContext context;
  // A zero cap count means no caps exist yet; later calls rebuild each record's stored cap polygon
  // in place.
  if (_capCount == 0)
  {
    RETURN_IF_ERROR(_mesh->_polygonStructure.EnsureCapacity(_mesh->GetPolygonCount() + _borderData.GetCount()));
    for (ZoraderoBorderData& record : _borderData)
    {
      RETURN_IF_ERROR(_mesh->AppendPolygon());
      const MeshValue capPolygon = MeshValue(_mesh->GetPolygonCount() - 1);
      record.SetCapPolygon(Int32(capPolygon));
      RETURN_IF_ERROR(BuildCapPolygon(context, record, capPolygon));
    }
    _capCount = Int32(_borderData.GetCount());
  }
  else
  {
    for (const ZoraderoBorderData& record : _borderData)
      RETURN_IF_ERROR(BuildCapPolygon(context, record, MeshValue(record._capPolygon)));
  }
  // With deferred polygon lists, the mesh is not reinitialized here.
  return _deferPolygonLists ? Result<void>(OK) : _mesh->Initialize();
}
