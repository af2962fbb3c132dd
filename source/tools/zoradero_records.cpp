// The per-vertex and per-polygon records of the engine.
#include "tools/zoradero_polygondata.h"
#include "tools/zoradero_vertexdata.h"

using namespace redov;

// Appends one -1 (the copy not made yet) after whatever _copies holds; the index is set even when
// the append fails.
Result<void> ZoraderoVertexData::Init(Int32 vertex)
{
  _vertex = vertex;
  RETURN_IF_ERROR(_copies.Append(-1));
  return OK;
}

Result<void> ZoraderoVertexData::CopyFrom(const ZoraderoVertexData& other)
{
  // A self-copy returns at once, so the copy list never copies onto itself.
  if (this == &other)
    return OK;
  _vertex = other._vertex;
  _selected = other._selected;
  _normal = other._normal;
  // The list is copied last: when it fails, index, flag and normal already hold other's values.
  return _copies.CopyFrom(other._copies);
}

Result<void> ZoraderoPolygonData::Init(Int32 polygon)
{
  _polygon = polygon;
  RETURN_IF_ERROR(_copies.Append(-1));
  // A failing second append leaves one -1 entry behind.
  RETURN_IF_ERROR(_copies.Append(-1));
  return OK;
}

Result<void> ZoraderoPolygonData::CopyFrom(const ZoraderoPolygonData& other)
{
  if (this == &other)
    return OK;
  _polygon = other._polygon;
  _selected = other._selected;
  return _copies.CopyFrom(other._copies);
}
