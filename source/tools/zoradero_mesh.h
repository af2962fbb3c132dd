// ZoraderoMesh: the thickening engine. It works on one mesh object for one operation: marks the
// processed polygons, appends the offset vertices and polygons, records the open borders, builds the
// caps, turns surfaces over, updates the output selections and removes the source when asked.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/indexset.h"
#include "redov/mesh/meshobject.h"
#include "tools/zoradero_blocks.h"
#include "tools/zoradero_borderdata.h"
#include "tools/zoradero_cornerindex.h"
#include "tools/zoradero_polygondata.h"
#include "tools/zoradero_settings.h"
#include "tools/zoradero_vertexdata.h"
#include "tools/zoradero_vertexfan.h"

struct ZoraderoBorderCorner;

// Scratch of the vertex normal computation: the fan and polygon sets reused from vertex to vertex
// (one per block of a parallel loop).
struct ZoraderoFanScratch
{
  ZoraderoVertexFan fan;
};

class ZoraderoMesh
{
public:
  ZoraderoMesh() = default;
  ZoraderoMesh(const ZoraderoMesh&) = delete;
  ZoraderoMesh& operator=(const ZoraderoMesh&) = delete;

  // --- set-up and lookups ---

  // Takes the mesh, copies offset and direction, makes one record per vertex and polygon and marks
  // those of the listed polygon selections (all when the list is empty; -1 ends it) as processed.
  redov::Result<void> Initialize(redov::MeshObjectRef mesh, const ZoraderoSettings& settings,
                                 const SelectionIndexList& selections);

  // Entry k of the vertex's copy list; -1 for a vertex without a record or a missing entry.
  redov::Int32 GetVertexCopy(redov::UInt32 vertex, redov::UInt32 k) const;
  // The offset polygon of polygon; -1 for a polygon without a record or without an offset polygon.
  redov::Int32 GetOffsetPolygon(redov::UInt32 polygon) const;
  // The processed source polygons.
  redov::Result<redov::IndexSet> GetSelectedPolygons() const;

  // When deferred, GenerateOffset and GenerateCaps leave the mesh's polygon lists as they are and the
  // caller rebuilds them once when its run of steps ends (RebuildPolygonLists or a compacting step);
  // no step in between reads them. Off by default: every step leaves the lists current.
  void SetDeferPolygonLists(redov::Bool defer) { _deferPolygonLists = defer; }
  // Rebuilds the mesh's polygon lists; fails when a polygon names a vertex that does not exist.
  redov::Result<void> RebuildPolygonLists();

  // --- offset surface ---

  // Appends an offset vertex per processed vertex (all its map values, moved position), records the
  // open borders, straightens them when asked, and appends an offset polygon per processed polygon.
  redov::Result<void> GenerateOffset(redov::Bool createOffsetPolygons, redov::Bool forceParallelBorders,
                                     redov::Bool parallelExtrude);

  // --- vertex normals and offset positions ---

  // Appends to positions one offset position per vertex record, along the vertex normals (direction
  // nearly zero) or along offset times direction.
  redov::Result<void> ComputeOffsetVertices(redov::Float64 offset, const redov::Vector& direction,
                                            redov::BaseArray<redov::Vector>& positions);
  // Sets the unit normal of every vertex record.
  redov::Result<void> ComputeVertexNormals();
  // Unweighted sum of the distinct face normals of the vertex's last fan; zero where none can be had.
  // Fails only for lack of memory.
  redov::Result<redov::Vector> ComputeRawVertexNormal(redov::Int32 vertex);
  // Unit hull normal of polygon (from the cache while the offset positions are computed).
  redov::Vector GetPolygonNormal(redov::MeshValue polygon) const
  {
    if (redov::Int(polygon) < _polygonNormals.GetCount())
      return _polygonNormals[redov::Int(polygon)];
    return CalculatePolygonNormal(polygon);
  }

  // --- border records ---

  // Records every edge of a processed polygon that no other processed polygon shares.
  redov::Result<void> InitBorderData();
  // Normal of the record's polygon at its border edge, refined for non-planar polygons; zero for a
  // bad record. Stored in the record once computed.
  redov::Vector GetBorderNormal(redov::UInt32 record);
  // Last record other than skip whose base vertex 0 or 3 is vertex; -1 (all bits) when none.
  redov::UInt32 FindBorderByVertex(redov::UInt32 skip, redov::Int32 vertex) const;
  // Last record other than skip whose sorted base pair (0, 1) or (2, 3) equals edge; -1 when none.
  redov::UInt32 FindBorderByEdge(redov::UInt32 skip, ZoraderoEdgePair edge) const;

  // Moves the offset vertices along the open borders so that every border record's offset edge runs
  // parallel to its source edge, splitting a corner where that cannot be done (GenerateOffset runs it
  // when asked for parallel borders; the offset vertices and border records must exist).
  redov::Result<void> CorrectParallelBorders();

  // --- caps ---

  // Makes (or, on a second call, rebuilds) one cap polygon per border record from its cap outline.
  redov::Result<void> GenerateCaps();

  // --- editing primitives ---

  // Appends a vertex and records it as a copy of vertex (entry 0 when still free).
  redov::Result<void> AppendOffsetVertex(redov::UInt32 vertex);
  // Appends an empty polygon and records it as the offset polygon of polygon.
  redov::Result<void> AppendOffsetPolygon(redov::UInt32 polygon);
  // Copies every map's value slot of source onto target (vertex-index maps excepted).
  redov::Result<void> DuplicateVertex(redov::Int32 source, redov::Int32 target);
  // The same for maps 1 onward; the position stays.
  redov::Result<void> DuplicateVertexAttributes(redov::Int32 source, redov::Int32 target);
  // Sets the position (map 0) of vertex.
  redov::Result<void> MoveVertex(redov::Int32 vertex, const redov::Vector& position);
  // Replaces oldVertex by newVertex everywhere in polygon and re-tessellates an n-gon.
  redov::Result<void> ReplacePolygonVertex(redov::UInt32 polygon, redov::Int32 oldVertex, redov::Int32 newVertex);
  // Inserts vertex into polygon on the segment joining the edge's two vertices.
  redov::Result<void> AppendPolygonVertex(redov::UInt32 polygon, redov::Int32 vertex, ZoraderoEdgePair edge);

  // --- finishing steps ---

  redov::Result<void> ReverseSourceNormals();
  redov::Result<void> ReverseOffsetNormals();
  redov::Result<void> ReverseCapNormals();
  // Mirrors the current selections onto the offset surface and the caps and fills the cap slot.
  redov::Result<void> UpdateMeshSelection(redov::Bool sourceSelection, redov::Bool offsetSelection,
                                          redov::Bool capSelection);
  // Removes the processed source polygons and the vertices only they used.
  redov::Result<void> DeleteSource();
  // Appends a polygon selection holding every cap polygon.
  redov::Result<void> AddCapSelection();
  // The first edge of polygon joining a and b; an illegal-state error when there is none.
  redov::Result<void> FindPolygonEdge(redov::MeshValue a, redov::MeshValue b, redov::MeshValue polygon,
                                      redov::MeshEdge& edge) const;
  // The edge of the offset polygon joining the offset vertices of the source edge's ends.
  redov::Bool GetOffsetEdge(const redov::MeshEdge& sourceEdge, redov::MeshEdge& offsetEdge) const;

  // --- read access for callers and tests ---

  const redov::MeshObjectRef& GetMesh() const { return _mesh; }
  redov::Float64 GetOffset() const { return _offset; }
  const redov::Vector& GetDirection() const { return _direction; }
  redov::Int32 GetVertexCount() const { return _vertexCount; }
  redov::Int32 GetPolygonCount() const { return _polygonCount; }
  redov::Int32 GetCapCount() const { return _capCount; }
  const redov::BaseArray<ZoraderoVertexData>& GetVertexData() const { return _vertexData; }
  const redov::BaseArray<ZoraderoPolygonData>& GetPolygonData() const { return _polygonData; }
  const redov::BaseArray<ZoraderoBorderData>& GetBorderData() const { return _borderData; }

private:
  // Fails with "ZoraderoMesh <step>: undefined source object" when there is no mesh.
  redov::Result<void> CheckMesh(const char* step) const;
  // CheckMesh, then "ZoraderoMesh <step>: no MeshMaps found" when the mesh has no map.
  redov::Result<void> CheckMeshMaps(const char* step) const;
  // The offset vertex of vertex (entry 0 of its copies), -1 when none.
  redov::Int32 GetOffsetVertex(redov::Int32 vertex) const
  {
    return vertex < 0 ? -1 : GetVertexCopy(redov::UInt32(vertex), 0);
  }
  // Position of vertex in map 0.
  redov::Vector GetPosition(redov::Int32 vertex) const { return _mesh->GetVertexPosition(vertex); }
  // True when polygon is a processed source polygon.
  redov::Bool IsProcessedPolygon(redov::Int polygon) const
  {
    return polygon >= 0 && polygon < _polygonData.GetCount() && _polygonData[polygon]._selected;
  }
  // Copies one map's slot of source onto target (a source without a slot leaves the target alone).
  redov::Result<void> CopyMapSlot(redov::MeshMap& map, redov::Int32 source, redov::Int32 target);
  // CopyMapSlot for every map from firstMap on, vertex-index maps excepted.
  redov::Result<void> CopyMapSlots(redov::Int32 source, redov::Int32 target, redov::Int firstMap);
  // Gives the offset vertex (copy 0) of every processed vertex record its source's map values
  // (vertex-index maps excepted) and its position, positions[source]: DuplicateVertex and MoveVertex
  // for each, with maps held as plain arrays copied straight. The mesh must have its maps and the
  // offset vertices; fails only for lack of memory.
  redov::Result<void> CopyOffsetVertexValues(const redov::BaseArray<redov::Vector>& positions);
  // Appends the border record of polygon's open edge with the given ends.
  redov::Result<void> AppendBorderRecord(redov::MeshValue polygon, const redov::MeshEdge& edge,
                                         const redov::MeshVertexPair& ends);
  // Builds the record indexes by source vertex and by source polygon.
  redov::Result<void> IndexBorderRecords();
  // Unit hull normal of polygon from the mesh; zero without a mesh.
  redov::Vector CalculatePolygonNormal(redov::MeshValue polygon) const;
  // Fills the polygon normal cache for every polygon of the mesh.
  redov::Result<void> CachePolygonNormals();
  // Fills the polygon normal cache for the polygons [from, to), asking early for the corner positions
  // ahead in positions (map 0's values as a plain array; null: no hints).
  void CalculatePolygonNormals(const redov::Vector* positions, redov::Int from, redov::Int to);
  // Asks early for the polygons around the vertex of record and their cached normals (both lines of a
  // normal that straddles two). Only hints: nothing changes, nothing fails.
  void PrefetchVertexPolygons(redov::Int record) const;
  // Fails with "ZoraderoMesh <step>: an offset vertex would lie beyond the largest coordinate (about
  // 1.8e308)", an illegal-argument error, when the offset position of a processed vertex record is not
  // finite: the offset is too large for the object, or the object lies too near that limit for its offset.
  redov::Result<void> CheckOffsetPosition(const char* step, redov::Int record, const redov::Vector& position) const;
  // The checks of ComputeVertexNormals: a mesh with vertices.
  redov::Result<void> CheckVertexNormalInput() const;
  // Sets record's unit normal (zero where none can be had); fails only for lack of memory.
  redov::Result<void> ComputeVertexNormal(ZoraderoVertexData& record, ZoraderoFanScratch& scratch) const;
  // Offset position of one vertex along its normal (distinct is scratch): where it lies in range its
  // place, however large the offset, else not finite (the caller refuses it).
  redov::Result<redov::Vector> ComputeNormalOffsetPosition(redov::Int32 vertex, redov::Float64 offset,
                                                           redov::BaseArray<redov::Int32>& distinct) const;
  // ComputeRawVertexNormal with the caller's scratch; reads the mesh and the normal cache only.
  redov::Result<redov::Vector> ComputeRawVertexNormal(redov::Int32 vertex, ZoraderoFanScratch& scratch) const;
  // Makes room in the mesh for one offset vertex per processed vertex (the offset polygons and caps
  // get theirs once the border records are known).
  redov::Result<void> ReserveOffsetElements();
  // Records offsetPolygon as the offset polygon of polygon; polygon must have a record.
  redov::Result<void> RecordOffsetPolygon(redov::Int32 polygon, redov::Int32 offsetPolygon);
  // Records copy as the next copy of vertex (entry 0 when still free); vertex must have a record.
  redov::Result<void> RecordVertexCopy(redov::Int32 vertex, redov::Int32 copy);
  // Appends the offset vertex of every processed vertex (record order) with its source's map values,
  // at positions[vertex].
  redov::Result<void> AppendOffsetVertices(const redov::BaseArray<redov::Vector>& positions,
                                           redov::ModelingContext& context);
  // Entry 0 of every vertex record's copy list, in record order; fails only for lack of memory.
  redov::Result<void> GatherOffsetVertices(redov::BaseArray<redov::Int32>& offsetVertices) const;
  // Offset polygons of every processed polygon, with the records' corner replacements.
  redov::Result<void> GenerateOffsetPolygons();
  // Renames the per-polygon map entries of every engine-made vertex from source to offset polygons.
  redov::Result<void> RenameOffsetPolygonEntries();
  // Sets up cap polygon capPolygon from record's cap outline and insertions.
  redov::Result<void> BuildCapPolygon(redov::ModelingContext& context, const ZoraderoBorderData& record,
                                      redov::MeshValue capPolygon);
  // Moves (or splits) one corner of one border record.
  redov::Result<void> CorrectBorderCorner(const ZoraderoBorderCorner& corner, redov::IndexSet& splitVertices);
  // The older host generations' shorter correction: every corner moves to where the offset lines
  // (or B's offset line and the neighbour's offset plane) meet, and otherwise to B's offset line point;
  // nothing is skipped, nothing else tested, no corner split.
  redov::Result<void> CorrectParallelBordersShort();
  // Moves one corner of one border record in the shorter correction.
  redov::Result<void> CorrectBorderCornerShort(const ZoraderoBorderCorner& corner);
  // Splits the corner: a new vertex at position takes B's offset vertex's place in B's cap and goes into
  // the cap across the corner on its side edge; the corner's vertex joins splitVertices.
  redov::Result<void> SplitBorderCorner(const ZoraderoBorderCorner& corner, const redov::Vector& position,
                                        redov::IndexSet& splitVertices);
  // The record whose cap meets B's cap on the side edge at the corner, wound against it: the one that
  // closes B's fan of processed polygons around the corner's vertex; fails only for lack of memory.
  redov::Result<redov::UInt32> FindCapAcrossCorner(const ZoraderoBorderCorner& corner) const;
  // Appends a vertex that takes every map value of like and sits at position.
  redov::Result<redov::Int32> AppendSplitVertex(redov::Int32 like, const redov::Vector& position);
  // Selects every cap polygon made so far in selection.
  redov::Result<void> SelectCapPolygons(redov::MeshPolygonSelection& selection) const;
  // Reverses the outlines of the polygons of the set (nothing for an empty set).
  redov::Result<void> ReversePolygons(const redov::IndexSet& polygons);
  // The border records of source polygon: [first, end) in record order.
  void GetPolygonRecords(redov::Int polygon, redov::Int& first, redov::Int& end) const;

  redov::MeshObjectRef _mesh;
  redov::Float64 _offset = 0.0;
  redov::Vector _direction;
  redov::Int32 _vertexCount = 0;
  redov::Int32 _polygonCount = 0;
  redov::Int32 _capCount = 0;
  redov::Bool _deferPolygonLists = false;
  redov::BaseArray<ZoraderoVertexData> _vertexData;
  redov::BaseArray<ZoraderoPolygonData> _polygonData;
  redov::BaseArray<ZoraderoBorderData> _borderData;

  // Border records by source vertex at base entry 0 or 3: vertex v owns the record indices from
  // _borderByVertexStart[v] to _borderByVertexStart[v + 1], ascending.
  redov::BaseArray<redov::UInt32> _borderByVertexStart;
  redov::BaseArray<redov::UInt32> _borderByVertex;
  // Border records by source polygon: records are made in polygon order, so polygon p owns the
  // records from _borderByPolygonStart[p] to _borderByPolygonStart[p + 1].
  redov::BaseArray<redov::UInt32> _borderByPolygonStart;
  // Unit hull normals of every polygon while the offset positions are computed; empty otherwise.
  redov::BaseArray<redov::Vector> _polygonNormals;
  // Corners of the large n-gons while the offset positions are computed; empty otherwise.
  ZoraderoCornerIndex _cornerIndex;
  // Scratch fan and polygon sets of ComputeRawVertexNormal.
  ZoraderoFanScratch _fanScratch;
};
