// Tolerance tests on vectors and the three-plane intersection of the engine.
#include "tools/zoradero_geometry.h"

#include <cmath>

#include "zoradero_build.h"

using namespace redov;

namespace ZoraderoUtils
{

Bool AreParallel(const Vector& a, const Vector& b)
{
  if constexpr (zoradero_build::THIS_BUILD.strictTolerances)
    return IsBelowTolerance(Cross(a, b));
  return IsNearlyZero(Cross(a, b));
}

Bool AreCoplanar(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3)
{
  // volume is the triple product, and the tolerance on it is absolute. For example, p0 = 0, p1 =
  // (1,0,0), p2 = (0,1,0) and p3 = (0,0,0.00005) give 0.00005, so they count as coplanar.
  const Float64 volume = Dot(p1 - p0, Cross(p2 - p0, p3 - p0));
  return std::abs(volume) < kTolerance;
}

Bool IsDistinctDirection(const Vector& a, const Vector& b)
{
  const Float64 lengthA = a.GetLength();
  const Float64 lengthB = b.GetLength();
  const Vector unitA = a * (lengthA > 0.0 ? 1.0 / lengthA : 0.0);
  const Vector unitB = b * (lengthB > 0.0 ? 1.0 / lengthB : 0.0);
  // Opposite directions count as the same line. For example, a = (1,0,0) and b = (-2,0,0) give
  // |cos| 1, so they are not distinct.
  return std::abs(Dot(unitA, unitB)) < 0.9999;
}

Bool IsBelowTolerance(const Vector& v)
{
  return std::abs(v.x) < kTolerance && std::abs(v.y) < kTolerance && std::abs(v.z) < kTolerance;
}

Bool IsZeroDirection(const Vector& direction)
{
  if constexpr (zoradero_build::THIS_BUILD.strictTolerances)
    return IsBelowTolerance(direction);
  return IsNearlyZero(direction);
}

Vector ThreePlanePoint(const Vector& pa, const Vector& na, const Vector& pb, const Vector& nb, const Vector& pc,
                       const Vector& nc)
{
  const Float64 det = Dot(na, Cross(nb, nc));
  const Vector sum = Cross(nb, nc) * Dot(na, pa) + Cross(nc, na) * Dot(nb, pb) + Cross(na, nb) * Dot(nc, pc);
  // A zero det divides by zero here; IntersectThreePlanes tests for it before calling.
  return sum * (1.0 / det);
}

Result<void> IntersectThreePlanes(const Vector& pa, const Vector& na, const Vector& pb, const Vector& nb,
                                  const Vector& pc, const Vector& nc, Vector& result)
{
  // Only an exactly zero determinant is caught here; nearly parallel planes go on to the
  // finiteness test.
  if (Dot(na, Cross(nb, nc)) == 0.0)
  {
    result = Vector();
    return OK;
  }
  result = ThreePlanePoint(pa, na, pb, nb, pc, nc);
  // Planes that meet beyond the largest coordinate share no point that can be had.
  if (!result.IsFinite())
    result = Vector();
  return OK;
}

Vector StepAlong(const Vector& direction, Float64 offset, Float64 divisor)
{
  const Float64 scale = GetProductScale(std::abs(offset));
  return direction * (offset * scale / divisor) * (1.0 / scale);
}

Bool CrossesPlane(const Vector& direction, const Vector& normal)
{
  if (direction.IsZero() || normal.IsZero())
    return false;
  const Vector u = ScaledForProducts(direction);
  const Vector n = ScaledForProducts(normal);
  // The absolute cosine is used, so a line meeting the plane from either side counts.
  return std::abs(Dot(u.GetNormalized(), n.GetNormalized())) > kTolerance;
}

Vector OffsetPlaneMeeting(const Vector& direction, const Vector& normal, Float64 offset)
{
  // The divisor is (d.n)/|n|^2. For example, d = (0,0,2), n = (0,0,1) and offset 3 give divisor 2
  // and a step of (0,0,3), which lands on the plane z = 3.
  return StepAlong(direction, offset, Dot(direction, normal) / Dot(normal, normal));
}

Vector OffsetPlanesCorner(const Vector& na, const Vector& nb, const Vector& nc, Float64 offset)
{
  const Float64 scale = GetProductScale(std::abs(offset));
  const Float64 scaled = offset * scale;
  // Each plane passes through offset times its own normal, so the point is relative to the vertex;
  // multiplying by 1/scale restores the offset's size.
  return ThreePlanePoint(na * scaled, na, nb * scaled, nb, nc * scaled, nc) * (1.0 / scale);
}

Vector ChooseCornerPoint(const Vector& corner, const Vector& x, const Vector& t)
{
  // When x equals corner, its zero direction counts as distinct, so x is kept.
  return !t.IsZero() && !IsDistinctDirection(x - corner, t - corner) ? t : x;
}

} // namespace ZoraderoUtils
