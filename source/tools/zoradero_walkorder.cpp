// Spatial visiting orders of the engine's loops: Morton codes of positions and a radix sort by code.
#include "tools/zoradero_walkorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/zoradero_blocks.h"

using namespace redov;

std::atomic<Bool> g_zoraderoSpatialWalks{true};
std::atomic<Int> g_zoraderoSpatialWalkMinPolygons{Int(1) << 17};

namespace
{
// Bits per axis of a code.
constexpr Int32 kBitsPerAxis = 10;
constexpr UInt32 kCellsPerAxis = UInt32(1) << kBitsPerAxis;
// Bits of a code sorted per radix pass, and the passes covering the 30 bits of a code.
constexpr Int32 kRadixBits = 10;
constexpr Int32 kRadixPasses = 3;

// Spreads the low 10 bits of x so that bit i lands on bit 3i.
UInt32 SpreadBits(UInt32 x)
{
  x &= 0x3ff;
  x = (x | (x << 16)) & 0x030000ff;
  x = (x | (x << 8)) & 0x0300f00f;
  x = (x | (x << 4)) & 0x030c30c3;
  x = (x | (x << 2)) & 0x09249249;
  return x;
}

// Cell of value along an axis from low spanning scale cells per unit; clamped to the grid, 0 for NaN.
UInt32 CellOf(Float64 value, Float64 low, Float64 scale)
{
  const Float64 cell = (value - low) * scale;
  if (!(cell > 0.0))
    return 0;
  return cell >= Float64(kCellsPerAxis - 1) ? kCellsPerAxis - 1 : UInt32(cell);
}
} // namespace

namespace ZoraderoWalkOrder
{

Bool IsIndexOrderLocal(const MeshObjectInterface& mesh)
{
  constexpr Int kNearVertices = 64;
  Int counted = 0;
  Int near = 0;
  Int previousStart = -1;
  for (Int p = 0; p < mesh.GetPolygonCount(); ++p)
  {
    const MeshValue* vertices = mesh.GetPolygon(p)->GetAllVertexPtr();
    if (!vertices)
      continue;
    const Int start = Int(vertices[0]);
    if (previousStart >= 0)
    {
      ++counted;
      near += std::abs(start - previousStart) <= kNearVertices ? 1 : 0;
    }
    previousStart = start;
  }
  return 2 * near >= counted;
}

Result<void> ComputeVertexCodes(const MeshObjectInterface& mesh, BaseArray<UInt32>& codes)
{
  const Int count = mesh.GetVertexCount();
  RETURN_IF_ERROR(codes.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  // The bounding box of the finite positions: one box per block, then their union (minima and maxima
  // are exact, so the union does not depend on how the blocks were spread).
  const Int blockCount = ZoraderoBlocks::GetBlockCount(count);
  BaseArray<Vector> blockLow;
  BaseArray<Vector> blockHigh;
  RETURN_IF_ERROR(blockLow.Resize(blockCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(blockHigh.Resize(blockCount, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(ZoraderoBlocks::ForEachBlock(count, [&](Int block, Int from, Int to) -> Result<void> {
    Vector low(HUGE_VAL, HUGE_VAL, HUGE_VAL);
    Vector high(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    for (Int v = from; v < to; ++v)
    {
      const Vector p = mesh.GetVertexPosition(v);
      if (!p.IsFinite())
        continue;
      low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    blockLow[block] = low;
    blockHigh[block] = high;
    return OK;
  }));
  Vector low(HUGE_VAL, HUGE_VAL, HUGE_VAL);
  Vector high(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
  for (Int block = 0; block < blockCount; ++block)
  {
    low = Vector(std::min(low.x, blockLow[block].x), std::min(low.y, blockLow[block].y),
                 std::min(low.z, blockLow[block].z));
    high = Vector(std::max(high.x, blockHigh[block].x), std::max(high.y, blockHigh[block].y),
                  std::max(high.z, blockHigh[block].z));
  }
  // One scale for all axes keeps cells cubic; a flat or empty box has every code 0.
  const Float64 extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z, 0.0});
  const Float64 scale = extent > 0.0 && std::isfinite(extent) ? Float64(kCellsPerAxis) / extent : 0.0;
  return ZoraderoBlocks::ForEachBlock(count, [&](Int, Int from, Int to) -> Result<void> {
    for (Int v = from; v < to; ++v)
    {
      const Vector p = mesh.GetVertexPosition(v);
      codes[v] = SpreadBits(CellOf(p.x, low.x, scale)) | (SpreadBits(CellOf(p.y, low.y, scale)) << 1) |
                 (SpreadBits(CellOf(p.z, low.z, scale)) << 2);
    }
    return OK;
  });
}

Result<void> SortByCode(const BaseArray<UInt32>& codes, BaseArray<Int32>& order)
{
  const Int count = codes.GetCount();
  BaseArray<Int32> spare;
  RETURN_IF_ERROR(order.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(spare.Resize(count, COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  for (Int i = 0; i < count; ++i)
    order[i] = Int32(i);
  // Least significant digit first; each pass is stable, so ties keep position order.
  BaseArray<Int> bucketStart;
  RETURN_IF_ERROR(bucketStart.Resize(Int(1) << kRadixBits));
  const UInt32 digitMask = (UInt32(1) << kRadixBits) - 1;
  for (Int32 pass = 0; pass < kRadixPasses; ++pass)
  {
    const Int32 shift = pass * kRadixBits;
    bucketStart.Fill(0);
    for (Int i = 0; i < count; ++i)
      ++bucketStart[(codes[order[i]] >> shift) & digitMask];
    Int start = 0;
    for (Int& bucket : bucketStart)
    {
      const Int size = bucket;
      bucket = start;
      start += size;
    }
    for (Int i = 0; i < count; ++i)
      spare[bucketStart[(codes[order[i]] >> shift) & digitMask]++] = order[i];
    order.Swap(spare);
  }
  return OK;
}

} // namespace ZoraderoWalkOrder
