// Basic mesh index types and constants shared by every mesh header.
#pragma once

#include "redov/core/types.h"

namespace redov
{

// A 32-bit index of a vertex or polygon in a mesh; MeshConstant::INVALID names nothing.
using MeshValue = UInt32;

struct MeshConstant
{
  // The index that names nothing (0xFFFFFFFF).
  static constexpr MeshValue INVALID = 0xFFFFFFFFu;
  // First word of an n-gon polygon (0xFFFFFFFE, -2 as Int32).
  static constexpr MeshValue NGON = 0xFFFFFFFEu;
};

// Kind of element a mesh map is attached to.
enum class MESHMAPTYPE : Int32
{
  VERTEX = 0,
  EDGE = 1,
  POLYGON_LEGACY = 3,
};

// Change flags of a mesh object.
enum class MESHCHANGEFLAGS : Int32
{
  NONE = 0,
  GEOMETRY = 1,
  SELECTION = 2,
};

constexpr MESHCHANGEFLAGS operator|(MESHCHANGEFLAGS a, MESHCHANGEFLAGS b)
{
  return static_cast<MESHCHANGEFLAGS>(static_cast<Int32>(a) | static_cast<Int32>(b));
}
constexpr MESHCHANGEFLAGS operator&(MESHCHANGEFLAGS a, MESHCHANGEFLAGS b)
{
  return static_cast<MESHCHANGEFLAGS>(static_cast<Int32>(a) & static_cast<Int32>(b));
}

// Two vertex indices, e.g. the ends of an edge.
struct MeshVertexPair
{
  MeshValue _first = MeshConstant::INVALID;
  MeshValue _second = MeshConstant::INVALID;

  constexpr Bool operator==(const MeshVertexPair& other) const
  {
    return _first == other._first && _second == other._second;
  }
  // The same pair with the smaller index first.
  constexpr MeshVertexPair Ordered() const { return _first <= _second ? *this : MeshVertexPair{_second, _first}; }
};

} // namespace redov
