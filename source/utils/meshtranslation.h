// MeshTranslation: the index tables between a polygon object and its mesh object, and the point
// split of the mesh-to-polygon direction.
#pragma once

#include <algorithm>
#include <functional>

#include "redov/core/basearray.h"
#include "redov/core/hashmap.h"
#include "redov/core/parallelfor.h"
#include "redov/mesh/meshobject.h"
#include "utils/syncflags.h"

// Entry value of every translation table that names nothing (all bits set). Tables that are
// grown before they are filled start out with it, and every reader skips it.
inline constexpr redov::UInt32 kTranslateNone = 0xFFFFFFFFu;

// One group of corner values of a mesh vertex: the vertex and the disjoint entry that starts it.
struct VertexEntry
{
  redov::UInt32 vertex = 0;
  redov::UInt32 entry = 0;

  constexpr redov::Bool operator==(const VertexEntry& other) const
  {
    return vertex == other.vertex && entry == other.entry;
  }
  // The pair as one word: vertex in the low 32 bits, entry in the high 32 bits.
  constexpr redov::UInt64 Pack() const
  {
    return static_cast<redov::UInt64>(vertex) | static_cast<redov::UInt64>(entry) << 32;
  }
  // The pair packed by Pack.
  static constexpr VertexEntry Unpack(redov::UInt64 packed)
  {
    return VertexEntry{static_cast<redov::UInt32>(packed), static_cast<redov::UInt32>(packed >> 32)};
  }
};

template <>
struct std::hash<VertexEntry>
{
  std::size_t operator()(const VertexEntry& pair) const noexcept { return static_cast<std::size_t>(pair.Pack()); }
};

// Two point indices of one polygon side in one word, the smaller in the low 32 bits; kEdgeNone
// (both halves kTranslateNone) names no side.
inline constexpr redov::UInt64 kEdgeNone = ~redov::UInt64(0);

// The side joining points p1 and p2 as an edge translation entry (smaller index low).
constexpr redov::UInt64 PackEdge(redov::UInt32 p1, redov::UInt32 p2)
{
  return p1 <= p2 ? (static_cast<redov::UInt64>(p2) << 32 | p1) : (static_cast<redov::UInt64>(p1) << 32 | p2);
}
// The low (smaller) point of an edge translation entry.
constexpr redov::UInt32 EdgeLow(redov::UInt64 edge) { return static_cast<redov::UInt32>(edge); }
// The high (larger) point of an edge translation entry.
constexpr redov::UInt32 EdgeHigh(redov::UInt64 edge) { return static_cast<redov::UInt32>(edge >> 32); }

// Flags under which the mesh-to-polygon direction builds _edgeTranslate: every flag whose edge set
// is written back through it. That is the three edge flags of SEL_E_ALL and the hidden edges too,
// which are written back through the same table although SEL_E_ALL leaves them out.
inline constexpr SYNCFLAGS kEdgeTranslateFlags = SYNCFLAGS::SEL_E_ALL | SYNCFLAGS::HID_E_CURRENT;

// True when a state with flags needs the edge translation table on the way back.
constexpr redov::Bool NeedsEdgeTranslation(SYNCFLAGS flags) { return HasAnyFlag(flags, kEdgeTranslateFlags); }

// Entries per block of the parallel fills of the translation tables.
inline constexpr redov::Int kTableFillBlock = 16384;

// Sets entries first .. last - 1 of table to none (all bits set), in parallel blocks on large tables.
template <typename T>
void FillWithNone(T* table, redov::Int first, redov::Int last)
{
  const redov::Result<void> filled = redov::ParallelForRanges(
    first, last,
    [table](redov::Int from, redov::Int to) -> redov::Result<void> {
      std::fill(table + from, table + to, static_cast<T>(~T(0)));
      return redov::OK;
    },
    redov::PARALLELFOR_DEFAULT_THREADS, kTableFillBlock);
  // The body cannot fail; only a loop cancelled from outside ends early, and then the caller's thread
  // finishes the fill.
  if (filled.IsError())
    std::fill(table + first, table + last, static_cast<T>(~T(0)));
}

// Sets the count of a table to count and fills every entry with all bits set (none); fails only
// for lack of memory.
template <typename T>
redov::Result<void> ResizeToNone(redov::BaseArray<T>& table, redov::Int count)
{
  RETURN_IF_ERROR(table.Resize(count, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  FillWithNone(table.GetFirst(), 0, count);
  return redov::OK;
}

class MeshTranslation
{
public:
  MeshTranslation() = default;
  MeshTranslation(const MeshTranslation&) = delete;
  MeshTranslation& operator=(const MeshTranslation&) = delete;

  redov::Int32 _meshVertexCount = 0;                 // V: points 0 to V - 1 are the mesh vertices of the same number
  redov::Int32 _pointCount = 0;                      // P: polygon-object points, V plus the extra points
  redov::Int32 _objectPolygonCount = 0;              // polygon-object polygons written by the mesh-to-polygon direction
  redov::BaseArray<redov::UInt32> _polygonTranslate; // per object polygon: its mesh polygon
  redov::BaseArray<redov::Int32> _polygonSlot;       // per object polygon: its position in _polygonList
  redov::BaseArray<redov::UInt64> _edgeTranslate;    // four sides E0..E3 per object polygon (PackEdge)
  redov::BaseArray<redov::UInt32> _polygonListStart; // per mesh polygon: first position in _polygonList
  redov::BaseArray<redov::UInt32> _polygonList;      // object polygons grouped by mesh polygon
  redov::BaseArray<redov::UInt64> _extraPoints;      // per extra point V + e: its VertexEntry, packed
  redov::HashMap<VertexEntry, redov::Int32> _extraPointMap; // extra (vertex, entry) -> point

  // Empties the tables for a new mesh-to-polygon pass: V = P = 0, every table but _polygonSlot
  // emptied (memory kept); _objectPolygonCount and _polygonSlot stay.
  void Reset();

  // Number of object polygons made from meshPolygon: the next list start (or
  // _objectPolygonCount for the last mesh polygon) minus its own, clipped to _polygonList.
  // A mesh polygon without a list start is reported by assertion and has 0.
  redov::Int32 GetPieceCount(redov::UInt32 meshPolygon) const;

  // The object polygon of piece k of meshPolygon, or kTranslateNone when there is none.
  redov::UInt32 GetPiece(redov::UInt32 meshPolygon, redov::Int32 piece) const;

  // The point of a vertex's corner group: the vertex itself for entry 0, else the extra point
  // recorded for the pair. A pair without a point (or a vertex at or above V) gives -1; a missing
  // extra pair is also reported by assertion.
  redov::Int32 GetPoint(const VertexEntry& pair) const;

  // The mesh vertex of object point, through _extraPoints for an extra point; kTranslateNone for a
  // point that names no vertex.
  redov::UInt32 GetPointVertex(redov::UInt32 point) const;
};

// Computes V and P from the mesh's vertex count and numbers the extra points of positionMap's
// disjoint vertices: every entry j >= 1 of a disjoint block that is not joined to entry j - 1
// starts a group with a point of its own, numbered from V in vertex order. Empties _extraPoints and
// _extraPointMap first, so that running it twice gives the same tables. Fails only for lack of memory.
redov::Result<void> BuildTranslationTable(MeshTranslation& translation, const redov::MeshObjectInterface& mesh,
                                          const redov::MeshMap& positionMap);
