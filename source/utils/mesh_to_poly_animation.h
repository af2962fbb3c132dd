// Point-level animation after the points changed: every key's point set is rebuilt in the new point
// order, each point taking the position of the old point its mesh vertex was made from.
#pragma once

#include <memory>

#include "redov/core/result.h"
#include "redov/mesh/meshobject.h"
#include "veriri/animation.h"
#include "veriri/polygonobject.h"

// Frees an animation track through the host.
struct AnimationTrackFree
{
  void operator()(AnimationTrack* track) const { AnimationTrack::Free(track); }
};

// Owning handle of a detached animation track: the track is freed on every way out.
using AnimationTrackHandle = std::unique_ptr<AnimationTrack, AnimationTrackFree>;

// A clone of polyObject's point-level-animation track when it has one whose curve holds a key, else
// null; taken before the object's points change. Fails only for lack of memory.
redov::Result<AnimationTrackHandle> ClonePointAnimationTrack(PolygonObject* polyObject);

// Rewrites every key of polyObject's point-level-animation track from savedTrack (the clone taken
// before the change, in the old point order) through the mesh's vertex-index map (map 1): point j of
// a key takes point k of the saved key where map 1 holds k for vertex j, and keeps its value where it
// holds -1. Without a saved track, without map 1 as a vertex-index map, or without a current track,
// nothing changes. Points beyond either key's points are left alone. Fails (illegal state) when
// the key counts differ or a key's data cannot be read or written.
// savedTrack is freed on every way out.
redov::Result<void> RemapPointAnimation(const redov::MeshObjectInterface& mesh, PolygonObject* polyObject,
                                        AnimationTrackHandle savedTrack);
