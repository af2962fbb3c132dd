// Value types of the standard mesh maps, with their data types ("net.redov.mesh.vertex...").
#pragma once

#include "redov/core/datatype.h"

namespace redov
{

// Texture coordinate (u, v): data type "net.redov.mesh.vertexuv".
struct VertexUV
{
  Float32 u = 0.0f;
  Float32 v = 0.0f;
};
// Texture coordinate (u, v, w): "net.redov.mesh.vertexuvw".
struct VertexUVW
{
  Float32 u = 0.0f;
  Float32 v = 0.0f;
  Float32 w = 0.0f;
};
// Normal (x, y, z): "net.redov.mesh.vertexnormal".
struct VertexNormal
{
  Float32 x = 0.0f;
  Float32 y = 0.0f;
  Float32 z = 0.0f;
};
// Colour (r, g, b): "net.redov.mesh.vertexrgb".
struct VertexRGB
{
  Float32 r = 0.0f;
  Float32 g = 0.0f;
  Float32 b = 0.0f;
};
// Colour with alpha (r, g, b, a): "net.redov.mesh.vertexrgba".
struct VertexRGBA
{
  Float32 r = 0.0f;
  Float32 g = 0.0f;
  Float32 b = 0.0f;
  Float32 a = 0.0f;
};
// Weight: "net.redov.mesh.vertexweight".
struct VertexWeight
{
  Float64 value = 0.0;
};

// Component-wise exact equality (a NaN never equals) and lexicographic strict order.
Bool operator==(const VertexUV& a, const VertexUV& b);
Bool operator<(const VertexUV& a, const VertexUV& b);
Bool operator==(const VertexUVW& a, const VertexUVW& b);
Bool operator<(const VertexUVW& a, const VertexUVW& b);
Bool operator==(const VertexNormal& a, const VertexNormal& b);
Bool operator<(const VertexNormal& a, const VertexNormal& b);
Bool operator==(const VertexRGB& a, const VertexRGB& b);
Bool operator<(const VertexRGB& a, const VertexRGB& b);
Bool operator==(const VertexRGBA& a, const VertexRGBA& b);
Bool operator<(const VertexRGBA& a, const VertexRGBA& b);
Bool operator==(const VertexWeight& a, const VertexWeight& b);
Bool operator<(const VertexWeight& a, const VertexWeight& b);

template <>
const DataType& GetDataType<VertexUV>();
template <>
const DataType& GetDataType<VertexUVW>();
template <>
const DataType& GetDataType<VertexNormal>();
template <>
const DataType& GetDataType<VertexRGB>();
template <>
const DataType& GetDataType<VertexRGBA>();
template <>
const DataType& GetDataType<VertexWeight>();

// True for data types whose values are plain bytes (the types above, Vector and the core scalars):
// they are copied with memcpy and need no construction or destruction.
Bool IsPlainDataType(const DataType* dataType);

} // namespace redov
