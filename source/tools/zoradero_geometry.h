// ZoraderoUtils, vector part: the engine's tolerance tests and the point common to three planes.
#pragma once

#include <cmath>

#include "redov/core/result.h"
#include "redov/core/vector.h"

namespace ZoraderoUtils
{

// Absolute tolerance of the parallel, coplanar and zero-vector tests.
inline constexpr redov::Float64 kTolerance = 0.0001;

// True when every component of a x b is at most 0.0001 in absolute value (a zero vector is parallel to all);
// in the older host generations every component must lie strictly below 0.0001.
redov::Bool AreParallel(const redov::Vector& a, const redov::Vector& b);

// True when |(p1 - p0) . ((p2 - p0) x (p3 - p0))| is below 0.0001.
redov::Bool AreCoplanar(const redov::Vector& p0, const redov::Vector& p1, const redov::Vector& p2,
                        const redov::Vector& p3);

// True when the unit directions of a and b have |cos| below 0.9999; a zero vector counts as distinct.
redov::Bool IsDistinctDirection(const redov::Vector& a, const redov::Vector& b);

// True when every component of v lies within 0.0001 of zero (inline: the vertex normal loops test
// every pair of polygon normals around every vertex).
inline redov::Bool IsNearlyZero(const redov::Vector& v)
{
  return std::abs(v.x) <= kTolerance && std::abs(v.y) <= kTolerance && std::abs(v.z) <= kTolerance;
}

// True when every component of v lies strictly below 0.0001 in absolute value.
redov::Bool IsBelowTolerance(const redov::Vector& v);

// True when an offset direction counts as none (each vertex then moves along its own normal):
// within 0.0001 of zero, or strictly below it in the older host generations.
redov::Bool IsZeroDirection(const redov::Vector& direction);

// The point on the planes n . x = n . p of the three (point, normal) pairs as the plain formula
// gives it, for normals whose determinant is not 0: not finite where the planes meet beyond the
// largest coordinate, or where a product on the way left the doubles.
redov::Vector ThreePlanePoint(const redov::Vector& pa, const redov::Vector& na, const redov::Vector& pb,
                              const redov::Vector& nb, const redov::Vector& pc, const redov::Vector& nc);

// The point on the planes n . x = n . p of the three (point, normal) pairs; the zero vector
// when the normals' determinant is exactly 0 or the point is not finite (the planes meet beyond the
// largest coordinate). Always succeeds.
redov::Result<void> IntersectThreePlanes(const redov::Vector& pa, const redov::Vector& na, const redov::Vector& pb,
                                         const redov::Vector& nb, const redov::Vector& pc, const redov::Vector& nc,
                                         redov::Vector& result);

// direction * (offset / divisor), the quotient taken with offset scaled by a power of two and the
// product scaled back (exactly the plain product while |offset| is at most 2^300): finite wherever
// the product is, though the quotient alone would overflow.
redov::Vector StepAlong(const redov::Vector& direction, redov::Float64 offset, redov::Float64 divisor);

// True when a line along direction crosses a plane of normal: neither is zero and the cosine of
// their angle exceeds 0.0001 in magnitude, as IntersectLinePlane asks.
redov::Bool CrossesPlane(const redov::Vector& direction, const redov::Vector& normal);

// Where the line from a vertex along direction meets the plane through offset times normal, taken
// from the vertex: direction * (offset |normal|^2 / (direction . normal)), as StepAlong takes it, so
// that it is not finite only where it lies beyond the largest coordinate. For a line that
// CrossesPlane.
redov::Vector OffsetPlaneMeeting(const redov::Vector& direction, const redov::Vector& normal, redov::Float64 offset);

// Where the planes through offset times each of three normals meet, taken from the vertex they are
// offset from: the three-plane point found with offset scaled by a power of two and scaled back, so
// that it is not finite only where it lies beyond the largest coordinate. For normals whose
// determinant is not 0.
redov::Vector OffsetPlanesCorner(const redov::Vector& na, const redov::Vector& nb, const redov::Vector& nc,
                                 redov::Float64 offset);

// The corner point for a border corner at corner: t (the three-plane point) when it is not zero and
// lies in the same or the opposite direction from corner as x (the meeting point of the offset
// lines), else x. Directions are taken from corner so that the choice does not depend on where the
// object sits.
redov::Vector ChooseCornerPoint(const redov::Vector& corner, const redov::Vector& x, const redov::Vector& t);

} // namespace ZoraderoUtils
