// Document files: every object and tag kind round-trips exactly; damaged files, allocation
// failures and failed saves fail cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <vector>

#include "support/host/hostfixtures.h"
#include "support/tempfolder.h"
#include "veriri/character.h"
#include "veriri/plugins.h"
#include "veriri/selectiontag.h"

using testsupport::AddPointAnimation;
using testsupport::AddWeightTag;
using testsupport::HostPtr;
using testsupport::InsertNestedNulls;
using testsupport::MakeDocument;
using testsupport::MakePolygonObject;

namespace
{
// A unit cube: 8 points, 6 quads.
HostPtr<PolygonObject> MakeCube()
{
  // Each quad lists its corners in order around the face; the first two quads are the z = 0 and z
  // = 1 sides.
  return MakePolygonObject({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0), Vector(0, 0, 1),
                            Vector(1, 0, 1), Vector(1, 1, 1), Vector(0, 1, 1)},
                           {CPolygon{0, 3, 2, 1}, CPolygon{4, 5, 6, 7}, CPolygon{0, 1, 5, 4}, CPolygon{1, 2, 6, 5},
                            CPolygon{2, 3, 7, 6}, CPolygon{3, 0, 4, 7}});
}

// Value number i of a fill: distinct, not integral, negative every third.
Float32 FillValue(Int i) { return static_cast<Float32>((i % 3 == 0 ? -1.0 : 1.0) * (0.25 + 0.5 * i)); }

// Fills the data block of a variable tag with distinct values of its scalar kind.
void FillVariableTag(BaseTag* tag)
{
  // Callers pass CreateDataTag's result directly, so a failed creation stops here.
  ASSERT_NE(tag, nullptr);
  VariableTag* variable = static_cast<VariableTag*>(tag);
  void* data = variable->GetLowlevelDataAddressW();
  // The block is element size times count bytes; it is filled as vectors or as floats by tag kind,
  // without regard to the record layout.
  const Int bytes = static_cast<Int>(variable->GetElementSize()) * variable->GetElementCount();
  // These four kinds hold vectors, every other kind is filled as Float32; the first vector is
  // (FillValue(0), FillValue(1), FillValue(2)) = (-0.25, 0.75, 1.25).
  if (tag->GetType() == Tpoint || tag->GetType() == Tsticktexture || tag->GetType() == Tuvw ||
      tag->GetType() == Tnormal)
  {
    Vector* vectors = static_cast<Vector*>(data);
    for (Int i = 0; i < bytes / static_cast<Int>(sizeof(Vector)); ++i)
      vectors[i] = Vector(FillValue(i), FillValue(i + 1), FillValue(i + 2));
    return;
  }
  // Value i of the block is FillValue(i): -0.25, 0.75, 1.25, -1.75, ...
  Float32* values = static_cast<Float32*>(data);
  for (Int i = 0; i < bytes / static_cast<Int>(sizeof(Float32)); ++i)
    values[i] = FillValue(i);
}

// The scene every round trip saves: a null "root" (active, moved, with parameters of every
// kind, links included) holding the tagged cube, a point object and a derived polygon
// object with a child; an empty null at top level.
struct TaggedScene
{
  // cube is kept so the tags written can be compared with the tags read; the document holds the
  // tree.
  HostPtr<BaseDocument> doc = MakeDocument();
  PolygonObject* cube = nullptr;

  TaggedScene()
  {
    BaseObject* root = BaseObject::Alloc(Onull);
    // cube must be set before FillParameters, which stores links to it.
    cube = MakeCube().release();
    PointObject* points = static_cast<PointObject*>(BaseObject::Alloc(Opoint));
    // A triangle (corners 0, 1, 2, 2) of the derived type, which also holds the child leaf.
    PolygonObject* derived = MakePolygonObject({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(1, 1, 0)},
                                               {CPolygon{0, 1, 2, 2}}, Opolygonderived)
                               .release();
    BaseObject* leaf = BaseObject::Alloc(Onull);
    BaseObject* empty = BaseObject::Alloc(Onull);
    doc->InsertObjectLast(root);
    // Top level holds root, then empty; under root come cube, points and derived in that order, so
    // cube->GetNext() is points.
    doc->InsertObjectLast(empty);
    cube->InsertUnderLast(root);
    points->InsertUnderLast(root);
    derived->InsertUnderLast(root);
    leaf->InsertUnderLast(derived);
    doc->SetName("scene");
    root->SetName("root");
    cube->SetName("cube");
    points->SetName("points");
    derived->SetName("derived");
    leaf->SetName("leaf");
    root->SetActive(true);
    root->SetInfo(3);
    // A matrix far from identity, so each of its vectors is checked by the round trip.
    root->SetMatrix(Matrix{Vector(1, 2, 3), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 2)});
    FillParameters(*root->GetDataInstance(), points);
    // Entry 7 of the modeling options and a link from the document's own data to cube are stored
    // as well.
    EXPECT_TRUE(doc->GetModelingOptions()->SetFloat(7, 0.125).IsOk());
    EXPECT_TRUE(doc->GetDataInstance()->SetLink(1, cube).IsOk());
    FillGeometry(points);
    AddTags();
    // A point animation track of two keys on the cube, so tracks and key data take part in every
    // round trip.
    AddPointAnimation(cube, 2);
  }

  // One entry of each value kind, a nested container and links to objects.
  void FillParameters(BaseContainer& data, BaseObject* linked)
  {
    // Ids 1 to 8: bool, int, float, vector, string, a link to cube, a null link and a nested
    // container of id 99.
    EXPECT_TRUE(data.SetBool(1, true).IsOk());
    EXPECT_TRUE(data.SetInt32(2, -17).IsOk());
    EXPECT_TRUE(data.SetFloat(3, 0.1).IsOk());
    EXPECT_TRUE(data.SetVector(4, Vector(1.5, -2, 3)).IsOk());
    EXPECT_TRUE(data.SetString(5, "thick").IsOk());
    EXPECT_TRUE(data.SetLink(6, cube).IsOk());
    EXPECT_TRUE(data.SetLink(7, nullptr).IsOk());
    BaseContainer nested(99);
    // The nested link names the points object, so links inside a sub-container must be resolved
    // too.
    EXPECT_TRUE(nested.SetLink(1, linked).IsOk());
    EXPECT_TRUE(nested.SetInt32(2, 5).IsOk());
    EXPECT_TRUE(data.SetContainer(8, nested).IsOk());
  }

  // Selections, n-gon records and a second object's points.
  void FillGeometry(PointObject* points)
  {
    // SelectAll(1, 3) selects points 1 to 3 as one range; selections are compared range by range.
    EXPECT_TRUE(cube->GetPointS()->SelectAll(1, 3));
    EXPECT_TRUE(cube->GetPointH()->Select(7));
    EXPECT_TRUE(cube->GetEdgeS()->SelectAll(4, 9));
    EXPECT_TRUE(cube->GetPolygonS()->Select(0));
    EXPECT_TRUE(cube->GetPolygonS()->Select(5));
    EXPECT_TRUE(cube->GetPhongBreak()->Select(2));
    // Each code is polygon << 2 | side: sides 0 and 1 of polygon 0 and side 2 of polygon 2, the
    // last marked as the end of the outline.
    const UInt32 codes[] = {0u << 2 | 0, 0u << 2 | 1, 2u << 2 | 2 | NGONCODE_OUTLINEEND};
    // The n-gon base is built before records are created in it.
    ASSERT_NE(cube->GetAndBuildNgon(), nullptr);
    EXPECT_TRUE(cube->GetNgonBase()->Create(codes, 3));
    VariableTag* pointTag = static_cast<VariableTag*>(points->GetTag(Tpoint));
    // The point object's own point tag is grown to 3 points and filled.
    ASSERT_TRUE(pointTag->Resize(3));
    FillVariableTag(pointTag);
    EXPECT_TRUE(points->GetPointS()->Select(2));
  }

  // One tag of every built-in kind on the cube, with distinct data.
  void AddTags()
  {
    // UV and normal tags hold one record per polygon (6), the others one per point (8); each goes
    // after the last tag, so tags keep creation order, which the nr column of kTagKinds counts on.
    for (Int32 type : {Tuvw, Tnormal, Tvertexmap, Tsoftselection, Tsticktexture})
    {
      const Int32 count = type == Tuvw || type == Tnormal ? cube->GetPolygonCount() : cube->GetPointCount();
      FillVariableTag(cube->CreateDataTag(type, count, cube->GetLastTag()));
    }
    BaseTag* perPoint = cube->CreateDataTag(Tvertexcolor, cube->GetPointCount(), cube->GetLastTag());
    FillVariableTag(perPoint);
    // A second vertex colour tag switched to per-corner records; as the second of its type it is
    // reached as nr 1.
    VariableTag* perCorner =
      static_cast<VariableTag*>(cube->CreateDataTag(Tvertexcolor, cube->GetPointCount(), cube->GetLastTag()));
    ASSERT_TRUE(perCorner->SetPerPointMode(false));
    FillVariableTag(perCorner);
    VariableTag* dropped =
      static_cast<VariableTag*>(cube->CreateDataTag(Tsoftselection, cube->GetPointCount(), cube->GetLastTag()));
    // A second soft selection tag left without data, reached as nr 1.
    dropped->DropData();
    // The phong tag has no data of its own; its name and parameters are what is stored.
    BaseTag* phong = cube->CreateDataTag(Tphong, 0, cube->GetLastTag());
    phong->SetName("smooth");
    EXPECT_TRUE(phong->GetDataInstance()->SetFloat(PHONGTAG_ANGLE, 0.5).IsOk());
    EXPECT_TRUE(phong->GetDataInstance()->SetBool(PHONGTAG_USEEDGES, true).IsOk());
    SubdivisionWeightTag* sds = static_cast<SubdivisionWeightTag*>(cube->CreateDataTag(Tsds, 0, cube->GetLastTag()));
    // One point weight per element and four edge weights per polygon, each a distinct fill value.
    for (Int32 i = 0; i < sds->GetElementCount(); ++i)
      sds->GetPointWeights()[i] = FillValue(i);
    for (Int32 i = 0; i < 4 * sds->GetPolygonCount(); ++i)
      sds->GetEdgeWeights()[i] = FillValue(i + 1);
    AddSelectionTags();
    AddCharacterTags();
  }

  // A point, a polygon and an edge selection, each of a range and the last element of its kind.
  void AddSelectionTags()
  {
    const Int32 types[] = {Tpointselection, Tpolygonselection, Tedgeselection};
    // The last index of each kind on the cube: 8 points, 6 polygons and 4 * 6 = 24 edges.
    const Int32 lastElements[] = {7, 5, 23};
    for (Int32 i = 0; i < 3; ++i)
    {
      SelectionTag* tag = static_cast<SelectionTag*>(cube->CreateDataTag(types[i], 0, cube->GetLastTag()));
      // Tag i holds the range i to i + 2 (points 0 to 2, polygons 1 to 3, edges 2 to 4) and its
      // kind's last element.
      EXPECT_TRUE(tag->GetBaseSelect()->SelectAll(i, i + 2));
      EXPECT_TRUE(tag->GetBaseSelect()->Select(lastElements[i]));
    }
  }

  // Joint weights and a pose morph whose nodes deform the cube and the point object.
  void AddCharacterTags()
  {
    // Two joints, joint 1 weighted over all 8 points.
    WeightTag* weights = AddWeightTag(cube, 2);
    Float32 values[8];
    for (Int32 i = 0; i < 8; ++i)
      values[i] = FillValue(i);
    EXPECT_TRUE(weights->SetJointWeights(1, values, 8));
    PoseMorphTag* morphs = static_cast<PoseMorphTag*>(cube->CreateDataTag(Tposemorph, 0, cube->GetLastTag()));
    PoseMorph* morph = morphs->AddMorph();
    MorphNode* own = morph->AddNode(cube);
    // Node 0 of the first morph deforms the cube with every kind of data: points, UVs for 6
    // polygons, a vertex map, and weights for 2 joints of which joint 1 is used.
    EXPECT_TRUE(own->InitPoints(8) && own->AddUVSet(6) && own->AddVertexMap(8));
    redov::BaseArray<Int32> used;
    EXPECT_TRUE(used.Append(1).IsOk());
    EXPECT_TRUE(own->AddWeightMap(2, used, 8));
    EXPECT_TRUE(own->SetPoint(3, Vector(0.5, 0.25, -1)));
    EXPECT_TRUE(own->SetUV(0, 5, UVWStruct{Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1), Vector(1, 1, 1)}));
    EXPECT_TRUE(own->SetVertexMapValue(0, 6, 0.75f));
    EXPECT_TRUE(own->SetWeightMapValue(0, 1, 2, 0.5f));
    // cube->GetNext() is the points object, so this node of a second morph aims at another object
    // and that link must survive the round trip.
    MorphNode* other = morphs->AddMorph()->AddNode(cube->GetNext());
    EXPECT_TRUE(other->InitPoints(3));
    // A node without a target, which must also be stored and read back as such.
    morph->AddNode(nullptr);
  }
};

// Writes a document into a new stream; asserts success.
void WriteOrFail(const BaseDocument& doc, FileStream& stream)
{
  const redov::Result<void> written = WriteDocument(doc, stream);
  // On failure the assertion message carries the error text.
  ASSERT_TRUE(written.IsOk()) << written.GetError().ToString();
}

// Reads a document back from the start of stream; null (with a failure) when it fails.
HostPtr<BaseDocument> ReadOrFail(FileStream& stream)
{
  // Rewinds so the read starts at the first byte written.
  stream.Seek(0);
  redov::Result<BaseDocument*> doc = ReadDocument(stream);
  EXPECT_TRUE(doc.IsOk()) << doc.GetError().ToString();
  // The HostPtr takes the document; it is null when the read failed.
  return HostPtr<BaseDocument>(doc.IsOk() ? doc.GetValue() : nullptr);
}

// Writes doc into stream and reads it back; null (with a failure) when either fails.
HostPtr<BaseDocument> WriteAndRead(const BaseDocument& doc, FileStream& stream)
{
  WriteOrFail(doc, stream);
  return ReadOrFail(stream);
}

// The object named name in tree order, or null.
BaseObject* FindObject(const BaseDocument& doc, const String& name)
{
  // Walks depth first: into the children first, else to the next sibling, climbing up while there
  // is none.
  for (BaseObject* object = doc.GetFirstObject(); object;)
  {
    if (object->GetName() == name)
      return object;
    if (object->GetDown())
      object = object->GetDown();
    else
    {
      // Climbing ends at null past the last top-level object, which ends the walk.
      while (object && !object->GetNext())
        object = object->GetUp();
      object = object ? object->GetNext() : nullptr;
    }
  }
  return nullptr;
}

// The name of a linked node, or "(none)".
String LinkName(BaseList2D* node) { return node ? node->GetName() : String("(none)"); }

// Compares two containers entry by entry; links by the name of what they name.
void ExpectSameContainer(const BaseContainer& a, const BaseContainer& b)
{
  // Containers match when their ids, counts, ids at each index and entry values all match.
  EXPECT_EQ(a.GetId(), b.GetId());
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (Int32 i = 0; i < a.GetCount(); ++i)
  {
    const Int32 id = a.GetIndexId(i);
    SCOPED_TRACE("entry " + std::to_string(id));
    ASSERT_EQ(id, b.GetIndexId(i));
    // Every getter is compared whatever the kind; both entries were checked to be of the same kind
    // first.
    const ParameterValue& x = *a.GetData(id);
    const ParameterValue& y = *b.GetData(id);
    ASSERT_EQ(x.GetType(), y.GetType());
    EXPECT_EQ(x.GetBool(), y.GetBool());
    EXPECT_EQ(x.GetInt32(), y.GetInt32());
    EXPECT_EQ(x.GetFloat(), y.GetFloat());
    EXPECT_EQ(x.GetVector(), y.GetVector());
    EXPECT_EQ(x.GetString(), y.GetString());
    // Links point into different documents, so the names of the linked nodes are compared, (none)
    // for a null link.
    EXPECT_EQ(LinkName(x.GetLink()), LinkName(y.GetLink()));
    // Nested containers are compared the same way, recursively.
    if (x.GetType() == VALUETYPE::CONTAINER)
      ExpectSameContainer(*x.GetContainer(), *y.GetContainer());
  }
}

// Compares two selections range by range.
void ExpectSameSelection(const BaseSelect* a, const BaseSelect* b)
{
  ASSERT_TRUE(a && b);
  // The same number of ranges, then each range's first and last index.
  ASSERT_EQ(a->GetSegments(), b->GetSegments());
  for (Int32 seg = 0; seg < a->GetSegments(); ++seg)
  {
    Int32 firstA = 0, lastA = 0, firstB = 0, lastB = 0;
    EXPECT_TRUE(a->GetRange(seg, 1 << 30, &firstA, &lastA));
    EXPECT_TRUE(b->GetRange(seg, 1 << 30, &firstB, &lastB));
    EXPECT_EQ(firstA, firstB);
    EXPECT_EQ(lastA, lastB);
  }
}

// Compares the records of two variable tags byte by byte.
void ExpectSameVariableTag(const BaseTag& a, const BaseTag& b)
{
  const VariableTag& x = static_cast<const VariableTag&>(a);
  const VariableTag& y = static_cast<const VariableTag&>(b);
  ASSERT_EQ(x.GetElementCount(), y.GetElementCount());
  // Per-point and per-corner vertex colours must be told apart after reading.
  EXPECT_EQ(x.IsVertexColorPerPoint(), y.IsVertexColorPerPoint());
  ASSERT_EQ(x.GetElementSize(), y.GetElementSize());
  // A tag without data must read back without data, as the soft selection with dropped data does.
  ASSERT_EQ(x.GetLowlevelDataAddressR() == nullptr, y.GetLowlevelDataAddressR() == nullptr);
  if (x.GetLowlevelDataAddressR())
  {
    // Compares element size times count bytes of both blocks.
    EXPECT_EQ(std::memcmp(x.GetLowlevelDataAddressR(), y.GetLowlevelDataAddressR(),
                          static_cast<std::size_t>(x.GetElementSize()) * x.GetElementCount()),
              0);
  }
}

void ExpectSameSelectionTag(const BaseTag& a, const BaseTag& b)
{
  ExpectSameSelection(static_cast<const SelectionTag&>(a).GetBaseSelect(),
                      static_cast<const SelectionTag&>(b).GetBaseSelect());
}

void ExpectSameWeights(const BaseTag& a, const BaseTag& b)
{
  // The point and edge weight getters are used on non-const tags, hence the const_cast.
  SubdivisionWeightTag& x = const_cast<SubdivisionWeightTag&>(static_cast<const SubdivisionWeightTag&>(a));
  SubdivisionWeightTag& y = const_cast<SubdivisionWeightTag&>(static_cast<const SubdivisionWeightTag&>(b));
  ASSERT_EQ(x.GetElementCount(), y.GetElementCount());
  ASSERT_EQ(x.GetPolygonCount(), y.GetPolygonCount());
  // One point weight per element and four edge weights per polygon, as AddTags filled them.
  for (Int32 i = 0; i < x.GetElementCount(); ++i)
    EXPECT_EQ(x.GetPointWeights()[i], y.GetPointWeights()[i]);
  for (Int32 i = 0; i < 4 * x.GetPolygonCount(); ++i)
    EXPECT_EQ(x.GetEdgeWeights()[i], y.GetEdgeWeights()[i]);
}

void ExpectSameJointWeights(const BaseTag& a, const BaseTag& b)
{
  WeightTag& x = const_cast<WeightTag&>(static_cast<const WeightTag&>(a));
  WeightTag& y = const_cast<WeightTag&>(static_cast<const WeightTag&>(b));
  ASSERT_EQ(x.GetJointCount(), y.GetJointCount());
  for (Int32 joint = 0; joint < x.GetJointCount(); ++joint)
  {
    // 8 matches the cube's 8 points; zeroed buffers keep entries a read leaves untouched equal.
    Float32 wx[8] = {};
    Float32 wy[8] = {};
    EXPECT_TRUE(x.GetJointWeights(joint, wx, 8));
    EXPECT_TRUE(y.GetJointWeights(joint, wy, 8));
    EXPECT_EQ(std::memcmp(wx, wy, sizeof(wx)), 0);
  }
}

// Morphs, node targets (by name) and every kind of node data.
void ExpectSameMorphs(const BaseTag& a, const BaseTag& b)
{
  PoseMorphTag& x = const_cast<PoseMorphTag&>(static_cast<const PoseMorphTag&>(a));
  PoseMorphTag& y = const_cast<PoseMorphTag&>(static_cast<const PoseMorphTag&>(b));
  ASSERT_EQ(x.GetMorphCount(), y.GetMorphCount());
  for (Int32 m = 0; m < x.GetMorphCount(); ++m)
  {
    // Walks each morph's nodes until GetNode answers null; both tags must run out at the same
    // node.
    for (Int32 n = 0;; ++n)
    {
      MorphNode* nx = x.GetMorph(m)->GetNode(&x, n);
      MorphNode* ny = y.GetMorph(m)->GetNode(&y, n);
      ASSERT_EQ(nx == nullptr, ny == nullptr);
      if (!nx)
        break;
      // Targets are compared by name, (none) for the node without one.
      EXPECT_EQ(LinkName(nx->GetTargetObject(&x, nullptr, nullptr)),
                LinkName(ny->GetTargetObject(&y, nullptr, nullptr)));
      EXPECT_EQ(nx->GetDataKinds(), ny->GetDataKinds());
      ASSERT_EQ(nx->GetPointCount(), ny->GetPointCount());
      for (Int32 i = 0; i < nx->GetPointCount(); ++i)
        EXPECT_EQ(nx->GetPoint(i), ny->GetPoint(i));
      ASSERT_EQ(nx->GetUVCount(), ny->GetUVCount());
      for (Int32 s = 0; s < nx->GetUVCount(); ++s)
      {
        ASSERT_EQ(nx->GetUVPolygonCount(s), ny->GetUVPolygonCount(s));
        for (Int32 p = 0; p < nx->GetUVPolygonCount(s); ++p)
        {
          UVWStruct ux, uy;
          EXPECT_TRUE(nx->GetUV(s, p, ux) && ny->GetUV(s, p, uy));
          EXPECT_TRUE(ux.a == uy.a && ux.b == uy.b && ux.c == uy.c && ux.d == uy.d);
        }
      }
      ASSERT_EQ(nx->GetVertexMapCount(), ny->GetVertexMapCount());
      // Reads the first vertex map at the cube's 8 point indices.
      for (Int32 i = 0; i < 8; ++i)
        EXPECT_EQ(nx->GetVertexMapValue(0, i), ny->GetVertexMapValue(0, i));
      ASSERT_EQ(nx->GetWeightMapCount(), ny->GetWeightMapCount());
      // Weight maps are checked only when there is one: for each joint whether it is used, then
      // its values at 8 points.
      for (Int32 joint = 0; nx->GetWeightMapCount() > 0 && joint < nx->GetWeightMapJointCount(0); ++joint)
      {
        EXPECT_EQ(nx->HasWeightMapJoint(0, joint), ny->HasWeightMapJoint(0, joint));
        for (Int32 i = 0; i < 8; ++i)
          EXPECT_EQ(nx->GetWeightMapValue(0, joint, i), ny->GetWeightMapValue(0, joint, i));
      }
    }
  }
}

// Names and parameters only (the kind has no data of its own).
void ExpectSameNodeOnly(const BaseTag& a, const BaseTag& b) { (void)a, (void)b; }

// A tag kind to check: its type, which tag of that type (nr, counting from 0 in tag order) and how
// to compare its data.
struct TagKindCase
{
  const char* name;
  Int32 type;
  Int32 nr;
  std::function<void(const BaseTag&, const BaseTag&)> expectSame;
};

// The nr 1 rows reach the second tag of a type: the soft selection with dropped data and the
// per-corner vertex colours.
const TagKindCase kTagKinds[] = {
  {"uvw", Tuvw, 0, ExpectSameVariableTag},
  {"normals", Tnormal, 0, ExpectSameVariableTag},
  {"vertex map", Tvertexmap, 0, ExpectSameVariableTag},
  {"soft selection", Tsoftselection, 0, ExpectSameVariableTag},
  {"soft selection without data", Tsoftselection, 1, ExpectSameVariableTag},
  {"stick texture", Tsticktexture, 0, ExpectSameVariableTag},
  {"vertex colour per point", Tvertexcolor, 0, ExpectSameVariableTag},
  {"vertex colour per corner", Tvertexcolor, 1, ExpectSameVariableTag},
  {"phong", Tphong, 0, ExpectSameNodeOnly},
  {"subdivision weights", Tsds, 0, ExpectSameWeights},
  {"point selection", Tpointselection, 0, ExpectSameSelectionTag},
  {"polygon selection", Tpolygonselection, 0, ExpectSameSelectionTag},
  {"edge selection", Tedgeselection, 0, ExpectSameSelectionTag},
  {"joint weights", Tweights, 0, ExpectSameJointWeights},
  {"pose morph", Tposemorph, 0, ExpectSameMorphs},
};

// Compares animation tracks: ids, keys, key parameters and point-level data.
void ExpectSameTracks(const BaseList2D& a, const BaseList2D& b)
{
  AnimationTrack* x = a.GetFirstTrack();
  AnimationTrack* y = b.GetFirstTrack();
  // Walks both track lists in step; the check after the loop needs both to end together.
  for (; x && y; x = x->GetNext(), y = y->GetNext())
  {
    EXPECT_EQ(x->GetParamId().id, y->GetParamId().id);
    ASSERT_EQ(x->GetCurve()->GetKeyCount(), y->GetCurve()->GetKeyCount());
    for (Int32 k = 0; k < x->GetCurve()->GetKeyCount(); ++k)
    {
      AnimationKey* kx = x->GetCurve()->GetKey(k);
      AnimationKey* ky = y->GetCurve()->GetKey(k);
      EXPECT_EQ(kx->GetTime(), ky->GetTime());
      // Key data is found by its id in each key's container and read as point animation data.
      const ParameterValue* vx = kx->GetDataInstance()->GetData(ID_POINTANIMATION_KEYDATA);
      const ParameterValue* vy = ky->GetDataInstance()->GetData(ID_POINTANIMATION_KEYDATA);
      ASSERT_TRUE(vx && vy);
      auto* dx = static_cast<PointAnimationData*>(vx->GetCustomData(DTYPE_POINTANIMATION));
      auto* dy = static_cast<PointAnimationData*>(vy->GetCustomData(DTYPE_POINTANIMATION));
      ASSERT_TRUE(dx && dy);
      // Points and tangents are compared as variable tags, byte by byte.
      ExpectSameVariableTag(*dx->GetPointTag(), *dy->GetPointTag());
      ExpectSameVariableTag(*dx->GetTangentTag(), *dy->GetTangentTag());
    }
  }
  EXPECT_EQ(x == nullptr, y == nullptr);
}

// Compares one object's own data (not its children).
void ExpectSameObject(const BaseObject& a, const BaseObject& b)
{
  // Failures are traced to the object by name.
  SCOPED_TRACE("object " + a.GetName());
  EXPECT_EQ(a.GetType(), b.GetType());
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.GetMatrix(), b.GetMatrix());
  EXPECT_EQ(a.GetInfo(), b.GetInfo());
  EXPECT_EQ(a.GetActive(), b.GetActive());
  // Parameters, then tracks, then tags by type, name and parameters; tag data itself is compared
  // through kTagKinds in the round-trip test.
  ExpectSameContainer(*a.GetDataInstance(), *b.GetDataInstance());
  ExpectSameTracks(a, b);
  ASSERT_EQ(a.GetTagCount(), b.GetTagCount());
  // Equal tag counts were asserted, so both lists end together.
  for (BaseTag *x = a.GetFirstTag(), *y = b.GetFirstTag(); x; x = x->GetNext(), y = y->GetNext())
  {
    EXPECT_EQ(x->GetType(), y->GetType());
    EXPECT_EQ(x->GetName(), y->GetName());
    ExpectSameContainer(*x->GetDataInstance(), *y->GetDataInstance());
  }
  // Point objects also carry a point tag and selections; polygon objects add polygons and n-gons
  // on top.
  if (!a.IsInstanceOf(Opoint))
    return;
  ExpectSameVariableTag(*a.GetTag(Tpoint), *b.GetTag(Tpoint));
  // Polygon objects have 7 selection sets, point objects 2; the damage messages name set 0
  // selected points, 1 hidden points, 5 hidden polygons and 6 shading breaks.
  const Int32 sets = a.IsInstanceOf(Opolygon) ? 7 : 2;
  for (Int32 i = 0; i < sets; ++i)
    ExpectSameSelection(static_cast<const PointObject&>(a).GetSelection(static_cast<SELECTIONSET>(i)),
                        static_cast<const PointObject&>(b).GetSelection(static_cast<SELECTIONSET>(i)));
  if (!a.IsInstanceOf(Opolygon))
    return;
  ExpectSameVariableTag(*a.GetTag(Tpolygon), *b.GetTag(Tpolygon));
  const NgonBase* nx = static_cast<const PolygonObject&>(a).GetNgonBase();
  const NgonBase* ny = static_cast<const PolygonObject&>(b).GetNgonBase();
  // Both objects have n-gon data or neither; then the records and each record's edge codes must
  // match.
  ASSERT_EQ(nx == nullptr, ny == nullptr);
  ASSERT_EQ(nx ? nx->GetCount() : 0, ny ? ny->GetCount() : 0);
  for (Int32 r = 0; nx && r < nx->GetCount(); ++r)
  {
    ASSERT_EQ(nx->GetOutlines()[r].count, ny->GetOutlines()[r].count);
    for (Int32 i = 0; i < nx->GetOutlines()[r].count; ++i)
      EXPECT_EQ(nx->GetOutlines()[r].edges[i], ny->GetOutlines()[r].edges[i]);
  }
}

// Compares two trees object by object in tree order.
void ExpectSameTree(const BaseObject* a, const BaseObject* b)
{
  // Siblings are walked in step, each with its subtree, so order and depth must both match.
  for (; a && b; a = a->GetNext(), b = b->GetNext())
  {
    ExpectSameObject(*a, *b);
    ExpectSameTree(a->GetDown(), b->GetDown());
  }
  // Both sibling lists must end together.
  EXPECT_EQ(a == nullptr, b == nullptr);
}

// Compares whole documents: own data, modeling options and trees.
void ExpectSameDocument(const BaseDocument& a, const BaseDocument& b)
{
  EXPECT_EQ(a.GetName(), b.GetName());
  ExpectSameContainer(*a.GetDataInstance(), *b.GetDataInstance());
  // Also covers the modeling options entry that TaggedScene sets.
  ExpectSameContainer(*a.GetModelingOptions(), *b.GetModelingOptions());
  ExpectSameTree(a.GetFirstObject(), b.GetFirstObject());
}

// A path in the test's temporary directory.
String TempPath(const char* name) { return ::testing::TempDir() + name; }

// True when a file exists at path.
Bool FileExists(const String& path)
{
  struct stat info;
  // stat succeeds for any existing entry, directories included, which the .tmp directory check
  // relies on.
  return ::stat(path.c_str(), &info) == 0;
}
} // namespace

TEST(HostDocumentFile, EveryObjectAndTagKindRoundTrips)
{
  TaggedScene scene;
  const String path = TempPath("roundtrip.vdoc");
  // Goes through a file path, unlike the stream round trips of the other tests.
  const redov::Result<void> saved = SaveDocument(*scene.doc, path);
  ASSERT_TRUE(saved.IsOk()) << saved.GetError().ToString();
  redov::Result<BaseDocument*> loaded = LoadDocument(path);
  ASSERT_TRUE(loaded.IsOk()) << loaded.GetError().ToString();
  HostPtr<BaseDocument> copy(loaded.GetValue());
  ExpectSameDocument(*scene.doc, *copy);
  const BaseObject* cube = FindObject(*copy, "cube");
  ASSERT_NE(cube, nullptr);
  // Tag data is compared kind by kind, and the read tag must belong to the read cube.
  for (const TagKindCase& kind : kTagKinds)
  {
    SCOPED_TRACE(kind.name);
    const BaseTag* original = scene.cube->GetTag(kind.type, kind.nr);
    const BaseTag* read = cube->GetTag(kind.type, kind.nr);
    ASSERT_TRUE(original && read);
    EXPECT_EQ(read->GetObject(), cube);
    kind.expectSame(*original, *read);
  }
  // Removes the file written by this test.
  std::remove(path.c_str());
}

TEST(HostDocumentFile, LinksNameTheLoadedObjects)
{
  TaggedScene scene;
  FileStream stream;
  HostPtr<BaseDocument> copy = WriteAndRead(*scene.doc, stream);
  ASSERT_NE(copy, nullptr);
  BaseObject* cube = FindObject(*copy, "cube");
  BaseObject* root = FindObject(*copy, "root");
  // Each link names the read object of the same name: from the document's data, from root's
  // parameters, from root's nested container and from the morph node.
  EXPECT_EQ(copy->GetDataInstance()->GetLink(1), cube);
  EXPECT_EQ(root->GetDataInstance()->GetLink(6), cube);
  EXPECT_EQ(root->GetDataInstance()->GetContainerInstance(8)->GetLink(1), FindObject(*copy, "points"));
  PoseMorphTag* morphs = static_cast<PoseMorphTag*>(cube->GetTag(Tposemorph));
  EXPECT_EQ(morphs->GetMorph(0)->GetNode(morphs, 0)->GetTargetObject(morphs, nullptr, nullptr), cube);
}

TEST(HostDocumentFile, WritingWhatWasReadGivesTheSameBytes)
{
  TaggedScene scene;
  FileStream first;
  HostPtr<BaseDocument> copy = WriteAndRead(*scene.doc, first);
  ASSERT_NE(copy, nullptr);
  FileStream second;
  WriteOrFail(*copy, second);
  // A second write of the read document gives the same bytes, so reading loses and reorders
  // nothing the writer stores.
  ASSERT_EQ(first.GetSize(), second.GetSize());
  EXPECT_EQ(std::memcmp(first.GetBytes(), second.GetBytes(), static_cast<std::size_t>(first.GetSize())), 0);
}

TEST(HostDocumentFile, EmptyDocumentRoundTrips)
{
  HostPtr<BaseDocument> doc = MakeDocument();
  FileStream stream;
  HostPtr<BaseDocument> copy = WriteAndRead(*doc, stream);
  ASSERT_NE(copy, nullptr);
  // A document without objects reads back without objects.
  EXPECT_EQ(copy->GetFirstObject(), nullptr);
}

TEST(HostDocumentFile, FailedSaveKeepsTheOldFile)
{
  TaggedScene scene;
  HostPtr<BaseDocument> old = MakeDocument();
  old->SetName("old");
  testsupport::TempFolder folder;
  const String path = folder.Path("keep.vdoc");
  // The old file whose content must survive every failed save.
  ASSERT_TRUE(SaveDocument(*old, path).IsOk());
  // Every allocation of the save in turn fails; then a save into a directory's place.
  redov::Result<void> saved = redov::IllegalStateError("not run");
  // The n-th allocation of the save fails, for n = 1, 2, ... until a save meets all its
  // allocations and succeeds.
  for (Int n = 1; saved.IsError(); ++n)
  {
    SCOPED_TRACE("allocation " + std::to_string(n));
    {
      redov::AllocFailureScope failure(n);
      saved = SaveDocument(*scene.doc, path);
    }
    // After each attempt, failed or not, the folder holds only the old file, so no temporary file
    // remains.
    EXPECT_EQ(folder.List(), "keep.vdoc") << "no temporary file is left behind";
    if (saved.IsOk())
      break;
    // The error names the path it could not save.
    EXPECT_NE(saved.GetError().GetMessage().find(path), String::npos) << saved.GetError().GetMessage();
    // The old file still loads, still named old.
    redov::Result<BaseDocument*> loaded = LoadDocument(path);
    ASSERT_TRUE(loaded.IsOk()) << loaded.GetError().ToString();
    HostPtr<BaseDocument> kept(loaded.GetValue());
    EXPECT_EQ(kept->GetName(), "old");
  }
  // A directory under the name of the temporary file of earlier saves neither blocks the save nor
  // is touched by it.
  ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
  // Saving succeeds although a directory stands at path + ".tmp", and the directory is still there
  // afterwards.
  EXPECT_TRUE(SaveDocument(*scene.doc, path).IsOk());
  EXPECT_TRUE(FileExists(path + ".tmp"));
  const String directory = folder.Path("keep_dir.vdoc");
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  // Saving where a directory stands fails with a message naming that path; the final listing shows
  // all three entries.
  const redov::Result<void> intoDirectory = SaveDocument(*scene.doc, directory);
  ASSERT_TRUE(intoDirectory.IsError());
  EXPECT_EQ(intoDirectory.GetError().GetMessage(), directory + ": not a regular file");
  EXPECT_EQ(folder.List(), "keep.vdoc keep.vdoc.tmp keep_dir.vdoc");
}

namespace
{
// The fields of a small stored document that the damaged-file rows change. As written by
// default it is the stored form of MakeSmallDocument: one polygon object "tri" with three
// points, one triangle, a link to itself, a point selection, one n-gon record and a phong tag.
struct SmallFile
{
  // The defaults describe the sound file; each damage row changes some of them.
  String magic = "VDOC";
  Int32 version = 1;
  Int32 objectCount = 1;
  Int32 valueKind = static_cast<Int32>(VALUETYPE::LINK);
  // A point animation track of one key, whose first point is animatedPoint (none when false).
  Bool pointAnimation = false;
  Vector animatedPoint = Vector(0, 0, 0);
  Matrix matrix;
  Bool pluginData = false;
  // Index of the linked object in the file's object order; 0 is tri itself.
  Int32 linkTarget = 0;
  Int32 pointCount = 3;
  Vector secondPoint = Vector(1, 0, 0);
  Bool pointsHeld = true;
  // Third and fourth corner of the one polygon, equal for a triangle: (0, 1, 2, 2) by default.
  Int32 corner = 2;
  // The selection set holding the one range (0: the selected points).
  Int32 rangeSet = 0;
  Int32 rangeFirst = 0;
  Int32 rangeLast = 1;
  Int32 ngonPolygon = 0;
  Int32 ngonSide = 0;
  Int32 tagCount = 1;
  Int32 tagType = Tphong;
  // The level written just before the tag's node and data.
  Int32 tagLevel = 0;
  String tagName;
  // Records in the tag's data, each of tagValue (a uvw or vertex map tag's); -1: the empty data of
  // the phong tag, or the one joint weight or morph point (0, tagValue, 0) of a weight or pose morph tag.
  Int32 tagRecords = -1;
  Bool tagRecordsHeld = true;
  Float tagValue = 0.0;
  // The one range of a selection tag's data (when tagType is a selection tag's).
  Int32 tagRangeFirst = 0;
  Int32 tagRangeLast = 0;
  // When set, one more Int32 follows the tag's data inside its block.
  Bool tagDataTooLong = false;
  Int32 childCount = 0;
  // When set, one more Int32 follows the end of the document.
  Bool trailingBytes = false;
};

// Name, an empty container and no tracks: the node data of a node without parameters.
void WriteEmptyNode(FileStream& out, const String& name)
{
  // The name, then three zero Int32 values.
  EXPECT_TRUE(out.WriteString(name) && out.WriteInt32(0) && out.WriteInt32(0) && out.WriteInt32(0));
}

// The stored form of a variable tag with count records (given as scalars; left out when
// the records are not held).
template <typename T>
void WriteRecords(FileStream& out, Int32 count, const std::vector<T>& scalars, Bool held = true)
{
  // held, a true flag and count come first, and the scalars follow only when held; they need not
  // make up count records, which the damage rows use to write counts that don't fit what follows.
  EXPECT_TRUE(out.WriteBool(held) && out.WriteBool(true) && out.WriteInt32(count));
  for (const T& value : held ? scalars : std::vector<T>())
  {
    if constexpr (std::is_same_v<T, Vector>)
      EXPECT_TRUE(out.WriteVector(value));
    else if constexpr (std::is_same_v<T, Float32>)
      EXPECT_TRUE(out.WriteFloat32(value));
    else
      EXPECT_TRUE(out.WriteInt32(value));
  }
}

// The object's tracks: none, or the point animation track of one key at time 0 whose data holds the
// three points (the first of them animatedPoint) and zero tangents.
void WriteSmallTracks(const SmallFile& f, FileStream& out)
{
  // Track count, 0 or 1.
  EXPECT_TRUE(out.WriteInt32(f.pointAnimation ? 1 : 0));
  if (!f.pointAnimation)
    return;
  // The track's id and sub id 0, then its node data.
  EXPECT_TRUE(out.WriteInt32(ID_POINTANIMATION_TRACK) && out.WriteInt32(0));
  WriteEmptyNode(out, "");
  // One key at time 0.0 with an empty name and one container entry: the key data id, the value
  // kind CUSTOM and the custom kind.
  EXPECT_TRUE(out.WriteInt32(1) && out.WriteFloat64(0.0) && out.WriteString("") && out.WriteInt32(0) &&
              out.WriteInt32(1) && out.WriteInt32(ID_POINTANIMATION_KEYDATA) &&
              out.WriteInt32(static_cast<Int32>(VALUETYPE::CUSTOM)) && out.WriteInt32(DTYPE_POINTANIMATION));
  EXPECT_TRUE(out.WriteBool(true));
  // Three points, the first of them animatedPoint.
  WriteRecords<Vector>(out, 3, {f.animatedPoint, Vector(1, 0, 0), Vector(0, 1, 0)});
  EXPECT_TRUE(out.WriteBool(true));
  // Six zero tangents, two for each of the three points.
  WriteRecords<Vector>(out, 6, std::vector<Vector>(6, Vector(0, 0, 0)));
  EXPECT_TRUE(out.WriteInt32(0));
}

// Writes the small document field by field.
void WriteSmallFile(const SmallFile& f, FileStream& out)
{
  // The order the reader expects: magic and version, the document's node, the modeling options id
  // with no entries, then the objects.
  EXPECT_TRUE(out.WriteString(f.magic) && out.WriteInt32(f.version));
  WriteEmptyNode(out, "");
  EXPECT_TRUE(out.WriteInt32(DOCUMENT_MODELINGOPTIONS) && out.WriteInt32(0));
  EXPECT_TRUE(out.WriteInt32(f.objectCount) && out.WriteInt32(Opolygon) && out.WriteString("tri"));
  // tri's container: id 0, one entry, id 5, of kind valueKind, whose value is the link target's
  // index.
  EXPECT_TRUE(out.WriteInt32(0) && out.WriteInt32(1) && out.WriteInt32(5) && out.WriteInt32(f.valueKind) &&
              out.WriteInt32(f.linkTarget));
  WriteSmallTracks(f, out);
  // Matrix offset and axes, then info 0 and not active.
  EXPECT_TRUE(out.WriteVector(f.matrix.off) && out.WriteVector(f.matrix.v1) && out.WriteVector(f.matrix.v2) &&
              out.WriteVector(f.matrix.v3) && out.WriteInt32(0) && out.WriteBool(false));
  FileStream objectData;
  // With pluginData the object's data block holds one Int32, although the polygon type has no
  // plugin to read it.
  if (f.pluginData)
  {
    EXPECT_TRUE(objectData.WriteInt32(1));
  }
  EXPECT_TRUE(out.WriteInt32(0) && out.WriteBlock(objectData));
  // Three points whatever pointCount says: 2 leaves the third point where the polygons are
  // expected, and reading the polygons fails.
  WriteRecords<Vector>(out, f.pointCount, {Vector(0, 0, 0), f.secondPoint, Vector(0, 1, 0)}, f.pointsHeld);
  // One polygon record of four Int32 corners.
  WriteRecords<Int32>(out, 1, {0, 1, f.corner, f.corner});
  // Seven selection sets; the one numbered rangeSet holds one range, the others none.
  for (Int32 set = 0; set < 7; ++set)
  {
    if (set == f.rangeSet)
      EXPECT_TRUE(out.WriteInt32(1) && out.WriteInt32(f.rangeFirst) && out.WriteInt32(f.rangeLast));
    else
      EXPECT_TRUE(out.WriteInt32(0));
  }
  // N-gon data: present, one record of one code, polygon << 2 | side.
  EXPECT_TRUE(out.WriteBool(true) && out.WriteInt32(1) && out.WriteInt32(1) &&
              out.WriteInt32((f.ngonPolygon << 2) | f.ngonSide));
  EXPECT_TRUE(out.WriteInt32(f.tagCount) && out.WriteInt32(f.tagType) && out.WriteInt32(f.tagLevel));
  WriteEmptyNode(out, f.tagName);
  FileStream tagData;
  // Tag data by kind: a selection's one range; one joint with one weight; one morph with one node
  // aimed at no object holding one point (0, tagValue, 0); or records of tagValue, floats for a
  // vertex map and four vectors per record otherwise; a phong tag with tagRecords -1 keeps an
  // empty block.
  if (SelectionTag::IsSelectionType(f.tagType))
    EXPECT_TRUE(tagData.WriteInt32(1) && tagData.WriteInt32(f.tagRangeFirst) && tagData.WriteInt32(f.tagRangeLast));
  else if (f.tagType == Tweights)
    EXPECT_TRUE(tagData.WriteInt32(1) && tagData.WriteInt32(1) && tagData.WriteFloat32(Float32(f.tagValue)));
  else if (f.tagType == Tposemorph)
    EXPECT_TRUE(tagData.WriteInt32(1) && tagData.WriteInt32(1) && tagData.WriteInt32(NOTOK) &&
                tagData.WriteInt32(MORPHNODE_POINTS) && tagData.WriteInt32(1) &&
                tagData.WriteVector(Vector(0, f.tagValue, 0)) && tagData.WriteInt32(0) && tagData.WriteInt32(0) &&
                tagData.WriteInt32(0));
  else if (f.tagRecords >= 0 && f.tagType == Tvertexmap)
    WriteRecords(tagData, f.tagRecords, std::vector<Float32>(f.tagRecords, Float32(f.tagValue)), f.tagRecordsHeld);
  else if (f.tagRecords >= 0)
    WriteRecords(tagData, f.tagRecords, std::vector<Vector>(4 * f.tagRecords, Vector(f.tagValue, 0, 0)),
                 f.tagRecordsHeld);
  // Each WriteInt32 takes 5 bytes of the stream, the 5 bytes that this row and the trailing row
  // report.
  if (f.tagDataTooLong)
  {
    EXPECT_TRUE(tagData.WriteInt32(0));
  }
  // The tag's data block, then tri's child count.
  EXPECT_TRUE(out.WriteBlock(tagData) && out.WriteInt32(f.childCount));
  if (f.trailingBytes)
  {
    EXPECT_TRUE(out.WriteInt32(0));
  }
}

// The document SmallFile describes, built through the host.
HostPtr<BaseDocument> MakeSmallDocument()
{
  // Built through the host, it matches the SmallFile defaults byte for byte, as the first
  // small-file test checks.
  HostPtr<BaseDocument> doc = MakeDocument();
  PolygonObject* tri =
    MakePolygonObject({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)}, {CPolygon{0, 1, 2, 2}}).release();
  tri->SetName("tri");
  doc->InsertObjectLast(tri);
  EXPECT_TRUE(tri->GetDataInstance()->SetLink(5, tri).IsOk());
  EXPECT_TRUE(tri->GetPointS()->SelectAll(0, 1));
  // Code 0 is side 0 of polygon 0.
  const UInt32 code = 0;
  EXPECT_NE(tri->GetAndBuildNgon(), nullptr);
  EXPECT_TRUE(tri->GetNgonBase()->Create(&code, 1));
  EXPECT_NE(tri->CreateDataTag(Tphong, 0), nullptr);
  return doc;
}

// name labels the row in failures; message must occur within the read error.
struct DamageCase
{
  const char* name;
  std::function<void(SmallFile&)> damage;
  const char* message;
};

// A damage that makes the tag one of type with records records of value (held or not).
std::function<void(SmallFile&)> TagRecords(Int32 type, Int32 records, Bool held = true, Float value = 0.0)
{
  // Captures by value, as the returned function outlives the call.
  return [=](SmallFile& f) {
    f.tagType = type;
    f.tagRecords = records;
    f.tagRecordsHeld = held;
    f.tagValue = value;
  };
}

// A damage that makes the tag one of type (a weight or a pose morph tag) whose one value is value.
std::function<void(SmallFile&)> TagValue(Int32 type, Float value)
{
  return [=](SmallFile& f) {
    f.tagType = type;
    f.tagValue = value;
  };
}

// A damage that makes the tag a selection tag of type named name, of one range first to last.
std::function<void(SmallFile&)> TagSelection(Int32 type, const char* name, Int32 first, Int32 last)
{
  return [=](SmallFile& f) {
    f.tagType = type;
    f.tagName = name;
    f.tagRangeFirst = first;
    f.tagRangeLast = last;
  };
}

// A damage that makes selection set the one holding the range first to last.
std::function<void(SmallFile&)> SetRange(Int32 set, Int32 first, Int32 last)
{
  return [=](SmallFile& f) {
    f.rangeSet = set;
    f.rangeFirst = first;
    f.rangeLast = last;
  };
}

// Each row spoils part of the default file; its message need only occur within the read error.
const DamageCase kDamages[] = {
  {"wrong magic", [](SmallFile& f) { f.magic = "VDOX"; }, "not a document file"},
  {"newer format version", [](SmallFile& f) { f.version = 2; }, "format version 2"},
  {"negative object count", [](SmallFile& f) { f.objectCount = -1; }, "object count -1 is negative"},
  {"huge object count", [](SmallFile& f) { f.objectCount = INT32_MAX; }, "object count 2147483647"},
  {"unknown value kind", [](SmallFile& f) { f.valueKind = 99; }, "unknown value kind 99"},
  {"link past the last object", [](SmallFile& f) { f.linkTarget = 1; }, "a link names object 1 of 1"},
  {"link below none", [](SmallFile& f) { f.linkTarget = -2; }, "link to object -2"},
  {"plugin data of an object without a plugin", [](SmallFile& f) { f.pluginData = true; },
   "object type 5100 holds plugin data"},
  {"negative point count", [](SmallFile& f) { f.pointCount = -1; }, "cannot read the points"},
  {"huge point count", [](SmallFile& f) { f.pointCount = INT32_MAX; }, "cannot read the points"},
  {"point count short of the records", [](SmallFile& f) { f.pointCount = 2; }, "cannot read the polygons"},
  {"points without their data", [](SmallFile& f) { f.pointsHeld = false; }, "3 points without their data"},
  {"corner past the last point", [](SmallFile& f) { f.corner = 3; }, "polygon 0 names point 3 of 3"},
  {"negative corner", [](SmallFile& f) { f.corner = -1; }, "polygon 0 names point -1 of 3"},
  {"point animation key holding a point that is not a number",
   [](SmallFile& f) {
     // Only the key's first point is spoiled, which the reader must check to be finite.
     f.pointAnimation = true;
     f.animatedPoint.z = NAN;
   },
   "object \"tri\": point animation key 0 holds a point that is not a finite number"},
  {"matrix offset that is not a number", [](SmallFile& f) { f.matrix.off.x = NAN; },
   "object \"tri\": the matrix holds a value that is not a finite number"},
  {"matrix axis at infinity", [](SmallFile& f) { f.matrix.v2.y = HUGE_VAL; },
   "object \"tri\": the matrix holds a value that is not a finite number"},
  {"negative selection index", [](SmallFile& f) { f.rangeFirst = -1; }, "cannot read selection set 0"},
  {"selection range backwards", [](SmallFile& f) { f.rangeLast = -5; }, "cannot read selection set 0"},
  {"selected point past the last point", SetRange(0, 1, 3),
   "object \"tri\": selection set 0 (selected points) names point 3 of 3"},
  {"selected point at the largest index", SetRange(0, INT32_MAX, INT32_MAX),
   "object \"tri\": selection set 0 (selected points) names point 2147483647 of 3"},
  {"hidden polygon past the last polygon", SetRange(5, 0, 1),
   "object \"tri\": selection set 5 (hidden polygons) names polygon 1 of 1"},
  {"shading break past the last edge", SetRange(6, 2, 4),
   "object \"tri\": selection set 6 (shading breaks) names edge 4 of 4"},
  {"polygon selection tag of 1001 polygons on one", TagSelection(Tpolygonselection, "grp", 0, 1000),
   "object \"tri\": tag type 5673 (\"grp\") names polygon 1 of 1"},
  {"point selection tag past the last point", TagSelection(Tpointselection, "", 5, 5),
   "object \"tri\": tag type 5674 names point 5 of 3"},
  {"edge selection tag past the last edge", TagSelection(Tedgeselection, "rim", 3, 4),
   "object \"tri\": tag type 5701 (\"rim\") names edge 4 of 4"},
  {"n-gon names a missing polygon", [](SmallFile& f) { f.ngonPolygon = 1; }, "n-gon 0 names polygon 1 of 1"},
  {"n-gon names side 2 of a triangle", [](SmallFile& f) { f.ngonSide = 2; },
   "object \"tri\": n-gon 0 names side 2 of triangle 0, which has no such side (at byte 388)"},
  {"negative tag count", [](SmallFile& f) { f.tagCount = -1; }, "tag count -1"},
  {"unknown tag type", [](SmallFile& f) { f.tagType = 12345; }, "unknown tag type 12345"},
  {"newer tag level", [](SmallFile& f) { f.tagLevel = 1; }, "stored at level 1"},
  {"negative tag level", [](SmallFile& f) { f.tagLevel = -1; }, "stored at level -1"},
  {"tag data longer than the tag reads", [](SmallFile& f) { f.tagDataTooLong = true; }, "5 bytes of its data unread"},
  {"tag data of another kind", [](SmallFile& f) { f.tagType = Tvertexmap; },
   "the data of tag type 5682 on object \"tri\" is damaged"},
  {"point that is not a number", [](SmallFile& f) { f.secondPoint.y = NAN; },
   "object \"tri\": point 1 is not a finite number"},
  {"point at infinity", [](SmallFile& f) { f.secondPoint.z = -HUGE_VAL; },
   "object \"tri\": point 1 is not a finite number"},
  {"uvw tag of no record for one polygon", TagRecords(Tuvw, 0),
   "object \"tri\": tag type 5671 holds 0 records for 1 polygon"},
  {"uvw tag of two records for one polygon", TagRecords(Tuvw, 2),
   "object \"tri\": tag type 5671 holds 2 records for 1 polygon"},
  {"uvw tag without its data", TagRecords(Tuvw, 1, false),
   "object \"tri\": tag type 5671 has no data for its 1 record"},
  {"uvw value that is not a number", TagRecords(Tuvw, 1, true, NAN),
   "object \"tri\": tag type 5671, record 0, holds a value that is not a finite number"},
  {"vertex map of two records for three points", TagRecords(Tvertexmap, 2),
   "object \"tri\": tag type 5682 holds 2 records for 3 points"},
  {"vertex map value at infinity", TagRecords(Tvertexmap, 3, true, HUGE_VAL),
   "object \"tri\": tag type 5682, record 0, holds a value that is not a finite number"},
  {"joint weight that is not a number", TagValue(Tweights, NAN),
   "object \"tri\": tag type 1019365 holds a weight that is not a finite number"},
  {"pose morph point at infinity", TagValue(Tposemorph, -HUGE_VAL),
   "object \"tri\": tag type 1024237 holds a morph value that is not a finite number"},
  {"huge child count", [](SmallFile& f) { f.childCount = INT32_MAX; }, "object count 2147483647"},
  {"trailing bytes", [](SmallFile& f) { f.trailingBytes = true; }, "5 bytes after the end of the document"},
};

// Reads stream from its start; the error message, or "" when it loaded.
String ReadError(FileStream& stream)
{
  // Rewinds, reads and frees whatever loaded, so a sound stream answers an empty string.
  stream.Seek(0);
  redov::Result<BaseDocument*> doc = ReadDocument(stream);
  if (doc.IsOk())
  {
    BaseDocument::Free(doc.GetValue());
    return String();
  }
  // Damage must be reported as an illegal argument, not as running out of memory.
  EXPECT_TRUE(doc.GetError().Is(redov::ERROR_TYPE::ILLEGAL_ARGUMENT)) << doc.GetError().ToString();
  return doc.GetError().GetMessage();
}
} // namespace

TEST(HostDocumentFile, SmallFileIsWhatTheWriterWrites)
{
  FileStream handWritten;
  // The hand-written default file is byte for byte what the writer makes of MakeSmallDocument, so
  // the damage rows spoil files of the real format.
  WriteSmallFile(SmallFile(), handWritten);
  FileStream written;
  WriteOrFail(*MakeSmallDocument(), written);
  ASSERT_EQ(handWritten.GetSize(), written.GetSize());
  EXPECT_EQ(std::memcmp(handWritten.GetBytes(), written.GetBytes(), static_cast<std::size_t>(written.GetSize())), 0);
  EXPECT_EQ(ReadError(handWritten), "");
  // With a point animation track, a weight tag or a pose morph, too, it is a sound document (the rows
  // spoil their values).
  for (const auto& sound : {std::function<void(SmallFile&)>([](SmallFile& f) { f.pointAnimation = true; }),
                            TagValue(Tweights, 0.5), TagValue(Tposemorph, 0.5)})
  {
    // Each variant changes its fields before writing, and every variant must load.
    SmallFile fields;
    sound(fields);
    FileStream variant;
    WriteSmallFile(fields, variant);
    EXPECT_EQ(ReadError(variant), "");
  }
}

TEST(HostDocumentFile, DamagedFilesFailWithTheirFault)
{
  for (const DamageCase& row : kDamages)
  {
    SCOPED_TRACE(row.name);
    SmallFile fields;
    // Spoils a fresh default file, so each row changes only what it names.
    row.damage(fields);
    FileStream stream;
    WriteSmallFile(fields, stream);
    const String message = ReadError(stream);
    // Checked as a substring, so a row can leave out the context around the fault.
    EXPECT_NE(message.find(row.message), String::npos) << message;
  }
}

TEST(HostDocumentFile, TruncatedAtEveryByteFails)
{
  FileStream whole;
  WriteSmallFile(SmallFile(), whole);
  // Every prefix shorter than the file, from 0 bytes up, must fail.
  for (Int64 n = 0; n < whole.GetSize(); ++n)
  {
    SCOPED_TRACE("cut at byte " + std::to_string(n));
    FileStream cut;
    // The cut stream holds the first n bytes of the whole file.
    ASSERT_TRUE(cut.SetBytes(whole.GetBytes(), n));
    EXPECT_NE(ReadError(cut), "");
  }
}

TEST(HostDocumentFile, AllocationFailureAtEveryStepFailsCleanly)
{
  TaggedScene scene;
  FileStream stream;
  WriteOrFail(*scene.doc, stream);
  ASSERT_GT(stream.GetSize(), 0);
  Bool loaded = false;
  // The n-th allocation of the read fails, for n = 1, 2, ... until a read meets all its
  // allocations and loads.
  for (Int n = 1; !loaded; ++n)
  {
    SCOPED_TRACE("allocation " + std::to_string(n));
    stream.Seek(0);
    // The scope lasts to the end of the iteration, covering the read and the free.
    redov::AllocFailureScope failure(n);
    redov::Result<BaseDocument*> doc = ReadDocument(stream);
    loaded = doc.IsOk();
    if (loaded)
      BaseDocument::Free(doc.GetValue());
    else
    {
      // Also where a tag, a selection or the stream found no room: memory ran out, the file is sound.
      EXPECT_TRUE(doc.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY)) << doc.GetError().GetMessage();
      // rfind at 0 checks that the message begins with this text.
      EXPECT_EQ(doc.GetError().GetMessage().rfind("not enough memory to read ", 0), 0u) << doc.GetError().GetMessage();
    }
  }
  Bool written = false;
  for (Int n = 1; !written; ++n)
  {
    SCOPED_TRACE("allocation " + std::to_string(n));
    FileStream out;
    // One Int32, 5 bytes, goes first; a failed write must leave the stream at exactly these 5
    // bytes.
    ASSERT_TRUE(out.WriteInt32(7));
    redov::AllocFailureScope failure(n);
    const redov::Result<void> result = WriteDocument(*scene.doc, out);
    written = result.IsOk();
    if (!written)
    {
      EXPECT_EQ(out.GetSize(), 5);
      // Also where a tag's data found no room: memory ran out, the tag did not refuse it.
      EXPECT_TRUE(result.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY)) << result.GetError().GetMessage();
    }
  }
}

TEST(HostDocumentFile, NestingDeeperThanTheLimitIsRefused)
{
  // Just past the limit, and a million levels deep: refused at the limit, and freed.
  for (const Int32 levels : {DOCUMENT_MAX_NESTING + 1, 1000000})
  {
    // Both depths are refused by the writer with the same message, and nothing reaches the stream.
    SCOPED_TRACE(std::to_string(levels) + " levels");
    HostPtr<BaseDocument> doc = MakeDocument();
    ASSERT_NE(InsertNestedNulls(*doc, levels), nullptr);
    FileStream stream;
    const redov::Result<void> written = WriteDocument(*doc, stream);
    ASSERT_TRUE(written.IsError());
    // The message names the limit as 200 levels.
    EXPECT_EQ(written.GetError().GetMessage(), "document file: the document nests deeper than 200 levels");
    EXPECT_EQ(stream.GetSize(), 0);
  }
}

TEST(HostDocumentFile, AFileNestingDeeperThanTheLimitIsRefused)
{
  // Null objects each under the one before, as a writer without the limit would store them; the
  // file ends inside the deepest, which the reader never reaches.
  FileStream stream;
  // Header, an empty document node, modeling options with no entries and one top-level object.
  ASSERT_TRUE(stream.WriteString("VDOC") && stream.WriteInt32(1));
  WriteEmptyNode(stream, "");
  ASSERT_TRUE(stream.WriteInt32(DOCUMENT_MODELINGOPTIONS) && stream.WriteInt32(0) && stream.WriteInt32(1));
  const Matrix identity;
  const FileStream empty;
  // DOCUMENT_MAX_NESTING + 1 null objects, each with an identity matrix, info 0, not active, no
  // tags and a child count of 1, so the last declares a child never written.
  for (Int32 depth = 0; depth <= DOCUMENT_MAX_NESTING; ++depth)
  {
    ASSERT_TRUE(stream.WriteInt32(Onull));
    WriteEmptyNode(stream, "level");
    ASSERT_TRUE(stream.WriteVector(identity.off) && stream.WriteVector(identity.v1) &&
                stream.WriteVector(identity.v2) && stream.WriteVector(identity.v3) && stream.WriteInt32(0) &&
                stream.WriteBool(false) && stream.WriteInt32(0) && stream.WriteBlock(empty) && stream.WriteInt32(0) &&
                stream.WriteInt32(1));
  }
  // The read must stop at the limit, before it would reach the end of the stream.
  EXPECT_NE(ReadError(stream).find("nesting deeper than 200 levels"), String::npos) << ReadError(stream);
}

TEST(HostDocumentFile, LinksAmongManyObjectsNameTheSameObjectsWhenRead)
{
  // Objects at the top level and in chains below them; each links to an object far from it in
  // tree order, and pose morphs aim at others.
  constexpr Int32 kTop = 200;
  constexpr Int32 kChain = 4;
  HostPtr<BaseDocument> doc = MakeDocument();
  std::vector<BaseObject*> objects;
  for (Int32 t = 0; t < kTop; ++t)
  {
    BaseObject* parent = nullptr;
    for (Int32 c = 0; c < kChain; ++c)
    {
      BaseObject* object = BaseObject::Alloc(Onull);
      ASSERT_NE(object, nullptr);
      // Names run from object 0 to object 799 and are unique, which FindObject below needs.
      object->SetName("object " + std::to_string(objects.size()));
      if (parent)
        object->InsertUnderLast(parent);
      else
        doc->InsertObjectLast(object);
      objects.push_back(object);
      parent = object;
    }
  }
  const std::size_t count = objects.size();
  // Targets lie far away in tree order: target(0) = 7, target(1) = 389 + 7 = 396, target(50) =
  // 19457 % 800 = 257.
  auto target = [count](std::size_t i) { return (i * 389 + 7) % count; };
  for (std::size_t i = 0; i < count; ++i)
  {
    ASSERT_TRUE(objects[i]->GetDataInstance()->SetLink(1, objects[target(i)]).IsOk());
    // Every 50th object, 16 in all, also holds a pose morph whose one node aims at target(i + 1).
    if (i % 50 == 0)
    {
      PoseMorphTag* morphs = static_cast<PoseMorphTag*>(objects[i]->CreateDataTag(Tposemorph, 0));
      ASSERT_NE(morphs, nullptr);
      morphs->AddMorph()->AddNode(objects[target(i + 1)]);
    }
  }
  FileStream stream;
  HostPtr<BaseDocument> copy = WriteAndRead(*doc, stream);
  ASSERT_NE(copy, nullptr);
  // The whole tree must compare equal, links by name.
  ExpectSameDocument(*doc, *copy);
  for (std::size_t i = 0; i < count; i += 50)
  {
    SCOPED_TRACE(objects[i]->GetName());
    BaseObject* read = FindObject(*copy, objects[i]->GetName());
    ASSERT_NE(read, nullptr);
    PoseMorphTag* morphs = static_cast<PoseMorphTag*>(read->GetTag(Tposemorph));
    ASSERT_NE(morphs, nullptr);
    EXPECT_EQ(LinkName(morphs->GetMorph(0)->GetNode(morphs, 0)->GetTargetObject(morphs, nullptr, nullptr)),
              objects[target(i + 1)]->GetName());
  }
}

namespace
{
// Tag plugin of the plugin rows: an Int32 value stored at level 2; the level a read was
// given is kept.
constexpr Int32 ID_COUNTERTAG = 1999001;
// The level the plugin is registered with and its tags are stored at.
constexpr Int32 COUNTERTAG_LEVEL = 2;

class CounterTagData : public TagData
{
public:
  static NodeData* Alloc() { return HostNew<CounterTagData>(); }
  // Keeps the level the reader passes in, then reads the one value.
  Bool Read(BaseList2D*, FileStream& stream, Int32 level) override
  {
    levelRead = level;
    return stream.ReadInt32(&value);
  }
  Bool Write(const BaseList2D*, FileStream& stream) const override { return stream.WriteInt32(value); }

  Int32 value = 0;
  // NOTOK until a read sets it.
  Int32 levelRead = NOTOK;
};

// The counter data of a plugin tag.
CounterTagData* CounterOf(const BaseTag* tag) { return static_cast<CounterTagData*>(tag->GetNodeData()); }

// Registers the counter tag plugin for the scope.
struct CounterPluginScope
{
  CounterPluginScope()
  {
    // Registers the plugin at level COUNTERTAG_LEVEL; the destructor removes it when the scope
    // ends.
    EXPECT_TRUE(RegisterTagPlugin(ID_COUNTERTAG, "counter", TAG_VISIBLE, CounterTagData::Alloc, String(), nullptr,
                                  COUNTERTAG_LEVEL));
  }
  ~CounterPluginScope() { RemoveTagPlugin(ID_COUNTERTAG); }
};
} // namespace

TEST(HostDocumentFile, PluginTagsStoreTheirDataWithTheirLevel)
{
  // The stream outlives the plugin scope so it can be read again once the plugin is gone.
  FileStream stream;
  {
    CounterPluginScope plugin;
    HostPtr<BaseDocument> doc = MakeSmallDocument();
    // A counter tag on tri holding 42.
    BaseTag* tag = doc->GetFirstObject()->CreateDataTag(ID_COUNTERTAG, 0);
    ASSERT_NE(tag, nullptr);
    CounterOf(tag)->value = 42;
    HostPtr<BaseDocument> copy = WriteAndRead(*doc, stream);
    ASSERT_NE(copy, nullptr);
    const BaseTag* read = copy->GetFirstObject()->GetTag(ID_COUNTERTAG);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(CounterOf(read)->value, 42);
    // The read was handed the level the tag was stored at, 2.
    EXPECT_EQ(CounterOf(read)->levelRead, COUNTERTAG_LEVEL);
  }
  // Without the plugin its tags are of an unknown type.
  EXPECT_NE(ReadError(stream).find("unknown tag type 1999001"), String::npos);
}

TEST(HostDocumentFile, WriterRefusesWhatTheReaderWould)
{
  const struct
  {
    const char* name;
    // Spoils the object, a triangle of points 0 1 2 (all at the origin) when there are points.
    std::function<void(PolygonObject& object)> spoil;
    Int32 pointCount;
    const char* message;
  } rows[] = {
    {"polygon without points", [](PolygonObject&) {}, 0, "object \"loose\": polygon 0 names point 0 of 0"},
    {"point that is not a number", [](PolygonObject& object) { object.GetPointW()[2].x = NAN; }, 3,
     "object \"loose\": point 2 is not a finite number"},
    {"uvw tag of two records for one polygon",
     [](PolygonObject& object) { EXPECT_NE(object.CreateDataTag(Tuvw, 2), nullptr); }, 3,
     "object \"loose\": tag type 5671 holds 2 records for 1 polygon"},
    {"normal at infinity",
     [](PolygonObject& object) {
       // One normal record for the one polygon; its c vector gets an infinite y.
       BaseTag* normals = object.CreateDataTag(Tnormal, 1);
       ASSERT_NE(normals, nullptr);
       normals->WritableData<Tnormal>()[0].c.y = HUGE_VAL;
     },
     3, "object \"loose\": tag type 5711, record 0, holds a value that is not a finite number"},
    {"point animation key at infinity",
     [](PolygonObject& object) {
       // Two keys; tangent 3 is the second tangent of point 1, in key 1.
       AnimationTrack* track = testsupport::AddPointAnimation(&object, 2);
       ASSERT_NE(track, nullptr);
       const ParameterValue* value =
         track->GetCurve()->GetKey(1)->GetDataInstance()->GetData(ID_POINTANIMATION_KEYDATA);
       ASSERT_NE(value, nullptr);
       auto* data = static_cast<PointAnimationData*>(value->GetCustomData(DTYPE_POINTANIMATION));
       data->GetTangentTag()->WritableData<Tpoint>()[3].x = -HUGE_VAL;
     },
     3, "object \"loose\": point animation key 1 holds a tangent that is not a finite number"},
    {"joint weight that is not a number",
     [](PolygonObject& object) {
       // Joint 0's weights for the three points, the second not a number.
       const Float32 weights[] = {0.5f, NAN, 1.0f};
       EXPECT_TRUE(AddWeightTag(&object, 1)->SetJointWeights(0, weights, 3));
     },
     3, "object \"loose\": tag type 1019365 holds a weight that is not a finite number"},
    {"matrix that is not a number",
     [](PolygonObject& object) {
       object.SetMatrix(Matrix{Vector(0, NAN, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)});
     },
     3, "object \"loose\": the matrix holds a value that is not a finite number"},
    {"hidden point past the last point", [](PolygonObject& object) { EXPECT_TRUE(object.GetPointH()->Select(3)); }, 3,
     "object \"loose\": selection set 1 (hidden points) names point 3 of 3"},
    {"polygon selection tag of 1001 polygons on one",
     [](PolygonObject& object) {
       // A polygon selection named grp covering polygons 0 to 1000 on an object with one polygon.
       BaseTag* group = object.CreateDataTag(Tpolygonselection, 0);
       ASSERT_NE(group, nullptr);
       group->SetName("grp");
       EXPECT_TRUE(static_cast<SelectionTag*>(group)->GetBaseSelect()->SelectAll(0, 1000));
     },
     3, "object \"loose\": tag type 5673 (\"grp\") names polygon 1 of 1"},
  };
  // Each row builds a fresh object named loose and spoils it; the writer must refuse with the
  // row's message and write nothing.
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    HostPtr<BaseDocument> doc = MakeDocument();
    // pointCount points and one polygon; with points the polygon becomes the triangle 0 1 2 2,
    // without them it stays as allocated and names point 0.
    PolygonObject* object = PolygonObject::Alloc(row.pointCount, 1);
    ASSERT_NE(object, nullptr);
    object->SetName("loose");
    if (row.pointCount > 0)
      object->GetPolygonW()[0] = CPolygon{0, 1, 2, 2};
    doc->InsertObjectLast(object);
    row.spoil(*object);
    FileStream stream;
    const redov::Result<void> written = WriteDocument(*doc, stream);
    ASSERT_TRUE(written.IsError());
    EXPECT_NE(written.GetError().GetMessage().find(row.message), String::npos) << written.GetError().GetMessage();
    // Nothing reaches the stream when the writer refuses.
    EXPECT_EQ(stream.GetSize(), 0);
  }
}

TEST(HostDocumentFile, TagDataCutAnywhereLeavesTheTagAsItWas)
{
  TaggedScene scene;
  for (const TagKindCase& kind : kTagKinds)
  {
    SCOPED_TRACE(kind.name);
    // The scene's tag, as in the round trip; its written data is the source of every cut.
    const BaseTag* original = scene.cube->GetTag(kind.type, kind.nr);
    FileStream data;
    ASSERT_TRUE(original->WriteTagData(data));
    // A fresh tag of the same type, whose written data is recorded before any read.
    HostPtr<BaseTag> target(BaseTag::Alloc(kind.type));
    ASSERT_NE(target, nullptr);
    FileStream before;
    ASSERT_TRUE(target->WriteTagData(before));
    for (Int64 n = 0; n < data.GetSize(); ++n)
    {
      FileStream cut;
      ASSERT_TRUE(cut.SetBytes(data.GetBytes(), n));
      // Every prefix must fail and leave the target's data byte for byte as it was.
      EXPECT_FALSE(target->ReadTagData(cut, 0)) << "cut at byte " << n;
      FileStream after;
      ASSERT_TRUE(target->WriteTagData(after));
      ASSERT_EQ(after.GetSize(), before.GetSize()) << "cut at byte " << n;
      EXPECT_EQ(std::memcmp(after.GetBytes(), before.GetBytes(), static_cast<std::size_t>(before.GetSize())), 0);
    }
    // Rewinds after the cuts, and the whole data must then read.
    data.Seek(0);
    EXPECT_TRUE(target->ReadTagData(data, 0));
    // Kinds with data of their own read only the level they write.
    data.Seek(0);
    // Phong is left out here, as it has no data of its own.
    if (kind.type != Tphong)
    {
      EXPECT_FALSE(target->ReadTagData(data, 1));
    }
  }
}
