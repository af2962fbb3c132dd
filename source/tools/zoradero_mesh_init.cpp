// ZoraderoMesh set-up: records of the source vertices and polygons, the processed marks, lookups.
#include <cmath>

#include "redov/core/string.h"
#include "tools/zoradero_mesh.h"
#include "zoradero_build.h"

using namespace redov;

std::atomic<Int> g_zoraderoBlockSize{1024};

// Every step begins with this check; the step name is formatted into the build's error message.
Result<void> ZoraderoMesh::CheckMesh(const char* step) const
{
  if (!_mesh)
    return IllegalStateError(FormatString(zoradero_build::THIS_BUILD.missingMeshMessage, step));
  return OK;
}

// Steps that read positions need at least one mesh map, since map 0 holds the vertex positions.
Result<void> ZoraderoMesh::CheckMeshMaps(const char* step) const
{
  RETURN_IF_ERROR(CheckMesh(step));
  if (_mesh->GetMeshMapCount() == 0)
    return UnknownError(FormatString(zoradero_build::THIS_BUILD.noMeshMapsMessage, step));
  return OK;
}

namespace
{
// Marks polygon and every vertex of it (holes included) as processed.
void MarkProcessed(const MeshPolygon& polygon, ZoraderoPolygonData& polygonRecord,
                   BaseArray<ZoraderoVertexData>& vertexData)
{
  polygonRecord._selected = true;
  const MeshValue* vertices = polygon.GetAllVertexPtr();
  const Int32 count = polygon.GetAllVertexCount();
  for (Int32 i = 0; i < count; ++i)
  {
    // A vertex index past the vertex records is skipped rather than written.
    if (Int(vertices[i]) < vertexData.GetCount())
      vertexData[Int(vertices[i])]._selected = true;
  }
}
} // namespace

Result<void> ZoraderoMesh::Initialize(MeshObjectRef mesh, const ZoraderoSettings& settings,
                                      const SelectionIndexList& selections)
{
  if (!mesh)
    return IllegalArgumentError(FormatString(zoradero_build::THIS_BUILD.invalidMeshReferenceMessage, "Initialize"));
  // A non-finite offset or direction would write non-finite positions into the mesh.
  if (!std::isfinite(settings.offset) || !settings.direction.IsFinite())
    return IllegalArgumentError(FormatString("ZoraderoMesh @: invalid offset argument.", "Initialize"));

  // The new records are appended after any that already exist, each initialised with its own
  // element index.
  _mesh = std::move(mesh);
  _offset = settings.offset;
  _direction = settings.direction;
  _vertexCount = Int32(_mesh->GetVertexCount());
  _polygonCount = Int32(_mesh->GetPolygonCount());

  // The records are made at once and set up in parallel blocks; each names its own element.
  const Int firstVertexRecord = _vertexData.GetCount();
  RETURN_IF_ERROR(_vertexData.Resize(firstVertexRecord + _vertexCount));
  const Result<void> vertexRecords =
    ZoraderoBlocks::ForEachBlock(_vertexCount, [&](Int, Int from, Int to) -> Result<void> {
      for (Int i = from; i < to; ++i)
        RETURN_IF_ERROR(_vertexData[firstVertexRecord + i].Init(Int32(i)));
      return OK;
    });
  RETURN_IF_ERROR(vertexRecords);
  const Int firstPolygonRecord = _polygonData.GetCount();
  RETURN_IF_ERROR(_polygonData.Resize(firstPolygonRecord + _polygonCount));
  const Result<void> polygonRecords =
    ZoraderoBlocks::ForEachBlock(_polygonCount, [&](Int, Int from, Int to) -> Result<void> {
      for (Int j = from; j < to; ++j)
        RETURN_IF_ERROR(_polygonData[firstPolygonRecord + j].Init(Int32(j)));
      return OK;
    });
  RETURN_IF_ERROR(polygonRecords);

  // An empty selection list means the whole mesh is processed: every polygon and vertex record is
  // marked.
  if (selections.IsEmpty())
  {
    for (ZoraderoPolygonData& record : _polygonData)
      record._selected = true;
    for (ZoraderoVertexData& record : _vertexData)
      record._selected = true;
    return OK;
  }
  for (Int32 selectionNumber : selections)
  {
    // -1 ends the list; numbers after it are ignored.
    if (selectionNumber == -1)
      break;
    // A number that names no polygon selection of the mesh is skipped.
    const MeshPolygonSelection* selection = _mesh->GetPolygonSelection(selectionNumber);
    if (!selection)
      continue;
    for (UInt32 polygon : *selection)
    {
      // Stops at the first polygon index past the records, skipping the rest of this selection.
      if (Int(polygon) >= _polygonData.GetCount())
        break;
      MarkProcessed(*_mesh->GetPolygon(Int(polygon)), _polygonData[Int(polygon)], _vertexData);
    }
  }
  return OK;
}

Result<void> ZoraderoMesh::RebuildPolygonLists()
{
  RETURN_IF_ERROR(CheckMesh("RebuildPolygonLists"));
  // Rebuilds the mesh's polygon lists when GenerateOffset skipped that because _deferPolygonLists
  // was set.
  return _mesh->Initialize();
}

// Returns copy k of a vertex, or -1 when the vertex has no record or fewer than k+1 copies.
Int32 ZoraderoMesh::GetVertexCopy(UInt32 vertex, UInt32 k) const
{
  if (Int(vertex) >= _vertexData.GetCount())
    return -1;
  const ZoraderoCopyList& copies = _vertexData[Int(vertex)]._copies;
  return Int(k) < copies.GetCount() ? copies[Int(k)] : -1;
}

Int32 ZoraderoMesh::GetOffsetPolygon(UInt32 polygon) const
{
  if (Int(polygon) >= _polygonData.GetCount())
    return -1;
  const ZoraderoCopyList& copies = _polygonData[Int(polygon)]._copies;
  // The first copy of a polygon record is its offset polygon; -1 means none has been made.
  return copies.IsEmpty() ? -1 : copies[0];
}

Result<IndexSet> ZoraderoMesh::GetSelectedPolygons() const
{
  IndexSet polygons;
  // Collects the polygon index stored in each processed record, so the set holds the processed
  // source polygons.
  for (const ZoraderoPolygonData& record : _polygonData)
  {
    if (record._selected)
      RETURN_IF_ERROR(polygons.Insert(UInt32(record._polygon)));
  }
  return polygons;
}
