#include <algorithm>

#include "redov/mesh/meshobject.h"

namespace redov
{

namespace
{
// Fixed room on the stack for the per-vertex work of the fan search; larger fans use the heap.
constexpr Int SMALL_FAN = 24;

// A neighbour vertex of the centre vertex in one polygon of the fan (polygon given by its list entry).
struct FanNeighbour
{
  MeshValue vertex;
  Int32 entry;
};

// The vertex's value group at polygon in map, as a key: equal keys share the value. Map 0, no map,
// no slot and a joined slot share everything (key -1); a polygon without an entry shares nothing.
Int GroupKey(const MeshMap* map, MeshValue vertex, MeshValue polygon, Int entry)
{
  if (!map)
    return -1;
  Result<ConstGenericVertex> slot = map->GetVertex(vertex);
  if (slot.IsError() || !slot.GetValue().IsDisjoint())
    return -1;
  const Int found = slot.GetValue().FindEntry(polygon);
  return found < 0 ? -2 - entry : slot.GetValue().GetGroupStart(found);
}

// Root of i in a union-find forest (with path halving).
Int32 FindRoot(Int32* parent, Int32 i)
{
  while (parent[i] != i)
  {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Value group keys of polygon at both ends of an edge compared with those of another polygon.
Bool SharesEdgeValues(const MeshMap* map, const MeshVertexPair& ends, MeshValue polygon, MeshValue other)
{
  return GroupKey(map, ends._first, polygon, 0) == GroupKey(map, ends._first, other, 1) &&
         GroupKey(map, ends._second, polygon, 0) == GroupKey(map, ends._second, other, 1);
}
} // namespace

Result<void> MeshObjectInterface::FindEdges(MeshValue a, MeshValue b, BaseArray<MeshEdge>& edges) const
{
  if (a >= static_cast<MeshValue>(GetVertexCount()) || b >= static_cast<MeshValue>(GetVertexCount()))
    return IllegalArgumentError(FormatString("MeshObjectInterface::FindEdges: vertex out of range (@, @)", a, b));
  for (MeshValue p : _vertexPolygonList[a])
  {
    const MeshPolygon& polygon = _polygonStructure[p];
    for (const MeshEdge edge : polygon.GetEdges(p))
    {
      ASSIGN_OR_RETURN(const MeshVertexPair ends, edge.GetVertices(polygon));
      if (ends.Ordered() == MeshVertexPair{a, b}.Ordered())
        RETURN_IF_ERROR(edges.Append(edge));
    }
  }
  return OK;
}

Result<void> MeshObjectInterface::FindConnectedPolygons(const MeshEdge& edge, const MeshMap* map,
                                                        IndexSet& polygons) const
{
  polygons.Reset();
  ASSIGN_OR_RETURN(const MeshVertexPair ends, edge.GetVertices(*this));
  if (ends._first >= static_cast<MeshValue>(GetVertexCount()) ||
      ends._second >= static_cast<MeshValue>(GetVertexCount()))
    return IllegalStateError("edge data corrupted");
  if (map == GetMeshMap(0))
    map = nullptr;
  for (MeshValue q : _vertexPolygonList[ends._first])
  {
    if (q == edge._polygon)
      continue;
    Int32 outline = -1;
    const Bool hasEdge = _polygonStructure[q].FindEdge(ends._first, ends._second, outline) >= 0;
    if (hasEdge && SharesEdgeValues(map, ends, edge._polygon, q))
      RETURN_IF_ERROR(polygons.Insert(q));
  }
  return OK;
}

Result<Int> MeshObjectInterface::ComputeFans(const MeshMap* map, MeshValue vertex, Int32* groupOfEntry) const
{
  if (map == GetMeshMap(0))
    map = nullptr;
  const MeshPolygonList around = _vertexPolygonList[vertex];
  const Int32 count = static_cast<Int32>(around.GetCount());

  // Neighbours of the vertex (previous and next point of each occurrence) per polygon, and group keys.
  FanNeighbour smallNeighbours[2 * SMALL_FAN];
  Int smallKeys[SMALL_FAN];
  Int32 smallParent[SMALL_FAN];
  BaseArray<FanNeighbour> heapNeighbours;
  BaseArray<Int> heapKeys;
  BaseArray<Int32> heapParent;
  FanNeighbour* neighbours = smallNeighbours;
  Int neighbourRoom = 2 * SMALL_FAN;
  Int* keys = smallKeys;
  Int32* parent = smallParent;
  if (count > SMALL_FAN)
  {
    RETURN_IF_ERROR(heapKeys.Resize(count));
    RETURN_IF_ERROR(heapParent.Resize(count));
    keys = heapKeys.GetFirst();
    parent = heapParent.GetFirst();
  }
  Int neighbourCount = 0;
  for (Int32 i = 0; i < count; ++i)
  {
    parent[i] = i;
    keys[i] = GroupKey(map, vertex, around[i], i);
    const MeshPolygon& polygon = _polygonStructure[around[i]];
    for (Int32 o = 0; o < polygon.GetOutlineCount(); ++o)
    {
      const MeshValue* points = polygon.GetOutlineVertexPtr(o);
      const Int32 n = polygon.GetOutlineVertexCount(o);
      for (Int32 k = 0; k < n; ++k)
      {
        if (points[k] != vertex)
          continue;
        if (neighbourCount + 2 > neighbourRoom)
        {
          if (heapNeighbours.IsEmpty())
            RETURN_IF_ERROR(heapNeighbours.AppendBlock(neighbours, neighbourCount));
          RETURN_IF_ERROR(heapNeighbours.EnsureCapacity(2 * neighbourRoom));
          RETURN_IF_ERROR(heapNeighbours.Resize(2 * neighbourRoom));
          neighbours = heapNeighbours.GetFirst();
          neighbourRoom = 2 * neighbourRoom;
        }
        // A repeated corner (the vertex next to itself) is no edge to another vertex.
        const MeshValue previous = points[k == 0 ? n - 1 : k - 1];
        const MeshValue next = points[k + 1 < n ? k + 1 : 0];
        if (previous != vertex)
          neighbours[neighbourCount++] = FanNeighbour{previous, i};
        if (next != vertex)
          neighbours[neighbourCount++] = FanNeighbour{next, i};
      }
    }
  }
  // Polygons that share a neighbour share the edge to it: join them when their value groups agree.
  std::sort(neighbours, neighbours + neighbourCount, [](const FanNeighbour& a, const FanNeighbour& b) {
    return a.vertex != b.vertex ? a.vertex < b.vertex : a.entry < b.entry;
  });
  for (Int k = 0; k < neighbourCount; ++k)
  {
    for (Int j = k + 1; j < neighbourCount && neighbours[j].vertex == neighbours[k].vertex; ++j)
    {
      const Int32 a = neighbours[k].entry;
      const Int32 b = neighbours[j].entry;
      if (a == b || keys[a] != keys[b])
        continue;
      const Int32 rootA = FindRoot(parent, a);
      const Int32 rootB = FindRoot(parent, b);
      if (rootA != rootB)
        parent[rootA > rootB ? rootA : rootB] = rootA < rootB ? rootA : rootB;
    }
  }
  // Number the fans by first appearance (a root is always the smallest entry of its fan).
  Int fans = 0;
  for (Int32 i = 0; i < count; ++i)
  {
    const Int32 root = FindRoot(parent, i);
    groupOfEntry[i] = root == i ? static_cast<Int32>(fans++) : groupOfEntry[root];
  }
  return fans;
}

Result<Int> MeshObjectInterface::FindConnectedPolygonGroups(const MeshMap* map, MeshValue vertex,
                                                            BaseArray<Int32>& groupOfEntry) const
{
  if (vertex >= static_cast<MeshValue>(GetVertexCount()))
    return IllegalArgumentError(
      FormatString("MeshObjectInterface::FindConnectedPolygonGroups: vertex @ out of range", vertex));
  RETURN_IF_ERROR(
    groupOfEntry.Resize(_vertexPolygonList[vertex].GetCount(), COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  return ComputeFans(map, vertex, groupOfEntry.GetFirst());
}

Result<void> MeshObjectInterface::FindConnectedPolygonGroups(const MeshMap* map, MeshValue vertex,
                                                             BaseArray<IndexSet>& groups) const
{
  groups.Reset();
  BaseArray<Int32> groupOfEntry;
  ASSIGN_OR_RETURN(const Int fans, FindConnectedPolygonGroups(map, vertex, groupOfEntry));
  RETURN_IF_ERROR(groups.Resize(fans));
  const MeshPolygonList around = _vertexPolygonList[vertex];
  for (Int i = 0; i < around.GetCount(); ++i)
    RETURN_IF_ERROR(groups[groupOfEntry[i]].Insert(around[i]));
  return OK;
}

Result<void> MeshObjectInterface::FindConnectedPolygons(const MeshMap* map, MeshValue vertex, MeshValue startPolygon,
                                                        Int32 flags, IndexSet& polygons) const
{
  static_cast<void>(flags);
  polygons.Reset();
  BaseArray<Int32> groupOfEntry;
  RETURN_IF_ERROR(FindConnectedPolygonGroups(map, vertex, groupOfEntry));
  const MeshPolygonList around = _vertexPolygonList[vertex];
  const MeshValue* start = std::lower_bound(around.begin(), around.end(), startPolygon);
  if (start == around.end() || *start != startPolygon)
    return IllegalArgumentError(FormatString(
      "MeshObjectInterface::FindConnectedPolygons: polygon @ is not around vertex @", startPolygon, vertex));
  const Int32 fan = groupOfEntry[start - around.begin()];
  for (Int i = 0; i < around.GetCount(); ++i)
  {
    if (groupOfEntry[i] == fan)
      RETURN_IF_ERROR(polygons.Insert(around[i]));
  }
  return OK;
}

} // namespace redov
