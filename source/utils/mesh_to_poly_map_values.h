// The loops that write one mesh map's values into a tag's storage: per point (joined values) and
// per polygon corner (the value of the corner's vertex at the polygon's mesh polygon). Object points
// beyond the mesh vertices stand for a corner group of a vertex and read that vertex; a vertex the
// map holds no value for leaves the tag's value as it was.
#pragma once

#include "redov/core/result.h"
#include "redov/mesh/meshmap.h"
#include "utils/corner_values.h"
#include "utils/meshtranslation.h"
#include "utils/syncflags.h"
#include "veriri/basethread.h"
#include "veriri/character.h"
#include "veriri/tagdata.h"
#include "veriri/variabletag.h"

// The value types a mesh map can bring back into a host tag.
enum class MAPVALUEKIND
{
  NONE,   // any other type (only a custom data tag takes it)
  UV,     // two Float32
  UVW,    // three Float32
  NORMAL, // three Float32
  RGB,    // three Float32
  RGBA,   // four Float32
  WEIGHT, // one Float64
  VECTOR, // three Float64
};

// The kind of map's value type.
MAPVALUEKIND GetMapValueKind(const redov::MeshMap& map);

// What every write loop of one record reads from: the map's values and the object's polygons.
struct MapWriteSource
{
  BaseThread* thread = nullptr;           // tested for a stop request every 1024 polygons
  const char* function = "";              // names the reporting function in errors
  MAPVALUEKIND kind = MAPVALUEKIND::NONE; // the map's value kind
  const CornerValues* values = nullptr;   // lookups into the map
  const MeshTranslation* translation = nullptr;
  const CPolygon* polygons = nullptr; // the object's polygons (null without polygons)
  redov::Int32 polygonCount = 0;
  redov::Int32 pointCount = 0;
};

// Point write-back into an array of count Float32 (vertex map, soft selection, subdivision point
// weights, a joint's weights): weight values narrowed to Float32.
redov::Result<void> WritePointWeights(const MapWriteSource& source, Float32* target, redov::Int count);

// Point write-back into an array of count Vectors (stick texture).
redov::Result<void> WritePointVectors(const MapWriteSource& source, Vector* target, redov::Int count);

// Point write-back into a pose morph node: its points (POINT), a vertex map (VERTEXMAP, dataIndex)
// or a joint of a weight map (WEIGHT, dataIndex and dataSubIndex).
redov::Result<void> WriteMorphPoints(const MapWriteSource& source, MorphNode& node, MORPHDATATYPE type,
                                     redov::Int32 dataIndex, redov::Int32 dataSubIndex);

// Point write-back into a vertex colour tag kept per point: RGB sets alpha 1.0, RGBA sets it from the
// value. Fails on any other value kind.
redov::Result<void> WritePointColors(const MapWriteSource& source, VariableTag& tag);

// Corner write-back into count four-corner Vector records (UVW or normal tag): UV values give
// (u, v, 0), three-component values their components. Fails on a stop request.
redov::Result<void> WriteCornerVectors(const MapWriteSource& source, UVWStruct* target, redov::Int count);
redov::Result<void> WriteCornerVectors(const MapWriteSource& source, NormalStruct* target, redov::Int count);

// Corner write-back of a UV map into count UVW records built from zero (the tag is not read first):
// each corner (u, v, 0), or zero where the map has no value. Fails on a stop request.
redov::Result<void> WriteCornerUVsFresh(const MapWriteSource& source, UVWStruct* target, redov::Int count);

// Corner write-back into count polygons' four Float32 weights (subdivision edge weights); a triangle's
// corner 2 weight goes to position 3 as well. Fails on a stop request.
redov::Result<void> WriteCornerWeights(const MapWriteSource& source, Float32* target, redov::Int count);

// Corner write-back into a vertex colour tag kept per corner: RGB replaces the colour and keeps the
// alpha, RGBA replaces both. Fails on a stop request.
redov::Result<void> WriteCornerColors(const MapWriteSource& source, VariableTag& tag);

// Corner write-back into a custom data tag kept per corner, value by value through the tag library
// (corners without a value keep theirs). Fails on a stop request.
redov::Result<void> WriteCornerCustomData(const MapWriteSource& source, BaseTag& tag);

// Corner write-back into UV set uvSet of a pose morph node. Fails on a stop request.
redov::Result<void> WriteMorphCornerUVs(const MapWriteSource& source, MorphNode& node, redov::Int32 uvSet);
