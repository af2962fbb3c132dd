// Subdivision weights: point weights and four edge weights per polygon.
#include "veriri/sdstag.h"

#include <algorithm>
#include <cstring>

#include "elementremap.h"
#include "storedvalues.h"

SubdivisionWeightTag::~SubdivisionWeightTag()
{
  redov::FreeMemory(_pointWeights);
  redov::FreeMemory(_edgeWeights);
}

Bool SubdivisionWeightTag::Resize(Int32 pointCount, Int32 polygonCount)
{
  if (pointCount < 0 || polygonCount < 0)
    return false;
  Bool ok = true;
  // Both new blocks are built before either old one is freed, so a failure leaves the tag
  // unchanged. No map is passed, so each block follows only the count change.
  void* points = RemapElementBlock(_pointWeights, _pointCount, sizeof(Float32),
                                   VariableChanged{_pointCount, pointCount, nullptr}, ok);
  if (!ok)
    return false;
  // Edge weights take four floats per polygon, so polygon 3's weights sit at entries 12 to 15.
  void* edges = RemapElementBlock(_edgeWeights, _polygonCount, 4 * sizeof(Float32),
                                  VariableChanged{_polygonCount, polygonCount, nullptr}, ok);
  if (!ok)
  {
    // The point block is already built but not yet installed, so only it is freed; the old arrays
    // stay.
    redov::FreeMemory(points);
    return false;
  }
  redov::FreeMemory(_pointWeights);
  redov::FreeMemory(_edgeWeights);
  _pointWeights = static_cast<Float32*>(points);
  _edgeWeights = static_cast<Float32*>(edges);
  _pointCount = pointCount;
  _polygonCount = polygonCount;
  return true;
}

Bool SubdivisionWeightTag::Message(Int32 id, void* data)
{
  BaseTag::Message(id, data);
  // Every message handled here needs data, so null fails.
  if (!data)
    return false;
  if (id == MSG_GETSUBDIVISIONWEIGHTS)
  {
    SubdivisionWeightsRecord* record = static_cast<SubdivisionWeightsRecord*>(data);
    // The record gets the addresses of the tag's own fields, not copies, so a caller can read or
    // replace the arrays and counts through it.
    record->pointCount = &_pointCount;
    record->polygonCount = &_polygonCount;
    record->pointWeights = &_pointWeights;
    record->edgeWeights = &_edgeWeights;
    return true;
  }
  // Only point and polygon count changes are handled; other messages answer false.
  if (!FollowsCountChange(id))
    return false;
  const VariableChanged& change = *static_cast<const VariableChanged*>(data);
  const Bool points = id == MSG_POINTS_CHANGED;
  // A point change updates the point weights (one float each); a polygon change updates the edge
  // weights (four floats per polygon).
  Float32*& values = points ? _pointWeights : _edgeWeights;
  Int32& count = points ? _pointCount : _polygonCount;
  Bool ok = true;
  void* block = RemapElementBlock(values, count, (points ? 1 : 4) * static_cast<Int32>(sizeof(Float32)), change, ok);
  // On failure the old array and count stay as they were.
  if (!ok)
    return false;
  redov::FreeMemory(values);
  values = static_cast<Float32*>(block);
  count = change.newCount;
  return true;
}

Bool SubdivisionWeightTag::CopyDataTo(BaseTag* dest) const
{
  SubdivisionWeightTag* target = static_cast<SubdivisionWeightTag*>(dest);
  // The target takes the source's counts before the copy; zero counts skip memcpy.
  if (!target->Resize(_pointCount, _polygonCount))
    return false;
  if (_pointCount > 0)
    std::memcpy(target->_pointWeights, _pointWeights, sizeof(Float32) * static_cast<std::size_t>(_pointCount));
  if (_polygonCount > 0)
    std::memcpy(target->_edgeWeights, _edgeWeights, 4 * sizeof(Float32) * static_cast<std::size_t>(_polygonCount));
  return true;
}

Bool GetSubdivisionWeights(BaseTag* tag, SubdivisionWeightsRecord& record)
{
  // True only when the tag answers MSG_GETSUBDIVISIONWEIGHTS.
  return tag && tag->Message(MSG_GETSUBDIVISIONWEIGHTS, &record);
}

Bool SubdivisionWeightTag::WriteTagData(FileStream& stream) const
{
  // The stored layout is the point count, the polygon count, the point weights, then four edge
  // weights per polygon.
  return stream.WriteInt32(_pointCount) && stream.WriteInt32(_polygonCount) &&
         WriteValues(stream, _pointWeights, _pointCount) &&
         WriteValues(stream, _edgeWeights, 4 * static_cast<Int64>(_polygonCount));
}

Bool SubdivisionWeightTag::ReadTagData(FileStream& stream, Int32 level)
{
  Int32 pointCount = 0;
  Int32 polygonCount = 0;
  redov::BaseArray<Float32> pointWeights;
  redov::BaseArray<Float32> edgeWeights;
  // Only level 0 is read. The counts are checked against the bytes left before anything is
  // allocated: 10 points and 5 polygons need 30 stored floats.
  if (level != 0 || !stream.ReadInt32(&pointCount) || !ReadStoredCount(stream, &polygonCount, 0) || pointCount < 0 ||
      (static_cast<Int64>(pointCount) + 4 * static_cast<Int64>(polygonCount)) >
        (stream.GetSize() - stream.GetPosition()) / STORED_FLOAT32_BYTES)
    return false;
  // Values are read into temporaries and the tag is resized only after every read succeeds, so a
  // bad stream leaves the tag unchanged.
  if (!pointWeights.Resize(pointCount).IsOk() || !edgeWeights.Resize(4 * static_cast<Int64>(polygonCount)).IsOk() ||
      !ReadValues(stream, pointWeights.GetFirst(), pointCount) ||
      !ReadValues(stream, edgeWeights.GetFirst(), edgeWeights.GetCount()) || !Resize(pointCount, polygonCount))
    return false;
  // Resize above made the arrays exactly the sizes of the temporaries.
  std::copy(pointWeights.begin(), pointWeights.end(), _pointWeights);
  std::copy(edgeWeights.begin(), edgeWeights.end(), _edgeWeights);
  return true;
}
