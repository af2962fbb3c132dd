// Animation tracks, curves and keys, and point-level animation data with its library.
#include "veriri/animation.h"

#include <cstring>

#include "elementremap.h"
#include "hostlibraries.h"
#include "veriri/library.h"

AnimationKey* AnimationKey::Alloc() { return HostNew<AnimationKey>(); }

void AnimationKey::Free(AnimationKey*& key)
{
  HostDelete(key);
  key = nullptr;
}

AnimationKey::~AnimationKey() = default;

// Copies the base data with CopyTo, then the key's time; if CopyTo fails, the half-made clone is
// freed and null is returned.
BaseList2D* AnimationKey::GetClone(COPYFLAGS flags) const
{
  AnimationKey* clone = Alloc();
  if (!clone)
    return nullptr;
  if (!CopyTo(clone, flags))
  {
    Free(clone);
    return nullptr;
  }
  clone->_time = _time;
  return clone;
}

AnimationCurve::~AnimationCurve()
{
  // Each key is owned by the curve, so every one is freed with it.
  for (AnimationKey*& key : _keys)
    AnimationKey::Free(key);
}

AnimationKey* AnimationCurve::GetKey(Int32 index) const
{
  if (index < 0 || index >= _keys.GetCount())
    return nullptr;
  return _keys[index];
}

// The key is appended before its time is set; if Append fails, the key is freed, so no key is left
// outside the curve.
AnimationKey* AnimationCurve::AddKey(Float time)
{
  AnimationKey* key = AnimationKey::Alloc();
  if (!key)
    return nullptr;
  if (!_keys.Append(key).IsOk())
  {
    AnimationKey::Free(key);
    return nullptr;
  }
  key->SetTime(time);
  return key;
}

// Existing keys are freed and the list emptied before cloning. A failed clone or append returns
// false, leaving only the keys copied so far.
Bool AnimationCurve::CopyFrom(const AnimationCurve& source)
{
  for (AnimationKey*& key : _keys)
    AnimationKey::Free(key);
  _keys.Reset();
  for (const AnimationKey* key : source._keys)
  {
    AnimationKey* clone = static_cast<AnimationKey*>(key->GetClone(COPYFLAGS::NONE));
    if (!clone)
      return false;
    if (!_keys.Append(clone).IsOk())
    {
      AnimationKey::Free(clone);
      return false;
    }
  }
  return true;
}

AnimationTrack* AnimationTrack::Alloc(const ParamId& id) { return HostNew<AnimationTrack>(id); }

void AnimationTrack::Free(AnimationTrack*& track)
{
  HostDelete(track);
  track = nullptr;
}

AnimationTrack::~AnimationTrack() = default;

// Type and create are ignored. The one embedded curve is answered unless the test switch
// _curveMissing is set.
AnimationCurve* AnimationTrack::GetCurve(Int32 type, Bool create)
{
  (void)type;
  (void)create;
  return _curveMissing ? nullptr : &_curve;
}

BaseList2D* AnimationTrack::GetClone(COPYFLAGS flags) const
{
  AnimationTrack* clone = Alloc(_id);
  if (!clone)
    return nullptr;
  // The clone gets both the base data and copies of every key; either failing frees the clone.
  if (!CopyTo(clone, flags) || !clone->_curve.CopyFrom(_curve))
  {
    Free(clone);
    return nullptr;
  }
  clone->_curveMissing = _curveMissing;
  return clone;
}

// The tangent tag holds two Vectors per point, so 3 points give a 6-element tangent tag. If either
// tag allocation fails, HostDelete runs the destructor, which frees whichever tag was made.
PointAnimationData* PointAnimationData::Alloc(Int32 pointCount)
{
  if (pointCount < 0)
    return nullptr;
  PointAnimationData* data = HostNew<PointAnimationData>();
  if (!data)
    return nullptr;
  data->_points = static_cast<VariableTag*>(BaseTag::Alloc(Tpoint, pointCount));
  data->_tangents = static_cast<VariableTag*>(BaseTag::Alloc(Tpoint, 2 * pointCount));
  if (!data->_points || !data->_tangents)
  {
    HostDelete(data);
    return nullptr;
  }
  return data;
}

PointAnimationData::~PointAnimationData()
{
  HostDelete(_points);
  HostDelete(_tangents);
}

// Only tags that exist are cloned, so a tag removed with DropTag stays absent in the copy. On
// failure, the destructor frees any tag already cloned.
CustomValueData* PointAnimationData::Clone() const
{
  PointAnimationData* copy = HostNew<PointAnimationData>();
  if (!copy)
    return nullptr;
  Bool ok = true;
  if (_points)
    ok = (copy->_points = static_cast<VariableTag*>(_points->GetClone(COPYFLAGS::NONE))) != nullptr;
  if (ok && _tangents)
    ok = (copy->_tangents = static_cast<VariableTag*>(_tangents->GetClone(COPYFLAGS::NONE))) != nullptr;
  if (!ok)
  {
    HostDelete(copy);
    return nullptr;
  }
  return copy;
}

// pointTag picks the point tag (true) or the tangent tag (false); the reference lets the member
// itself be cleared.
void PointAnimationData::DropTag(Bool pointTag)
{
  VariableTag*& tag = pointTag ? _points : _tangents;
  HostDelete(tag);
  tag = nullptr;
}

// The point tag takes the record as it is. Both tags are messaged even when the first fails, and
// the result is false if either fails.
Bool PointAnimationData::FollowPointCount(const VariableChanged& change)
{
  Bool ok = !_points || _points->Message(MSG_POINTS_CHANGED, const_cast<VariableChanged*>(&change));
  if (!_tangents)
    return ok;
  // Two tangents per point: the record moves element pairs.
  redov::BaseArray<Int32> pairMap;
  // Each old point i maps to the tangent pair 2i, 2i+1. For example, map {1,-1,0} becomes
  // {2,3,-1,-1,0,1}. A null map stays null, since only the counts (doubled) change.
  if (change.map)
  {
    // The count is widened to Int before doubling, so the product cannot overflow Int32.
    if (!pairMap.Resize(static_cast<Int>(change.oldCount) * 2).IsOk())
      return false;
    for (Int32 i = 0; i < change.oldCount; ++i)
    {
      const Int32 target = change.map[i];
      pairMap[2 * i] = target < 0 ? -1 : 2 * target;
      pairMap[2 * i + 1] = target < 0 ? -1 : 2 * target + 1;
    }
  }
  VariableChanged pairs{2 * change.oldCount, 2 * change.newCount, change.map ? pairMap.GetFirst() : nullptr};
  return _tangents->Message(MSG_POINTS_CHANGED, &pairs) && ok;
}

// Walks every key of the point-animation track's curve. Keys without point-animation data are
// skipped, and a failure does not stop the walk; the answer is false if any key failed.
Bool FollowPointCountInTracks(BaseList2D& node, const VariableChanged& change)
{
  AnimationTrack* track = node.FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0});
  AnimationCurve* curve = track ? track->GetCurve() : nullptr;
  Bool ok = true;
  for (Int32 k = 0; curve && k < curve->GetKeyCount(); ++k)
  {
    const ParameterValue* value = curve->GetKey(k)->GetDataInstance()->GetData(ID_POINTANIMATION_KEYDATA);
    CustomValueData* data = value ? value->GetCustomData(DTYPE_POINTANIMATION) : nullptr;
    if (data)
      ok = static_cast<PointAnimationData*>(data)->FollowPointCount(change) && ok;
  }
  return ok;
}

namespace
{
VariableTag* PointTagOf(PointAnimationData* data) { return data ? data->GetPointTag() : nullptr; }

VariableTag* TangentTagOf(PointAnimationData* data) { return data ? data->GetTangentTag() : nullptr; }

// The header comes first, then the two function entries that the getters below reach as slots 1
// and 2.
struct PointAnimationLibraryTable
{
  LibraryHeader head{1000, 8 + 8 * 2};
  void* functions[2] = {reinterpret_cast<void*>(&PointTagOf), reinterpret_cast<void*>(&TangentTagOf)};
};
PointAnimationLibraryTable g_pointAnimationLibrary;

using TagOfData = VariableTag* (*)(PointAnimationData*);
} // namespace

LibraryHeader* GetPointAnimationLibraryTable() { return &g_pointAnimationLibrary.head; }

// Looks up slot 1 of the point-animation library; null when no function is found or data is null.
VariableTag* GetPointAnimationPointTag(PointAnimationData* data)
{
  TagOfData function = GetLibraryFunction<TagOfData>(LIBRARY_POINTANIMATION, 1);
  return function ? function(data) : nullptr;
}

// Same lookup as above, through slot 2 for the tangent tag.
VariableTag* GetPointAnimationTangentTag(PointAnimationData* data)
{
  TagOfData function = GetLibraryFunction<TagOfData>(LIBRARY_POINTANIMATION, 2);
  return function ? function(data) : nullptr;
}
