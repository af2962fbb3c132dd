// Character animation library: weights and pose morphs through the installed table,
// and the answers when the library or a function is missing.
#include <gtest/gtest.h>

#include "support/host/hostfixtures.h"

using testsupport::AddWeightTag;
using testsupport::HostPtr;
using testsupport::MakeDocument;
using testsupport::MakeQuadStrip;

namespace
{
// Reinstalls the host's libraries when a test removed or shortened one.
struct LibraryRestore
{
  // Reinstalling in the destructor restores the libraries even when an ASSERT ends the test early.
  ~LibraryRestore() { InstallHostLibraries(); }
};

// A strip (6 points, 2 quads) whose pose morph tag holds one morph: node 0 deforms another
// object, node 1 deforms the strip with 6 points.
struct MorphScene
{
  // Members are built in declaration order: the tag needs target, the morph needs the tag and the
  // nodes need the morph, so this order must stay.
  HostPtr<BaseDocument> doc = MakeDocument();
  HostPtr<PolygonObject> target = MakeQuadStrip(2);
  HostPtr<PolygonObject> other = MakeQuadStrip(1);
  PoseMorphTag* tag = static_cast<PoseMorphTag*>(target->CreateDataTag(Tposemorph, 0));
  PoseMorph* morph = tag->AddMorph();
  // Nodes are indexed in the order added, so the node on the other object is 0 and the one on
  // target is 1.
  MorphNode* otherNode = morph->AddNode(other.get());
  MorphNode* node = morph->AddNode(target.get());

  // InitPoints(6) matches the six points of the two-quad target strip.
  MorphScene() { EXPECT_TRUE(otherNode && node && node->InitPoints(6)); }
};
} // namespace

TEST(HostCharacter, JointWeightsFollowPointsAndCount)
{
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  WeightTag* tag = AddWeightTag(object.get(), 3);
  const Float32 weights[4] = {0.0f, 0.5f, 0.0f, 1.0f};
  // Sets joint 1's weights for all four points of the one-quad strip.
  ASSERT_TRUE(tag->SetJointWeights(1, weights, 4));
  EXPECT_EQ(tag->GetJointCount(), 3);
  EXPECT_EQ(tag->GetJointWeightCount(0), 0);
  // The count is of points with a nonzero weight: 0.5 and 1.0 give 2, joint 0 has none, and joint
  // 7, past the three joints, answers 0.
  EXPECT_EQ(tag->GetJointWeightCount(1), 2);
  EXPECT_EQ(tag->GetJointWeightCount(7), 0);

  Int32 map[4] = {3, 2, 1, 0};
  // The map sends old point i to 3 - i and the weights move along: old point 3's 1.0 is now at 0
  // and old point 1's 0.5 at 2.
  ASSERT_TRUE(object->RemapElements(map, 4, nullptr, 0));
  Float32 read[4] = {};
  ASSERT_TRUE(tag->GetJointWeights(1, read, 4));
  EXPECT_EQ(read[0], 1.0f);
  EXPECT_EQ(read[2], 0.5f);
  // Growing to six points gives the new points a zero weight and the tag six elements.
  ASSERT_TRUE(object->ResizeObject(6, 1));
  Float32 grown[6] = {};
  ASSERT_TRUE(tag->GetJointWeights(1, grown, 6));
  EXPECT_EQ(grown[5], 0.0f);
  EXPECT_EQ(tag->GetElementCount(), 6);
}

TEST(HostCharacter, PoseMorphQueriesAndLogs)
{
  MorphScene scene;
  BaseDocument* doc = scene.doc.get();
  PolygonObject* target = scene.target.get();
  PoseMorphTag* tag = scene.tag;
  PoseMorph* morph = scene.morph;
  MorphNode* node = scene.node;
  // UV data for the strip's 2 polygons, a vertex map over its 6 points, and a weight map for 2
  // joints over 6 points whose used joints are those listed, here only joint 1.
  ASSERT_TRUE(node->AddUVSet(2));
  ASSERT_TRUE(node->AddVertexMap(6));
  redov::BaseArray<Int32> used;
  ASSERT_TRUE(used.Append(1).IsOk());
  ASSERT_TRUE(node->AddWeightMap(2, used, 6));

  EXPECT_EQ(tag->GetMorphCount(), 1);
  EXPECT_EQ(tag->GetMorph(0), morph);
  EXPECT_EQ(tag->GetMorph(1), nullptr);
  // The target is found as node 1; the document is no node's target, so the search answers NOTOK.
  EXPECT_EQ(morph->FindNodeIndex(tag, target), 1);
  EXPECT_EQ(morph->FindNodeIndex(tag, doc), NOTOK);
  EXPECT_EQ(morph->GetNode(tag, 1), node);
  EXPECT_EQ(node->GetTargetObject(tag, morph, doc), target);
  EXPECT_EQ(node->GetDataKinds(), MORPHNODE_POINTS | MORPHNODE_UVS | MORPHNODE_VERTEXMAPS | MORPHNODE_WEIGHTMAPS);
  EXPECT_EQ(node->GetPointCount(), 6);
  EXPECT_EQ(node->GetUVCount(), 1);
  // The one UV set holds one record per polygon, 2 here.
  EXPECT_EQ(node->GetUVPolygonCount(0), 2);
  EXPECT_EQ(node->GetVertexMapCount(), 1);
  EXPECT_EQ(node->GetWeightMapCount(), 1);
  EXPECT_EQ(node->GetWeightMapJointCount(0), 2);
  // Joint 0 is not among the used joints, so it answers 0 and writing its weights fails below.
  EXPECT_EQ(node->HasWeightMapJoint(0, 0), 0);
  EXPECT_NE(node->HasWeightMapJoint(0, 1), 0);

  ASSERT_TRUE(node->SetPoint(5, Vector(1, 2, 3)));
  // Index 6 is past the six points, so the write fails.
  EXPECT_FALSE(node->SetPoint(6, Vector()));
  EXPECT_EQ(node->GetPoint(5), Vector(1, 2, 3));
  UVWStruct uv;
  uv.b = Vector(0.5, 0.5, 0);
  ASSERT_TRUE(node->SetUV(0, 1, uv));
  UVWStruct back;
  ASSERT_TRUE(node->GetUV(0, 1, back));
  EXPECT_EQ(back.b, uv.b);
  ASSERT_TRUE(node->SetVertexMapValue(0, 2, 0.75f));
  EXPECT_EQ(node->GetVertexMapValue(0, 2), 0.75f);
  EXPECT_FALSE(node->SetWeightMapValue(0, 0, 2, 1.0f));
  ASSERT_TRUE(node->SetWeightMapValue(0, 1, 2, 0.25f));
  EXPECT_EQ(node->GetWeightMapValue(0, 1, 2), 0.25f);

  // Tag and morph log their calls; the tag's first entry names the first call made, and the store
  // log starts with the value handed to StoreState.
  EXPECT_TRUE(tag->LeaveEditMode(nullptr, true));
  EXPECT_TRUE(morph->StoreState(doc, tag, 5103, 0));
  EXPECT_TRUE(tag->RefreshMorphs(nullptr));
  ASSERT_EQ(tag->GetCallLog().GetCount(), 2);
  EXPECT_EQ(tag->GetCallLog()[0], "leave");
  ASSERT_EQ(morph->GetStoreLog().GetCount(), 2);
  EXPECT_EQ(morph->GetStoreLog()[0], 5103);

  // The node deforming the tag's own object follows its counts.
  ASSERT_TRUE(target->ResizeObject(8, 3));
  // After growing to 8 points and 3 polygons, the node's counts follow and the point it held at
  // index 5 is kept.
  EXPECT_EQ(node->GetPointCount(), 8);
  EXPECT_EQ(node->GetUVPolygonCount(0), 3);
  EXPECT_EQ(node->GetPoint(5), Vector(1, 2, 3));
}

TEST(HostCharacter, CopiedPoseMorphsDeformTheCopy)
{
  MorphScene scene;
  HostPtr<PolygonObject>& source = scene.target;

  // Both ways of copying are checked: GetClone makes a new object, CopyTo fills an existing strip.
  HostPtr<PolygonObject> clone(static_cast<PolygonObject*>(source->GetClone(COPYFLAGS::NONE)));
  HostPtr<PolygonObject> target = MakeQuadStrip(2);
  ASSERT_TRUE(source->CopyTo(target.get(), COPYFLAGS::NONE));
  for (PolygonObject* copy : {clone.get(), target.get()})
  {
    PoseMorphTag* copyTag = static_cast<PoseMorphTag*>(copy->GetFirstTag());
    PoseMorph* copyMorph = copyTag->GetMorph(0);
    // In each copy node 1 aims at the copy itself, not at the source.
    EXPECT_EQ(copyMorph->FindNodeIndex(copyTag, copy), 1);
    EXPECT_EQ(copyMorph->FindNodeIndex(copyTag, source.get()), NOTOK);
    // Node 0 aimed at an object outside the copied one and still aims at that object.
    EXPECT_EQ(copyMorph->GetNode(copyTag, 0)->GetTargetObject(copyTag, copyMorph, scene.doc.get()), scene.other.get());
    // Resizing a copy changes only its own node; the source's node stays at 6 points, as checked
    // after the loop.
    ASSERT_TRUE(copy->ResizeObject(9, 3));
    EXPECT_EQ(copyMorph->GetNode(copyTag, 1)->GetPointCount(), 9);
  }
  EXPECT_EQ(scene.morph->GetNode(scene.tag, 1)->GetPointCount(), 6);
  EXPECT_EQ(scene.morph->FindNodeIndex(scene.tag, source.get()), 1);
}

TEST(HostCharacter, MissingLibraryOrFunctionAnswersZero)
{
  LibraryRestore restore;
  HostPtr<PolygonObject> object = MakeQuadStrip(1);
  WeightTag* weights = AddWeightTag(object.get(), 2);
  PoseMorphTag* morphs = static_cast<PoseMorphTag*>(object->CreateDataTag(Tposemorph, 0));
  morphs->AddMorph();

  // A table that ends after the first function.
  struct ShortTable
  {
    // Eight bytes of header, then one 8-byte function pointer: 16 in all, the same layout that
    // gives 8 + 8 * 3 for three functions in the next test.
    LibraryHeader head{1000, 16};
    void* first = nullptr;
  } shortTable;
  LibraryHeader* full = CheckLibrary(LIBRARY_CHARACTER, 1);
  ASSERT_NE(full, nullptr);
  // The first function pointer of the full table sits right after its 8-byte header; copying it
  // lets the short table serve that one function.
  shortTable.first = reinterpret_cast<void**>(reinterpret_cast<char*>(full) + 8)[0];
  ASSERT_TRUE(InstallLibrary(LIBRARY_CHARACTER, 1, &shortTable.head));
  // The joint count still answers 2 through the function present, while the counts that the short
  // table lacks answer 0.
  EXPECT_EQ(weights->GetJointCount(), 2);
  EXPECT_EQ(weights->GetJointWeightCount(0), 0);
  EXPECT_EQ(morphs->GetMorphCount(), 0);

  // With the library removed, every query answers 0, null, NOTOK or false.
  ASSERT_TRUE(RemoveLibrary(LIBRARY_CHARACTER));
  EXPECT_EQ(CheckLibrary(LIBRARY_CHARACTER, 1), nullptr);
  EXPECT_EQ(GetLibraryRegistration(LIBRARY_CHARACTER), NOTOK);
  EXPECT_EQ(weights->GetJointCount(), 0);
  EXPECT_EQ(morphs->GetMorph(0), nullptr);
  Float32 buffer[4] = {};
  EXPECT_FALSE(weights->GetJointWeights(0, buffer, 4));
  EXPECT_FALSE(morphs->LeaveEditMode(nullptr, true));
}

TEST(HostLibraries, SizeCheckNeedsTheWholeAddress)
{
  LibraryRestore restore;
  struct Table
  {
    // Three function pointers after the header make 8 + 8 * 3 = 32 bytes.
    LibraryHeader head{1000, 8 + 8 * 3};
    void* functions[3] = {};
  } table;
  ASSERT_TRUE(InstallLibrary(431000187, 17, &table.head));
  // The registration answers the number given when installing.
  EXPECT_EQ(GetLibraryRegistration(431000187), 17);
  // A check for 3 functions passes and one for 4 fails, as the fourth pointer would need 40 bytes.
  EXPECT_NE(CheckLibrary(431000187, 3), nullptr);
  EXPECT_EQ(CheckLibrary(431000187, 4), nullptr);
  // At 31 bytes the third pointer, which ends at byte 32, is no longer wholly inside, so the check
  // for 3 fails as well.
  table.head.size = 31;
  EXPECT_EQ(CheckLibrary(431000187, 3), nullptr);
  EXPECT_TRUE(RemoveLibrary(431000187));
  // Removing twice fails the second time, and a null header is refused.
  EXPECT_FALSE(RemoveLibrary(431000187));
  EXPECT_FALSE(InstallLibrary(1, 1, nullptr));
}
