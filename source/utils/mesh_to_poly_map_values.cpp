/*
 * Copies the values of a mesh map into host object data, either one value per object point
 * (weights, vectors, colours, morph points) or one per polygon corner (UVWs, normals, weights,
 * colours, custom data, morph UVs). Every writer reads through a MapWriteSource, whose translation
 * leads from object points to mesh vertices and from object polygons to mesh polygons. Point
 * writers go through ForEachPointValue and corner writers through ForEachPolygonCorner; both run
 * in parallel, and each call writes only the entry of its own point or polygon. GetMapValueKind
 * fixes how a value is read, and a value read as the wrong kind leaves its target as it was.
 */
#include "utils/mesh_to_poly_map_values.h"

#include <algorithm>

#include "redov/core/parallelfor.h"
#include "redov/mesh/meshvaluetypes.h"
#include "utils/customdatataglib.h"

using namespace redov;

namespace
{

// Polygons (and points) per block of the parallel loops; the stop test runs once per block.
constexpr Int kBlockSize = 1024;

// Reads a value of kind as a three-component vector: UV as (u, v, 0), RGBA without its alpha.
// False for a weight, which has no vector form.
Bool ReadVector(MAPVALUEKIND kind, const void* value, Vector& out)
{
  const Float32* f = static_cast<const Float32*>(value);
  switch (kind)
  {
    // UV gets a zero third component, so it can fill the Vector corners of a UVW record.
    case MAPVALUEKIND::UV: out = Vector(f[0], f[1], 0.0); return true;
    case MAPVALUEKIND::UVW:
    case MAPVALUEKIND::NORMAL:
    case MAPVALUEKIND::RGB:
    // RGBA's fourth float is dropped here; ReadColor is the reader that keeps it.
    case MAPVALUEKIND::RGBA: out = Vector(f[0], f[1], f[2]); return true;
    case MAPVALUEKIND::VECTOR: out = *static_cast<const Vector*>(value); return true;
    // On false, out is not touched, which is why writers keep the old target wherever a value does
    // not fit.
    default: return false;
  }
}

// Reads a weight value narrowed to Float32; false for any other kind.
Bool ReadWeight(MAPVALUEKIND kind, const void* value, Float32& out)
{
  if (kind != MAPVALUEKIND::WEIGHT)
    return false;
  out = static_cast<Float32>(static_cast<const VertexWeight*>(value)->value);
  return true;
}

// Puts a colour value into color: RGB keeps color's alpha, RGBA replaces it; false for any other kind.
Bool ReadColor(MAPVALUEKIND kind, const void* value, ColorA32& color)
{
  const Float32* f = static_cast<const Float32*>(value);
  if (kind != MAPVALUEKIND::RGB && kind != MAPVALUEKIND::RGBA)
    return false;
  color.r = f[0];
  color.g = f[1];
  color.b = f[2];
  // RGB leaves alpha as the caller seeded it: 1 in WritePointColors, the tag's existing alpha in
  // WriteCornerColors.
  if (kind == MAPVALUEKIND::RGBA)
    color.a = f[3];
  return true;
}

// Calls visit(p, value) with the joined value of every object point below count that has one, in
// parallel; a point beyond the mesh vertices reads the vertex it stands for.
template <typename VISIT>
Result<void> ForEachPointValue(const MapWriteSource& source, Int count, VISIT&& visit)
{
  // Clamping to the target's count keeps the loop inside it; for example, 100 source points and a
  // tag of 80 visit only points 0 to 79.
  const Int pointCount = std::min(Int(source.pointCount), count);
  return ParallelForRanges(
    0, pointCount,
    [&](Int from, Int to) -> Result<void> {
      for (Int p = from; p < to; ++p)
      {
        // Points past the mesh vertices, the extra points made for further groups of corner
        // positions, resolve to the vertex they stand for.
        const UInt32 vertex = source.translation->GetPointVertex(static_cast<UInt32>(p));
        // GetJoined yields a single value per vertex; a point with no vertex or no value is
        // skipped and keeps its old entry.
        const void* value = vertex == kTranslateNone ? nullptr : source.values->GetJoined(vertex);
        if (value)
          RETURN_IF_ERROR(visit(p, value));
      }
      return OK;
    },
    PARALLELFOR_DEFAULT_THREADS, kBlockSize);
}

// Calls visit(q, values, triangle) for every object polygon q below count in parallel blocks, with
// the value at each corner (null where the map has none; corner 3 of a triangle always null). A
// polygon that names no mesh polygon is skipped. Fails on a stop request.
template <typename VISIT>
Result<void> ForEachPolygonCorner(const MapWriteSource& source, Int count, VISIT&& visit)
{
  const MeshTranslation& translation = *source.translation;
  // The count is the smallest of the source polygons, the target's count and the translation
  // table, so no index runs past any of them.
  const Int polygonCount = std::min({Int(source.polygonCount), count, translation._polygonTranslate.GetCount()});
  if (!source.polygons || polygonCount <= 0)
    return OK;
  // Rounds up to whole blocks; for 2500 polygons, (2500 + 1023) / 1024 = 3 blocks, covering
  // 0–1023, 1024–2047 and 2048–2499.
  return ParallelFor(0, (polygonCount + kBlockSize - 1) / kBlockSize, [&](Int block) -> Result<void> {
    // The stop request is checked once at the start of each block, so a cancel is seen within one
    // block's work.
    if (source.thread && source.thread->TestBreak())
      return ThreadCancelledError(FormatString("@: thread interruption", source.function));
    const Int end = std::min(polygonCount, (block + 1) * kBlockSize);
    for (Int q = block * kBlockSize; q < end; ++q)
    {
      // Object polygons without a mesh polygon are left untouched by every corner writer.
      const UInt32 meshPolygon = translation._polygonTranslate[q];
      if (meshPolygon == kTranslateNone)
        continue;
      const CPolygon& polygon = source.polygons[q];
      const Bool triangle = polygon.IsTriangle();
      const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
      const void* values[4] = {nullptr, nullptr, nullptr, nullptr};
      // A triangle visits three corners, so corner 3's value stays null and its fourth target
      // entry is not written from the map.
      for (Int32 j = 0; j < (triangle ? 3 : 4); ++j)
      {
        const UInt32 vertex = translation.GetPointVertex(static_cast<UInt32>(points[j]));
        if (vertex != kTranslateNone)
          values[j] = source.values->Get(vertex, meshPolygon);
      }
      RETURN_IF_ERROR(visit(q, values, triangle));
    }
    return OK;
  });
}

// The four corners of a record of four Vectors (UVW or normal).
template <typename RECORD>
Result<void> WriteCornerVectorRecords(const MapWriteSource& source, RECORD* target, Int count)
{
  if (!target)
    return OK;
  return ForEachPolygonCorner(source, count, [&](Int q, const void* const* values, Bool) -> Result<void> {
    // Records are indexed by object polygon q, in step with source.polygons.
    Vector* corners[4] = {&target[q].a, &target[q].b, &target[q].c, &target[q].d};
    for (Int32 j = 0; j < 4; ++j)
    {
      if (values[j])
        ReadVector(source.kind, values[j], *corners[j]);
    }
    return OK;
  });
}

} // namespace

// A map with no data type, or one of a type not listed, gives NONE; every reader then returns
// false, so most writers leave their targets unchanged.
MAPVALUEKIND GetMapValueKind(const MeshMap& map)
{
  const DataType* type = map.GetDataType();
  if (!type)
    return MAPVALUEKIND::NONE;
  const Id& id = type->id;
  if (id == GetDataType<VertexUV>().id)
    return MAPVALUEKIND::UV;
  if (id == GetDataType<VertexUVW>().id)
    return MAPVALUEKIND::UVW;
  if (id == GetDataType<VertexNormal>().id)
    return MAPVALUEKIND::NORMAL;
  if (id == GetDataType<VertexRGB>().id)
    return MAPVALUEKIND::RGB;
  if (id == GetDataType<VertexRGBA>().id)
    return MAPVALUEKIND::RGBA;
  if (id == GetDataType<VertexWeight>().id)
    return MAPVALUEKIND::WEIGHT;
  if (id == GetDataType<Vector>().id)
    return MAPVALUEKIND::VECTOR;
  return MAPVALUEKIND::NONE;
}

// target must hold at least count floats; points without a weight keep their entry.
Result<void> WritePointWeights(const MapWriteSource& source, Float32* target, Int count)
{
  if (!target)
    return OK;
  return ForEachPointValue(source, count, [&](Int p, const void* value) -> Result<void> {
    ReadWeight(source.kind, value, target[p]);
    return OK;
  });
}

Result<void> WritePointVectors(const MapWriteSource& source, Vector* target, Int count)
{
  if (!target)
    return OK;
  return ForEachPointValue(source, count, [&](Int p, const void* value) -> Result<void> {
    ReadVector(source.kind, value, target[p]);
    return OK;
  });
}

// Only a map kind matching type is written: a vector for POINT, a weight for VERTEXMAP and WEIGHT;
// anything else is skipped silently. The count is the source's own point count.
Result<void> WriteMorphPoints(const MapWriteSource& source, MorphNode& node, MORPHDATATYPE type, Int32 dataIndex,
                              Int32 dataSubIndex)
{
  return ForEachPointValue(source, source.pointCount, [&](Int p, const void* value) -> Result<void> {
    const Int32 point = static_cast<Int32>(p);
    Vector position;
    Float32 weight = 0.0f;
    if (type == MORPHDATATYPE::POINT && ReadVector(source.kind, value, position))
      node.SetPoint(point, position);
    else if (type == MORPHDATATYPE::VERTEXMAP && ReadWeight(source.kind, value, weight))
      node.SetVertexMapValue(dataIndex, point, weight);
    else if (type == MORPHDATATYPE::WEIGHT && ReadWeight(source.kind, value, weight))
      node.SetWeightMapValue(dataIndex, dataSubIndex, point, weight);
    return OK;
  });
}

Result<void> WritePointColors(const MapWriteSource& source, VariableTag& tag)
{
  // Rejects a non-colour map before anything is written, unlike the corner colour writer.
  if (source.kind != MAPVALUEKIND::RGB && source.kind != MAPVALUEKIND::RGBA)
    return UnknownError(FormatString("@: invalid MeshMap type", source.function));
  return ForEachPointValue(source, tag.GetElementCount(), [&](Int p, const void* value) -> Result<void> {
    // Alpha starts at 1, so an RGB map gives opaque colours.
    ColorA32 color{0.0f, 0.0f, 0.0f, 1.0f};
    ReadColor(source.kind, value, color);
    tag.SetPointColor(static_cast<Int32>(p), color);
    return OK;
  });
}

Result<void> WriteCornerVectors(const MapWriteSource& source, UVWStruct* target, Int count)
{
  return WriteCornerVectorRecords(source, target, count);
}

Result<void> WriteCornerVectors(const MapWriteSource& source, NormalStruct* target, Int count)
{
  return WriteCornerVectorRecords(source, target, count);
}

// Unlike WriteCornerVectors, the whole record is replaced, so corners without a value take a fresh
// record's value instead of keeping the target's old one.
Result<void> WriteCornerUVsFresh(const MapWriteSource& source, UVWStruct* target, Int count)
{
  if (!target)
    return OK;
  return ForEachPolygonCorner(source, count, [&](Int q, const void* const* values, Bool) -> Result<void> {
    UVWStruct record;
    Vector* corners[4] = {&record.a, &record.b, &record.c, &record.d};
    for (Int32 j = 0; j < 4; ++j)
    {
      if (values[j])
        ReadVector(source.kind, values[j], *corners[j]);
    }
    target[q] = record;
    return OK;
  });
}

Result<void> WriteCornerWeights(const MapWriteSource& source, Float32* target, Int count)
{
  if (!target)
    return OK;
  return ForEachPolygonCorner(source, count, [&](Int q, const void* const* values, Bool triangle) -> Result<void> {
    // Four floats per polygon: polygon 5 fills target[20] to target[23].
    Float32* weights = target + q * 4;
    for (Int32 j = 0; j < 4; ++j)
    {
      if (values[j])
        ReadWeight(source.kind, values[j], weights[j]);
    }
    // A triangle's side from c back to a is position 3, which carries corner 2's weight.
    if (triangle && values[2])
      weights[3] = weights[2];
    return OK;
  });
}

Result<void> WriteCornerColors(const MapWriteSource& source, VariableTag& tag)
{
  return ForEachPolygonCorner(source, tag.GetElementCount(),
                              [&](Int q, const void* const* values, Bool) -> Result<void> {
                                // The tag's existing colours are read first so corners without a
                                // value keep them; a polygon the tag cannot read is skipped.
                                VertexColorStruct colors;
                                if (!tag.GetPolygonColors(static_cast<Int32>(q), colors))
                                  return OK;
                                ColorA32* corners[4] = {&colors.a, &colors.b, &colors.c, &colors.d};
                                for (Int32 j = 0; j < 4; ++j)
                                {
                                  if (values[j])
                                    ReadColor(source.kind, values[j], *corners[j]);
                                }
                                // The whole record is written back, with unchanged corners
                                // included.
                                tag.SetPolygonColors(static_cast<Int32>(q), colors);
                                return OK;
                              });
}

Result<void> WriteCornerCustomData(const MapWriteSource& source, BaseTag& tag)
{
  // The count is the source's polygon count rather than one taken from the tag.
  return ForEachPolygonCorner(source, source.polygonCount, [&](Int q, const void* const* values, Bool) -> Result<void> {
    for (Int32 j = 0; j < 4; ++j)
    {
      // Decided at compile time: with CARRIES_CUSTOMDATA false, polygons are visited but nothing
      // is written.
      if constexpr (CARRIES_CUSTOMDATA)
      {
        if (values[j])
          CustomDataTagLib::SetValue(&tag, values[j], static_cast<Int32>(q), j);
      }
    }
    return OK;
  });
}

Result<void> WriteMorphCornerUVs(const MapWriteSource& source, MorphNode& node, Int32 uvSet)
{
  // The count comes from the node's UV polygons for uvSet, and each record is read from the node,
  // so corners without a value keep their UV.
  return ForEachPolygonCorner(source, node.GetUVPolygonCount(uvSet),
                              [&](Int q, const void* const* values, Bool) -> Result<void> {
                                UVWStruct uv;
                                if (!node.GetUV(uvSet, static_cast<Int32>(q), uv))
                                  return OK;
                                Vector* corners[4] = {&uv.a, &uv.b, &uv.c, &uv.d};
                                for (Int32 j = 0; j < 4; ++j)
                                {
                                  if (values[j])
                                    ReadVector(source.kind, values[j], *corners[j]);
                                }
                                node.SetUV(uvSet, static_cast<Int32>(q), uv);
                                return OK;
                              });
}
