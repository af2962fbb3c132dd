/*
 * Moves point positions between a polygon object and a position mesh map in both directions, and
 * measures the points' bounding box. A PositionTransform, chosen from the map's value type, turns
 * a map value into a point and back; maps that allow disjoint vertices also get a fixed scale and
 * offset. WriteMapToPoints reads joined values by vertex index and per-entry values through the
 * translation's (vertex, entry) to point lookup. WritePointsToMap runs the other way and makes the
 * map's storage writable before its parallel writes. Both loops work in blocks of kBlockSize
 * values.
 */
#include "utils/mesh_to_poly_positions.h"

#include <algorithm>
#include <cstring>

#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"

using namespace redov;

namespace
{

// Values per block of the parallel loops.
constexpr Int kBlockSize = 1024;

// How a position map's values are laid out.
enum class POSITIONLAYOUT
{
  // ToPoint sets z to 0 for this layout and ToValue writes only two floats, so a point's z is lost
  // on the way back into the map.
  XY32,  // two Float32
  XYZ32, // three Float32
  XYZ64, // three Float64 (Vector)
};

// The layout of the map's values; an error for a type that holds no position.
Result<POSITIONLAYOUT> GetPositionLayout(const MeshMap& map, const char* function)
{
  const DataType* type = map.GetDataType();
  // A null type fails every test and ends in the error below.
  if (type && type->id == GetDataType<Vector>().id)
    return POSITIONLAYOUT::XYZ64;
  if (type && type->id == GetDataType<VertexUV>().id)
    return POSITIONLAYOUT::XY32;
  if (type && (type->id == GetDataType<VertexUVW>().id || type->id == GetDataType<VertexNormal>().id ||
               type->id == GetDataType<VertexRGB>().id))
    return POSITIONLAYOUT::XYZ32;
  return IllegalArgumentError(
    FormatString("@: invalid position MeshMap data type: @", function, type ? type->id.ToString() : String("none")));
}

// point = value * scale + offset, and back.
struct PositionTransform
{
  POSITIONLAYOUT layout = POSITIONLAYOUT::XYZ64;
  Vector scale{1.0, 1.0, 1.0};
  Vector offset;

  // The point of a map value.
  Vector ToPoint(const void* value) const
  {
    Vector v;
    if (layout == POSITIONLAYOUT::XYZ64)
      v = *static_cast<const Vector*>(value);
    else
    {
      const Float32* f = static_cast<const Float32*>(value);
      v = Vector(f[0], f[1], layout == POSITIONLAYOUT::XYZ32 ? f[2] : 0.0f);
    }
    // Scale and offset apply per component.
    return Vector(v.x * scale.x + offset.x, v.y * scale.y + offset.y, v.z * scale.z + offset.z);
  }

  // Stores the map value of point into value.
  void ToValue(const Vector& point, void* value) const
  {
    // Inverse of ToPoint; scale is only ever 1 or ±500 here, so no component divides by zero.
    const Vector v((point.x - offset.x) / scale.x, (point.y - offset.y) / scale.y, (point.z - offset.z) / scale.z);
    if (layout == POSITIONLAYOUT::XYZ64)
    {
      *static_cast<Vector*>(value) = v;
      return;
    }
    Float32* f = static_cast<Float32*>(value);
    f[0] = static_cast<Float32>(v.x);
    f[1] = static_cast<Float32>(v.y);
    if (layout == POSITIONLAYOUT::XYZ32)
      f[2] = static_cast<Float32>(v.z);
  }
};

// The transform of a position map: the corner-value sheet for maps that allow disjoint vertices.
Result<PositionTransform> MakePositionTransform(const MeshMap& map, const char* function)
{
  PositionTransform transform;
  ASSIGN_OR_RETURN(transform.layout, GetPositionLayout(map, function));
  if (map.DisjointAllowed())
  {
    // Example: an XY32 value (0.1, 0.2) gives the point (0.1*500, 0.2*-500+250, 0) = (50, 150, 0),
    // and ToValue turns that point back into (0.1, 0.2).
    transform.scale = Vector(500.0, -500.0, 500.0);
    transform.offset = Vector(0.0, 250.0, 0.0);
  }
  return transform;
}

// Copies a dense Vector map into the points as blocks of raw values.
Result<void> CopyVectorBlocks(const Vector* values, Vector* points, Int count)
{
  // The block count rounds up: 2500 values make 3 blocks, and the last one copies 2500 - 2048 =
  // 452 values.
  return ParallelFor(0, (count + kBlockSize - 1) / kBlockSize, [&](Int block) -> Result<void> {
    const Int first = block * kBlockSize;
    std::memcpy(points + first, values + first, sizeof(Vector) * std::min(kBlockSize, count - first));
    return OK;
  });
}

} // namespace

Result<void> WriteMapToPoints(const MeshObjectInterface& mesh, const MeshMap& positionMap,
                              const MeshTranslation& translation, PolygonObject& obj)
{
  constexpr const char* function = "ConvertVertices";
  ASSIGN_OR_RETURN(const PositionTransform transform, MakePositionTransform(positionMap, function));
  const Int pointCount = obj.GetPointCount();
  if (pointCount == 0)
    return OK;
  Vector* points = obj.GetPointW();
  if (!points)
    return UnknownError(FormatString("@: call to GetPointW failed", function));

  // Only vertices that both the mesh and the map hold are visited.
  const Int vertexCount = std::min(mesh.GetVertexCount(), positionMap.GetVertexCount());
  const Vector* values = static_cast<const Vector*>(positionMap.GetValueStorage());
  // The raw copy needs Vector values with no transform, existing storage and exactly one point per
  // vertex; any other case takes the per-vertex loop.
  if (transform.layout == POSITIONLAYOUT::XYZ64 && !positionMap.DisjointAllowed() && values &&
      vertexCount == pointCount)
    return CopyVectorBlocks(values, points, pointCount);

  return ParallelForRanges(
    0, vertexCount,
    [&](Int from, Int to) -> Result<void> {
      for (Int v = from; v < to; ++v)
      {
        const Result<ConstGenericVertex> slot = positionMap.GetVertex(v);
        // A vertex without a readable slot leaves its point as it was.
        if (slot.IsError())
          continue;
        if (!slot->IsDisjoint())
        {
          // A joined vertex writes the point of the same index; vertices at or past the point
          // count write nothing.
          if (v < pointCount)
            points[v] = transform.ToPoint(slot->GetJoinedValue());
          continue;
        }
        const Int entryCount = slot->GetEntryCount();
        for (Int i = 0; i < entryCount; ++i)
        {
          // An entry after the first that is joined is skipped, so only the first entry and the
          // unjoined entries set a point.
          if (i > 0 && slot->GetJoined(i))
            continue;
          // A negative result means the entry has no point of its own.
          const Int32 point = translation.GetPoint(VertexEntry{static_cast<UInt32>(v), static_cast<UInt32>(i)});
          if (point >= 0 && point < pointCount)
            points[point] = transform.ToPoint(slot->GetPolyDataValueAtIndex(i));
        }
      }
      return OK;
    },
    PARALLELFOR_DEFAULT_THREADS, kBlockSize);
}

Result<void> WritePointsToMap(const PolygonObject& obj, const MeshTranslation& translation, MeshMap& positionMap)
{
  ASSIGN_OR_RETURN(const PositionTransform transform, MakePositionTransform(positionMap, "ConvertVertices"));
  const Vector* points = obj.GetPointR();
  // Points past the translation's point count have no vertex to write into and are left out.
  const Int pointCount = std::min(Int(obj.GetPointCount()), Int(translation._pointCount));
  // An empty map returns before MakeWritable is called.
  if (positionMap.GetSlotCount() == 0)
    return OK;
  // The storage is made writable once before the parallel writes (the platform shares it between
  // copies of a map); its errors are the pass's.
  RETURN_IF_ERROR(positionMap.MakeWritable());
  if (!points || pointCount <= 0)
    return OK;
  return ParallelForRanges(
    0, pointCount,
    [&](Int from, Int to) -> Result<void> {
      for (Int a = from; a < to; ++a)
      {
        const UInt32 vertex = translation.GetPointVertex(static_cast<UInt32>(a));
        if (vertex == kTranslateNone)
          continue;
        // Points below the mesh vertex count are vertices themselves and write entry 0; later
        // points read their entry from the packed extra point, e.g. with 100 mesh vertices, point
        // 103 unpacks _extraPoints[3].
        const UInt32 entry = a < translation._meshVertexCount
                               ? 0
                               : VertexEntry::Unpack(translation._extraPoints[a - translation._meshVertexCount]).entry;
        Result<GenericVertex> slot = positionMap.GetWritableVertex(vertex);
        if (slot.IsError())
          continue;
        // A joined slot takes only entry 0; any other entry of a joined vertex writes nothing.
        void* value = slot->IsDisjoint() ? slot->GetWritablePolyDataValueAtIndex(entry)
                                         : (entry == 0 ? slot->GetWritableJoinedValue() : nullptr);
        if (value)
          transform.ToValue(points[a], value);
      }
      return OK;
    },
    PARALLELFOR_DEFAULT_THREADS, kBlockSize);
}

void ComputePointBounds(const PolygonObject& obj, Vector& center, Vector& halfSize)
{
  const Vector* points = obj.GetPointR();
  const Int32 pointCount = obj.GetPointCount();
  center = Vector();
  halfSize = Vector();
  // With no points, center and halfSize both stay zero.
  if (!points || pointCount == 0)
    return;
  Vector low = points[0];
  Vector high = points[0];
  for (Int32 i = 1; i < pointCount; ++i)
  {
    low = Vector(std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z));
    high = Vector(std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z));
  }
  // Example: x from -2 to 4 gives a center x of 1 and a half size of 3.
  center = Vector((high.x + low.x) * 0.5, (high.y + low.y) * 0.5, (high.z + low.z) * 0.5);
  halfSize = Vector((high.x - low.x) * 0.5, (high.y - low.y) * 0.5, (high.z - low.z) * 0.5);
}
