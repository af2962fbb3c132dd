// Line-line and line-plane intersections with an absolute tolerance.
#pragma once

#include "redov/core/strongref.h"
#include "redov/core/vector.h"

namespace redov
{

// Id under which the geometry utilities are offered in the interface registry.
inline const char* const GEOMETRYUTILS_ID = "net.redov.geom.geometryutils";

// Closest point on line 1 (point1 + s direction1) to line 2, when the lines meet within tolerance.
// Fails (false, result untouched) when a direction has length 0, when the unit directions are
// parallel (|u x v| <= tolerance), when the lines pass farther apart than tolerance, or when an
// input is not finite (the point would not be either).
Bool IntersectLines(const Vector& point1, const Vector& direction1, const Vector& point2, const Vector& direction2,
                    Float64 tolerance, Vector& result);

// Point P + t u where the line through P along u meets the plane through Q with normal n,
// t = ((Q - P) . n) / (u . n). Fails (false, result untouched) when u or n has length 0 or when
// the unit direction and unit normal are perpendicular within tolerance (|u . n| <= tolerance), and
// when an input is not finite. u and n may be of any finite size (each is scaled by a power of two
// before their products are formed).
Bool IntersectLinePlane(const Vector& linePoint, const Vector& lineDirection, const Vector& planePoint,
                        const Vector& planeNormal, Float64 tolerance, Vector& result);

// The geometry utilities as a registered interface. The geometry framework's init (module
// "net.redov.geom.framework") enters one instance under GEOMETRYUTILS_ID in the interface registry.
class GeometryUtilsInterface : public RefCounted
{
public:
  // IntersectLines above.
  virtual Bool IntersectLines(const Vector& point1, const Vector& direction1, const Vector& point2,
                              const Vector& direction2, Float64 tolerance, Vector& result) const;
  // IntersectLinePlane above.
  virtual Bool IntersectLinePlane(const Vector& linePoint, const Vector& lineDirection, const Vector& planePoint,
                                  const Vector& planeNormal, Float64 tolerance, Vector& result) const;
};

// Name of the geometry framework in the module init list.
inline const char* const GEOM_FRAMEWORK_ID = "net.redov.geom.framework";

// The registered geometry utilities; an illegal-state error when the geometry framework is not initialised.
Result<const GeometryUtilsInterface*> GetGeometryUtils();

} // namespace redov
