// Animation tracks with a curve of keys, and point-level animation data (library
// 100004811): each key's parameter 10003 holds a point tag and a tangent tag.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/baselist2d.h"
#include "veriri/variabletag.h"

class AnimationCurve;

// One key of a curve; its parameters live in its container.
class AnimationKey : public BaseList2D
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Allocates a key; null when memory runs out.
  static AnimationKey* Alloc();
  // Frees a key and clears the caller's pointer.
  static void Free(AnimationKey*& key);
  // The key's time.
  Float GetTime() const { return _time; }
  // Sets the key's time.
  void SetTime(Float time) { _time = time; }
  BaseList2D* GetClone(COPYFLAGS flags) const override;

  ~AnimationKey() override;

private:
  friend class AnimationCurve;
  AnimationKey() : BaseList2D(ID_ANIMATIONKEY) {}
  static constexpr Int32 ID_ANIMATIONKEY = 5720;
  Float _time = 0.0;
};

// The keys of one track, in order.
class AnimationCurve
{
public:
  // Number of keys.
  Int32 GetKeyCount() const { return static_cast<Int32>(_keys.GetCount()); }
  // Key number index, or null.
  AnimationKey* GetKey(Int32 index) const;
  // Appends a new key at time; null when memory runs out.
  AnimationKey* AddKey(Float time);

  AnimationCurve() = default;
  ~AnimationCurve();
  AnimationCurve(const AnimationCurve&) = delete;
  AnimationCurve& operator=(const AnimationCurve&) = delete;
  // Replaces the keys by clones of source's keys; false when memory runs out.
  Bool CopyFrom(const AnimationCurve& source);

private:
  redov::BaseArray<AnimationKey*> _keys;
};

// An animation track of a node parameter.
class AnimationTrack : public BaseList2D
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Allocates a track for parameter id with an empty curve; null when memory runs out.
  static AnimationTrack* Alloc(const ParamId& id);
  // Frees a track (detached or not) and clears the caller's pointer.
  static void Free(AnimationTrack*& track);

  // The parameter the track animates.
  const ParamId& GetParamId() const { return _id; }
  // The track's curve (subtrack and curve number as the host asks, 1 and 1 here), or null
  // when the test switch removed it.
  AnimationCurve* GetCurve(Int32 type = 1, Bool create = true);
  // Test switch: GetCurve answers null.
  void SetCurveMissing(Bool missing) { _curveMissing = missing; }
  // The next track of the node, or null.
  AnimationTrack* GetNext() const { return _next; }
  BaseList2D* GetClone(COPYFLAGS flags) const override;

  ~AnimationTrack() override;

private:
  friend class BaseList2D;
  static constexpr Int32 ID_ANIMATIONTRACK = 5350;
  explicit AnimationTrack(const ParamId& id) : BaseList2D(ID_ANIMATIONTRACK), _id(id) {}
  ParamId _id;
  AnimationCurve _curve;
  Bool _curveMissing = false;
  AnimationTrack* _next = nullptr;
};

// Point-level animation data of one key: a point tag (Vector per point) and a tangent tag
// (two Vectors per point, stored as a point tag of twice the count).
class PointAnimationData : public CustomValueData
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Allocates data for pointCount points (zero-filled); null when memory runs out.
  static PointAnimationData* Alloc(Int32 pointCount);
  ~PointAnimationData() override;
  Int32 GetDataTypeId() const override { return DTYPE_POINTANIMATION; }
  CustomValueData* Clone() const override;

  // The point tag, or null (library 100004811 function 1).
  VariableTag* GetPointTag() const { return _points; }
  // The tangent tag, or null (library 100004811 function 2).
  VariableTag* GetTangentTag() const { return _tangents; }
  // Test switch: drops one of the tags.
  void DropTag(Bool pointTag);
  // Moves the points and tangents through a point count-change record (the object's points were
  // resized or remapped); false when memory runs out.
  Bool FollowPointCount(const VariableChanged& change);

private:
  PointAnimationData() = default;
  VariableTag* _points = nullptr;
  VariableTag* _tangents = nullptr;
};

// Library 100004811 lookups: the point tag and the tangent tag of key data; null when the
// library, the function or the tag is missing.
VariableTag* GetPointAnimationPointTag(PointAnimationData* data);
VariableTag* GetPointAnimationTangentTag(PointAnimationData* data);
