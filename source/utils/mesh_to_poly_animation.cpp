#include "utils/mesh_to_poly_animation.h"

#include <algorithm>

#include "redov/mesh/meshmapclass.h"
#include "veriri/parametervalue.h"

using namespace redov;

namespace
{

constexpr const char* kFunction = "RemapPointAnimation";

// The parameter of a key that holds its point-level animation data.
constexpr ParamId kKeyData{ID_POINTANIMATION_KEYDATA, DTYPE_POINTANIMATION};

// The illegal-state error of a key or track that cannot be remapped.
Error RemapError(const char* what) { return IllegalStateError(FormatString("@: @", kFunction, what)); }

// The point tag of key's point-level animation data read into value; an error when the key, its
// parameter, the data or either of its tags is missing.
Result<VariableTag*> ReadKeyPoints(AnimationKey* key, ParameterValue& value)
{
  if (!key || !key->ReadParameterValue(kKeyData, value))
    return RemapError("point-level animation key cannot be read");
  PointAnimationData* data = static_cast<PointAnimationData*>(value.GetCustomData(DTYPE_POINTANIMATION));
  VariableTag* points = data ? GetPointAnimationPointTag(data) : nullptr;
  if (!points || !GetPointAnimationTangentTag(data))
    return RemapError("point-level animation key holds no point data");
  return points;
}

// True when map is the vertex-index map: per mesh vertex the object point it was made from.
Bool IsVertexIndexMap(const MeshMap& map)
{
  return map.GetClass() && map.GetClass()->GetClassId() == Id(MESHMAPCLASS_VERTEXINDEX);
}

// Sets point j of current to point k of saved for every mesh vertex j whose vertex-index value k is
// not -1; j and k beyond either key's points are left alone.
void RemapKeyPoints(const MeshObjectInterface& mesh, const MeshMap& vertexIndex, VariableTag& current,
                    const VariableTag& saved)
{
  Vector* target = current.WritableData<Tpoint>();
  const Vector* source = saved.ReadableData<Tpoint>();
  if (!target || !source)
    return;
  const Int targetCount = std::min(Int(current.GetElementCount()), mesh.GetVertexCount());
  const Int sourceCount = saved.GetElementCount();
  for (Int j = 0; j < targetCount; ++j)
  {
    const Int32* k = vertexIndex.GetJoinedValueAs<Int32>(j);
    if (k && *k >= 0 && *k < sourceCount)
      target[j] = source[*k];
  }
}

} // namespace

Result<AnimationTrackHandle> ClonePointAnimationTrack(PolygonObject* polyObject)
{
  AnimationTrack* track = polyObject ? polyObject->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0}) : nullptr;
  AnimationCurve* curve = track ? track->GetCurve(1, true) : nullptr;
  if (!curve || curve->GetKeyCount() < 1)
    return AnimationTrackHandle();
  AnimationTrack* clone = static_cast<AnimationTrack*>(track->GetClone(COPYFLAGS::NONE));
  if (!clone)
    return OutOfMemoryError();
  return AnimationTrackHandle(clone);
}

Result<void> RemapPointAnimation(const MeshObjectInterface& mesh, PolygonObject* polyObject,
                                 AnimationTrackHandle savedTrack)
{
  if (!savedTrack || mesh.GetMeshMapCount() < 2)
    return OK;
  const MeshMap& vertexIndex = *mesh.GetMeshMap(1);
  if (!IsVertexIndexMap(vertexIndex))
    return OK;
  AnimationTrack* track = polyObject ? polyObject->FindAnimationTrack(ParamId{ID_POINTANIMATION_TRACK, 0}) : nullptr;
  AnimationCurve* currentCurve = track ? track->GetCurve(1, true) : nullptr;
  AnimationCurve* savedCurve = savedTrack->GetCurve(1, true);
  if (!currentCurve || !savedCurve)
    return OK;
  const Int32 keyCount = currentCurve->GetKeyCount();
  if (keyCount != savedCurve->GetKeyCount())
    return RemapError("point-level animation key counts differ");
  if (keyCount > 0 && (!vertexIndex.GetDataType() || vertexIndex.GetDataType()->id != GetDataType<Int32>().id))
    return RemapError("vertex index map holds no Int32 values");

  for (Int32 i = 0; i < keyCount; ++i)
  {
    ParameterValue currentValue;
    ParameterValue savedValue;
    AnimationKey* key = currentCurve->GetKey(i);
    ASSIGN_OR_RETURN(VariableTag * current, ReadKeyPoints(key, currentValue));
    ASSIGN_OR_RETURN(const VariableTag* saved, ReadKeyPoints(savedCurve->GetKey(i), savedValue));
    RemapKeyPoints(mesh, vertexIndex, *current, *saved);
    if (!key->WriteParameterValue(kKeyData, currentValue))
      return RemapError("point-level animation key cannot be written");
  }
  return OK;
}
