#include "redov/geom/geometryutils.h"

#include "redov/core/moduledeclaration.h"
#include "redov/core/moduleinit.h"
#include "redov/core/registry.h"

namespace redov
{

Bool IntersectLines(const Vector& point1, const Vector& direction1, const Vector& point2, const Vector& direction2,
                    Float64 tolerance, Vector& result)
{
  if (direction1.IsZero() || direction2.IsZero())
    return false;
  const Vector u = direction1.GetNormalized();
  const Vector v = direction2.GetNormalized();
  const Float64 sine = Cross(u, v).GetLength();
  // 1 - (u . v)^2 is the squared sine; it must stay positive for the solve below.
  const Float64 uv = Dot(u, v);
  const Float64 denominator = 1.0 - uv * uv;
  // Written as "not greater" so that a NaN from non-finite input fails too.
  if (!(sine > tolerance) || !(denominator > 0.0))
    return false;
  // Closest approach: minimise |point1 + s u - (point2 + t v)| over s and t.
  const Vector w = point1 - point2;
  const Float64 uw = Dot(u, w);
  const Float64 vw = Dot(v, w);
  const Float64 s = (uv * vw - uw) / denominator;
  const Float64 t = (vw - uv * uw) / denominator;
  const Vector closest1 = point1 + u * s;
  const Vector closest2 = point2 + v * t;
  if (!((closest1 - closest2).GetLength() <= tolerance) || !closest1.IsFinite())
    return false;
  result = closest1;
  return true;
}

Bool IntersectLinePlane(const Vector& linePoint, const Vector& lineDirection, const Vector& planePoint,
                        const Vector& planeNormal, Float64 tolerance, Vector& result)
{
  if (lineDirection.IsZero() || planeNormal.IsZero())
    return false;
  // The direction and the normal are each scaled by a power of two (1 at ordinary sizes): the point
  // stays the same, and their products neither overflow nor vanish at any size.
  const Vector u = ScaledForProducts(lineDirection);
  const Vector n = ScaledForProducts(planeNormal);
  const Float64 cosine = Dot(u.GetNormalized(), n.GetNormalized());
  const Float64 un = Dot(u, n);
  // Written as "not greater" so that a NaN from non-finite input fails too.
  if (!(std::abs(cosine) > tolerance) || un == 0.0)
    return false;
  const Float64 t = Dot(planePoint - linePoint, n) / un;
  const Vector point = linePoint + u * t;
  if (!point.IsFinite())
    return false;
  result = point;
  return true;
}

Bool GeometryUtilsInterface::IntersectLines(const Vector& point1, const Vector& direction1, const Vector& point2,
                                            const Vector& direction2, Float64 tolerance, Vector& result) const
{
  return redov::IntersectLines(point1, direction1, point2, direction2, tolerance, result);
}

Bool GeometryUtilsInterface::IntersectLinePlane(const Vector& linePoint, const Vector& lineDirection,
                                                const Vector& planePoint, const Vector& planeNormal, Float64 tolerance,
                                                Vector& result) const
{
  return redov::IntersectLinePlane(linePoint, lineDirection, planePoint, planeNormal, tolerance, result);
}

Result<const GeometryUtilsInterface*> GetGeometryUtils()
{
  const GeometryUtilsInterface* utils =
    FindRegistryEntry<GeometryUtilsInterface>(Id(INTERFACE_REGISTRY_ID), Id(GEOMETRYUTILS_ID));
  if (!utils)
    return IllegalStateError(FormatString("@: @ is not registered", "GetGeometryUtils", GEOMETRYUTILS_ID));
  return utils;
}

namespace
{
// Enters the geometry utilities in the interface registry.
Result<void> RegisterGeometryUtils()
{
  ASSIGN_OR_RETURN(Registry & interfaces, GetRegistry(Id(INTERFACE_REGISTRY_ID)));
  ASSIGN_OR_RETURN(StrongRef<GeometryUtilsInterface> utils, NewObject<GeometryUtilsInterface>());
  return interfaces.InsertEntry(Id(GEOMETRYUTILS_ID), std::move(utils));
}

// Removes the geometry utilities from the interface registry.
void UnregisterGeometryUtils()
{
  if (Registry* interfaces = FindRegistry(Id(INTERFACE_REGISTRY_ID)))
    interfaces->EraseEntry(Id(GEOMETRYUTILS_ID));
}

FrameworkDeclaration g_geomFramework(GEOM_FRAMEWORK_ID);

ModuleInitRecord g_geometryUtilsRecord(GEOM_FRAMEWORK_ID, "platform/src/geom/geometryutils", &RegisterGeometryUtils,
                                       &UnregisterGeometryUtils);
} // namespace

} // namespace redov
