// Fuzzes the line-line and line-plane intersections. Bounded inputs are checked against an
// independent closest-approach computation; arbitrary bit patterns (NaN, infinities, huge values)
// must only ever fail cleanly or give a finite point, and a failed call must leave its result alone.
#include "redov/geom/geometryutils.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

using namespace redov;

namespace
{
// Stops the run when an expectation does not hold.
void Check(Bool condition)
{
  if (!condition)
    std::abort();
}

// A vector from the input: any bit pattern, or a value in [-1000, 1000] in steps of 1/32.
Vector TakeVector(FuzzedDataProvider& input, Bool rawBits)
{
  Float64 c[3];
  for (Float64& value : c)
  {
    if (rawBits)
    {
      const UInt64 bits = input.ConsumeIntegral<UInt64>();
      std::memcpy(&value, &bits, sizeof(value));
    }
    else
      value = input.ConsumeIntegralInRange<Int32>(-32000, 32000) / 32.0;
  }
  return Vector(c[0], c[1], c[2]);
}

// True when both vectors hold the same bits (a failed call must not have written).
Bool SameBits(const Vector& a, const Vector& b)
{
  return std::bit_cast<UInt64>(a.x) == std::bit_cast<UInt64>(b.x) &&
         std::bit_cast<UInt64>(a.y) == std::bit_cast<UInt64>(b.y) &&
         std::bit_cast<UInt64>(a.z) == std::bit_cast<UInt64>(b.z);
}

// Rounding allowance for a check on values of about size magnitude.
Float64 Slack(Float64 size) { return 1e-9 * (1.0 + size); }

void CheckLines(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2, Float64 tolerance, Bool bounded)
{
  const Vector marker(-7.0, 7.0, -7.0);
  Vector result = marker;
  const Bool met = IntersectLines(p1, d1, p2, d2, tolerance, result);
  if (!met)
  {
    Check(SameBits(result, marker));
    if (!bounded || d1.IsZero() || d2.IsZero())
      return;
    // Clearly crossing lines must be found: unit directions well apart (so that rounding in the
    // closest points stays far below the tolerance) and lines well within tolerance of each other.
    const Vector normal = Cross(d1.GetNormalized(), d2.GetNormalized());
    const Float64 sine = normal.GetLength();
    const Float64 apart = std::abs(Dot(p1 - p2, normal)) / sine;
    Check(!(sine > 0.01 && sine > 2.0 * tolerance && apart < 0.5 * tolerance));
    return;
  }
  Check(result.IsFinite());
  if (!bounded)
    return;
  const Float64 size = result.GetLength() + p1.GetLength() + p2.GetLength();
  Check(PointToLineDistance(p1, d1, result) <= Slack(size));
  Check(PointToLineDistance(p2, d2, result) <= tolerance + Slack(size));
}

void CheckLinePlane(const Vector& linePoint, const Vector& direction, const Vector& planePoint, const Vector& normal,
                    Float64 tolerance, Bool bounded)
{
  const Vector marker(-7.0, 7.0, -7.0);
  Vector result = marker;
  const Bool met = IntersectLinePlane(linePoint, direction, planePoint, normal, tolerance, result);
  if (!met)
  {
    Check(SameBits(result, marker));
    // A line clearly not parallel to the plane always meets it.
    if (bounded && !direction.IsZero() && !normal.IsZero())
      Check(!(std::abs(Dot(direction.GetNormalized(), normal.GetNormalized())) > 2.0 * tolerance));
    return;
  }
  Check(result.IsFinite());
  if (!bounded)
    return;
  const Float64 size = result.GetLength() + linePoint.GetLength() + planePoint.GetLength();
  Check(PointToLineDistance(linePoint, direction, result) <= Slack(size));
  Check(std::abs(Dot(result - planePoint, normal.GetNormalized())) <= Slack(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzedDataProvider input(data, size);
  const Bool rawBits = input.ConsumeBool();
  const Float64 tolerances[] = {0.0001, 0.001, 0.01};
  const Float64 tolerance = tolerances[input.ConsumeIntegralInRange<Int32>(0, 2)];
  const Vector a = TakeVector(input, rawBits);
  const Vector b = TakeVector(input, rawBits);
  const Vector c = TakeVector(input, rawBits);
  const Vector d = TakeVector(input, rawBits);
  CheckLines(a, b, c, d, tolerance, !rawBits);
  CheckLinePlane(a, b, c, d, tolerance, !rawBits);
  return 0;
}
