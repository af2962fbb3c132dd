// Character animation (library 1019742): joint weights and pose morphs. The member
// functions reach the data through the installed library table; a missing library or
// function answers 0, null or false.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/basetag.h"

class BaseDocument;
class BaseObject;
class PoseMorph;
class MorphNode;

// Data kinds of a morph node.
inline constexpr Int32 MORPHNODE_POINTS = 0x8;
inline constexpr Int32 MORPHNODE_VERTEXMAPS = 0x20;
inline constexpr Int32 MORPHNODE_WEIGHTMAPS = 0x40;
inline constexpr Int32 MORPHNODE_UVS = 0x200;

// Joint weights tag (1019365): per joint a Float32 weight per point.
class WeightTag : public BaseTag
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Number of joints.
  Int32 GetJointCount();
  // Number of points of a joint with a non-zero weight.
  Int32 GetJointWeightCount(Int32 joint);
  // Copies the weights of a joint into buffer (count entries; missing points read 0).
  Bool GetJointWeights(Int32 joint, Float32* buffer, Int32 count, Int32 flags = 0);
  // Sets the weights of a joint from count entries.
  Bool SetJointWeights(Int32 joint, const Float32* buffer, Int32 count, Int32 flags = 0);
  // Builder for fixtures: makes joints joints with pointCount zero weights each.
  Bool InitJoints(Int32 joints, Int32 pointCount);
  // Follows MSG_POINTS_CHANGED.
  Bool Message(Int32 id, void* data = nullptr) override;
  Bool FollowsCountChange(Int32 id) const override { return id == MSG_POINTS_CHANGED; }
  Int32 GetElementCount() const override;
  // True when every weight of every joint is a finite number (the document reader and writer ask).
  Bool HoldsFiniteWeights() const;
  // Stored form: the joint count, then each joint's weights (count and values).
  Bool WriteTagData(FileStream& stream) const override;
  // Reads the stored form (level 0 only); false with the tag unchanged when damaged.
  Bool ReadTagData(FileStream& stream, Int32 level) override;

  ~WeightTag() override = default;

protected:
  friend class BaseTag;
  friend struct CharacterLibraryImpl;
  WeightTag() : BaseTag(Tweights) {}
  Bool CopyDataTo(BaseTag* dest) const override;

private:
  redov::BaseArray<redov::BaseArray<Float32>> _joints;
};

// Pose morph tag (1024237): morphs, each with nodes that deform target objects.
class PoseMorphTag : public BaseTag
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Number of morphs.
  Int32 GetMorphCount();
  // Morph number index, or null.
  PoseMorph* GetMorph(Int32 index);
  // Leaves the tag's edit mode (logged; true when the library answered).
  Bool LeaveEditMode(BaseDocument* doc, Bool apply);
  // Refreshes the tag's morphs (logged).
  Bool RefreshMorphs(BaseDocument* doc);
  // Builder for fixtures: appends an empty morph; null when memory runs out.
  PoseMorph* AddMorph();
  // Calls made on the tag, for tests: "leave", "refresh", in order.
  const redov::BaseArray<String>& GetCallLog() const { return _calls; }
  // Nodes deforming the tag's own object follow its count changes (points, vertex and
  // weight maps by MSG_POINTS_CHANGED, UV sets by MSG_POLYGONS_CHANGED).
  Bool Message(Int32 id, void* data = nullptr) override;
  Bool FollowsCountChange(Int32 id) const override { return id == MSG_POINTS_CHANGED || id == MSG_POLYGONS_CHANGED; }
  // True when every point, UV, vertex map value and weight of every node is a finite number (the
  // document reader and writer ask).
  Bool HoldsFiniteValues() const;
  // Nodes deforming from deform to instead.
  void RetargetLinks(const BaseList2D* from, BaseList2D* to) override;
  // Stored form: the morph count, then each morph's nodes; a node's target is stored as
  // its object's number in its document's tree order (NOTOK for none or a node that is
  // not an object of a document).
  Bool WriteTagData(FileStream& stream) const override;
  // Reads the stored form (level 0 only); false with the tag unchanged when damaged. The
  // targets stay unset until ResolveStoredTargets.
  Bool ReadTagData(FileStream& stream, Int32 level) override;
  // After a document load: points each node read by ReadTagData at object number n of
  // objects (the document's objects in tree order); false when a number is out of range.
  Bool ResolveStoredTargets(const redov::BaseArray<BaseObject*>& objects);

  ~PoseMorphTag() override;

protected:
  friend class BaseTag;
  friend struct CharacterLibraryImpl;
  PoseMorphTag() : BaseTag(Tposemorph) {}
  Bool CopyDataTo(BaseTag* dest) const override;

private:
  redov::BaseArray<PoseMorph*> _morphs;
  redov::BaseArray<String> _calls;
};

// One morph of a pose morph tag.
class PoseMorph
{
public:
  // Number of the node whose target is object, or NOTOK.
  Int32 FindNodeIndex(PoseMorphTag* tag, BaseList2D* object);
  // Node number index, or null.
  MorphNode* GetNode(PoseMorphTag* tag, Int32 index);
  // Stores the morph's state (logged with flags and index).
  Bool StoreState(BaseDocument* doc, PoseMorphTag* tag, Int32 flags, Int32 index);
  // Builder for fixtures: appends a node deforming target; null when memory runs out.
  MorphNode* AddNode(BaseList2D* target);
  // StoreState calls made on the morph, for tests: {flags, index} pairs in order.
  const redov::BaseArray<Int32>& GetStoreLog() const { return _stores; }

  PoseMorph() = default;
  ~PoseMorph();
  PoseMorph(const PoseMorph&) = delete;
  PoseMorph& operator=(const PoseMorph&) = delete;
  // Deep copy; null when memory runs out.
  PoseMorph* Clone() const;
  // Stored form: the node count, then each node (targets numbered in doc's tree order).
  Bool Write(FileStream& stream, const BaseDocument* doc) const;
  // Appends the nodes that Write wrote; false when damaged or memory runs out.
  Bool Read(FileStream& stream);

private:
  friend struct CharacterLibraryImpl;
  friend class PoseMorphTag;
  redov::BaseArray<MorphNode*> _nodes;
  redov::BaseArray<Int32> _stores;
};

// One node of a morph: the data that deforms one target object.
class MorphNode
{
public:
  // The object the node deforms, or null.
  BaseList2D* GetTargetObject(PoseMorphTag* tag, PoseMorph* morph, BaseDocument* doc);
  // Data kind bits (MORPHNODE_...).
  Int32 GetDataKinds();
  // Number of points.
  Int32 GetPointCount();
  // Point index (zero when out of range).
  Vector GetPoint(Int32 index);
  // Sets point index; false when out of range.
  Bool SetPoint(Int32 index, const Vector& point);
  // Number of UV sets.
  Int32 GetUVCount();
  // Number of polygons of a UV set.
  Int32 GetUVPolygonCount(Int32 uvSet);
  // The four corners of a polygon of a UV set; false when out of range.
  Bool GetUV(Int32 uvSet, Int32 polygon, UVWStruct& uv);
  // Sets the four corners of a polygon of a UV set; false when out of range.
  Bool SetUV(Int32 uvSet, Int32 polygon, const UVWStruct& uv);
  // Number of vertex maps.
  Int32 GetVertexMapCount();
  // Value of a vertex map at a point (0 when out of range).
  Float32 GetVertexMapValue(Int32 map, Int32 point);
  // Sets a vertex map value; false when out of range.
  Bool SetVertexMapValue(Int32 map, Int32 point, Float32 value);
  // Number of weight maps.
  Int32 GetWeightMapCount();
  // Number of joints of a weight map.
  Int32 GetWeightMapJointCount(Int32 map);
  // Non-zero when the joint of the weight map carries weights.
  Int32 HasWeightMapJoint(Int32 map, Int32 joint);
  // Weight of a joint of a weight map at a point (0 when out of range).
  Float32 GetWeightMapValue(Int32 map, Int32 joint, Int32 point);
  // Sets a weight map value; false when out of range or the joint carries no weights.
  Bool SetWeightMapValue(Int32 map, Int32 joint, Int32 point, Float32 value);

  // Builders for fixtures; each false when memory runs out.
  Bool InitPoints(Int32 pointCount);
  Bool AddUVSet(Int32 polygonCount);
  Bool AddVertexMap(Int32 pointCount);
  // A weight map of joints joints; joints listed in usedJoints carry pointCount weights.
  Bool AddWeightMap(Int32 joints, const redov::BaseArray<Int32>& usedJoints, Int32 pointCount);

  MorphNode() = default;
  ~MorphNode();
  MorphNode(const MorphNode&) = delete;
  MorphNode& operator=(const MorphNode&) = delete;
  // Deep copy; null when memory runs out.
  MorphNode* Clone() const;
  // Stored form: target number in doc's tree order (NOTOK when not an object of doc), data
  // kinds, points, UV sets, vertex maps, weight maps.
  Bool Write(FileStream& stream, const BaseDocument* doc) const;
  // Reads what Write wrote into this new node (target number kept for the document
  // reader); false when damaged or memory runs out.
  Bool Read(FileStream& stream);

private:
  friend struct CharacterLibraryImpl;
  friend class PoseMorphTag;
  friend class PoseMorph;
  NodeLink* _target = nullptr;
  // Target number read from a document, until the reader resolves it (NOTOK: none).
  Int32 _storedTarget = NOTOK;
  Int32 _kinds = 0;
  redov::BaseArray<Vector> _points;
  redov::BaseArray<redov::BaseArray<UVWStruct>> _uvSets;
  redov::BaseArray<redov::BaseArray<Float32>> _vertexMaps;
  redov::BaseArray<redov::BaseArray<redov::BaseArray<Float32>>> _weightMaps;
};
