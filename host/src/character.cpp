// Character animation library: the data of weight and pose morph tags and the library
// table through which every query goes.
#include "veriri/character.h"

#include <cmath>

#include "elementremap.h"
#include "hostlibraries.h"
#include "objecttreeindex.h"
#include "storedvalues.h"
#include "veriri/baseobject.h"
#include "veriri/library.h"
#include "veriri/nodelink.h"

// Function numbers of the character animation library table.
enum CHARACTERFN : Int32
{
  // Numbers start at 1 and run without gaps, so FN_COUNT equals the number of functions, 28. The
  // table below must list the functions in this same order.
  FN_JOINTCOUNT = 1,
  FN_JOINTWEIGHTCOUNT,
  FN_GETJOINTWEIGHTS,
  FN_SETJOINTWEIGHTS,
  FN_MORPHCOUNT,
  FN_GETMORPH,
  FN_LEAVEEDITMODE,
  FN_REFRESHMORPHS,
  FN_FINDNODEINDEX,
  FN_GETNODE,
  FN_STORESTATE,
  FN_TARGETOBJECT,
  FN_DATAKINDS,
  FN_POINTCOUNT,
  FN_GETPOINT,
  FN_SETPOINT,
  FN_UVCOUNT,
  FN_UVPOLYGONCOUNT,
  FN_GETUV,
  FN_SETUV,
  FN_VERTEXMAPCOUNT,
  FN_GETVERTEXMAPVALUE,
  FN_SETVERTEXMAPVALUE,
  FN_WEIGHTMAPCOUNT,
  FN_WEIGHTMAPJOINTCOUNT,
  FN_HASWEIGHTMAPJOINT,
  FN_GETWEIGHTMAPVALUE,
  FN_SETWEIGHTMAPVALUE,
  FN_COUNT = FN_SETWEIGHTMAPVALUE,
};

namespace
{
// True when index addresses an element of array.
template <typename T>
Bool InRange(const redov::BaseArray<T>& array, Int32 index)
{
  // A negative index fails the first test, so it never reaches GetCount.
  return index >= 0 && index < array.GetCount();
}

// Appends count zero-filled entries as a new array at the end of arrays.
template <typename T>
Bool AppendZeroArray(redov::BaseArray<redov::BaseArray<T>>& arrays, Int32 count)
{
  // On failure the appended array is popped, so arrays keeps its old length.
  if (count < 0 || !arrays.Append().IsOk())
    return false;
  if (!arrays.GetLast()->Resize(count).IsOk())
  {
    arrays.Pop();
    return false;
  }
  return true;
}

// True when every value of the arrays is a finite number.
Bool IsFinite(Float32 value) { return std::isfinite(value); }
Bool IsFinite(const Vector& value) { return value.IsFinite(); }
Bool IsFinite(const UVWStruct& value)
{
  // A UV entry counts as finite only if all four of its points a to d are finite.
  return value.a.IsFinite() && value.b.IsFinite() && value.c.IsFinite() && value.d.IsFinite();
}
template <typename T>
Bool AreFinite(const redov::BaseArray<T>& values)
{
  for (const T& value : values)
  {
    if (!IsFinite(value))
      return false;
  }
  return true;
}
template <typename T>
Bool AreFinite(const redov::BaseArray<redov::BaseArray<T>>& arrays)
{
  // Empty outer or inner arrays count as finite.
  for (const redov::BaseArray<T>& values : arrays)
  {
    if (!AreFinite(values))
      return false;
  }
  return true;
}

// Deep copy of nested arrays.
template <typename T>
Bool CopyNested(redov::BaseArray<redov::BaseArray<T>>& dest, const redov::BaseArray<redov::BaseArray<T>>& source)
{
  // Resets first, so earlier contents of dest never survive, then copies one inner array at a time
  // and stops at the first failed copy.
  dest.Reset();
  if (!dest.Resize(source.GetCount()).IsOk())
    return false;
  for (Int i = 0; i < source.GetCount(); ++i)
  {
    if (!dest[i].CopyFrom(source[i]).IsOk())
      return false;
  }
  return true;
}
} // namespace

// The library functions; friends of the data classes.
struct CharacterLibraryImpl
{
  // Each entry of _joints is one joint's per-point weight array.
  static Int32 JointCount(WeightTag* tag) { return tag ? static_cast<Int32>(tag->_joints.GetCount()) : 0; }
  static Int32 JointWeightCount(WeightTag* tag, Int32 joint)
  {
    if (!tag || !InRange(tag->_joints, joint))
      return 0;
    Int32 count = 0;
    // Counts only non-zero weights. For example, weights {0, 0.5, 0, 1} give 2.
    for (Float32 weight : tag->_joints[joint])
      count += weight != 0.0f ? 1 : 0;
    return count;
  }
  static Bool GetJointWeights(WeightTag* tag, Int32 joint, Float32* buffer, Int32 count, Int32)
  {
    // With count 0 or less nothing is written, and buffer may be null.
    if (!tag || !InRange(tag->_joints, joint) || (count > 0 && !buffer))
      return false;
    const redov::BaseArray<Float32>& weights = tag->_joints[joint];
    for (Int32 i = 0; i < count; ++i)
      buffer[i] = i < weights.GetCount() ? weights[i] : 0.0f;
    return true;
  }
  static Bool SetJointWeights(WeightTag* tag, Int32 joint, const Float32* buffer, Int32 count, Int32)
  {
    if (!tag || !InRange(tag->_joints, joint) || count < 0 || (count > 0 && !buffer))
      return false;
    redov::BaseArray<Float32>& weights = tag->_joints[joint];
    // Resizes the joint's array to count, so a call can grow or shrink it, and count 0 empties it.
    if (!weights.Resize(count).IsOk())
      return false;
    for (Int32 i = 0; i < count; ++i)
      weights[i] = buffer[i];
    return true;
  }
  static Int32 MorphCount(PoseMorphTag* tag) { return tag ? static_cast<Int32>(tag->_morphs.GetCount()) : 0; }
  static PoseMorph* GetMorph(PoseMorphTag* tag, Int32 index)
  {
    return tag && InRange(tag->_morphs, index) ? tag->_morphs[index] : nullptr;
  }
  static Bool LeaveEditMode(PoseMorphTag* tag, BaseDocument*, Bool)
  {
    // Only records the call name in _calls. doc and apply are not used.
    return tag && tag->_calls.Append(String("leave")).IsOk();
  }
  static Bool RefreshMorphs(PoseMorphTag* tag, BaseDocument*)
  {
    return tag && tag->_calls.Append(String("refresh")).IsOk();
  }
  static Int32 FindNodeIndex(PoseMorph* morph, PoseMorphTag*, BaseList2D* object)
  {
    if (!morph || !object)
      return NOTOK;
    for (Int i = 0; i < morph->_nodes.GetCount(); ++i)
    {
      // Nodes without a link are skipped, and the first match wins.
      if (morph->_nodes[i]->_target && morph->_nodes[i]->_target->GetLink() == object)
        return static_cast<Int32>(i);
    }
    return NOTOK;
  }
  static MorphNode* GetNode(PoseMorph* morph, PoseMorphTag*, Int32 index)
  {
    return morph && InRange(morph->_nodes, index) ? morph->_nodes[index] : nullptr;
  }
  static Bool StoreState(PoseMorph* morph, BaseDocument*, PoseMorphTag*, Int32 flags, Int32 index)
  {
    // Each successful call adds two entries to _stores: flags, then index.
    return morph && morph->_stores.Append(flags).IsOk() && morph->_stores.Append(index).IsOk();
  }
  static BaseList2D* TargetObject(MorphNode* node, PoseMorphTag*, PoseMorph*, BaseDocument*)
  {
    return node && node->_target ? node->_target->GetLink() : nullptr;
  }
  static Int32 DataKinds(MorphNode* node) { return node ? node->_kinds : 0; }
  static Int32 PointCount(MorphNode* node) { return node ? static_cast<Int32>(node->_points.GetCount()) : 0; }
  static Bool GetPoint(MorphNode* node, Int32 index, Vector* point)
  {
    if (!node || !point || !InRange(node->_points, index))
      return false;
    *point = node->_points[index];
    return true;
  }
  static Bool SetPoint(MorphNode* node, Int32 index, const Vector* point)
  {
    if (!node || !point || !InRange(node->_points, index))
      return false;
    node->_points[index] = *point;
    return true;
  }
  static Int32 UVCount(MorphNode* node) { return node ? static_cast<Int32>(node->_uvSets.GetCount()) : 0; }
  // Gives the entry count of one UV set, or 0 for a bad set index.
  static Int32 UVPolygonCount(MorphNode* node, Int32 set)
  {
    return node && InRange(node->_uvSets, set) ? static_cast<Int32>(node->_uvSets[set].GetCount()) : 0;
  }
  static Bool GetUV(MorphNode* node, Int32 set, Int32 polygon, UVWStruct* uv)
  {
    // Checks the set index first, because the polygon check indexes into that set.
    if (!node || !uv || !InRange(node->_uvSets, set) || !InRange(node->_uvSets[set], polygon))
      return false;
    *uv = node->_uvSets[set][polygon];
    return true;
  }
  static Bool SetUV(MorphNode* node, Int32 set, Int32 polygon, const UVWStruct* uv)
  {
    if (!node || !uv || !InRange(node->_uvSets, set) || !InRange(node->_uvSets[set], polygon))
      return false;
    node->_uvSets[set][polygon] = *uv;
    return true;
  }
  static Int32 VertexMapCount(MorphNode* node) { return node ? static_cast<Int32>(node->_vertexMaps.GetCount()) : 0; }
  static Float32 GetVertexMapValue(MorphNode* node, Int32 map, Int32 point)
  {
    // A bad map or point reads as 0, the same as a stored zero.
    if (!node || !InRange(node->_vertexMaps, map) || !InRange(node->_vertexMaps[map], point))
      return 0.0f;
    return node->_vertexMaps[map][point];
  }
  static Bool SetVertexMapValue(MorphNode* node, Int32 map, Int32 point, Float32 value)
  {
    if (!node || !InRange(node->_vertexMaps, map) || !InRange(node->_vertexMaps[map], point))
      return false;
    node->_vertexMaps[map][point] = value;
    return true;
  }
  static Int32 WeightMapCount(MorphNode* node) { return node ? static_cast<Int32>(node->_weightMaps.GetCount()) : 0; }
  static Int32 WeightMapJointCount(MorphNode* node, Int32 map)
  {
    return node && InRange(node->_weightMaps, map) ? static_cast<Int32>(node->_weightMaps[map].GetCount()) : 0;
  }
  static Int32 HasWeightMapJoint(MorphNode* node, Int32 map, Int32 joint)
  {
    if (!node || !InRange(node->_weightMaps, map) || !InRange(node->_weightMaps[map], joint))
      return 0;
    // A joint slot with an empty array counts as absent. AddWeightMap sizes only the used joints.
    return node->_weightMaps[map][joint].IsEmpty() ? 0 : 1;
  }
  static Float32 GetWeightMapValue(MorphNode* node, Int32 map, Int32 joint, Int32 point)
  {
    // Reuses HasWeightMapJoint for the node, map and joint checks, then tests the point index.
    if (!HasWeightMapJoint(node, map, joint) || !InRange(node->_weightMaps[map][joint], point))
      return 0.0f;
    return node->_weightMaps[map][joint][point];
  }
  static Bool SetWeightMapValue(MorphNode* node, Int32 map, Int32 joint, Int32 point, Float32 value)
  {
    if (!HasWeightMapJoint(node, map, joint) || !InRange(node->_weightMaps[map][joint], point))
      return false;
    node->_weightMaps[map][joint][point] = value;
    return true;
  }
};

namespace
{
// The header comes first, followed by one function pointer per enum entry in enum order.
struct CharacterLibraryTable
{
  // The second field is the table's byte size: 8 + 8 * 28 = 232.
  LibraryHeader head{1000, 8 + 8 * FN_COUNT};
  void* functions[FN_COUNT] = {
    reinterpret_cast<void*>(&CharacterLibraryImpl::JointCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::JointWeightCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::GetJointWeights),
    reinterpret_cast<void*>(&CharacterLibraryImpl::SetJointWeights),
    reinterpret_cast<void*>(&CharacterLibraryImpl::MorphCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::GetMorph),
    reinterpret_cast<void*>(&CharacterLibraryImpl::LeaveEditMode),
    reinterpret_cast<void*>(&CharacterLibraryImpl::RefreshMorphs),
    reinterpret_cast<void*>(&CharacterLibraryImpl::FindNodeIndex),
    reinterpret_cast<void*>(&CharacterLibraryImpl::GetNode),
    reinterpret_cast<void*>(&CharacterLibraryImpl::StoreState),
    reinterpret_cast<void*>(&CharacterLibraryImpl::TargetObject),
    reinterpret_cast<void*>(&CharacterLibraryImpl::DataKinds),
    reinterpret_cast<void*>(&CharacterLibraryImpl::PointCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::GetPoint),
    reinterpret_cast<void*>(&CharacterLibraryImpl::SetPoint),
    reinterpret_cast<void*>(&CharacterLibraryImpl::UVCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::UVPolygonCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::GetUV),
    reinterpret_cast<void*>(&CharacterLibraryImpl::SetUV),
    reinterpret_cast<void*>(&CharacterLibraryImpl::VertexMapCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::GetVertexMapValue),
    reinterpret_cast<void*>(&CharacterLibraryImpl::SetVertexMapValue),
    reinterpret_cast<void*>(&CharacterLibraryImpl::WeightMapCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::WeightMapJointCount),
    reinterpret_cast<void*>(&CharacterLibraryImpl::HasWeightMapJoint),
    reinterpret_cast<void*>(&CharacterLibraryImpl::GetWeightMapValue),
    reinterpret_cast<void*>(&CharacterLibraryImpl::SetWeightMapValue),
  };
};
// Fails the build if padding or pointer size moves the layout away from 8 header bytes plus 8
// bytes per function.
static_assert(sizeof(CharacterLibraryTable) == 8 + 8 * FN_COUNT, "library table layout");

// One table with static storage; its address is handed out by GetCharacterLibraryTable.
CharacterLibraryTable g_characterLibrary;

// Calls function n of the installed library with args, or answers fallback when the
// library or the function is missing.
template <auto FUNCTION, typename R, typename... ARGS>
R CallCharacter(Int32 n, R fallback, ARGS... args)
{
  using FN = decltype(FUNCTION);
  // FUNCTION only gives the pointer type. The call goes through entry n of the installed library,
  // so the table that is installed decides which code runs. When the lookup fails, fallback is
  // returned.
  FN function = GetLibraryFunction<FN>(LIBRARY_CHARACTER, n);
  return function ? function(args...) : fallback;
}
} // namespace

LibraryHeader* GetCharacterLibraryTable() { return &g_characterLibrary.head; }

// Every query below goes through CallCharacter with this as the first argument and a neutral
// fallback (0, false, null or NOTOK).
Int32 WeightTag::GetJointCount() { return CallCharacter<&CharacterLibraryImpl::JointCount>(FN_JOINTCOUNT, 0, this); }
Int32 WeightTag::GetJointWeightCount(Int32 joint)
{
  return CallCharacter<&CharacterLibraryImpl::JointWeightCount>(FN_JOINTWEIGHTCOUNT, 0, this, joint);
}
Bool WeightTag::GetJointWeights(Int32 joint, Float32* buffer, Int32 count, Int32 flags)
{
  return CallCharacter<&CharacterLibraryImpl::GetJointWeights>(FN_GETJOINTWEIGHTS, false, this, joint, buffer, count,
                                                               flags);
}
Bool WeightTag::SetJointWeights(Int32 joint, const Float32* buffer, Int32 count, Int32 flags)
{
  return CallCharacter<&CharacterLibraryImpl::SetJointWeights>(FN_SETJOINTWEIGHTS, false, this, joint, buffer, count,
                                                               flags);
}

Bool WeightTag::InitJoints(Int32 joints, Int32 pointCount)
{
  // Old joints are dropped first. With joints 0 or negative the tag ends with no joints and the
  // call succeeds.
  _joints.Reset();
  for (Int32 j = 0; j < joints; ++j)
  {
    if (!AppendZeroArray(_joints, pointCount))
      return false;
  }
  return true;
}

// Takes the element count from joint 0. After InitJoints(3, 100) it is 100; with no joints it is
// 0.
Int32 WeightTag::GetElementCount() const { return _joints.IsEmpty() ? 0 : static_cast<Int32>(_joints[0].GetCount()); }

Bool WeightTag::Message(Int32 id, void* data)
{
  // The base class sees every message before this filter.
  BaseTag::Message(id, data);
  if (id != MSG_POINTS_CHANGED || !data)
    return false;
  const VariableChanged& change = *static_cast<const VariableChanged*>(data);
  Bool ok = true;
  for (redov::BaseArray<Float32>& weights : _joints)
    ok = RemapElementArray(weights, 1, change) && ok;
  return ok;
}

Bool WeightTag::HoldsFiniteWeights() const { return AreFinite(_joints); }

// dest is taken to be a WeightTag, as GetClone allocates dest with this tag's type.
Bool WeightTag::CopyDataTo(BaseTag* dest) const { return CopyNested(static_cast<WeightTag*>(dest)->_joints, _joints); }

PoseMorphTag::~PoseMorphTag()
{
  // The tag owns its morphs and deletes them.
  for (PoseMorph*& morph : _morphs)
    HostDelete(morph);
}

Int32 PoseMorphTag::GetMorphCount() { return CallCharacter<&CharacterLibraryImpl::MorphCount>(FN_MORPHCOUNT, 0, this); }
PoseMorph* PoseMorphTag::GetMorph(Int32 index)
{
  return CallCharacter<&CharacterLibraryImpl::GetMorph>(FN_GETMORPH, static_cast<PoseMorph*>(nullptr), this, index);
}
Bool PoseMorphTag::LeaveEditMode(BaseDocument* doc, Bool apply)
{
  return CallCharacter<&CharacterLibraryImpl::LeaveEditMode>(FN_LEAVEEDITMODE, false, this, doc, apply);
}
Bool PoseMorphTag::RefreshMorphs(BaseDocument* doc)
{
  return CallCharacter<&CharacterLibraryImpl::RefreshMorphs>(FN_REFRESHMORPHS, false, this, doc);
}

PoseMorph* PoseMorphTag::AddMorph()
{
  PoseMorph* morph = HostNew<PoseMorph>();
  // If the append fails, the new morph is deleted so it cannot leak.
  if (morph && !_morphs.Append(morph).IsOk())
  {
    HostDelete(morph);
    return nullptr;
  }
  return morph;
}

Bool PoseMorphTag::Message(Int32 id, void* data)
{
  BaseTag::Message(id, data);
  // Acts only on point or polygon changes with data, and only while the tag is attached to an
  // object.
  if ((id != MSG_POINTS_CHANGED && id != MSG_POLYGONS_CHANGED) || !data || !GetObject())
    return false;
  const VariableChanged& change = *static_cast<const VariableChanged*>(data);
  Bool ok = true;
  for (PoseMorph* morph : _morphs)
  {
    for (MorphNode* node : morph->_nodes)
    {
      // Only nodes whose link targets this tag's own object are remapped.
      if (!node->_target || node->_target->GetLink() != GetObject())
        continue;
      // A polygon change remaps the UV sets only, one UVWStruct per polygon.
      if (id == MSG_POLYGONS_CHANGED)
      {
        for (redov::BaseArray<UVWStruct>& uvs : node->_uvSets)
          ok = RemapElementArray(uvs, 1, change) && ok;
        continue;
      }
      ok = RemapElementArray(node->_points, 1, change) && ok;
      for (redov::BaseArray<Float32>& values : node->_vertexMaps)
        ok = RemapElementArray(values, 1, change) && ok;
      for (redov::BaseArray<redov::BaseArray<Float32>>& joints : node->_weightMaps)
      {
        for (redov::BaseArray<Float32>& values : joints)
        {
          // Empty joint arrays stand for unused joints and stay empty.
          if (!values.IsEmpty())
            ok = RemapElementArray(values, 1, change) && ok;
        }
      }
    }
  }
  return ok;
}

void PoseMorphTag::RetargetLinks(const BaseList2D* from, BaseList2D* to)
{
  for (PoseMorph* morph : _morphs)
  {
    for (MorphNode* node : morph->_nodes)
    {
      // Links are compared by pointer. Nodes without a link are skipped.
      if (node->_target && node->_target->GetLink() == from)
        node->_target->SetLink(to);
    }
  }
}

Bool PoseMorphTag::CopyDataTo(BaseTag* dest) const
{
  PoseMorphTag* target = static_cast<PoseMorphTag*>(dest);
  // The target's old morphs are deleted before the copies go in.
  for (PoseMorph*& morph : target->_morphs)
    HostDelete(morph);
  target->_morphs.Reset();
  for (const PoseMorph* morph : _morphs)
  {
    PoseMorph* copy = morph->Clone();
    // A clone that was made but could not be appended is deleted here.
    if (!copy || !target->_morphs.Append(copy).IsOk())
    {
      HostDelete(copy);
      return false;
    }
  }
  return true;
}

PoseMorph::~PoseMorph()
{
  // The morph owns its nodes.
  for (MorphNode*& node : _nodes)
    HostDelete(node);
}

Int32 PoseMorph::FindNodeIndex(PoseMorphTag* tag, BaseList2D* object)
{
  return CallCharacter<&CharacterLibraryImpl::FindNodeIndex>(FN_FINDNODEINDEX, NOTOK, this, tag, object);
}
MorphNode* PoseMorph::GetNode(PoseMorphTag* tag, Int32 index)
{
  return CallCharacter<&CharacterLibraryImpl::GetNode>(FN_GETNODE, static_cast<MorphNode*>(nullptr), this, tag, index);
}
Bool PoseMorph::StoreState(BaseDocument* doc, PoseMorphTag* tag, Int32 flags, Int32 index)
{
  return CallCharacter<&CharacterLibraryImpl::StoreState>(FN_STORESTATE, false, this, doc, tag, flags, index);
}

MorphNode* PoseMorph::AddNode(BaseList2D* target)
{
  MorphNode* node = HostNew<MorphNode>();
  if (!node)
    return nullptr;
  // Each node gets its own link. When allocation or the append fails, the node is deleted, and its
  // destructor frees any link.
  node->_target = NodeLink::Alloc();
  if (!node->_target || !_nodes.Append(node).IsOk())
  {
    HostDelete(node);
    return nullptr;
  }
  // The link is set only after the node is stored. target may be null, as in Read.
  node->_target->SetLink(target);
  return node;
}

PoseMorph* PoseMorph::Clone() const
{
  PoseMorph* copy = HostNew<PoseMorph>();
  if (!copy)
    return nullptr;
  for (const MorphNode* node : _nodes)
  {
    MorphNode* nodeCopy = node->Clone();
    if (!nodeCopy || !copy->_nodes.Append(nodeCopy).IsOk())
    {
      HostDelete(nodeCopy);
      HostDelete(copy);
      return nullptr;
    }
  }
  // The recorded StoreState pairs are copied along with the nodes.
  if (!copy->_stores.CopyFrom(_stores).IsOk())
  {
    HostDelete(copy);
    return nullptr;
  }
  return copy;
}

// Frees the link the node owns.
MorphNode::~MorphNode() { NodeLink::Free(_target); }

BaseList2D* MorphNode::GetTargetObject(PoseMorphTag* tag, PoseMorph* morph, BaseDocument* doc)
{
  return CallCharacter<&CharacterLibraryImpl::TargetObject>(FN_TARGETOBJECT, static_cast<BaseList2D*>(nullptr), this,
                                                            tag, morph, doc);
}
Int32 MorphNode::GetDataKinds() { return CallCharacter<&CharacterLibraryImpl::DataKinds>(FN_DATAKINDS, 0, this); }
Int32 MorphNode::GetPointCount() { return CallCharacter<&CharacterLibraryImpl::PointCount>(FN_POINTCOUNT, 0, this); }

Vector MorphNode::GetPoint(Int32 index)
{
  // Returns this default Vector when the call fails, because the Bool result is dropped.
  Vector point;
  (void)CallCharacter<&CharacterLibraryImpl::GetPoint>(FN_GETPOINT, false, this, index, &point);
  return point;
}

Bool MorphNode::SetPoint(Int32 index, const Vector& point)
{
  return CallCharacter<&CharacterLibraryImpl::SetPoint>(FN_SETPOINT, false, this, index, &point);
}
Int32 MorphNode::GetUVCount() { return CallCharacter<&CharacterLibraryImpl::UVCount>(FN_UVCOUNT, 0, this); }
Int32 MorphNode::GetUVPolygonCount(Int32 uvSet)
{
  return CallCharacter<&CharacterLibraryImpl::UVPolygonCount>(FN_UVPOLYGONCOUNT, 0, this, uvSet);
}
Bool MorphNode::GetUV(Int32 uvSet, Int32 polygon, UVWStruct& uv)
{
  return CallCharacter<&CharacterLibraryImpl::GetUV>(FN_GETUV, false, this, uvSet, polygon, &uv);
}
Bool MorphNode::SetUV(Int32 uvSet, Int32 polygon, const UVWStruct& uv)
{
  return CallCharacter<&CharacterLibraryImpl::SetUV>(FN_SETUV, false, this, uvSet, polygon, &uv);
}
Int32 MorphNode::GetVertexMapCount()
{
  return CallCharacter<&CharacterLibraryImpl::VertexMapCount>(FN_VERTEXMAPCOUNT, 0, this);
}
Float32 MorphNode::GetVertexMapValue(Int32 map, Int32 point)
{
  return CallCharacter<&CharacterLibraryImpl::GetVertexMapValue>(FN_GETVERTEXMAPVALUE, 0.0f, this, map, point);
}
Bool MorphNode::SetVertexMapValue(Int32 map, Int32 point, Float32 value)
{
  return CallCharacter<&CharacterLibraryImpl::SetVertexMapValue>(FN_SETVERTEXMAPVALUE, false, this, map, point, value);
}
Int32 MorphNode::GetWeightMapCount()
{
  return CallCharacter<&CharacterLibraryImpl::WeightMapCount>(FN_WEIGHTMAPCOUNT, 0, this);
}
Int32 MorphNode::GetWeightMapJointCount(Int32 map)
{
  return CallCharacter<&CharacterLibraryImpl::WeightMapJointCount>(FN_WEIGHTMAPJOINTCOUNT, 0, this, map);
}
Int32 MorphNode::HasWeightMapJoint(Int32 map, Int32 joint)
{
  return CallCharacter<&CharacterLibraryImpl::HasWeightMapJoint>(FN_HASWEIGHTMAPJOINT, 0, this, map, joint);
}
Float32 MorphNode::GetWeightMapValue(Int32 map, Int32 joint, Int32 point)
{
  return CallCharacter<&CharacterLibraryImpl::GetWeightMapValue>(FN_GETWEIGHTMAPVALUE, 0.0f, this, map, joint, point);
}
Bool MorphNode::SetWeightMapValue(Int32 map, Int32 joint, Int32 point, Float32 value)
{
  return CallCharacter<&CharacterLibraryImpl::SetWeightMapValue>(FN_SETWEIGHTMAPVALUE, false, this, map, joint, point,
                                                                 value);
}

Bool MorphNode::InitPoints(Int32 pointCount)
{
  // The kind bit is set before the size check, whatever the outcome.
  _kinds |= MORPHNODE_POINTS;
  return pointCount >= 0 && _points.Resize(pointCount).IsOk();
}

Bool MorphNode::AddUVSet(Int32 polygonCount)
{
  _kinds |= MORPHNODE_UVS;
  return AppendZeroArray(_uvSets, polygonCount);
}

Bool MorphNode::AddVertexMap(Int32 pointCount)
{
  _kinds |= MORPHNODE_VERTEXMAPS;
  return AppendZeroArray(_vertexMaps, pointCount);
}

// Adds one weight map with a slot for each joint. Only the joints in usedJoints get pointCount
// values. For example, joints 4, usedJoints {0, 2} and pointCount 10 give slot sizes 10, 0, 10, 0.
Bool MorphNode::AddWeightMap(Int32 joints, const redov::BaseArray<Int32>& usedJoints, Int32 pointCount)
{
  _kinds |= MORPHNODE_WEIGHTMAPS;
  if (joints < 0 || !_weightMaps.Append().IsOk())
    return false;
  redov::BaseArray<redov::BaseArray<Float32>>& map = *_weightMaps.GetLast();
  if (!map.Resize(joints).IsOk())
    return false;
  for (Int32 joint : usedJoints)
  {
    // A used joint outside 0 to joints - 1 fails the call.
    if (joint < 0 || joint >= joints || !map[joint].Resize(pointCount).IsOk())
      return false;
  }
  return true;
}

MorphNode* MorphNode::Clone() const
{
  MorphNode* copy = HostNew<MorphNode>();
  if (!copy)
    return nullptr;
  // The copy gets a new link of its own, which points at the same object as the source node's
  // link.
  copy->_target = NodeLink::Alloc();
  Bool ok = copy->_target && copy->_points.CopyFrom(_points).IsOk() && CopyNested(copy->_uvSets, _uvSets) &&
            CopyNested(copy->_vertexMaps, _vertexMaps);
  if (ok)
    ok = copy->_weightMaps.Resize(_weightMaps.GetCount()).IsOk();
  // Weight maps are nested three deep, so each map is copied with CopyNested after the outer array
  // is sized.
  for (Int i = 0; ok && i < _weightMaps.GetCount(); ++i)
    ok = CopyNested(copy->_weightMaps[i], _weightMaps[i]);
  if (!ok)
  {
    // The copy is deleted when any copy step fails.
    HostDelete(copy);
    return nullptr;
  }
  copy->_kinds = _kinds;
  copy->_target->SetLink(_target ? _target->GetLink() : nullptr);
  return copy;
}

namespace
{
// Writes nested arrays: their count, then each array.
template <typename T>
Bool WriteNested(FileStream& stream, const redov::BaseArray<redov::BaseArray<T>>& arrays)
{
  // Format: the Int32 count, then each array as WriteArray writes it.
  if (!stream.WriteInt32(static_cast<Int32>(arrays.GetCount())))
    return false;
  for (const redov::BaseArray<T>& values : arrays)
  {
    if (!WriteArray(stream, values))
      return false;
  }
  return true;
}

// Reads what WriteNested wrote into arrays (replaced only on success).
template <typename T>
Bool ReadNested(FileStream& stream, redov::BaseArray<redov::BaseArray<T>>& arrays)
{
  Int32 count = 0;
  redov::BaseArray<redov::BaseArray<T>> read;
  // Reads into a local array and swaps only at the end, so arrays stays unchanged when any read
  // fails.
  if (!ReadStoredCount(stream, &count, STORED_INT32_BYTES) || !read.Resize(count).IsOk())
    return false;
  for (redov::BaseArray<T>& values : read)
  {
    if (!ReadArray(stream, values))
      return false;
  }
  arrays.Swap(read);
  return true;
}

} // namespace

Bool WeightTag::WriteTagData(FileStream& stream) const { return WriteNested(stream, _joints); }

// Only level 0 is accepted; other levels fail without reading.
Bool WeightTag::ReadTagData(FileStream& stream, Int32 level) { return level == 0 && ReadNested(stream, _joints); }

Bool PoseMorphTag::WriteTagData(FileStream& stream) const
{
  // The owning object's document lets MorphNode::Write turn each target into a tree index. A
  // detached tag passes null.
  const BaseDocument* doc = GetObject() ? GetObject()->GetDocument() : nullptr;
  if (!stream.WriteInt32(static_cast<Int32>(_morphs.GetCount())))
    return false;
  for (const PoseMorph* morph : _morphs)
  {
    if (!morph->Write(stream, doc))
      return false;
  }
  return true;
}

Bool PoseMorphTag::ReadTagData(FileStream& stream, Int32 level)
{
  Int32 count = 0;
  redov::BaseArray<PoseMorph*> morphs;
  // Every morph goes into a local list before it is read, so a morph that fails is deleted by the
  // cleanup loop below.
  Bool ok = level == 0 && ReadStoredCount(stream, &count, STORED_INT32_BYTES);
  for (Int32 m = 0; ok && m < count; ++m)
  {
    PoseMorph* morph = HostNew<PoseMorph>();
    ok = morph && morphs.Append(morph).IsOk();
    // A morph that could not be appended is deleted at once; ok is false, so Read is not called.
    if (!ok)
      HostDelete(morph);
    ok = ok && morph->Read(stream);
  }
  // The morphs read replace the tag's only when all of them could be read.
  if (ok)
    morphs.Swap(_morphs);
  // After a successful swap this loop deletes the tag's old morphs. After a failure it deletes the
  // morphs that were read.
  for (PoseMorph*& morph : morphs)
    HostDelete(morph);
  return ok;
}

Bool PoseMorphTag::HoldsFiniteValues() const
{
  for (const PoseMorph* morph : _morphs)
  {
    for (const MorphNode* node : morph->_nodes)
    {
      // Checks points, UV sets and vertex maps first, then each weight map.
      if (!AreFinite(node->_points) || !AreFinite(node->_uvSets) || !AreFinite(node->_vertexMaps))
        return false;
      for (const redov::BaseArray<redov::BaseArray<Float32>>& joints : node->_weightMaps)
      {
        if (!AreFinite(joints))
          return false;
      }
    }
  }
  return true;
}

Bool PoseMorphTag::ResolveStoredTargets(const redov::BaseArray<BaseObject*>& objects)
{
  for (PoseMorph* morph : _morphs)
  {
    for (MorphNode* node : morph->_nodes)
    {
      // NOTOK marks a node with no pending index, so resolved nodes are skipped and a second call
      // changes nothing.
      if (node->_storedTarget == NOTOK)
        continue;
      // The stored index is taken as a position in objects. An index out of range returns false
      // and leaves the nodes resolved so far as they are.
      if (node->_storedTarget < 0 || node->_storedTarget >= objects.GetCount())
        return false;
      // The index is reset only after its link has been set.
      node->_target->SetLink(objects[node->_storedTarget]);
      node->_storedTarget = NOTOK;
    }
  }
  return true;
}

Bool PoseMorph::Write(FileStream& stream, const BaseDocument* doc) const
{
  // Format: the node count, then each node record.
  if (!stream.WriteInt32(static_cast<Int32>(_nodes.GetCount())))
    return false;
  for (const MorphNode* node : _nodes)
  {
    if (!node->Write(stream, doc))
      return false;
  }
  return true;
}

Bool PoseMorph::Read(FileStream& stream)
{
  Int32 count = 0;
  // New nodes are appended to _nodes. Each one starts with a null link until ResolveStoredTargets
  // sets it.
  if (!ReadStoredCount(stream, &count, 6 * STORED_INT32_BYTES))
    return false;
  for (Int32 n = 0; n < count; ++n)
  {
    MorphNode* node = AddNode(nullptr);
    if (!node || !node->Read(stream))
      return false;
  }
  return true;
}

Bool MorphNode::Write(FileStream& stream, const BaseDocument* doc) const
{
  // Field order: the target's tree index, kinds, points, UV sets, vertex maps, the weight map
  // count, then each weight map. Read must follow the same order.
  if (!stream.WriteInt32(GetObjectTreeIndex(_target ? _target->GetLink() : nullptr, doc)) ||
      !stream.WriteInt32(_kinds) || !WriteArray(stream, _points) || !WriteNested(stream, _uvSets) ||
      !WriteNested(stream, _vertexMaps) || !stream.WriteInt32(static_cast<Int32>(_weightMaps.GetCount())))
    return false;
  for (const redov::BaseArray<redov::BaseArray<Float32>>& joints : _weightMaps)
  {
    if (!WriteNested(stream, joints))
      return false;
  }
  return true;
}

Bool MorphNode::Read(FileStream& stream)
{
  Int32 weightMapCount = 0;
  // Stored targets below NOTOK are rejected. The target stays an index until ResolveStoredTargets
  // turns it into a link. Unlike ReadNested, _storedTarget, _kinds and _points are written in
  // place.
  if (!stream.ReadInt32(&_storedTarget) || _storedTarget < NOTOK || !stream.ReadInt32(&_kinds) ||
      !ReadArray(stream, _points) || !ReadNested(stream, _uvSets) || !ReadNested(stream, _vertexMaps) ||
      !ReadStoredCount(stream, &weightMapCount, STORED_INT32_BYTES) || !_weightMaps.Resize(weightMapCount).IsOk())
    return false;
  // Each weight map is read with ReadNested into the slots sized from the count just read.
  for (redov::BaseArray<redov::BaseArray<Float32>>& joints : _weightMaps)
  {
    if (!ReadNested(stream, joints))
      return false;
  }
  return true;
}
