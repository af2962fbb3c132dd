// Pieces of the tag value transfer that the tag collection shares: the numbering of the
// subdivision weight parts, the n-gon corner table built once per conversion and the transfer of
// one record's values that takes it.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/result.h"
#include "redov/mesh/meshobject.h"
#include "utils/syncinfo.h"
#include "veriri/polygonobject.h"

namespace redov
{

// The index of a subdivision weights record: its point weights or its edge weights.
inline constexpr Int32 kSdsPoints = 0;
inline constexpr Int32 kSdsEdges = 1;

// For every entry (vertex w, polygon p) of the mesh's vertex polygon lists whose polygon is an
// n-gon: the first position of w in p's full vertex list (-1 elsewhere), so that finding a vertex's
// corner in a large n-gon costs no scan of its outlines. Built in parallel over the polygons; stays
// empty for a mesh without n-gons. Fails with "@: call to GetAllVertexPtr failed" for an n-gon
// without a vertex list, and with the out-of-memory error.
Result<void> BuildNgonCornerPositions(const MeshObjectInterface& mesh, BaseArray<Int32>& positions);

// ConvertTagToMeshMap with the n-gon corner table that BuildNgonCornerPositions made for mesh.
Result<void> ConvertTagToMeshMapWithCorners(PolygonObject* object, MeshObjectInterface* mesh,
                                            const BaseArray<MeshValue*>& ngonCornerTranslation,
                                            const BaseArray<UInt32>& meshToPolyTranslation, MapSyncInfo& record,
                                            const BaseArray<Int32>& ngonPositions);

} // namespace redov
