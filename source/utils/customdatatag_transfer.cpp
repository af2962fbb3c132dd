// CustomDataTagData: carrying values through the host's modeling operations. Per corner, the
// touched polygons' corner values are recorded before the operation and the new corners are
// computed from them afterwards (copied, interpolated along an edge, averaged over merged
// points or blended towards the polygon's mean); per point, values are moved, interpolated and
// averaged after the operation. Every index the record holds is checked before it is used.
#include <algorithm>
#include <cmath>

#include "customdatatag.h"
#include "veriri/basetag.h"
#include "veriri/ngonbase.h"
#include "veriri/polygonobject.h"

namespace
{
// True when every count of maps is non-negative.
Bool HasValidCounts(const IndexTranslationMaps& maps)
{
  // Only the sign of each count can be checked here, not whether an array really holds that many
  // records, so later code still bounds every index by these counts.
  for (Int32 count : {maps.oldPolygonCount, maps.pointMapCount, maps.polygonMapCount, maps.polygonGroupCount,
                      maps.pointGroupCount, maps.polygonSourceCount, maps.edgeCount, maps.projectionCount})
  {
    if (count < 0)
      return false;
  }
  return true;
}

// Length of an array of the record: its count, 0 when the array is missing.
Int32 CountOf(const void* array, Int32 count) { return array ? count : 0; }

// Position of the first of count records whose key (read by keyOf) equals key, or -1.
template <typename RECORD, typename KEYOF>
Int32 FindFirst(const RECORD* records, Int32 count, Int32 key, KEYOF keyOf)
{
  // A lower-bound binary search, so the records must be sorted ascending by key. Example: keys {2,
  // 5, 5, 7} with key 5 end at low 1, the first 5; key 6 ends at low 3, whose key 7 differs, so
  // the answer is -1. A missing array comes with count 0, skips the loop and is caught by the null
  // test.
  Int32 low = 0;
  Int32 high = count;
  while (low < high)
  {
    // Written this way so that low + high cannot overflow Int32.
    const Int32 middle = low + (high - low) / 2;
    if (keyOf(records[middle]) < key)
      low = middle + 1;
    else
      high = middle;
  }
  return records && low < count && keyOf(records[low]) == key ? low : -1;
}

// The point map record a new point index has, or null (also for a bad map position).
const TransMapData* FindByNewIndex(const IndexTranslationMaps& maps, Int32 point)
{
  // pointMapByNew and pointMap share one count; nesting CountOf makes it 0 when either array is
  // missing, so the search then finds nothing.
  const Int32 count = CountOf(maps.pointMap, CountOf(maps.pointMapByNew, maps.pointMapCount));
  const Int32 at = FindFirst(maps.pointMapByNew, count, point, [](const TransNewIndex& r) { return r.newIndex; });
  if (at < 0)
    return nullptr;
  // mapPosition indexes pointMap and is bounded by the same count before it is dereferenced.
  const Int32 position = maps.pointMapByNew[at].mapPosition;
  return position >= 0 && position < count ? &maps.pointMap[position] : nullptr;
}

// The index point has after the operation: the new index of the first point map record for
// it that translates, else point itself.
Int32 TranslatePointIndex(const IndexTranslationMaps& maps, Int32 point)
{
  const Int32 count = CountOf(maps.pointMap, maps.pointMapCount);
  // pointMap must be sorted by oldIndex for this search; the loop then walks the run of records
  // for point. Example: old point 4 with records {new 9, NOTRANSLATE} and {new 6} becomes 6; with
  // no usable record, 4 stays 4.
  const Int32 first = FindFirst(maps.pointMap, count, point, [](const TransMapData& r) { return r.oldIndex; });
  for (Int32 i = first; i >= 0 && i < count && maps.pointMap[i].oldIndex == point; ++i)
  {
    if ((maps.pointMap[i].flags & TRANSMAP_POINTFLAG_NOTRANSLATE) == 0)
      return maps.pointMap[i].newIndex;
  }
  return point;
}

// A factor that is not a finite number counts as 0.
Float64 FiniteOrZero(Float64 factor) { return std::isfinite(factor) ? factor : 0.0; }

// Makes values hold at least count values, doubling its size when it has to grow (a value
// array copies every value when it is resized).
redov::Result<void> GrowValues(redov::ValueArray& values, Int count)
{
  // The array's count is its capacity, not the number of values in use, so callers keep their own
  // counts. Example: 4 values growing to hold 5 are resized to max(5, 8) = 8.
  if (count <= values.GetCount())
    return redov::OK;
  return values.Resize(std::max<Int>(count, 2 * values.GetCount()));
}

} // namespace

// A one-value array of the class's data type; the value is set to the class default only when
// withDefault is true.
redov::Result<redov::StrongRef<redov::ValueArray>> CustomDataTagData::NewValue(Bool withDefault) const
{
  if (!_dataClass || !_dataClass->GetDataType())
    return redov::IllegalStateError("CustomDataTagData::NewValue: no data class");
  ASSIGN_OR_RETURN(redov::StrongRef<redov::ValueArray> value, redov::NewValueArray(*_dataClass->GetDataType()));
  RETURN_IF_ERROR(value->Resize(1));
  if (withDefault)
    RETURN_IF_ERROR(_dataClass->GetDefaultValue(value->At(0)));
  return value;
}

redov::Result<CustomDataTagData::SourceEntry> CustomDataTagData::AppendSourceValue(Int32 point, const void* value)
{
  // The next free slot is _sourceValueCount, not the array's count, because GrowValues leaves
  // spare slots; translatedPoint stays -1 until FinishRecord sets it.
  const Int64 index = _sourceValueCount;
  RETURN_IF_ERROR(GrowValues(*_sourceValues, index + 1));
  _sourceValues->GetDataType().assign(_sourceValues->At(index), value);
  ++_sourceValueCount;
  return SourceEntry{index, point, -1};
}

redov::Result<Int64> CustomDataTagData::AppendCenter()
{
  // _centerPositions grows one at a time and numbers the centres, while _centerValues grows by
  // doubling; one index addresses both. The new position is a zero vector that FinishRecord sums
  // into.
  const Int64 index = _centerPositions.GetCount();
  RETURN_IF_ERROR(GrowValues(*_centerValues, index + 1));
  RETURN_IF_ERROR(_centerPositions.Append(Vector()));
  return index;
}

redov::Result<void> CustomDataTagData::AppendPolygonCorners(const PolygonObject& object, Int32 polygon)
{
  // The polygon must lie in both the object and the tag's storage, so the corner entries read
  // below exist.
  if (polygon < 0 || polygon >= object.GetPolygonCount() || polygon >= GetElementCount() || !object.GetPolygonR())
    return redov::IllegalArgumentError(
      redov::FormatString("CustomDataTagData: source polygon @ is outside the object", polygon));
  const CPolygon& corners = object.GetPolygonR()[polygon];
  const Int32 points[4] = {corners.a, corners.b, corners.c, corners.d};
  const Int32 cornerCount = corners.IsTriangle() ? 3 : 4;
  for (Int32 k = 0; k < cornerCount; ++k)
  {
    // Four entries per polygon; the Int64 product keeps large polygon indexes from overflowing
    // Int32.
    const void* value = GetEntry(Int64(polygon) * 4 + k);
    if (!value)
      return redov::IllegalStateError("CustomDataTagData: a corner of the source polygon has no value");
    ASSIGN_OR_RETURN(const SourceEntry entry, AppendSourceValue(points[k], value));
    RETURN_IF_ERROR(_sourceCorners.Append(entry));
  }
  return redov::OK;
}

redov::Result<void> CustomDataTagData::RecordSourcePolygon(const IndexTranslationMaps& maps,
                                                           const PolygonObject& object, Int64 row, Int32 source)
{
  // Start of this row's range in _sourceCorners, which covers everything appended until the end of
  // this call.
  const Int64 first = _sourceCorners.GetCount();
  // Sources below oldPolygonCount are polygons and the rest are n-gons numbered after them.
  // Example: with 10 old polygons, source 12 is n-gon 2.
  if (source < maps.oldPolygonCount)
  {
    RETURN_IF_ERROR(AppendPolygonCorners(object, source));
  }
  else
  {
    // An n-gon contributes the corners of each member polygon its codes name first.
    const NgonBase* ngons = object.GetNgonBase();
    const Int32 ngon = source - maps.oldPolygonCount;
    if (!ngons || ngon >= ngons->GetCount() || !ngons->GetOutlines())
      return redov::IllegalArgumentError(redov::FormatString("CustomDataTagData: n-gon @ does not exist", ngon));
    const NgonOutline& outline = ngons->GetOutlines()[ngon];
    for (Int32 e = 0; e < outline.count && outline.edges; ++e)
    {
      if ((outline.edges[e] & NGONCODE_REPEATED) == 0)
        RETURN_IF_ERROR(AppendPolygonCorners(object, NgonCodePolygon(outline.edges[e])));
    }
    // An n-gon whose codes are all repeated would leave an empty range that FindSource rejects.
    if (_sourceCorners.GetCount() == first)
      return redov::IllegalArgumentError(redov::FormatString("CustomDataTagData: n-gon @ has no corners", ngon));
  }
  // The range is stored before FinishRecord, which reads it back from the row.
  _cornerRecords[row].firstSource = first;
  _cornerRecords[row].sourceCount = _sourceCorners.GetCount() - first;
  return FinishRecord(maps, object, row);
}

redov::Result<void> CustomDataTagData::FinishRecord(const IndexTranslationMaps& maps, const PolygonObject& object,
                                                    Int64 row)
{
  // The centre is appended before any address is taken, since growing the arrays may move their
  // elements.
  ASSIGN_OR_RETURN(const Int64 center, AppendCenter());
  CornerRecord& record = _cornerRecords[row];
  record.centerIndex = center;
  void* centerValue = _centerValues->At(center);
  Vector& centerPosition = _centerPositions[center];
  const Vector* positions = object.GetPointR();
  Int32 contributions = 0;
  for (Int64 i = record.firstSource; i < record.firstSource + record.sourceCount; ++i)
  {
    SourceEntry& entry = _sourceCorners[i];
    // Entries with a negative point add nothing to the mean and keep translatedPoint -1, so they
    // sort first.
    if (entry.point < 0)
      continue;
    if (entry.point >= object.GetPointCount() || !positions)
      return redov::IllegalArgumentError(
        redov::FormatString("CustomDataTagData: corner point @ is outside the object", entry.point));
    // The first contribution is copied rather than added, so the centre never depends on what the
    // fresh slot held.
    if (contributions == 0)
      _centerValues->GetDataType().assign(centerValue, _sourceValues->At(entry.valueIndex));
    else
      RETURN_IF_ERROR(_dataClass->AtrAdd(centerValue, _sourceValues->At(entry.valueIndex)));
    centerPosition += positions[entry.point];
    entry.translatedPoint = TranslatePointIndex(maps, entry.point);
    ++contributions;
  }
  // The centre is the mean of the contributing corners: with three of them, both the summed value
  // and the summed position are multiplied by 1/3.
  if (contributions > 0)
  {
    const Float64 scale = 1.0 / contributions;
    RETURN_IF_ERROR(_dataClass->AtrMultiply(centerValue, scale));
    centerPosition = centerPosition * scale;
  }
  // Sorting by translated point lets FindSource search the range and lets the average case walk
  // every corner that ends at one point; the stable sort keeps equal points in recorded order.
  std::stable_sort(_sourceCorners.begin() + record.firstSource,
                   _sourceCorners.begin() + record.firstSource + record.sourceCount,
                   [](const SourceEntry& x, const SourceEntry& y) { return x.translatedPoint < y.translatedPoint; });
  return redov::OK;
}

redov::Result<void> CustomDataTagData::RecordSources(const IndexTranslationMaps& maps, const PolygonObject& object)
{
  const Int32 mapCount = maps.polygonMapCount;
  const Int32 sourceCount = CountOf(maps.polygonSources, maps.polygonSourceCount);
  ASSIGN_OR_RETURN(_sourceValues, redov::NewValueArray(*_dataClass->GetDataType()));
  ASSIGN_OR_RETURN(_centerValues, redov::NewValueArray(*_dataClass->GetDataType()));
  // One row per polygon map record, then one per polygon source; source j uses row mapCount + j,
  // which InterpolatePolygonValues relies on.
  RETURN_IF_ERROR(_cornerRecords.Resize(Int(mapCount) + sourceCount));
  for (Int32 i = 0; i < mapCount; ++i)
  {
    const TransMapData& polygon = maps.polygonMap[i];
    // A new or deleted polygon has no values of its own to record unless it is flagged KEEP.
    const Bool excluded = (polygon.flags & (TRANSMAP_POLYFLAG_NEW | TRANSMAP_POLYFLAG_DELETED)) != 0 &&
                          (polygon.flags & TRANSMAP_POLYFLAG_KEEP) == 0;
    if (polygon.oldIndex >= 0 && !excluded)
      RETURN_IF_ERROR(RecordSourcePolygon(maps, object, i, polygon.oldIndex));
  }
  for (Int32 j = 0; j < sourceCount; ++j)
  {
    const Int32 source = maps.polygonSources[j].sourcePolygon;
    if (source >= 0)
      RETURN_IF_ERROR(RecordSourcePolygon(maps, object, Int64(mapCount) + j, source));
  }
  return redov::OK;
}

Bool CustomDataTagData::PrepareTransfer(const IndexTranslationMaps* maps)
{
  // Buffers from an earlier preparation are dropped first, whatever happens below.
  ClearTransferBuffers();
  // Without a polygon map nothing is recorded; the result only says whether the counts are
  // non-negative, a null record being judged by a default-constructed one.
  if (!maps || !maps->polygonMap || maps->polygonMapCount == 0)
    return HasValidCounts(maps ? *maps : IndexTranslationMaps());
  const BaseObject* object = GetTagObject();
  if (!HasValidCounts(*maps) || !object || !object->IsInstanceOf(Opolygon) || !_dataClass ||
      !_dataClass->GetDataType() || !_data.IsInitialized())
    return false;
  // On failure the buffers are cleared, so a later ApplyTransfer finds no rows and succeeds
  // without writing.
  if (RecordSources(*maps, *static_cast<const PolygonObject*>(object)).IsError())
  {
    ClearTransferBuffers();
    return false;
  }
  return true;
}

const CustomDataTagData::SourceEntry* CustomDataTagData::FindSource(const CornerRecord& record, Int32 point) const
{
  // Rejects a row that was never recorded or whose range runs past the entries.
  if (record.firstSource < 0 || record.sourceCount <= 0 ||
      record.firstSource + record.sourceCount > _sourceCorners.GetCount())
    return nullptr;
  const SourceEntry* first = _sourceCorners.GetFirst() + record.firstSource;
  const SourceEntry* last = first + record.sourceCount;
  // lower_bound returns the first entry of an equal run, which is where the average case starts
  // walking.
  const SourceEntry* found = std::lower_bound(
    first, last, point, [](const SourceEntry& entry, Int32 key) { return entry.translatedPoint < key; });
  return found != last && found->translatedPoint == point ? found : nullptr;
}

const void* CustomDataTagData::SourceValue(const SourceEntry& entry)
{
  // A bad value index does not stop the transfer; it is noted in _recordMalformed, which
  // ApplyTransfer turns into a false result.
  if (!_sourceValues || entry.valueIndex < 0 || entry.valueIndex >= _sourceValueCount)
  {
    _recordMalformed = true;
    return nullptr;
  }
  return _sourceValues->At(entry.valueIndex);
}

Bool CustomDataTagData::InterpolateCornerValue(const IndexTranslationMaps& maps, Int32 point, void* target, Int64 row)
{
  if (!target || row < 0 || row >= _cornerRecords.GetCount())
  {
    _recordMalformed = true;
    return false;
  }
  const CornerRecord& record = _cornerRecords[row];
  const redov::DataType& type = _sourceValues->GetDataType();
  // The point record whose new index is point decides how the corner is computed; without one the
  // flags are 0 and the value is copied as is.
  const TransMapData* moved = FindByNewIndex(maps, point);
  const Int32 flags = moved ? moved->flags : 0;

  if (flags & TRANSMAP_POINTFLAG_EDGE)
  {
    if (moved->extraIndex < 0 || moved->extraIndex >= CountOf(maps.edges, maps.edgeCount))
    {
      _recordMalformed = true;
      return false;
    }
    const TransEdge& edge = maps.edges[moved->extraIndex];
    // The edge names old point indexes; translating them makes them comparable with
    // translatedPoint.
    const SourceEntry* from = FindSource(record, TranslatePointIndex(maps, edge.firstPoint));
    const SourceEntry* to = FindSource(record, TranslatePointIndex(maps, edge.secondPoint));
    if (!from || !to || !SourceValue(*from) || !SourceValue(*to))
      return false;
    type.assign(target, SourceValue(*from));
    // The value starts as the first endpoint's and is interpolated towards the second by the edge
    // factor, a non-finite factor counting as 0.
    return _dataClass->InterpolateLinear(target, SourceValue(*to), FiniteOrZero(edge.factor)).IsOk();
  }
  if (flags & TRANSMAP_POINTFLAG_AVERAGE)
  {
    // The mean of every recorded value that ends up at this point.
    const SourceEntry* first = FindSource(record, moved->newIndex);
    if (!first)
      return false;
    const SourceEntry* last = _sourceCorners.GetFirst() + record.firstSource + record.sourceCount;
    Int32 count = 0;
    // The walk starts at a matching entry, so count is at least 1 and the division below is
    // defined. Example: three corners merged into one point give their sum times 1/3.
    for (const SourceEntry* entry = first; entry != last && entry->translatedPoint == moved->newIndex; ++entry)
    {
      const void* value = SourceValue(*entry);
      if (!value)
        return false;
      if (count == 0)
        type.assign(target, value);
      else if (_dataClass->AtrAdd(target, value).IsError())
        return false;
      ++count;
    }
    return _dataClass->AtrMultiply(target, 1.0 / count).IsOk();
  }
  if (flags & TRANSMAP_POINTFLAG_PROJECT)
  {
    // Blend towards the polygon's mean by how far the point moved towards its centre.
    if (moved->extraIndex < 0 || moved->extraIndex >= CountOf(maps.projections, maps.projectionCount) ||
        record.centerIndex < 0 || record.centerIndex >= _centerPositions.GetCount())
    {
      // Malformed unless the record simply has no corners and only its centre is lacking; a flag
      // already set is kept.
      _recordMalformed = record.sourceCount > 0 || moved->extraIndex < 0 ||
                         moved->extraIndex >= CountOf(maps.projections, maps.projectionCount) || _recordMalformed;
      return false;
    }
    const TransProjection& projection = maps.projections[moved->extraIndex];
    const Vector center = _centerPositions[record.centerIndex];
    const Vector offset = center - projection.origin;
    const Float64 squaredDistance = Dot(offset, offset);
    // How far the point moved along the line to the centre, relative to that distance. Example:
    // offset (2, 0, 0) and direction (1, 0, 0) give 2 / 4 = 0.5. A zero distance or non-finite
    // result gives 0, and the use below clamps it to 0 to 1.
    const Float64 factor =
      squaredDistance == 0.0 ? 0.0 : FiniteOrZero(Dot(offset, projection.direction) / squaredDistance);
    // The corner is looked up by the point record's old index.
    const SourceEntry* from = FindSource(record, moved->oldIndex);
    if (!from || !SourceValue(*from))
      return false;
    type.assign(target, SourceValue(*from));
    return _dataClass->InterpolateLinear(target, _centerValues->At(record.centerIndex), std::clamp(factor, 0.0, 1.0))
      .IsOk();
  }
  // Plain case: copy the recorded corner that ends at this point.
  const SourceEntry* from = FindSource(record, point);
  if (!from || !SourceValue(*from))
    return false;
  type.assign(target, SourceValue(*from));
  return true;
}

void CustomDataTagData::InterpolatePolygonValues(const IndexTranslationMaps& maps, const CPolygon& polygon,
                                                 Int32 polygonIndex, Int64 row, redov::ValueArray& targets,
                                                 Bool done[4])
{
  const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  const Int32 cornerCount = polygon.IsTriangle() ? 3 : 4;
  for (Int32 k = 0; k < cornerCount; ++k)
    done[k] = InterpolateCornerValue(maps, points[k], targets.At(k), row);

  // Corners still without a source: try the records of the polygon's group in turn.
  const Bool allDone = std::all_of(done, done + cornerCount, [](Bool d) { return d; });
  const Int32 groupCount = CountOf(maps.polygonGroups, maps.polygonGroupCount);
  const Int32 sourceCount = CountOf(maps.polygonSources, maps.polygonSourceCount);
  // Only rows from the polygon map have a group lookup; rows from polygon sources do not.
  if (!allDone && row < CountOf(maps.polygonMap, maps.polygonMapCount))
  {
    // The old polygon's group key, or the target polygon's index when it is in no group;
    // polygonGroups must be sorted by oldPolygon and polygonSources by groupKey.
    const Int32 groupAt = FindFirst(maps.polygonGroups, groupCount, maps.polygonMap[row].oldIndex,
                                    [](const TransPolygonGroup& r) { return r.oldPolygon; });
    const Int32 key = groupAt >= 0 ? maps.polygonGroups[groupAt].groupKey : polygonIndex;
    const Int32 first =
      FindFirst(maps.polygonSources, sourceCount, key, [](const TransPolygonSource& r) { return r.groupKey; });
    // The group's sources are tried in order, each through its row mapCount + j, until every
    // corner is done.
    for (Int32 j = first; j >= 0 && j < sourceCount && maps.polygonSources[j].groupKey == key; ++j)
    {
      for (Int32 k = 0; k < cornerCount; ++k)
      {
        if (!done[k])
          done[k] = InterpolateCornerValue(maps, points[k], targets.At(k), Int64(maps.polygonMapCount) + j);
      }
      if (std::all_of(done, done + cornerCount, [](Bool d) { return d; }))
        break;
    }
  }
  // A triangle's fourth entry mirrors its third, so ApplyTransfer writes the copy along with it.
  if (cornerCount == 3)
  {
    done[3] = done[2];
    if (done[2])
      targets.GetDataType().assign(targets.At(3), targets.At(2));
  }
}

Bool CustomDataTagData::ApplyTransfer(const IndexTranslationMaps* maps)
{
  // Nothing prepared or no polygon map means nothing to apply, which counts as success.
  if (!maps || !maps->polygonMap || _cornerRecords.IsEmpty())
  {
    ClearTransferBuffers();
    return true;
  }
  const BaseObject* object = GetTagObject();
  if (!object || !object->IsInstanceOf(Opolygon))
    return false;
  _recordMalformed = false;
  const PolygonObject& polygonObject = *static_cast<const PolygonObject*>(object);
  const CPolygon* polygons = polygonObject.GetPolygonR();
  // Bounded by both the polygons and the storage, so a target below it is valid for both.
  const Int64 polygonCount = std::min<Int64>(polygonObject.GetPolygonCount(), GetElementCount());
  Bool complete = HasValidCounts(*maps);
  redov::Result<redov::StrongRef<redov::ValueArray>> targets = NewValue(false);
  if (targets.IsError() || targets.GetValue()->Resize(4).IsError())
    complete = false;
  // Bad counts or missing scratch values apply no rows. With more map records than rows only the
  // recorded rows are applied and the result is false; example: 10 records and 8 rows apply rows 0
  // to 7.
  const Int32 mapCount =
    complete ? static_cast<Int32>(std::min<Int64>(maps->polygonMapCount, _cornerRecords.GetCount())) : 0;
  if (complete && maps->polygonMapCount > _cornerRecords.GetCount())
    complete = false;
  for (Int32 i = 0; i < mapCount; ++i)
  {
    const TransMapData& record = maps->polygonMap[i];
    // An ALTERNATIVE record sends its values to polygon extraIndex instead of newIndex.
    const Int32 target = (record.flags & TRANSMAP_POLYFLAG_ALTERNATIVE) ? record.extraIndex : record.newIndex;
    // Deleted polygons, negative targets and new polygons not flagged KEEP receive nothing.
    const Bool skipped = (record.flags & TRANSMAP_POLYFLAG_DELETED) != 0 || target < 0 ||
                         ((record.flags & TRANSMAP_POLYFLAG_NEW) != 0 && (record.flags & TRANSMAP_POLYFLAG_KEEP) == 0);
    if (skipped)
      continue;
    if (target >= polygonCount || !polygons)
    {
      complete = false;
      continue;
    }
    redov::ValueArray& values = *targets.GetValue();
    // Each slot starts from the polygon's current entry; only corners marked done are written
    // back, so the rest keep their stored value.
    for (Int32 k = 0; k < 4; ++k)
    {
      const void* current = GetEntry(Int64(target) * 4 + k);
      if (current)
        values.GetDataType().assign(values.At(k), current);
    }
    Bool done[4] = {false, false, false, false};
    InterpolatePolygonValues(*maps, polygons[target], target, i, values, done);
    for (Int32 k = 0; k < 4; ++k)
    {
      if (done[k])
        SetEntry(Int64(target) * 4 + k, values.At(k));
    }
  }
  // Reached on every path after the checks, so each ApplyTransfer needs a fresh PrepareTransfer.
  ClearTransferBuffers();
  return complete && !_recordMalformed;
}

redov::Result<void> CustomDataTagData::TransferPointValues(const IndexTranslationMaps& maps)
{
  // Without a point map, with pointTransfer 0 or with uninitialised storage there is nothing to
  // move, which is not an error.
  if (!maps.pointMap || maps.pointMapCount == 0 || maps.pointTransfer == 0 || !_data.IsInitialized())
    return redov::OK;
  if (!HasValidCounts(maps) || !_dataClass || !_dataClass->GetDataType())
    return redov::IllegalArgumentError("CustomDataTagData::TransferPointValues: malformed translation record");

  // Every read comes from the values as they were when the pass began.
  const Int64 count = _data.GetCount();
  ASSIGN_OR_RETURN(redov::StrongRef<redov::ValueArray> before, redov::NewValueArray(*_dataClass->GetDataType()));
  RETURN_IF_ERROR(before->Resize(count));
  for (Int64 i = 0; i < count; ++i)
  {
    const void* value = GetEntry(i);
    // A missing entry aborts the pass before anything has been written.
    if (!value)
      return redov::IllegalStateError("CustomDataTagData::TransferPointValues: an entry has no value");
    before->GetDataType().assign(before->At(i), value);
  }
  ASSIGN_OR_RETURN(redov::StrongRef<redov::ValueArray> value, NewValue(true));
  const redov::DataType& type = value->GetDataType();
  auto inRange = [count](Int64 index) { return index >= 0 && index < count; };
  Bool complete = true;

  // New points on edges: interpolated between the edge's points.
  for (Int32 i = 0; i < maps.pointMapCount; ++i)
  {
    const TransMapData& record = maps.pointMap[i];
    if ((record.flags & TRANSMAP_POINTFLAG_EDGE) == 0)
      continue;
    const Bool edgeValid = record.extraIndex >= 0 && record.extraIndex < CountOf(maps.edges, maps.edgeCount);
    const TransEdge* edge = edgeValid ? &maps.edges[record.extraIndex] : nullptr;
    // Edge endpoints index the snapshot directly, so they are old indexes.
    if (!edge || !inRange(record.newIndex) || !inRange(edge->firstPoint) || !inRange(edge->secondPoint))
    {
      complete = false;
      continue;
    }
    type.assign(value->At(0), before->At(edge->firstPoint));
    RETURN_IF_ERROR(
      _dataClass->InterpolateLinear(value->At(0), before->At(edge->secondPoint), FiniteOrZero(edge->factor)));
    SetEntry(record.newIndex, value->At(0));
  }

  // Point groups: each target becomes the mean of its sources (the class default without any).
  const Int32 groupCount = CountOf(maps.pointGroups, maps.pointGroupCount);
  // pointGroups must hold each target's records contiguously; each iteration handles one run and
  // moves start past it.
  for (Int32 start = 0; start < groupCount;)
  {
    const Int32 target = maps.pointGroups[start].targetPoint;
    Int32 end = start;
    // A run is usable when its target is in range and no source is at or above count; negative
    // sources pass here and are skipped in the sum.
    Bool runValid = inRange(target);
    for (; end < groupCount && maps.pointGroups[end].targetPoint == target; ++end)
      runValid = runValid && maps.pointGroups[end].sourcePoint < count;
    if (!runValid)
    {
      complete = false;
      start = end;
      continue;
    }
    Int32 contributions = 0;
    for (Int32 i = start; i < end; ++i)
    {
      const Int32 source = maps.pointGroups[i].sourcePoint;
      if (source < 0)
        continue;
      if (contributions == 0)
        type.assign(value->At(0), before->At(source));
      else
        RETURN_IF_ERROR(_dataClass->AtrAdd(value->At(0), before->At(source)));
      ++contributions;
    }
    start = end;
    // Example: sources 3 and 5 give (value 3 + value 5) / 2; a run whose sources are all negative
    // gets the class default.
    if (contributions == 0)
      RETURN_IF_ERROR(_dataClass->GetDefaultValue(value->At(0)));
    else
      RETURN_IF_ERROR(_dataClass->AtrDivide(value->At(0), static_cast<Float64>(contributions)));
    SetEntry(target, value->At(0));
  }

  // New points get the class default; moved points carry their value to the new index.
  for (Int32 i = 0; i < maps.pointMapCount; ++i)
  {
    const TransMapData& record = maps.pointMap[i];
    // Edge records were handled above; MOVED records are left out of this pass.
    if ((record.flags & (TRANSMAP_POINTFLAG_EDGE | TRANSMAP_POINTFLAG_MOVED)) != 0)
      continue;
    // A NEW record only needs a valid new index; any other also needs a valid old one.
    if (!inRange(record.newIndex) || (!(record.flags & TRANSMAP_POINTFLAG_NEW) && !inRange(record.oldIndex)))
    {
      complete = false;
      continue;
    }
    if (record.flags & TRANSMAP_POINTFLAG_NEW)
    {
      RETURN_IF_ERROR(_dataClass->GetDefaultValue(value->At(0)));
      SetEntry(record.newIndex, value->At(0));
    }
    else if (record.newIndex != record.oldIndex)
    {
      // Reading from the snapshot keeps chains of moves right: with 1 to 2 and 2 to 3, point 3
      // gets point 2's old value, not the one just written.
      SetEntry(record.newIndex, before->At(record.oldIndex));
    }
  }
  // Every valid record has already been written when this error is returned.
  if (!complete)
    return redov::IllegalArgumentError("CustomDataTagData::TransferPointValues: a record names an index out of range");
  return redov::OK;
}
