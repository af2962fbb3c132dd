// ZoraderoVertexData: the engine's record of one source vertex (its copies, whether it is processed, its normal).
#pragma once

#include "tools/zoradero_copylist.h"
#include "redov/core/vector.h"

struct ZoraderoVertexData
{
  redov::Int32 _vertex = -1;             // index of the source vertex
  ZoraderoCopyList _copies;         // vertices made from it; entry 0 is the offset vertex (-1 until made)
  redov::Bool _selected = false;         // the vertex belongs to a processed polygon
  redov::Vector _normal;                 // unit vertex normal, zero until computed

  // Sets the vertex index and appends the "no copy yet" entry -1; fails only for lack of memory.
  redov::Result<void> Init(redov::Int32 vertex);

  // Copies index, flag, normal and the copy list of other; copying onto itself does nothing.
  redov::Result<void> CopyFrom(const ZoraderoVertexData& other);
};
