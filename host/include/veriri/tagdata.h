// Data layouts of the variable tags and the records exchanged with tags.
#pragma once

#include "veriri/types.h"

// One polygon: point indices a, b, c, d; a triangle repeats c as d.
struct CPolygon
{
  Int32 a = 0;
  Int32 b = 0;
  Int32 c = 0;
  Int32 d = 0;

  // True when the polygon is a triangle (c == d).
  Bool IsTriangle() const { return c == d; }
};

// Four UVW coordinates of one polygon, corners a, b, c, d.
struct UVWStruct
{
  Vector a, b, c, d;
};

// Four normals of one polygon, corners a, b, c, d.
struct NormalStruct
{
  Vector a, b, c, d;
};

// One colour with alpha, four Float32.
struct ColorA32
{
  Float32 r = 0.0f;
  Float32 g = 0.0f;
  Float32 b = 0.0f;
  Float32 a = 0.0f;
};

// Four colours of one polygon, corners a, b, c, d.
struct VertexColorStruct
{
  ColorA32 a, b, c, d;
};

// Record of the count-change messages MSG_POINTS_CHANGED and MSG_POLYGONS_CHANGED:
// map holds for each old element its new index or -1; null when elements were only
// added or removed at the end.
struct VariableChanged
{
  Int32 oldCount = 0;
  Int32 newCount = 0;
  Int32* map = nullptr;
};

// Answer record of MSG_GETSUBDIVISIONWEIGHTS: the tag fills the five fields with the
// addresses of its point count, polygon count, point-weight array variable (Float32 per
// point) and edge-weight array variable (four Float32 per polygon); the fifth is unused.
struct SubdivisionWeightsRecord
{
  Int32* pointCount = nullptr;
  Int32* polygonCount = nullptr;
  Float32** pointWeights = nullptr;
  Float32** edgeWeights = nullptr;
  void* reserved = nullptr;
};

// Element of each variable tag type, for BaseTag::WritableData<TYPE>().
template <Int32 TYPE>
struct TagElement;
template <>
struct TagElement<Tpoint>
{
  using Type = Vector;
};
template <>
struct TagElement<Tpolygon>
{
  using Type = CPolygon;
};
template <>
struct TagElement<Tuvw>
{
  using Type = UVWStruct;
};
template <>
struct TagElement<Tnormal>
{
  using Type = NormalStruct;
};
template <>
struct TagElement<Tvertexmap>
{
  using Type = Float32;
};
template <>
struct TagElement<Tsoftselection>
{
  using Type = Float32;
};
template <>
struct TagElement<Tsticktexture>
{
  using Type = Vector;
};
// Per point ColorA32; a per-corner tag holds four ColorA32 per polygon (VertexColorStruct).
template <>
struct TagElement<Tvertexcolor>
{
  using Type = ColorA32;
};
