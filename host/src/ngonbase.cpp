// N-gon records: code arrays from the platform allocator, a polygon -> record map and
// the outline point lists rebuilt from the codes.
#include "veriri/ngonbase.h"

#include <cstring>

#include "veriri/hostalloc.h"
#include "veriri/polygonobject.h"

NgonBase* NgonBase::Alloc() { return HostNew<NgonBase>(); }

// Deletes the base and nulls the caller's pointer, so that pointer cannot be used on the freed
// object.
void NgonBase::Free(NgonBase*& ngons)
{
  HostDelete(ngons);
  ngons = nullptr;
}

NgonBase::~NgonBase() { Flush(); }

void NgonBase::Flush()
{
  // Each record owns its edges array from the redov allocator, so it must be freed before the
  // records are reset.
  for (NgonOutline& record : _records)
    redov::FreeMemory(record.edges);
  _records.Reset();
  _polygonToNgon.Reset();
  _points.Reset();
}

Bool NgonBase::Create(const UInt32* codes, Int32 count)
{
  // A negative count fails. So does a positive count with null codes. A count of 0 appends a
  // record with no copied codes.
  if (count < 0 || (count > 0 && !codes))
    return false;
  NgonOutline record;
  record.count = count;
  if (count > 0)
  {
    record.edges = static_cast<UInt32*>(redov::AllocMemory(sizeof(UInt32) * static_cast<std::size_t>(count)));
    if (!record.edges)
      return false;
    std::memcpy(record.edges, codes, sizeof(UInt32) * static_cast<std::size_t>(count));
  }
  // If the append fails, the fresh copy is freed here because no record holds it.
  if (!_records.Append(record).IsOk())
  {
    redov::FreeMemory(record.edges);
    return false;
  }
  return true;
}

Bool NgonBase::Remove(Int32 index)
{
  if (index < 0 || index >= GetCount())
    return false;
  redov::FreeMemory(_records[index].edges);
  (void)_records.Erase(index);
  // Erasing shifts the indices of later records, so the polygon map and point lists are dropped.
  // InitMap and ResetPoints must run again before they are used.
  _polygonToNgon.Reset();
  _points.Reset();
  return true;
}

Bool NgonBase::Translate(const NgonTranslateMap& map)
{
  if (_translateFails)
    return false;
  if (map.removeAll)
  {
    Flush();
    return true;
  }
  // Walks backwards so that Remove's erase only shifts records already visited.
  for (Int32 r = GetCount() - 1; r >= 0; --r)
  {
    NgonOutline& record = _records[r];
    Bool keep = true;
    for (Int32 i = 0; i < record.count && keep; ++i)
    {
      const Int32 polygon = NgonCodePolygon(record.edges[i]);
      // A record is dropped when any of its polygons lies outside the map or maps to a negative
      // value.
      keep = map.polygonMap && polygon < map.polygonMapCount && map.polygonMap[polygon] >= 0;
    }
    if (!keep)
    {
      (void)Remove(r);
      continue;
    }
    for (Int32 i = 0; i < record.count; ++i)
    {
      const UInt32 code = record.edges[i];
      const UInt32 target = static_cast<UInt32>(map.polygonMap[NgonCodePolygon(code)]);
      // Keeps the bits outside the polygon mask and writes the mapped polygon shifted past the low
      // 2 bits. For example, a code for polygon 5 mapped to 7 keeps its side and flags and gets 7
      // << 2 in the mask.
      record.edges[i] = (code & ~NGONCODE_POLYGONMASK) | ((target << 2) & NGONCODE_POLYGONMASK);
    }
  }
  _polygonToNgon.Reset();
  _points.Reset();
  return true;
}

void NgonBase::InitMap()
{
  _polygonToNgon.Reset();
  Int32 polygonEnd = 0;
  for (const NgonOutline& record : _records)
  {
    for (Int32 i = 0; i < record.count; ++i)
      polygonEnd = std::max(polygonEnd, NgonCodePolygon(record.edges[i]) + 1);
  }
  // If the resize fails, the map stays empty and FindNgon returns NOTOK for every polygon.
  if (!_polygonToNgon.Resize(polygonEnd).IsOk())
    return;
  _polygonToNgon.Fill(NOTOK);
  for (Int32 r = 0; r < GetCount(); ++r)
  {
    for (Int32 i = 0; i < _records[r].count; ++i)
      _polygonToNgon[NgonCodePolygon(_records[r].edges[i])] = r;
  }
}

Int32 NgonBase::FindNgon(Int32 polygon) const
{
  if (polygon < 0 || polygon >= _polygonToNgon.GetCount())
    return NOTOK;
  return _polygonToNgon[polygon];
}

Int32 FindUnbuildableNgonCode(const UInt32* codes, Int32 count, const CPolygon* polygons, Int32 polygonCount)
{
  if (!polygons)
    polygonCount = 0;
  for (Int32 i = 0; i < count; ++i)
  {
    const UInt32 code = codes[i];
    const Int32 polygon = NgonCodePolygon(code);
    if (polygon >= polygonCount)
      return i;
    // An edge code naming side 2 of a triangle cannot be built.
    if (!(code & NGONCODE_NOEDGE) && polygons[polygon].IsTriangle() && NgonCodeSide(code) == 2)
      return i;
  }
  return NOTOK;
}

Bool NgonBase::ResetPoints(const PolygonObject* object)
{
  _points.Reset();
  if (!object)
    return false;
  const Int32 polygonCount = object->GetPolygonCount();
  const CPolygon* polygons = object->GetPolygonR();
  if (!_points.Resize(GetCount()).IsOk())
    return false;
  for (Int32 r = 0; r < GetCount(); ++r)
  {
    const NgonOutline& record = _records[r];
    if (FindUnbuildableNgonCode(record.edges, record.count, polygons, polygonCount) != NOTOK)
      return false;
    for (Int32 i = 0; i < record.count; ++i)
    {
      const UInt32 code = record.edges[i];
      if (code & NGONCODE_NOEDGE)
        continue;
      const CPolygon& members = polygons[NgonCodePolygon(code)];
      const Int32 corners[4] = {members.a, members.b, members.c, members.d};
      // An edge adds the corner at its side's index. NOTOK is appended after an outline's last
      // edge to separate outlines.
      if (!_points[r].Append(corners[NgonCodeSide(code)]).IsOk())
        return false;
      if ((code & NGONCODE_OUTLINEEND) && !_points[r].Append(NOTOK).IsOk())
        return false;
    }
  }
  return true;
}

const redov::BaseArray<Int32>* NgonBase::GetOutlinePoints(Int32 index) const
{
  if (index < 0 || index >= _points.GetCount())
    return nullptr;
  return &_points[index];
}

Bool NgonBase::CopyFrom(const NgonBase& source)
{
  if (this == &source)
    return true;
  Flush();
  for (const NgonOutline& record : source._records)
  {
    // If a copy fails, the records already copied stay in place.
    if (!Create(record.edges, record.count))
      return false;
  }
  return true;
}
