// Finishing steps: which surfaces turn over, the output selections, removal of the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine_fixtures.h"
#include "redov/mesh/meshvaluetypes.h"
#include "tools/zoradero_thicken.h"

using namespace redov;
using namespace enginetest;

namespace
{
// The indices a polygon or vertex selection holds.
template <typename SELECTION>
std::set<UInt32> Held(const SELECTION* selection)
{
  std::set<UInt32> held;
  if (selection)
    for (UInt32 index : *selection)
      held.insert(index);
  return held;
}

// The edges edge selection 0 holds.
std::set<MeshEdge> HeldEdges(const MeshObjectInterface& mesh)
{
  std::set<MeshEdge> held;
  for (const MeshEdge& edge : *mesh.GetEdgeSelection(0))
    held.insert(edge);
  return held;
}
} // namespace

TEST(ZoraderoFinish, OutputSelectionFlags)
{
  struct Case
  {
    SELECTIONMODES mode;
    bool keepSource, offsetPolygons, caps, capSelection;
    bool source, offset, capFlag;
  };
  const Case cases[] = {
    {SELECTIONMODES::SOURCE_ONLY, true, true, true, false, true, false, false},
    {SELECTIONMODES::SOURCE_ONLY, false, true, true, false, false, false, false},
    {SELECTIONMODES::OFFSET_ONLY, true, true, true, false, false, true, false},
    {SELECTIONMODES::OFFSET_ONLY, true, false, true, true, false, false, true},
    {SELECTIONMODES::BOTH_SURFACES, true, true, false, true, true, true, false},
    {SELECTIONMODES(7), true, true, true, true, false, false, true},
  };
  for (const Case& c : cases)
  {
    ZoraderoSettings settings;
    settings.selectionMode = c.mode;
    settings.keepSource = c.keepSource;
    settings.createOffsetPolygons = c.offsetPolygons;
    settings.createCaps = c.caps;
    settings.capSelection = c.capSelection;
    const ZoraderoSelectionFlags flags = GetOutputSelectionFlags(settings);
    EXPECT_EQ(flags.source, c.source);
    EXPECT_EQ(flags.offset, c.offset);
    EXPECT_EQ(flags.caps, c.capFlag);
  }
}

TEST(ZoraderoFinish, SurfacesTurnOverByTheOffsetSign)
{
  struct Case
  {
    double offset;
    bool offsetPolygons, caps;
    bool sourceReversed, offsetReversed, capsReversed;
  };
  const Case cases[] = {
    {0.2, true, true, true, false, true},
    {0.2, true, false, true, false, false},
    {-0.2, true, true, false, true, false},
    {-0.2, false, true, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.offset) + (c.offsetPolygons ? " offset" : "") + (c.caps ? " caps" : ""));
    const MeshObjectRef mesh = SingleQuad();
    ZoraderoSettings settings = Settings(c.offset);
    settings.createOffsetPolygons = c.offsetPolygons;
    settings.createCaps = c.caps;
    ASSERT_TRUE(ThickenMesh(mesh, settings, SelectionIndexList()).IsOk());
    EXPECT_EQ(mesh->CalculatePolygonNormal(0, true, 0).z, c.sourceReversed ? -1.0 : 1.0);
    Int next = 1;
    if (c.offsetPolygons)
    {
      EXPECT_EQ(mesh->CalculatePolygonNormal(next++, true, 0).z, c.offsetReversed ? -1.0 : 1.0);
    }
    // The cap along edge 0-1 (y = 0) is built facing +y for d > 0 and -y for d < 0.
    if (c.caps)
    {
      const double built = c.offset > 0 ? 1.0 : -1.0;
      EXPECT_NEAR(mesh->CalculatePolygonNormal(next, true, 0).y, c.capsReversed ? -built : built, 1e-12);
    }
  }
}

TEST(ZoraderoFinish, SelectionPhases)
{
  // A 2 x 2 grid thickened whole; the current selections hold quad 0, its points and its edge 0-1.
  // Offset vertex of v is 9 + v, offset polygon of p is 4 + p, caps are 8 to 15 (those of quad 0
  // are 8 and 9, along its edges 0-1 and 3-0).
  struct Case
  {
    bool source, offset, caps;
    std::set<UInt32> vertices;
    std::set<UInt32> polygons;
    std::set<MeshEdge> edges;
    // Only quad 0 is processed (the polygon selection in slot 2 names it), and the current selections
    // also hold quad 3 with its point 8 and its edge 5-8. Then the offset vertices of 0, 1, 3 and 4
    // are 9 to 12, the offset polygon of quad 0 is 4 and its caps are 5 to 8.
    bool partlyProcessed = false;
    std::set<UInt32> capSlot = {8, 9, 10, 11, 12, 13, 14, 15};
    // The current selections also hold offset vertex 9 and offset polygon 4 when the step runs.
    bool engineMadeSelected = false;
  };
  const MeshEdge sourceEdge{0, 0, 0};
  const MeshEdge offsetEdge{4, 0, 0};
  const MeshEdge unprocessedEdge{3, 0, 1};
  const Case cases[] = {
    {true, false, false, {0, 1, 3, 4}, {0}, {sourceEdge}},
    {false, true, false, {9, 10, 12, 13}, {4}, {offsetEdge}},
    {false, false, true, {}, {8, 9}, {}},
    {true, true, true, {0, 1, 3, 4, 9, 10, 12, 13}, {0, 4, 8, 9}, {sourceEdge, offsetEdge}},
    {false, false, false, {}, {}, {}},
    // The selected elements of the unprocessed quad 3 stay selected and gain no partner and no cap.
    {true, true, true, {0, 1, 3, 4, 8, 9, 10, 11, 12}, {0, 3, 4, 5, 6, 7, 8}, {sourceEdge, unprocessedEdge, offsetEdge},
     true, {0, 5, 6, 7, 8}},
    // Elements the engine made are no source elements: they keep their selection.
    {false, false, false, {9}, {4}, {}, false, {8, 9, 10, 11, 12, 13, 14, 15}, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.source ? "source " : "") + (c.offset ? "offset " : "") + (c.caps ? "caps" : "") +
                 (c.partlyProcessed ? ", partly processed" : "") +
                 (c.engineMadeSelected ? ", engine-made selected" : ""));
    MeshBuilder builder;
    builder.Grid(2, 2).StandardSelections().SelectVertices(0, {0, 1, 3, 4}).SelectPolygons(0, {0}).SelectEdge(0, 0, 0, 1);
    if (c.partlyProcessed)
      builder.SelectVertices(0, {8}).SelectPolygons(0, {3}).SelectEdge(0, 3, 5, 8).SelectPolygons(2, {0});
    const MeshObjectRef mesh = Build(builder);
    ZoraderoMesh engine;
    const SelectionIndexList processed = c.partlyProcessed ? Selections({2}) : SelectionIndexList();
    ASSERT_TRUE(engine.Initialize(mesh, Settings(0.2), processed).IsOk());
    ASSERT_TRUE(engine.GenerateOffset(true, false, false).IsOk());
    ASSERT_TRUE(engine.GenerateCaps().IsOk());
    ASSERT_EQ(engine.GetBorderData()[0]._capPolygon, c.partlyProcessed ? 5 : 8);
    if (c.engineMadeSelected)
    {
      ASSERT_TRUE(mesh->GetVertexSelection(0)->Select(9).IsOk());
      ASSERT_TRUE(mesh->GetPolygonSelection(0)->Select(4).IsOk());
    }
    ASSERT_TRUE(engine.UpdateMeshSelection(c.source, c.offset, c.caps).IsOk());
    EXPECT_EQ(Held(mesh->GetVertexSelection(0)), c.vertices);
    EXPECT_EQ(Held(mesh->GetPolygonSelection(0)), c.polygons);
    EXPECT_EQ(HeldEdges(*mesh), c.edges);
    // Phase 5: every cap goes into polygon selection 2 (appended here unless the mesh has it).
    ASSERT_EQ(mesh->GetPolygonSelectionCount(), 3);
    EXPECT_EQ(Held(mesh->GetPolygonSelection(2)), c.capSlot);
  }
}

TEST(ZoraderoFinish, CapSlotByNumberOfPolygonSelections)
{
  // A single quad thickened without offset polygons: its caps are polygons 1 to 4. Slot 2, when the
  // mesh has it, holds quad 0 before the step.
  struct Case
  {
    int selections;
    bool addCapSelection; // the step is AddCapSelection, else UpdateMeshSelection
    bool fails;
    int capSlot;              // the slot that holds the caps afterwards
    std::set<UInt32> capSlotHeld;
  };
  const Case cases[] = {
    {1, false, true, 0, {}},
    {2, false, false, 2, {1, 2, 3, 4}},
    {3, false, false, 2, {0, 1, 2, 3, 4}}, // the first polygon-selection tag's slot keeps what it held
    // AddCapSelection appends a slot of its own whatever the mesh holds.
    {1, true, false, 1, {1, 2, 3, 4}},
    {3, true, false, 3, {1, 2, 3, 4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.selections) + (c.addCapSelection ? " selections, AddCapSelection" : " selections"));
    MeshBuilder builder;
    builder.Grid(1, 1).SelectPolygons(c.selections - 1, {});
    if (c.selections == 3)
      builder.SelectPolygons(2, {0});
    redov::Result<MeshObjectRef> built = builder.Build();
    ASSERT_TRUE(built.IsOk());
    const MeshObjectRef mesh = *built;
    ASSERT_EQ(mesh->GetPolygonSelectionCount(), c.selections);
    ZoraderoMesh engine;
    InitializeWhole(engine, mesh, Settings(0.2));
    ASSERT_TRUE(engine.GenerateOffset(false, false, false).IsOk());
    ASSERT_TRUE(engine.GenerateCaps().IsOk());
    const Result<void> result =
      c.addCapSelection ? engine.AddCapSelection() : engine.UpdateMeshSelection(true, true, false);
    if (c.fails)
    {
      ASSERT_TRUE(result.GetError().Is(ERROR_TYPE::ILLEGAL_STATE));
      EXPECT_EQ(result.GetError().GetMessage(), "ZoraderoMesh UpdateMeshSelection: source object has wrong number of selections.");
      continue;
    }
    ASSERT_TRUE(result.IsOk()) << ErrorText(result);
    ASSERT_EQ(mesh->GetPolygonSelectionCount(), std::max(c.capSlot + 1, c.selections));
    for (int slot = 0; slot < mesh->GetPolygonSelectionCount(); ++slot)
    {
      const std::set<UInt32> before = slot == 2 && c.selections == 3 ? std::set<UInt32>{0} : std::set<UInt32>{};
      EXPECT_EQ(Held(mesh->GetPolygonSelection(slot)), slot == c.capSlot ? c.capSlotHeld : before) << "slot " << slot;
    }
  }
}

TEST(ZoraderoFinish, DeleteSourceRemovesOnlyTheProcessedPolygonsAndTheirOwnVertices)
{
  // A 2 x 2 grid of which only quad 0 is processed; a weight map holds each vertex's index.
  MeshBuilder builder;
  builder.Grid(2, 2).JoinedMapOf<VertexWeight>(MESHMAPCLASS_WEIGHT, [](MeshValue v) { return VertexWeight{double(v)}; });
  builder.StandardSelections().SelectPolygons(0, {0});
  redov::Result<MeshObjectRef> built = builder.Build();
  ASSERT_TRUE(built.IsOk());
  const MeshObjectRef mesh = *built;
  ZoraderoSettings settings = Settings(0.2);
  settings.keepSource = false;
  const Result<void> result = ThickenMesh(mesh, settings, Selections({0}));
  ASSERT_TRUE(result.IsOk()) << ErrorText(result);

  // Quad 0 is gone; 3 source quads, 1 offset quad and 4 caps stay. Its vertices stay too: the caps
  // along its borders use them.
  EXPECT_EQ(mesh->GetPolygonCount(), 8);
  EXPECT_EQ(mesh->GetVertexCount(), 13);
  const MeshMap& weights = *mesh->GetMeshMap(1);
  const double offsetWeights[4] = {0, 1, 3, 4};
  for (Int v = 0; v < 13; ++v)
    EXPECT_EQ(weights.GetJoinedValueAs<VertexWeight>(v)->value, v < 9 ? double(v) : offsetWeights[v - 9]);
  // The cap slot follows the renumbering: the caps are the last four polygons.
  EXPECT_EQ(Held(mesh->GetPolygonSelection(2)), (std::set<UInt32>{4, 5, 6, 7}));
  EXPECT_EQ(Held(mesh->GetPolygonSelection(0)), (std::set<UInt32>{3}));
}

TEST(ZoraderoFinish, DeleteSourceWithoutCapsDropsThePrivateVertices)
{
  MeshBuilder builder;
  builder.Grid(2, 2).StandardSelections().SelectPolygons(0, {0});
  const MeshObjectRef mesh = Build(builder);
  ZoraderoSettings settings = Settings(0.2);
  settings.keepSource = false;
  settings.createCaps = false;
  ASSERT_TRUE(ThickenMesh(mesh, settings, Selections({0})).IsOk());
  // Quad 0 and vertex 0, which no other polygon uses, are gone.
  EXPECT_EQ(mesh->GetPolygonCount(), 4);
  EXPECT_EQ(mesh->GetVertexCount(), 12);
  EXPECT_EQ(mesh->GetVertexPosition(0), Vector(1, 0, 0));
}
