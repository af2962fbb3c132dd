// The border record: cap outline, base outline and insertions of one open border edge.
#include "tools/zoradero_borderdata.h"

#include <algorithm>

using namespace redov;

ZoraderoBorderData::~ZoraderoBorderData()
{
  _insertions.Free();
  _baseVertices.Free();
  _vertices.Free();
}

Result<ZoraderoBorderData> ZoraderoBorderData::MakeCopy(const ZoraderoBorderData& other)
{
  ZoraderoBorderData copy;
  RETURN_IF_ERROR(copy.CopyFrom(other));
  return copy;
}

Result<void> ZoraderoBorderData::Init(Int32 a, Int32 b, Int32 offsetA, Int32 offsetB, Int32 polygon, Int32 outline)
{
  _polygon = polygon;
  _outline = outline;
  const UInt32 outlineVertices[] = {UInt32(a), UInt32(offsetA), UInt32(offsetB), UInt32(b)};
  // The outline runs a, a', b', b. _baseVertices is then rebuilt from whatever _vertices holds
  // after this append.
  RETURN_IF_ERROR(_vertices.AppendBlock(outlineVertices, 4));
  _baseVertices.Reset();
  RETURN_IF_ERROR(_baseVertices.EnsureCapacity(_vertices.GetCount()));
  // The entries are turned back into Int32, so a stored -1 reads as -1 again in SharesSideEdge.
  for (UInt32 vertex : _vertices)
    RETURN_IF_ERROR(_baseVertices.Append(Int32(vertex)));
  return OK;
}

Result<void> ZoraderoBorderData::CopyFrom(const ZoraderoBorderData& other)
{
  if (this == &other)
    return OK;
  _polygon = other._polygon;
  _auxIndex = other._auxIndex;
  _capPolygon = other._capPolygon;
  RETURN_IF_ERROR(_vertices.CopyFrom(other._vertices));
  RETURN_IF_ERROR(_baseVertices.CopyFrom(other._baseVertices));
  RETURN_IF_ERROR(_insertions.CopyFrom(other._insertions));
  return OK;
}

void ZoraderoBorderData::ReplaceVertex(Int32 oldVertex, Int32 newVertex)
{
  for (UInt32& vertex : _vertices)
  {
    if (vertex == UInt32(oldVertex))
      vertex = UInt32(newVertex);
  }
}

Result<void> ZoraderoBorderData::Append(Int32 vertex, ZoraderoEdgePair edge)
{
  RETURN_IF_ERROR(_vertices.Append(UInt32(vertex)));
  // position is the index of the entry just appended. On a record set up by Init, the first Append
  // gives position 4.
  const Int32 position = Int32(_vertices.GetCount() - 1);
  RETURN_IF_ERROR(_insertions.Append(ZoraderoBorderInsertion{position, edge.first, edge.second}));
  return OK;
}

namespace
{
// The unordered pair {a, b} compared as unsigned numbers, smaller member first.
std::pair<UInt32, UInt32> UnorderedEdge(Int32 a, Int32 b)
{
  // Comparing as unsigned puts -1 last. For example (5, 2) and (2, 5) both give (2, 5).
  return std::minmax(UInt32(a), UInt32(b));
}
} // namespace

Bool ZoraderoBorderData::SharesSideEdge(const ZoraderoBorderData& other) const
{
  // A record with fewer than four base vertices shares no edge with any record.
  if (_baseVertices.GetCount() < 4 || other._baseVertices.GetCount() < 4)
    return false;
  const BaseArray<Int32>& p = _baseVertices;
  const BaseArray<Int32>& q = other._baseVertices;
  // With both offset vertices present, the side edges {a, a'} and {b', b} of both records are
  // matched in every pairing. p = [3, 10, 11, 4] and q = [10, 3, 20, 21] share {3, 10}.
  if (p[1] != -1 && p[2] != -1)
  {
    const auto p01 = UnorderedEdge(p[0], p[1]);
    const auto p23 = UnorderedEdge(p[2], p[3]);
    const auto q01 = UnorderedEdge(q[0], q[1]);
    const auto q23 = UnorderedEdge(q[2], q[3]);
    return p01 == q01 || p01 == q23 || p23 == q01 || p23 == q23;
  }
  // Without offset vertices, only the end vertices a and b are compared, in either position.
  return p[0] == q[0] || p[3] == q[3] || p[0] == q[3] || q[0] == p[3];
}
