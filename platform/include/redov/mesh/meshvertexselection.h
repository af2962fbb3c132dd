// MeshVertexSelection: selected vertices, plus for some vertices a corner list (the polygons at whose
// corners the vertex is selected; a vertex without one is selected whole).
#pragma once

#include "redov/mesh/meshindexselection.h"
#include "redov/mesh/meshpolygonlist.h"

namespace redov
{

class MeshVertexSelection : public MeshIndexSelection
{
public:
  // Deselects everything and drops every corner list.
  void Reset();
  // Deselects vertex and drops its corner list.
  void Deselect(MeshValue vertex);
  // Selects vertex at the corner of polygon only (adds polygon to its corner list).
  Result<void> SelectCorner(MeshValue vertex, MeshValue polygon);
  // The corner list of vertex in ascending order; false when the vertex has none.
  Bool GetCornerList(MeshValue vertex, MeshPolygonList& corners) const;
  // Number of (vertex, polygon) corner entries.
  Int GetCornerCount() const { return _cornerVertex.GetCount(); }
  // Copy of another selection with its corner lists.
  Result<void> CopyFrom(const MeshVertexSelection& other);
  // Renumbers vertices and polygons (INVALID drops); corner entries of dropped elements go.
  Result<void> Renumber(const MeshValue* newVertex, Int oldVertexCount, const MeshValue* newPolygon,
                        Int oldPolygonCount);

private:
  // Corner entries sorted by (vertex, polygon), no duplicates.
  BaseArray<MeshValue> _cornerVertex;
  BaseArray<MeshValue> _cornerPolygon;
};

} // namespace redov
