// Point objects: the hidden point tag and the point selection sets.
#include "veriri/pointobject.h"

#include "elementremap.h"

PointObject::~PointObject()
{
  // The point tag and every selection set belong to the object and are freed here.
  HostDelete(_pointTag);
  _pointTag = nullptr;
  for (BaseSelect*& select : _selections)
    BaseSelect::Free(select);
}

Bool PointObject::InitPointObject()
{
  // The point tag starts with no elements. A false result may leave some parts allocated, and the
  // destructor frees them.
  _pointTag = static_cast<VariableTag*>(BaseTag::Alloc(Tpoint, 0));
  _selections[static_cast<Int32>(SELECTIONSET::POINT_SELECTED)] = BaseSelect::Alloc();
  _selections[static_cast<Int32>(SELECTIONSET::POINT_HIDDEN)] = BaseSelect::Alloc();
  return _pointTag && _selections[0] && _selections[1];
}

Int32 PointObject::GetPointCount() const { return _pointTag ? _pointTag->GetElementCount() : 0; }

const Vector* PointObject::GetPointR() const
{
  // Null while the arrays are marked missing, even though GetPointCount still reports the tag's
  // element count.
  return _pointTag && !_arraysMissing ? static_cast<const Vector*>(_pointTag->GetLowlevelDataAddressR()) : nullptr;
}

Vector* PointObject::GetPointW()
{
  return _pointTag && !_arraysMissing ? static_cast<Vector*>(_pointTag->GetLowlevelDataAddressW()) : nullptr;
}

BaseTag* PointObject::GetTag(Int32 type, Int32 nr) const
{
  // The point tag is answered as number 0 of Tpoint here; all other requests go to BaseObject.
  if (type == Tpoint && nr == 0)
    return _pointTag;
  return BaseObject::GetTag(type, nr);
}

BaseSelect* PointObject::GetSelection(SELECTIONSET which) const
{
  const Int32 index = static_cast<Int32>(which);
  // A set marked missing reads as null but stays allocated, and ResizePoints keeps remapping it.
  if (index < 0 || index >= static_cast<Int32>(SELECTIONSET::COUNT) || _selectionMissing[index])
    return nullptr;
  return _selections[index];
}

void PointObject::SetSelectionMissing(SELECTIONSET which, Bool missing)
{
  const Int32 index = static_cast<Int32>(which);
  if (index >= 0 && index < static_cast<Int32>(SELECTIONSET::COUNT))
    _selectionMissing[index] = missing;
}

Bool PointObject::ResizePoints(Int32 pointCount, const Int32* map)
{
  if (pointCount < 0 || !_pointTag)
    return false;
  VariableChanged change{GetPointCount(), pointCount, const_cast<Int32*>(map)};
  // Without a map, the point tag and each variable tag that follows point changes reserve room
  // first, so a lack of memory stops the resize before anything changes. Growing from 10 to 15
  // points reserves 15 in each.
  if (!map && !ReserveTagRoom(MSG_POINTS_CHANGED, _pointTag, pointCount))
    return false;
  // If the point tag refuses, nothing else has changed yet. After this point every step runs even
  // when an earlier one fails, and the failures are gathered in ok.
  if (!_pointTag->Message(MSG_POINTS_CHANGED, &change))
    return false;
  Bool ok = true;
  for (SELECTIONSET which : {SELECTIONSET::POINT_SELECTED, SELECTIONSET::POINT_HIDDEN})
  {
    BaseSelect* select = _selections[static_cast<Int32>(which)];
    if (select)
      ok = RemapSelection(*select, change, 1) && ok;
  }
  ok = FollowPointCountInTracks(*this, change) && ok;
  return SendCountChangeToTags(MSG_POINTS_CHANGED, change) && ok;
}

Bool PointObject::SendCountChangeToTags(Int32 id, VariableChanged& change)
{
  // A tag that keeps data per changed element and could not follow makes the resize fail.
  Bool ok = true;
  for (BaseTag* tag = GetFirstTag(); tag; tag = tag->GetNext())
  {
    // A false answer counts only from tags that follow this change; other tags may ignore the
    // message.
    if (!tag->Message(id, &change) && tag->FollowsCountChange(id))
      ok = false;
  }
  return ok;
}

Bool PointObject::ReserveTagRoom(Int32 id, VariableTag* hidden, Int32 count)
{
  if (hidden && !hidden->Reserve(count))
    return false;
  for (BaseTag* tag = GetFirstTag(); tag; tag = tag->GetNext())
  {
    // Only variable tags that follow this change need room; other tags are skipped.
    if (VariableTag::IsVariableType(tag->GetType()) && tag->FollowsCountChange(id) &&
        !static_cast<VariableTag*>(tag)->Reserve(count))
      return false;
  }
  return true;
}

BaseObject* PointObject::AllocSameKind() const { return Alloc(GetType()); }

Bool PointObject::CopyDataTo(BaseObject* dest) const
{
  PointObject* target = static_cast<PointObject*>(dest);
  // Both objects must have a point tag. Sets are copied only where both sides hold one, and a set
  // missing on either side is skipped without failing.
  if (!target->_pointTag || !_pointTag || !_pointTag->CopyTo(target->_pointTag, COPYFLAGS::NONE))
    return false;
  for (Int32 i = 0; i < static_cast<Int32>(SELECTIONSET::COUNT); ++i)
  {
    if (_selections[i] && target->_selections[i] && !target->_selections[i]->CopyFrom(*_selections[i]))
      return false;
  }
  return true;
}
