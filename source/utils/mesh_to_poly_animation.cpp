#include "utils/mesh_to_poly_animation.h"

using namespace redov;

Result<AnimationTrackHandle> ClonePointAnimationTrack(PolygonObject*)
{
  return FunctionNotImplementedError("ClonePointAnimationTrack: not implemented");
}

Result<void> RemapPointAnimation(const MeshObjectInterface&, PolygonObject*, AnimationTrackHandle)
{
  return FunctionNotImplementedError("RemapPointAnimation: not implemented");
}
