#include <cmath>

#include "meshtessellation.h"
#include "redov/mesh/meshobject.h"

namespace redov
{

// Newell sum over count points (unnormalised: twice the area times the unit normal), read through
// position(index).
template <typename POSITION>
static inline Vector NewellSum(const MeshValue* points, Int32 count, POSITION position, Float64& squaredPerimeter)
{
  Vector sum;
  squaredPerimeter = 0.0;
  for (Int32 i = 0; i < count; ++i)
  {
    const Vector a = position(points[i]);
    const Vector b = position(points[i + 1 < count ? i + 1 : 0]);
    sum.x += (a.y - b.y) * (a.z + b.z);
    sum.y += (a.z - b.z) * (a.x + b.x);
    sum.z += (a.x - b.x) * (a.y + b.y);
    squaredPerimeter += (b - a).GetSquaredLength();
  }
  return sum;
}

// Position of vertex v from the plain position array when there is one, else through the mesh; the zero
// vector for a vertex out of range.
static inline Vector PositionOf(const MeshObjectInterface& mesh, const Vector* storage, MeshValue v)
{
  if (v >= static_cast<MeshValue>(mesh.GetVertexCount()))
    return Vector();
  return storage ? storage[v] : mesh.GetVertexPosition(v);
}

// True when a Newell sum over the corners themselves stands as it is: it and the squared perimeter
// are finite (no product overflowed) and the sum is not below 2^-900 (a product that fell below the
// normal range counts for nothing against it). Otherwise the sum is taken again in the corners'
// product frame.
static inline Bool IsPlainSumUsable(const Vector& sum, Float64 squaredPerimeter)
{
  return sum.IsFinite() && std::isfinite(squaredPerimeter) && GetLargestMagnitude(sum) >= 0x1p-900;
}

// The normal from a Newell sum over corners in a frame of the given scale and its outline's squared
// perimeter (in that frame too): zero when the enclosed area vanishes against the outline's size
// (collinear or repeated points) or is not finite. An unnormalised normal is scaled back, and then
// overflows or vanishes where the area it stands for does.
static inline Vector NormalFromSum(const Vector& sum, Float64 squaredPerimeter, Float64 scale, Bool normalize)
{
  const Float64 length = sum.GetLength();
  if (!(length > 1e-12 * squaredPerimeter) || !std::isfinite(length))
    return Vector();
  return normalize ? sum / length : sum / scale / scale;
}

// The normal (see NormalFromSum) of the count points read through position(point). The sum runs over
// the points themselves; where it overflowed or fell below the normal range it runs again over the
// points in their product frame, so that a polygon of any size anywhere has its normal (ordinary sizes
// keep the plain sum).
template <typename POSITION>
static inline Vector NewellNormal(const MeshValue* points, Int32 count, POSITION position, Bool normalize)
{
  Float64 squaredPerimeter = 0.0;
  Vector sum = NewellSum(points, count, position, squaredPerimeter);
  CornerFrame frame;
  if (!IsPlainSumUsable(sum, squaredPerimeter))
  {
    frame = GetCornerFrame(count, [&](Int i) { return position(points[i]); });
    if (!frame.plain)
      sum = NewellSum(
        points, count, [&](MeshValue v) { return frame(position(v)); }, squaredPerimeter);
  }
  return NormalFromSum(sum, squaredPerimeter, frame.scale, normalize);
}

Vector MeshObjectInterface::CalculatePolygonNormal(Int polygonIndex, Bool normalize, Int32 outline) const
{
  const MeshPolygon* polygon = GetPolygon(polygonIndex);
  if (!polygon || !GetMeshMap(0))
    return Vector();
  const Vector* storage = GetPositionStorage();
  // A triangle or quad from the plain array: each corner is read once, the sum runs over the copies.
  if (storage && outline == 0 && !polygon->IsNgon() && !polygon->IsEmpty())
  {
    const Int32 count = polygon->IsTriangle() ? 3 : 4;
    const MeshValue vertexCount = static_cast<MeshValue>(GetVertexCount());
    Vector corners[4];
    for (Int32 i = 0; i < count; ++i)
    {
      const MeshValue v = (*polygon)[i];
      corners[i] = v < vertexCount ? storage[v] : Vector();
    }
    const MeshValue local[4] = {0, 1, 2, 3};
    return NewellNormal(
      local, count, [&](MeshValue i) { return corners[i]; }, normalize);
  }
  const MeshValue* points = polygon->GetOutlineVertexPtr(outline);
  const Int32 count = polygon->GetOutlineVertexCount(outline);
  if (!points || count < 3)
    return Vector();
  return NewellNormal(
    points, count, [&](MeshValue v) { return PositionOf(*this, storage, v); }, normalize);
}

Result<void> MeshObjectInterface::TessellatePolygon(ModelingContext& context, Int polygonIndex, Int32 flags)
{
  static_cast<void>(context);
  static_cast<void>(flags);
  MeshPolygon* polygon = GetPolygon(polygonIndex);
  if (!polygon)
    return IllegalArgumentError(
      FormatString("MeshObjectInterface::TessellatePolygon: polygon @ out of range", polygonIndex));
  if (!polygon->IsNgon())
    return OK;
  const Vector* storage = GetPositionStorage();
  const MeshValue* vertices = polygon->GetAllVertexPtr();
  const Int32 count = polygon->GetAllVertexCount();
  BaseArray<Vector> positions;
  RETURN_IF_ERROR(positions.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  for (Int32 i = 0; i < count; ++i)
    positions[i] = PositionOf(*this, storage, vertices[i]);
  return meshtessellation::Tessellate(*polygon, positions.GetFirst());
}

} // namespace redov
