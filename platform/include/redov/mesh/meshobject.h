// MeshObjectInterface: vertices, polygons with outlines and holes, mesh maps and selections;
// MeshObjectRef: a counted reference to one.
#pragma once

#include <atomic>

#include "redov/core/indexset.h"
#include "redov/core/vector.h"
#include "redov/mesh/meshedge.h"
#include "redov/mesh/meshedgeselection.h"
#include "redov/mesh/meshmap.h"
#include "redov/mesh/meshownedarray.h"
#include "redov/mesh/meshpolygon.h"
#include "redov/mesh/meshpolygonlist.h"
#include "redov/mesh/meshpolygonselection.h"
#include "redov/mesh/meshvertexselection.h"
#include "redov/mesh/modelingcontext.h"

namespace redov
{

class MeshObjectRef;

// Receives the renumbering of a Compact: new index per old index, INVALID for removed elements.
class MeshCompactCallback
{
public:
  virtual ~MeshCompactCallback() = default;
  virtual Result<void> Renumbered(const BaseArray<MeshValue>& newVertex, const BaseArray<MeshValue>& newPolygon) = 0;
};

// A mesh object. Map 0 holds the positions (class MESHMAPCLASS_DATA3D) once a caller appends it;
// every map has one slot per vertex. The vertex-polygon lists are valid after Initialize.
class MeshObjectInterface
{
public:
  MeshObjectInterface() = default;
  ~MeshObjectInterface();
  MeshObjectInterface(const MeshObjectInterface&) = delete;
  MeshObjectInterface& operator=(const MeshObjectInterface&) = delete;

  // Object matrix; kept by Reset.
  Matrix _matrix;
  // Mesh maps in append order.
  MeshOwnedArray<MeshMap> _meshMap;
  // Polygons; the polygon count is its entry count.
  BaseArray<MeshPolygon> _polygonStructure;
  // Polygons around each vertex; the vertex count is its entry count.
  MeshVertexPolygonLists _vertexPolygonList;
  // Selections.
  MeshOwnedArray<MeshVertexSelection> _vertexSelection;
  MeshOwnedArray<MeshEdgeSelection> _edgeSelection;
  MeshOwnedArray<MeshPolygonSelection> _polygonSelection;

  // --- object state ---
  // Removes maps, selections, vertices and polygons; keeps _matrix; clears the change flags.
  void Reset();
  // Deep copy of another mesh (matrix, maps, polygons, lists, selections, flags).
  Result<void> CopyFrom(const MeshObjectInterface& source);
  // Change flags (GEOMETRY, SELECTION).
  MESHCHANGEFLAGS GetChangeFlags() const { return _changeFlags; }
  void SetChangeFlags(MESHCHANGEFLAGS flags) { _changeFlags = _changeFlags | flags; }
  void ClearChangeFlags(MESHCHANGEFLAGS flags);
  Bool IsGeometryChanged() const { return (_changeFlags & MESHCHANGEFLAGS::GEOMETRY) != MESHCHANGEFLAGS::NONE; }
  Bool IsSelectionChanged() const { return (_changeFlags & MESHCHANGEFLAGS::SELECTION) != MESHCHANGEFLAGS::NONE; }

  // --- counts and access ---
  Int GetVertexCount() const { return _vertexPolygonList.GetCount(); }
  Int GetPolygonCount() const { return _polygonStructure.GetCount(); }
  // Polygon at index; null when out of range.
  MeshPolygon* GetPolygon(Int index)
  {
    return index >= 0 && index < _polygonStructure.GetCount() ? &_polygonStructure[index] : nullptr;
  }
  const MeshPolygon* GetPolygon(Int index) const
  {
    return index >= 0 && index < _polygonStructure.GetCount() ? &_polygonStructure[index] : nullptr;
  }
  // Polygons around vertex (valid after Initialize); empty for a vertex out of range.
  MeshPolygonList GetVertexPolygons(Int vertex) const
  {
    if (vertex < 0 || vertex >= GetVertexCount())
      return {};
    return _vertexPolygonList[vertex];
  }

  // --- mesh maps ---
  // Appends a map of the class registered under classId; the new map is last and has one slot per
  // vertex holding the class default.
  Result<MeshMap*> AppendMeshMap(const Id& classId, MESHMAPTYPE type);
  Result<MeshMap*> AppendMeshMap(const MeshMapClassInterface& meshMapClass, MESHMAPTYPE type);
  Int GetMeshMapCount() const { return _meshMap.GetCount(); }
  // Map at index; null when out of range.
  MeshMap* GetMeshMap(Int index) { return _meshMap.Get(index); }
  const MeshMap* GetMeshMap(Int index) const { return _meshMap.Get(index); }
  // Position of vertex (map 0's joined value); the zero vector when there is none.
  Vector GetVertexPosition(Int vertex) const
  {
    const MeshMap* positions = GetMeshMap(0);
    if (const void* value = positions ? positions->GetPlainValue(vertex, sizeof(Vector)) : nullptr)
      return *static_cast<const Vector*>(value);
    return ReadVertexPosition(vertex);
  }
  // Sets the position of vertex in map 0.
  Result<void> SetVertexPosition(Int vertex, const Vector& position);

  // --- building ---
  // Appends one vertex (empty polygon list, class default in every map); its index.
  Result<MeshValue> AppendVertex();
  // Appends count vertices; the index of the first. Flags are accepted and change nothing.
  Result<MeshValue> AppendVertices(Int count, Int32 flags, ModelingContext& context);
  // Appends one empty polygon; its index.
  Result<MeshValue> AppendPolygon();
  // Appends count empty polygons; the index of the first. Flags are accepted and change nothing.
  Result<MeshValue> AppendPolygons(Int count, Int32 flags);
  // Rebuilds every vertex's polygon list from the polygons (ascending, each polygon once per vertex,
  // hole vertices included). A vertex index out of range is an error and leaves the lists empty.
  Result<void> Initialize();

  // --- geometry ---
  // Newell normal of an outline (0 the hull) of polygon from map 0's positions; unit length when
  // normalize; zero for an empty, degenerate or missing polygon or outline. A polygon of any finite
  // size has its unit normal (the sum runs over positions scaled by a power of two).
  Vector CalculatePolygonNormal(Int polygon, Bool normalize, Int32 outline = 0) const;
  // Rebuilds an n-gon's tessellation from its outlines and map 0's positions; never fails on
  // geometry (falls back to a fan); nothing to do for a plain polygon. Flags change nothing.
  Result<void> TessellatePolygon(ModelingContext& context, Int polygon, Int32 flags);

  // --- selections ---
  Result<void> AppendVertexSelections(Int count);
  Result<void> AppendEdgeSelections(Int count);
  Result<void> AppendPolygonSelections(Int count);
  Result<MeshVertexSelection*> AppendVertexSelection();
  Result<MeshEdgeSelection*> AppendEdgeSelection();
  Result<MeshPolygonSelection*> AppendPolygonSelection();
  Int GetVertexSelectionCount() const { return _vertexSelection.GetCount(); }
  Int GetEdgeSelectionCount() const { return _edgeSelection.GetCount(); }
  Int GetPolygonSelectionCount() const { return _polygonSelection.GetCount(); }
  // Selection at index; null when out of range.
  MeshVertexSelection* GetVertexSelection(Int index) { return _vertexSelection.Get(index); }
  MeshEdgeSelection* GetEdgeSelection(Int index) { return _edgeSelection.Get(index); }
  MeshPolygonSelection* GetPolygonSelection(Int index) { return _polygonSelection.Get(index); }
  const MeshVertexSelection* GetVertexSelection(Int index) const { return _vertexSelection.Get(index); }
  const MeshEdgeSelection* GetEdgeSelection(Int index) const { return _edgeSelection.Get(index); }
  const MeshPolygonSelection* GetPolygonSelection(Int index) const { return _polygonSelection.Get(index); }

  // --- adjacency (valid after Initialize) ---
  // Every edge joining a and b in either direction, ordered by polygon, outline, segment (appended).
  Result<void> FindEdges(MeshValue a, MeshValue b, BaseArray<MeshEdge>& edges) const;
  // The polygons other than edge's own that have an edge joining the same two vertices; with a map
  // (other than map 0) only those that share the map's value groups with edge's polygon at both ends.
  Result<void> FindConnectedPolygons(const MeshEdge& edge, const MeshMap* map, IndexSet& polygons) const;
  // startPolygon and every polygon around vertex reachable from it across edges that meet at vertex
  // (with a map other than map 0, only across edges where the map's value group at vertex is shared).
  Result<void> FindConnectedPolygons(const MeshMap* map, MeshValue vertex, MeshValue startPolygon, Int32 flags,
                                     IndexSet& polygons) const;
  // The polygons around vertex partitioned into such fans, in order of first appearance in the
  // vertex's list (groups is emptied first).
  Result<void> FindConnectedPolygonGroups(const MeshMap* map, MeshValue vertex, BaseArray<IndexSet>& groups) const;
  // The same partition without sets: groupOfEntry[i] is the fan (0, 1, ... by first appearance) of
  // entry i of the vertex's polygon list; returns the number of fans. It allocates nothing per fan,
  // so per-vertex loops that only need the grouping can reuse one array.
  Result<Int> FindConnectedPolygonGroups(const MeshMap* map, MeshValue vertex, BaseArray<Int32>& groupOfEntry) const;

  // --- editing ---
  // Queues polygons for removal; with removeVertices also every vertex they use that no remaining
  // polygon uses (vertices without polygons before stay).
  Result<void> RemovePolygons(ModelingContext& context, const IndexSet& polygons, Bool removeVertices);
  // Applies the context's queue: renumbers vertices and polygons densely in their order, with polygon
  // vertex indices, maps, per-polygon entries, selections and corner lists; rebuilds the polygon lists;
  // empties the queue. removeIsolatedVertices also drops every vertex left without polygons.
  Result<void> Compact(ModelingContext& context, Bool removeIsolatedVertices, MeshCompactCallback* callback);
  // Reverses every outline of the polygons and the winding of their tessellation; edge-selection
  // segments on them are renamed so they name the same vertex pairs. Map entries do not move, but a
  // normal follows the orientation of its polygon: in maps of VertexNormal values every corner of the
  // polygons takes the opposite normal (a joined normal shared with polygons that stay becomes one
  // entry per polygon first). Out of memory leaves the mesh as it was.
  Result<void> ReverseOutlines(ModelingContext& context, const IndexSet& polygons);

  // Bytes held by the mesh (for memory reports).
  Int GetMemoryUsage() const;

private:
  friend class MeshObjectRef;
  // The change of the normal maps in ReverseOutlines.
  class NormalReversal;
  // Initialize with caller-provided work room of at least vertex count + 1 entries (cannot fail when
  // the entries array already has the capacity it needs).
  Result<void> RebuildPolygonLists(BaseArray<UInt32>& cursor);
  // GetVertexPosition through the slot view, for maps whose slots cannot be read directly.
  Vector ReadVertexPosition(Int vertex) const;
  // Exchanges everything but the reference count with other.
  void SwapContent(MeshObjectInterface& other);
  // Fan index per entry of the vertex's polygon list (see FindConnectedPolygonGroups); the fan count.
  // Assumes vertex is in range and groupOfEntry has room for one index per entry.
  Result<Int> ComputeFans(const MeshMap* map, MeshValue vertex, Int32* groupOfEntry) const;
  // Map 0's positions as a plain array when map 0 holds Vector values without blocks; null otherwise.
  const Vector* GetPositionStorage() const;
  std::atomic<Int> _referenceCount{0};
  MESHCHANGEFLAGS _changeFlags = MESHCHANGEFLAGS::NONE;
};

// Counted reference to a MeshObjectInterface; the mesh goes with its last reference.
class MeshObjectRef
{
public:
  MeshObjectRef() = default;
  ~MeshObjectRef() { Release(); }
  MeshObjectRef(const MeshObjectRef& other) : _mesh(other._mesh) { AddReference(); }
  MeshObjectRef(MeshObjectRef&& other) noexcept : _mesh(other._mesh) { other._mesh = nullptr; }
  MeshObjectRef& operator=(const MeshObjectRef& other);
  MeshObjectRef& operator=(MeshObjectRef&& other) noexcept;

  // A new empty mesh (identity matrix, flags clear).
  static Result<MeshObjectRef> Create();

  Bool IsNull() const { return _mesh == nullptr; }
  explicit operator bool() const { return _mesh != nullptr; }
  MeshObjectInterface* Get() const { return _mesh; }
  MeshObjectInterface* operator->() const { return _mesh; }
  MeshObjectInterface& operator*() const { return *_mesh; }
  // Drops the reference (the ref becomes null).
  void Reset() { Release(); }
  // Number of references to the mesh (0 for a null ref).
  Int GetReferenceCount() const { return _mesh ? _mesh->_referenceCount.load() : 0; }

private:
  void AddReference();
  void Release();
  MeshObjectInterface* _mesh = nullptr;
};

} // namespace redov
