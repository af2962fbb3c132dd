// ZoraderoBorderData: one open border edge of the processed region and the outline of its cap.
#pragma once

#include <utility>

#include "redov/core/basearray.h"
#include "redov/core/vector.h"

// A vertex appended to a cap outline: where it sits in the record's vertex list and the
// cap edge (smaller vertex first) it is inserted into.
struct ZoraderoBorderInsertion
{
  redov::Int32 _position = -1;
  redov::Int32 _edgeVertex1 = -1;
  redov::Int32 _edgeVertex2 = -1;
};

// A pair of vertex indices naming an edge, smaller index first where the caller sorts it.
using ZoraderoEdgePair = std::pair<redov::Int32, redov::Int32>;

struct ZoraderoBorderData
{
  redov::Int32 _polygon = -1;    // processed source polygon holding the border edge
  redov::Int32 _auxIndex = -1;   // kept and copied, read by no step
  redov::Int32 _capPolygon = -1; // cap polygon made for this record, -1 until then
  redov::Int32 _outline = -1;    // outline of _polygon holding the edge; copies hold -1
  redov::BaseArray<redov::UInt32> _vertices;              // cap outline [a, a', b', b, inserted...]
  redov::BaseArray<redov::Int32> _baseVertices;           // the first four entries of _vertices as Init made them
  redov::BaseArray<ZoraderoBorderInsertion> _insertions; // one entry per vertex appended to _vertices
  redov::Vector _normal;                                  // border normal, zero until computed

  ZoraderoBorderData() = default;
  ZoraderoBorderData(ZoraderoBorderData&&) noexcept = default;
  ZoraderoBorderData& operator=(ZoraderoBorderData&&) noexcept = default;
  // Frees the insertions, the base vertices and the vertices, in this order.
  ~ZoraderoBorderData();

  // Makes a new record as a copy of other (see CopyFrom); fails only for lack of memory.
  static redov::Result<ZoraderoBorderData> MakeCopy(const ZoraderoBorderData& other);

  // Sets polygon and outline and the cap outline [a, a', b', b], and copies it into _baseVertices.
  redov::Result<void> Init(redov::Int32 a, redov::Int32 b, redov::Int32 offsetA, redov::Int32 offsetB, redov::Int32 polygon,
                           redov::Int32 outline);

  // Copies polygon, aux index, cap polygon and the three lists; _outline and _normal are not copied.
  redov::Result<void> CopyFrom(const ZoraderoBorderData& other);

  void SetPolygon(redov::Int32 polygon) { _polygon = polygon; }
  void SetAuxIndex(redov::Int32 auxIndex) { _auxIndex = auxIndex; }
  void SetCapPolygon(redov::Int32 capPolygon) { _capPolygon = capPolygon; }
  // True once a cap polygon was made for the record.
  redov::Bool HasCapPolygon() const { return _capPolygon != -1; }

  // The cap outline's entries; null when it is empty.
  redov::UInt32* GetVertices() { return _vertices.IsEmpty() ? nullptr : _vertices.GetFirst(); }

  // Replaces every entry of the cap outline equal to oldVertex by newVertex.
  void ReplaceVertex(redov::Int32 oldVertex, redov::Int32 newVertex);

  // Appends vertex to the cap outline and records that it goes into the cap edge edge.
  redov::Result<void> Append(redov::Int32 vertex, ZoraderoEdgePair edge);

  // True when the two records share a side edge {v, v'} (or, without offset vertices, a source end vertex).
  redov::Bool SharesSideEdge(const ZoraderoBorderData& other) const;
};
