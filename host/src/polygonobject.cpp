// Polygon objects: the hidden polygon tag, edge and polygon sets, n-gon records.
#include "veriri/polygonobject.h"

#include "elementremap.h"

namespace
{
// Answer of GetAndBuildNgon for an object without records: a valid, empty array.
NgonOutline g_noOutlines;
} // namespace

PolygonObject* PolygonObject::Alloc(Int32 pointCount, Int32 polygonCount, Int32 type)
{
  // Negative counts give null. A partly initialised object is deleted, and its destructor frees
  // whatever InitPolygonObject had made.
  if (pointCount < 0 || polygonCount < 0)
    return nullptr;
  PolygonObject* object = HostNew<PolygonObject>(type);
  if (object && !object->InitPolygonObject(pointCount, polygonCount))
  {
    HostDelete(object);
    return nullptr;
  }
  return object;
}

PolygonObject::~PolygonObject()
{
  HostDelete(_polygonTag);
  _polygonTag = nullptr;
  NgonBase::Free(_ngons);
}

Bool PolygonObject::InitPolygonObject(Int32 pointCount, Int32 polygonCount)
{
  if (!InitPointObject())
    return false;
  // Every set index from EDGE_SELECTED up to COUNT is allocated here; InitPointObject has already
  // made the point sets.
  for (Int32 i = static_cast<Int32>(SELECTIONSET::EDGE_SELECTED); i < static_cast<Int32>(SELECTIONSET::COUNT); ++i)
  {
    _selections[i] = BaseSelect::Alloc();
    if (!_selections[i])
      return false;
  }
  _polygonTag = static_cast<VariableTag*>(BaseTag::Alloc(Tpolygon, polygonCount));
  // The polygon tag is made with its full count, while the point tag, made empty in
  // InitPointObject, is resized here to pointCount.
  return _polygonTag && _pointTag->Resize(pointCount);
}

Int32 PolygonObject::GetPolygonCount() const { return _polygonTag ? _polygonTag->GetElementCount() : 0; }

const CPolygon* PolygonObject::GetPolygonR() const
{
  // Polygons have their own missing flag on top of the flag shared with the points.
  if (!_polygonTag || _arraysMissing || _polygonArrayMissing)
    return nullptr;
  return static_cast<const CPolygon*>(_polygonTag->GetLowlevelDataAddressR());
}

CPolygon* PolygonObject::GetPolygonW()
{
  if (!_polygonTag || _arraysMissing || _polygonArrayMissing)
    return nullptr;
  return static_cast<CPolygon*>(_polygonTag->GetLowlevelDataAddressW());
}

BaseTag* PolygonObject::GetTag(Int32 type, Int32 nr) const
{
  if (type == Tpolygon && nr == 0)
    return _polygonTag;
  return PointObject::GetTag(type, nr);
}

Bool PolygonObject::ResizePolygons(Int32 polygonCount, const Int32* map)
{
  if (polygonCount < 0 || !_polygonTag)
    return false;
  VariableChanged change{GetPolygonCount(), polygonCount, const_cast<Int32*>(map)};
  if (!map && !ReserveTagRoom(MSG_POLYGONS_CHANGED, _polygonTag, polygonCount))
    return false;
  if (!_polygonTag->Message(MSG_POLYGONS_CHANGED, &change))
    return false;
  Bool ok = true;
  const SELECTIONSET sets[] = {SELECTIONSET::EDGE_SELECTED, SELECTIONSET::EDGE_HIDDEN, SELECTIONSET::EDGE_PHONGBREAK,
                               SELECTIONSET::POLYGON_SELECTED, SELECTIONSET::POLYGON_HIDDEN};
  for (SELECTIONSET which : sets)
  {
    BaseSelect* select = _selections[static_cast<Int32>(which)];
    // Edge sets keep four entries per polygon, one per edge, so they move in groups of 4. For
    // example, the edges of polygon 2 are entries 8 to 11. Polygon sets move one entry at a time.
    const Int32 groupSize = which == SELECTIONSET::POLYGON_SELECTED || which == SELECTIONSET::POLYGON_HIDDEN ? 1 : 4;
    if (select)
      ok = RemapSelection(*select, change, groupSize) && ok;
  }
  // N-gon records need translating only with a map or on a shrink; plain growth keeps every
  // polygon index valid.
  if (_ngons && (map || polygonCount < change.oldCount))
  {
    // Records follow the polygons; those that lose a member are dropped. Without memory for
    // the map of a shrink the records stay as they are and the resize fails.
    redov::BaseArray<Int32> identity;
    const Bool haveMap = map || identity.Resize(change.oldCount).IsOk();
    for (Int32 i = 0; i < identity.GetCount(); ++i)
      identity[i] = i < polygonCount ? i : -1;
    // When no map could be built, ok turns false and the records are left untouched, but the tags
    // below still get the change.
    ok = haveMap && _ngons->Translate(NgonTranslateMap{0, map ? map : identity.GetFirst(), change.oldCount}) && ok;
  }
  return SendCountChangeToTags(MSG_POLYGONS_CHANGED, change) && ok;
}

Bool PolygonObject::ResizeObject(Int32 pointCount, Int32 polygonCount, Int32 ngonCount, Int32 flags)
{
  (void)flags;
  // flags are unused.
  if (pointCount < 0 || polygonCount < 0)
    return false;
  // Room for both counts first, so that running out of memory for points, polygons or their
  // variable tags leaves the object as it was.
  if (!ReserveTagRoom(MSG_POINTS_CHANGED, _pointTag, pointCount) ||
      !ReserveTagRoom(MSG_POLYGONS_CHANGED, _polygonTag, polygonCount))
    return false;
  // An ngonCount of 0 flushes the records; any other value leaves them as they are.
  if (ngonCount == 0 && _ngons)
    _ngons->Flush();
  // Points are resized before polygons, and a failure on points leaves the polygons untouched.
  // Both calls pass no map, so they reserve room again.
  return ResizePoints(pointCount, nullptr) && ResizePolygons(polygonCount, nullptr);
}

Bool PolygonObject::RemapElements(const Int32* pointMap, Int32 newPointCount, const Int32* polygonMap,
                                  Int32 newPolygonCount)
{
  if (pointMap)
  {
    // The old count bounds which corner indices can be looked up in pointMap.
    const Int32 oldPointCount = GetPointCount();
    if (!ResizePoints(newPointCount, pointMap))
      return false;
    // Polygons keep naming the same points at their new indices.
    CPolygon* polygons = GetPolygonW();
    for (Int32 p = 0; polygons && p < GetPolygonCount(); ++p)
    {
      for (Int32* corner : {&polygons[p].a, &polygons[p].b, &polygons[p].c, &polygons[p].d})
      {
        // Corners outside the old range, or whose map entry is negative, keep their value. With
        // pointMap {2, 0, 1}, a corner 0 becomes 2.
        if (*corner >= 0 && *corner < oldPointCount && pointMap[*corner] >= 0)
          *corner = pointMap[*corner];
      }
    }
  }
  // Without polygonMap, the polygons stay as they are and newPolygonCount is ignored.
  if (polygonMap)
    return ResizePolygons(newPolygonCount, polygonMap);
  return true;
}

const NgonOutline* PolygonObject::GetAndBuildNgon()
{
  // Once the build-failure flag is set, this returns null on every call.
  if (_ngonBuildFails)
    return nullptr;
  if (!_ngons)
  {
    _ngons = NgonBase::Alloc();
    if (!_ngons)
      return nullptr;
  }
  // The map is rebuilt and the points are reset on every call; the answer of ResetPoints is
  // ignored.
  _ngons->InitMap();
  (void)_ngons->ResetPoints(this);
  const NgonOutline* outlines = _ngons->GetOutlines();
  // An object without outlines gets the shared empty array, so null means only that a build
  // failed.
  return outlines ? outlines : &g_noOutlines;
}

Int32 PolygonObject::CountNgons() const { return _ngons ? _ngons->GetCount() : 0; }

BaseObject* PolygonObject::AllocSameKind() const { return Alloc(0, 0, GetType()); }

Bool PolygonObject::CopyDataTo(BaseObject* dest) const
{
  if (!PointObject::CopyDataTo(dest))
    return false;
  PolygonObject* target = static_cast<PolygonObject*>(dest);
  if (!target->_polygonTag || !_polygonTag || !_polygonTag->CopyTo(target->_polygonTag, COPYFLAGS::NONE))
    return false;
  // The target's records are replaced, so a source without records leaves the target with none.
  NgonBase::Free(target->_ngons);
  if (!_ngons)
    return true;
  target->_ngons = NgonBase::Alloc();
  // If Alloc fails, this returns false and the target is left without records.
  return target->_ngons && target->_ngons->CopyFrom(*_ngons);
}
