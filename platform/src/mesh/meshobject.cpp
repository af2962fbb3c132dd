/*
 * Implements the mesh object: a MeshObjectInterface holding a matrix, change flags, owned arrays
 * of mesh maps and of vertex, edge and polygon selections, the polygon structure, and per-vertex
 * polygon lists. Adding vertices grows every mesh map and the vertex polygon lists together, while
 * polygons are added to the structure and RebuildPolygonLists then works out which polygons use
 * each vertex. CopyFrom builds a full copy in a local object and swaps it in. MeshObjectRef owns
 * objects placed in AllocMemory memory, counts references atomically and destroys the object when
 * the last reference goes.
 */
#include "redov/mesh/meshobject.h"

#include <new>
#include <utility>

#include "meshvertexlists.h"
#include "redov/core/moduledeclaration.h"

namespace redov
{

namespace
{
// The mesh framework is present wherever this library is loaded.
FrameworkDeclaration g_meshFramework("net.redov.mesh.framework");
} // namespace

MeshObjectInterface::~MeshObjectInterface() = default;

void MeshObjectInterface::Reset()
{
  _meshMap.Reset();
  _vertexSelection.Reset();
  _edgeSelection.Reset();
  _polygonSelection.Reset();
  _polygonStructure.Free();
  _vertexPolygonList.Reset();
  _changeFlags = MESHCHANGEFLAGS::NONE;
}

void MeshObjectInterface::ClearChangeFlags(MESHCHANGEFLAGS flags)
{
  // Clears only the bits set in flags and keeps the rest, e.g. current 0b101 with flags 0b001
  // leaves 0b100.
  _changeFlags = static_cast<MESHCHANGEFLAGS>(static_cast<Int32>(_changeFlags) & ~static_cast<Int32>(flags));
}

// Appends copies of every element of source to target (owned arrays of copyable-by-CopyFrom types).
template <typename T>
static Result<void> CopyOwned(MeshOwnedArray<T>& target, const MeshOwnedArray<T>& source)
{
  for (Int i = 0; i < source.GetCount(); ++i)
  {
    ASSIGN_OR_RETURN(T * item, target.Append());
    RETURN_IF_ERROR(item->CopyFrom(source[i]));
  }
  return OK;
}

Result<void> MeshObjectInterface::CopyFrom(const MeshObjectInterface& source)
{
  if (this == &source)
    return OK;
  // Copy and swap: if any step below fails, the half-built copy is discarded and this object keeps
  // its old content.
  MeshObjectInterface copy;
  copy._matrix = source._matrix;
  copy._changeFlags = source._changeFlags;
  RETURN_IF_ERROR(CopyOwned(copy._meshMap, source._meshMap));
  RETURN_IF_ERROR(CopyOwned(copy._vertexSelection, source._vertexSelection));
  RETURN_IF_ERROR(CopyOwned(copy._edgeSelection, source._edgeSelection));
  RETURN_IF_ERROR(CopyOwned(copy._polygonSelection, source._polygonSelection));
  // Each polygon is copied with CopyFrom after the resize, so a polygon that owns an ngon block
  // gets its own copy of the block.
  RETURN_IF_ERROR(copy._polygonStructure.Resize(source._polygonStructure.GetCount()));
  for (Int p = 0; p < source._polygonStructure.GetCount(); ++p)
    RETURN_IF_ERROR(copy._polygonStructure[p].CopyFrom(source._polygonStructure[p]));
  RETURN_IF_ERROR(copy._vertexPolygonList.Starts().CopyFrom(source._vertexPolygonList.Starts()));
  RETURN_IF_ERROR(copy._vertexPolygonList.Entries().CopyFrom(source._vertexPolygonList.Entries()));
  // The old content moves into copy and is dropped when copy leaves scope.
  SwapContent(copy);
  return OK;
}

void MeshObjectInterface::SwapContent(MeshObjectInterface& other)
{
  // _referenceCount is not swapped, so each MeshObjectRef keeps counting the object it points at.
  std::swap(_matrix, other._matrix);
  std::swap(_changeFlags, other._changeFlags);
  _meshMap.Swap(other._meshMap);
  _vertexSelection.Swap(other._vertexSelection);
  _edgeSelection.Swap(other._edgeSelection);
  _polygonSelection.Swap(other._polygonSelection);
  _polygonStructure.Swap(other._polygonStructure);
  _vertexPolygonList.Starts().Swap(other._vertexPolygonList.Starts());
  _vertexPolygonList.Entries().Swap(other._vertexPolygonList.Entries());
}

Result<MeshMap*> MeshObjectInterface::AppendMeshMap(const Id& classId, MESHMAPTYPE type)
{
  const MeshMapClassInterface* meshMapClass = FindMeshMapClass(classId);
  if (!meshMapClass)
    return IllegalArgumentError(FormatString("MeshObjectInterface::AppendMeshMap: unknown mesh map class @", classId));
  return AppendMeshMap(*meshMapClass, type);
}

Result<MeshMap*> MeshObjectInterface::AppendMeshMap(const MeshMapClassInterface& meshMapClass, MESHMAPTYPE type)
{
  MeshMap map;
  // The new map is sized to the current vertex count so that it lines up with the maps already
  // present.
  RETURN_IF_ERROR(map.Init(meshMapClass, type, GetVertexCount()));
  return _meshMap.Append(std::move(map));
}

const Vector* MeshObjectInterface::GetPositionStorage() const
{
  // Map 0 is used as the position map; null is returned when there is no map or when map 0 does
  // not store Vector.
  const MeshMap* positions = GetMeshMap(0);
  if (!positions || positions->GetDataType() != &GetDataType<Vector>())
    return nullptr;
  return static_cast<const Vector*>(positions->GetValueStorage());
}

Vector MeshObjectInterface::ReadVertexPosition(Int vertex) const
{
  const MeshMap* positions = GetMeshMap(0);
  // A missing map or a missing value gives a default Vector, not an error.
  if (!positions)
    return Vector();
  const Vector* value = positions->GetJoinedValueAs<Vector>(vertex);
  return value ? *value : Vector();
}

Result<void> MeshObjectInterface::SetVertexPosition(Int vertex, const Vector& position)
{
  MeshMap* positions = GetMeshMap(0);
  if (!positions)
    return IllegalStateError("MeshObjectInterface::SetVertexPosition: no position map");
  return positions->SetJoinedValueAs<Vector>(vertex, position);
}

Result<MeshValue> MeshObjectInterface::AppendVertex()
{
  // A fresh context and flags 0 are enough here, because AppendVertices ignores both.
  ModelingContext context;
  return AppendVertices(1, 0, context);
}

Result<MeshValue> MeshObjectInterface::AppendVertices(Int count, Int32 flags, ModelingContext& context)
{
  static_cast<void>(flags);
  static_cast<void>(context);
  const Int first = GetVertexCount();
  // The new last index must stay below NGON, which SetBlock stores in a polygon's first word to
  // mark an ngon. A count of 0 passes and just returns the current count.
  if (count < 0 || first + count >= static_cast<Int>(MeshConstant::NGON))
    return IllegalArgumentError(FormatString("MeshObjectInterface::AppendVertices: invalid count @", count));
  // Reserve everything first so that the appends below cannot fail half way.
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
    RETURN_IF_ERROR(_meshMap[m].Reserve(first + count));
  // Starts needs one more entry than there are vertices, because each vertex's range ends where
  // the next one starts.
  RETURN_IF_ERROR(_vertexPolygonList.Starts().EnsureCapacity(first + count + 1));
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
    RETURN_IF_ERROR(_meshMap[m].Resize(first + count));
  // New vertices get empty polygon lists.
  RETURN_IF_ERROR(_vertexPolygonList.AppendEmpty(count));
  // The result is the index of the first new vertex.
  return static_cast<MeshValue>(first);
}

Result<MeshValue> MeshObjectInterface::AppendPolygon() { return AppendPolygons(1, 0); }

Result<MeshValue> MeshObjectInterface::AppendPolygons(Int count, Int32 flags)
{
  static_cast<void>(flags);
  const Int first = GetPolygonCount();
  if (count < 0 || first + count >= static_cast<Int>(MeshConstant::NGON))
    return IllegalArgumentError(FormatString("MeshObjectInterface::AppendPolygons: invalid count @", count));
  // New polygons are default-constructed and left for the caller to set.
  RETURN_IF_ERROR(_polygonStructure.Resize(first + count));
  return static_cast<MeshValue>(first);
}

Result<void> MeshObjectInterface::Initialize()
{
  BaseArray<UInt32> cursor;
  // The work room needs one UInt32 per vertex plus one and may start uninitialised, because
  // Rebuild fills it.
  RETURN_IF_ERROR(cursor.Resize(GetVertexCount() + 1, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  return RebuildPolygonLists(cursor);
}

Result<void> MeshObjectInterface::RebuildPolygonLists(BaseArray<UInt32>& cursor)
{
  const Int vertexCount = GetVertexCount();
  BaseArray<UInt32>& starts = _vertexPolygonList.Starts();
  // Callers of RebuildPolygonLists must pass at least vertexCount + 1 entries of work room.
  if (cursor.GetCount() < vertexCount + 1)
    return IllegalArgumentError("MeshObjectInterface::RebuildPolygonLists: work room too small");
  // Starts is given its leading 0 if it is empty, so it has at least one entry before Rebuild uses
  // its first element.
  if (starts.IsEmpty())
    RETURN_IF_ERROR(starts.Append(0));
  return meshvertexlists::Rebuild(_polygonStructure.GetFirst(), GetPolygonCount(), vertexCount, starts.GetFirst(),
                                  _vertexPolygonList.Entries(), cursor.GetFirst());
}

// Appends count default-constructed elements to target.
template <typename T>
static Result<void> AppendOwned(MeshOwnedArray<T>& target, Int count)
{
  for (Int i = 0; i < count; ++i)
    RETURN_IF_ERROR(target.Append());
  return OK;
}

Result<void> MeshObjectInterface::AppendVertexSelections(Int count) { return AppendOwned(_vertexSelection, count); }
Result<void> MeshObjectInterface::AppendEdgeSelections(Int count) { return AppendOwned(_edgeSelection, count); }
Result<void> MeshObjectInterface::AppendPolygonSelections(Int count) { return AppendOwned(_polygonSelection, count); }

Result<MeshVertexSelection*> MeshObjectInterface::AppendVertexSelection() { return _vertexSelection.Append(); }
Result<MeshEdgeSelection*> MeshObjectInterface::AppendEdgeSelection() { return _edgeSelection.Append(); }
Result<MeshPolygonSelection*> MeshObjectInterface::AppendPolygonSelection() { return _polygonSelection.Append(); }

Int MeshObjectInterface::GetMemoryUsage() const
{
  // This is an estimate: the object itself plus the polygon structure's capacity. Each ngon adds
  // 32 + 4 × (outline count + 1 + vertex count + 4 × room) bytes, so a plain pentagon (1 outline,
  // 5 vertices, room 3) adds 32 + 4 × 19 = 108.
  Int bytes = static_cast<Int>(sizeof(MeshObjectInterface)) +
              _polygonStructure.GetCapacity() * static_cast<Int>(sizeof(MeshPolygon));
  for (const MeshPolygon& polygon : _polygonStructure)
  {
    if (polygon.IsNgon())
      bytes += 32 + 4 * (polygon.GetOutlineCount() + 1 + polygon.GetAllVertexCount() +
                         4 * polygon.GetTessellationPolygonCount(true));
  }
  bytes += _vertexPolygonList.GetMemoryUsage();
  for (Int m = 0; m < _meshMap.GetCount(); ++m)
    bytes += _meshMap[m].GetMemoryUsage();
  return bytes;
}

MeshObjectRef& MeshObjectRef::operator=(const MeshObjectRef& other)
{
  // Assigning from a ref that already points at the same mesh changes nothing. Otherwise the old
  // mesh moves to the temporary copy and is released with it.
  if (_mesh != other._mesh)
  {
    MeshObjectRef copy(other);
    std::swap(_mesh, copy._mesh);
  }
  return *this;
}

MeshObjectRef& MeshObjectRef::operator=(MeshObjectRef&& other) noexcept
{
  if (this != &other)
  {
    // The old mesh is released before other's pointer is taken over, and other is left empty.
    Release();
    _mesh = other._mesh;
    other._mesh = nullptr;
  }
  return *this;
}

Result<MeshObjectRef> MeshObjectRef::Create()
{
  // The object is placement-constructed in AllocMemory memory, so Release must destroy it
  // explicitly and return the memory with FreeMemory, never with delete.
  void* memory = AllocMemory(sizeof(MeshObjectInterface));
  if (!memory)
    return OutOfMemoryError();
  MeshObjectRef ref;
  ref._mesh = new (memory) MeshObjectInterface();
  // This takes the reference held by the returned ref.
  ref.AddReference();
  return ref;
}

void MeshObjectRef::AddReference()
{
  // A relaxed increment is enough, because the caller already holds a reference that keeps the
  // object alive.
  if (_mesh)
    _mesh->_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void MeshObjectRef::Release()
{
  if (!_mesh)
    return;
  // fetch_sub returns the previous count, so 1 means this was the last reference. acq_rel makes
  // every other holder's earlier writes visible before the object is destroyed.
  if (_mesh->_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
  {
    _mesh->~MeshObjectInterface();
    FreeMemory(_mesh);
  }
  _mesh = nullptr;
}

// A context must not be destroyed while polygon removals are still queued.
ModelingContext::~ModelingContext() { DebugAssert(!HasQueuedRemovals()); }

void ModelingContext::Clear()
{
  _removedPolygons.Reset();
  _vertexCandidates.Reset();
  _mesh = nullptr;
}

} // namespace redov
