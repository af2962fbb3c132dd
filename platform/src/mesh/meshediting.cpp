#include "redov/mesh/meshobject.h"

#include <algorithm>

#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"

namespace redov
{

// Error unless the set's indices are below count.
static Result<void> CheckIndices(const IndexSet& indices, Int count, const char* function)
{
  if (!indices.IsEmpty() && indices.GetLast() >= count)
    return IllegalArgumentError(FormatString("@: polygon @ out of range", function, indices.GetLast()));
  return OK;
}

Result<void> MeshObjectInterface::RemovePolygons(ModelingContext& context, const IndexSet& polygons,
                                                 Bool removeVertices)
{
  if (context._mesh && context._mesh != this)
    return IllegalStateError("MeshObjectInterface::RemovePolygons: the context holds removals of another mesh");
  RETURN_IF_ERROR(CheckIndices(polygons, GetPolygonCount(), "MeshObjectInterface::RemovePolygons"));
  context._mesh = this;
  for (UInt32 p : polygons)
  {
    RETURN_IF_ERROR(context._removedPolygons.Insert(p));
    if (!removeVertices)
      continue;
    const MeshPolygon& polygon = _polygonStructure[p];
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
      RETURN_IF_ERROR(context._vertexCandidates.Insert(vertices[i]));
  }
  return OK;
}

// Renames every vertex index of a polygon (full list and tessellation entries) through newVertex;
// entry indices at or beyond vertexCount become INVALID.
static void RenamePolygonVertices(MeshPolygon& polygon, const MeshValue* newVertex, Int vertexCount)
{
  MeshValue* vertices = polygon.GetAllVertexPtr();
  for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
    vertices[i] = newVertex[vertices[i]];
  MeshValue* entries = polygon.GetTessellationPtr();
  const Int32 entryValues = entries ? 4 * polygon.GetTessellationPolygonCount(true) : 0;
  for (Int32 i = 0; i < entryValues; ++i)
    entries[i] = entries[i] < static_cast<MeshValue>(vertexCount) ? newVertex[entries[i]] : MeshConstant::INVALID;
}

Result<void> MeshObjectInterface::Compact(ModelingContext& context, Bool removeIsolatedVertices,
                                          MeshCompactCallback* callback)
{
  if (context._mesh && context._mesh != this)
    return IllegalStateError("MeshObjectInterface::Compact: the context holds removals of another mesh");
  if (!context.HasQueuedRemovals() && !removeIsolatedVertices)
  {
    context.Clear();
    return OK;
  }
  const Int vertexCount = GetVertexCount();
  const Int polygonCount = GetPolygonCount();
  // A map that does not cover every vertex could not be renumbered with the rest: refuse before any change.
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
  {
    if (_meshMap[m].GetVertexCount() != vertexCount)
      return IllegalStateError(FormatString("MeshObjectInterface::Compact: map @ covers @ vertices of @", m,
                                            _meshMap[m].GetVertexCount(), vertexCount));
  }

  // Every allocation comes first, so that nothing is changed when one fails.
  BaseArray<MeshValue> newPolygon;
  BaseArray<MeshValue> newVertex;
  BaseArray<MeshValue> scratch;
  BaseArray<UInt32> cursor;
  RETURN_IF_ERROR(cursor.Resize(vertexCount + 1));
  RETURN_IF_ERROR(newPolygon.Resize(polygonCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(newVertex.Resize(vertexCount));
  Int scratchCount = 0;
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
    scratchCount = _meshMap[m].GetSlotCount() > scratchCount ? _meshMap[m].GetSlotCount() : scratchCount;
  RETURN_IF_ERROR(scratch.Resize(scratchCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));

  // Polygons that stay, and the vertices they use (newVertex holds 1 for a used vertex first).
  Int keptPolygons = 0;
  Int keptCorners = 0;
  for (Int p = 0; p < polygonCount; ++p)
  {
    if (context._removedPolygons.Contains(static_cast<UInt32>(p)))
    {
      newPolygon[p] = MeshConstant::INVALID;
      continue;
    }
    newPolygon[p] = static_cast<MeshValue>(keptPolygons++);
    const MeshPolygon& polygon = _polygonStructure[p];
    keptCorners += polygon.GetAllVertexCount();
    const MeshValue* vertices = polygon.GetAllVertexPtr();
    for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
    {
      if (vertices[i] >= static_cast<MeshValue>(vertexCount))
        return IllegalStateError(
          FormatString("MeshObjectInterface::Compact: polygon @ uses vertex @ of @", p, vertices[i], vertexCount));
      newVertex[vertices[i]] = 1;
    }
  }
  RETURN_IF_ERROR(_vertexPolygonList.Entries().EnsureCapacity(keptCorners));
  RETURN_IF_ERROR(_vertexPolygonList.Starts().EnsureCapacity(vertexCount + 1));
  Int keptVertices = 0;
  for (Int v = 0; v < vertexCount; ++v)
  {
    const Bool used = newVertex[v] != 0;
    const Bool removed =
      !used && (removeIsolatedVertices || context._vertexCandidates.Contains(static_cast<UInt32>(v)));
    newVertex[v] = removed ? MeshConstant::INVALID : static_cast<MeshValue>(keptVertices++);
  }

  // Apply: polygons move down in order with their vertex indices renamed.
  for (Int p = 0; p < polygonCount; ++p)
  {
    if (newPolygon[p] == MeshConstant::INVALID)
      continue;
    RenamePolygonVertices(_polygonStructure[p], newVertex.GetFirst(), vertexCount);
    if (newPolygon[p] != static_cast<MeshValue>(p))
      _polygonStructure[newPolygon[p]] = std::move(_polygonStructure[p]);
  }
  static_cast<void>(_polygonStructure.Resize(keptPolygons));
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
    RETURN_IF_ERROR(_meshMap[m].Compact(newVertex.GetFirst(), vertexCount, keptVertices, newPolygon.GetFirst(),
                                        polygonCount, scratch));
  for (Int s = 0; s < _vertexSelection.GetCount(); ++s)
    RETURN_IF_ERROR(
      _vertexSelection[s].Renumber(newVertex.GetFirst(), vertexCount, newPolygon.GetFirst(), polygonCount));
  for (Int s = 0; s < _edgeSelection.GetCount(); ++s)
    RETURN_IF_ERROR(_edgeSelection[s].Renumber(newPolygon.GetFirst(), polygonCount));
  for (Int s = 0; s < _polygonSelection.GetCount(); ++s)
    RETURN_IF_ERROR(_polygonSelection[s].Renumber(newPolygon.GetFirst(), polygonCount));
  context.Clear();

  // The polygon lists: one list per remaining vertex, rebuilt in the room reserved above.
  static_cast<void>(_vertexPolygonList.Starts().Resize(keptVertices + 1));
  RETURN_IF_ERROR(RebuildPolygonLists(cursor));
  if (callback)
    return callback->Renumbered(newVertex, newPolygon);
  return OK;
}

namespace
{
// True for a map of normals: its values follow the orientation of their polygons.
Bool IsNormalMap(const MeshMap& map)
{
  const DataType* type = map.GetDataType();
  return type && type->id == GetDataType<VertexNormal>().id;
}

// The normal pointing the other way (a zero component stays +0, never -0).
VertexNormal Opposite(const VertexNormal& normal)
{
  return VertexNormal{0.0f - normal.x, 0.0f - normal.y, 0.0f - normal.z};
}

// Calls visit(vertex) once for each distinct vertex of polygon p (a degenerate outline may repeat
// one); lastPolygon[v] remembers the last polygon that visited v and must hold no p beforehand.
template <typename VISIT>
void ForEachDistinctVertex(const MeshPolygon& polygon, MeshValue p, BaseArray<MeshValue>& lastPolygon, VISIT&& visit)
{
  const MeshValue* vertices = polygon.GetAllVertexPtr();
  for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
  {
    if (lastPolygon[vertices[i]] == p)
      continue;
    lastPolygon[vertices[i]] = p;
    visit(vertices[i]);
  }
}

// A joined normal made a per-polygon block before a reversal: its map, vertex and value.
struct SplitNormal
{
  MeshMap* map = nullptr;
  MeshValue vertex = 0;
  VertexNormal value;
};
} // namespace

// How the normal maps change when polygons turn over: each corner of a reversed polygon takes the
// opposite normal. A vertex whose joined normal is shared with polygons that stay must first hold
// one entry per polygon (all with that normal); this is done here, before anything visible changes,
// and undone when memory runs out. A map that allows no blocks keeps such a vertex as it is.
class MeshObjectInterface::NormalReversal
{
public:
  explicit NormalReversal(MeshObjectInterface& mesh) : _mesh(mesh) {}

  // Counts the vertices' polygons and splits the joined normals shared with polygons that stay.
  Result<void> Prepare(const IndexSet& polygons)
  {
    for (Int m = 0; m < _mesh.GetMeshMapCount(); ++m)
    {
      if (IsNormalMap(*_mesh.GetMeshMap(m)))
        RETURN_IF_ERROR(_maps.Append(_mesh.GetMeshMap(m)));
    }
    if (_maps.IsEmpty() || polygons.IsEmpty())
      return OK;
    const Int polygonCount = _mesh.GetPolygonCount();
    Int vertexCount = 0;
    for (Int p = 0; p < polygonCount; ++p)
    {
      const MeshPolygon& polygon = _mesh._polygonStructure[p];
      for (Int32 i = 0; i < polygon.GetAllVertexCount(); ++i)
        vertexCount = std::max(vertexCount, Int(polygon.GetAllVertexPtr()[i]) + 1);
    }
    RETURN_IF_ERROR(_reversedBy.Resize(vertexCount));
    BaseArray<Int32>& usedBy = _usedBy;
    RETURN_IF_ERROR(usedBy.Resize(vertexCount));
    RETURN_IF_ERROR(_lastPolygon.Resize(vertexCount));
    RETURN_IF_ERROR(_turned.Resize(vertexCount));
    _lastPolygon.Fill(MeshConstant::INVALID);
    for (UInt32 p : polygons)
      ForEachDistinctVertex(_mesh._polygonStructure[p], p, _lastPolygon, [&](MeshValue v) { ++_reversedBy[v]; });
    _lastPolygon.Fill(MeshConstant::INVALID);
    for (Int p = 0; p < polygonCount; ++p)
      ForEachDistinctVertex(_mesh._polygonStructure[p], MeshValue(p), _lastPolygon, [&](MeshValue v) {
        usedBy[v] += _reversedBy[v] > 0 ? 1 : 0;
      });

    // The joined normals to split: vertices with reversed polygons and polygons that stay.
    for (MeshMap* map : _maps)
    {
      if (!map->DisjointAllowed())
        continue;
      for (Int v = 0; v < std::min(vertexCount, map->GetVertexCount()); ++v)
      {
        if (_reversedBy[v] == 0 || _reversedBy[v] == usedBy[v] || map->GetSlotIndex(v) == MeshConstant::INVALID)
          continue;
        ASSIGN_OR_RETURN(ConstGenericVertex slot, map->GetVertex(v));
        if (const VertexNormal* joined = slot.GetJoinedValueAs<VertexNormal>())
          RETURN_IF_ERROR(_splits.Append(SplitNormal{map, MeshValue(v), *joined}));
      }
    }
    if (_splits.IsEmpty())
      return OK;
    // The polygons around each vertex to split, in ascending order (offsets into one list).
    BaseArray<Int> starts;
    RETURN_IF_ERROR(starts.Resize(vertexCount + 1));
    for (Int v = 0; v < vertexCount; ++v)
      starts[v + 1] = starts[v] + (_reversedBy[v] > 0 && _reversedBy[v] < usedBy[v] ? usedBy[v] : 0);
    BaseArray<MeshValue> around;
    RETURN_IF_ERROR(around.Resize(starts[vertexCount]));
    BaseArray<Int> next;
    RETURN_IF_ERROR(next.AppendBlock(starts.GetFirst(), vertexCount));
    _lastPolygon.Fill(MeshConstant::INVALID);
    for (Int p = 0; p < polygonCount; ++p)
      ForEachDistinctVertex(_mesh._polygonStructure[p], MeshValue(p), _lastPolygon, [&](MeshValue v) {
        if (next[v] < starts[v + 1])
          around[next[v]++] = MeshValue(p);
      });
    for (Int s = 0; s < _splits.GetCount(); ++s)
    {
      const MeshValue v = _splits[s].vertex;
      const Result<void> split = MakeBlock(_splits[s], around.GetFirst() + starts[v], Int32(starts[v + 1] - starts[v]));
      if (split.IsError())
      {
        Rejoin(s + 1);
        return split;
      }
    }
    return OK;
  }

  // Turns every normal of the reversed polygons' corners the other way.
  Result<void> Apply(const IndexSet& polygons)
  {
    if (_maps.IsEmpty() || polygons.IsEmpty())
      return OK;
    for (MeshMap* map : _maps)
    {
      _turned.Fill(0);
      Result<void> flipped = OK;
      for (UInt32 p : polygons)
      {
        const MeshPolygon& polygon = _mesh._polygonStructure[p];
        for (Int32 i = 0; i < polygon.GetAllVertexCount() && flipped.IsOk(); ++i)
        {
          // Each vertex once, when its first reversed polygon reaches it.
          const MeshValue v = polygon.GetAllVertexPtr()[i];
          if (!_turned[v])
            flipped = FlipVertex(*map, v, polygons);
          _turned[v] = 1;
        }
      }
      RETURN_IF_ERROR(flipped);
    }
    return OK;
  }

private:
  // Makes split's joined normal a block of one group holding it, an entry for each of the count
  // polygons.
  Result<void> MakeBlock(const SplitNormal& split, const MeshValue* polygons, Int32 count)
  {
    ASSIGN_OR_RETURN(GenericVertex slot, split.map->GetWritableVertex(split.vertex));
    RETURN_IF_ERROR(slot.AllocDisjoint(count));
    for (Int32 entry = 0; entry < count; ++entry)
    {
      RETURN_IF_ERROR(slot.SetPolygonIndexAtIndex(entry, polygons[entry]));
      RETURN_IF_ERROR(slot.SetPolyDataValueAtIndex(entry, &split.value));
      RETURN_IF_ERROR(slot.SetJoined(entry, entry > 0));
    }
    return OK;
  }

  // Turns vertex v's normals at the polygons of the set the other way: its joined normal when all
  // its polygons turn (else it was split or cannot be), or the entries of those polygons, where a
  // group that holds polygons of both kinds is cut where the kind changes.
  Result<void> FlipVertex(MeshMap& map, MeshValue v, const IndexSet& polygons)
  {
    if (map.GetSlotIndex(v) == MeshConstant::INVALID)
      return OK;
    ASSIGN_OR_RETURN(GenericVertex slot, map.GetWritableVertex(v));
    if (!slot.IsDisjoint())
    {
      VertexNormal* joined = static_cast<VertexNormal*>(slot.GetWritableJoinedValue());
      if (joined && _reversedBy[v] == _usedBy[v])
        *joined = Opposite(*joined);
      return OK;
    }
    VertexNormal groupValue;
    Bool previousTurns = false;
    for (Int entry = 0; entry < slot.GetEntryCount(); ++entry)
    {
      const Bool joined = slot.GetJoined(entry);
      const Bool turns = polygons.Contains(slot.GetPolygonIndexAtIndex(entry));
      if (!joined)
        groupValue = *static_cast<const VertexNormal*>(slot.GetPolyDataValueAtIndex(entry));
      // An entry that stays in its group takes the value its group start is given.
      if (!joined || turns != previousTurns)
      {
        const VertexNormal value = turns ? Opposite(groupValue) : groupValue;
        RETURN_IF_ERROR(slot.SetPolyDataValueAtIndex(entry, &value));
        RETURN_IF_ERROR(slot.SetJoined(entry, false));
      }
      previousTurns = turns;
    }
    return OK;
  }

  // Puts back the joined normals of the first count splits.
  void Rejoin(Int count)
  {
    for (Int s = 0; s < count; ++s)
      static_cast<void>(_splits[s].map->SetJoinedValueAs(_splits[s].vertex, _splits[s].value));
  }

  MeshObjectInterface& _mesh;
  BaseArray<MeshMap*> _maps;
  // Per vertex: the reversed polygons and (where there are some) all polygons that use it.
  BaseArray<Int32> _reversedBy;
  BaseArray<Int32> _usedBy;
  BaseArray<MeshValue> _lastPolygon;
  // Per vertex: its normals have turned (in the map at hand).
  BaseArray<UChar> _turned;
  BaseArray<SplitNormal> _splits;
};

Result<void> MeshObjectInterface::ReverseOutlines(ModelingContext& context, const IndexSet& polygons)
{
  static_cast<void>(context);
  RETURN_IF_ERROR(CheckIndices(polygons, GetPolygonCount(), "MeshObjectInterface::ReverseOutlines"));
  NormalReversal normals(*this);
  RETURN_IF_ERROR(normals.Prepare(polygons));
  // Segments are renamed from the outlines as they are now; reversing keeps every outline's length.
  for (Int e = 0; e < _edgeSelection.GetCount(); ++e)
    RETURN_IF_ERROR(_edgeSelection[e].ReverseSegments(*this, polygons));
  // Each outline is its own polygon's: a set of a large share of the polygons is reversed in parallel
  // blocks of polygons, a small one in set order.
  const Int polygonCount = GetPolygonCount();
  if (polygons.GetCount() * 8 < polygonCount)
  {
    for (UInt32 p : polygons)
      _polygonStructure[p].Reverse();
  }
  else
  {
    constexpr Int kReverseBlock = 4096;
    RETURN_IF_ERROR(ParallelFor(
      0, (polygonCount + kReverseBlock - 1) / kReverseBlock,
      [&](Int block) -> Result<void> {
        for (Int p = block * kReverseBlock, end = std::min(polygonCount, p + kReverseBlock); p < end; ++p)
        {
          if (polygons.Contains(static_cast<UInt32>(p)))
            _polygonStructure[p].Reverse();
        }
        return OK;
      },
      PARALLELFOR_DEFAULT_THREADS, 1));
  }
  return normals.Apply(polygons);
}

} // namespace redov
