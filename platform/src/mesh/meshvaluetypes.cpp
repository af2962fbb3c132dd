/*
 * Gives the mesh's per-vertex value types (UV, UVW, normal, RGB, RGBA, weight) equality and a
 * lexicographic order, and registers each as a data type under its own identifier. The order
 * compares components in field order and the first one that differs decides. IsPlainDataType then
 * tells whether a data type is one of these six or one of six listed scalar and vector types.
 */
#include "redov/mesh/meshvaluetypes.h"

namespace redov
{

Bool operator==(const VertexUV& a, const VertexUV& b) { return a.u == b.u && a.v == b.v; }
// Example: (1, 5) < (2, 0) because u differs, while (1, 5) < (1, 7) falls through to v.
Bool operator<(const VertexUV& a, const VertexUV& b) { return a.u != b.u ? a.u < b.u : a.v < b.v; }

Bool operator==(const VertexUVW& a, const VertexUVW& b) { return a.u == b.u && a.v == b.v && a.w == b.w; }
Bool operator<(const VertexUVW& a, const VertexUVW& b)
{
  if (a.u != b.u)
    return a.u < b.u;
  return a.v != b.v ? a.v < b.v : a.w < b.w;
}

Bool operator==(const VertexNormal& a, const VertexNormal& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
Bool operator<(const VertexNormal& a, const VertexNormal& b)
{
  if (a.x != b.x)
    return a.x < b.x;
  return a.y != b.y ? a.y < b.y : a.z < b.z;
}

Bool operator==(const VertexRGB& a, const VertexRGB& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
Bool operator<(const VertexRGB& a, const VertexRGB& b)
{
  if (a.r != b.r)
    return a.r < b.r;
  return a.g != b.g ? a.g < b.g : a.b < b.b;
}

Bool operator==(const VertexRGBA& a, const VertexRGBA& b)
{
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
Bool operator<(const VertexRGBA& a, const VertexRGBA& b)
{
  if (a.r != b.r)
    return a.r < b.r;
  if (a.g != b.g)
    return a.g < b.g;
  return a.b != b.b ? a.b < b.b : a.a < b.a;
}

Bool operator==(const VertexWeight& a, const VertexWeight& b) { return a.value == b.value; }
Bool operator<(const VertexWeight& a, const VertexWeight& b) { return a.value < b.value; }

// Each specialization builds its DataType once, in a function-local static initialized on first
// call. Every later call returns that same object, so its address stays fixed for the comparison
// in IsPlainDataType.
template <>
const DataType& GetDataType<VertexUV>()
{
  static const DataType t = MakeDataType<VertexUV>("net.redov.mesh.vertexuv");
  return t;
}
template <>
const DataType& GetDataType<VertexUVW>()
{
  static const DataType t = MakeDataType<VertexUVW>("net.redov.mesh.vertexuvw");
  return t;
}
template <>
const DataType& GetDataType<VertexNormal>()
{
  static const DataType t = MakeDataType<VertexNormal>("net.redov.mesh.vertexnormal");
  return t;
}
template <>
const DataType& GetDataType<VertexRGB>()
{
  static const DataType t = MakeDataType<VertexRGB>("net.redov.mesh.vertexrgb");
  return t;
}
template <>
const DataType& GetDataType<VertexRGBA>()
{
  static const DataType t = MakeDataType<VertexRGBA>("net.redov.mesh.vertexrgba");
  return t;
}
template <>
const DataType& GetDataType<VertexWeight>()
{
  static const DataType t = MakeDataType<VertexWeight>("net.redov.mesh.vertexweight");
  return t;
}

// Matches by address, so a type counts as plain only if it is the very object one of these getters
// returns. Null, or any type outside the list, gives false.
Bool IsPlainDataType(const DataType* dataType)
{
  // Twelve entries: the six vertex types above plus Vector, Int32, UInt32, Int64, Float32 and
  // Float64.
  const DataType* plain[] = {&GetDataType<VertexUV>(),  &GetDataType<VertexUVW>(),  &GetDataType<VertexNormal>(),
                             &GetDataType<VertexRGB>(), &GetDataType<VertexRGBA>(), &GetDataType<VertexWeight>(),
                             &GetDataType<Vector>(),    &GetDataType<Int32>(),      &GetDataType<UInt32>(),
                             &GetDataType<Int64>(),     &GetDataType<Float32>(),    &GetDataType<Float64>()};
  for (const DataType* t : plain)
  {
    if (t == dataType)
      return true;
  }
  return false;
}

} // namespace redov
