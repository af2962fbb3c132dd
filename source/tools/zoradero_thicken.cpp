// The engine's steps in their fixed order.
#include "tools/zoradero_thicken.h"

#include "tools/zoradero_mesh.h"

using namespace redov;

ZoraderoSelectionFlags GetOutputSelectionFlags(const ZoraderoSettings& settings)
{
  ZoraderoSelectionFlags flags;
  switch (settings.selectionMode)
  {
    case SELECTIONMODES::SOURCE_ONLY: flags.source = settings.keepSource; break;
    case SELECTIONMODES::OFFSET_ONLY: flags.offset = settings.createOffsetPolygons; break;
    case SELECTIONMODES::BOTH_SURFACES:
      flags.source = settings.keepSource;
      flags.offset = settings.createOffsetPolygons;
      break;
    default: break;
  }
  flags.caps = settings.createCaps && settings.capSelection;
  return flags;
}

namespace
{
// The engine's steps after Initialize; the polygon lists are left to the caller.
Result<void> RunSteps(ZoraderoMesh& engine, const ZoraderoSettings& settings)
{
  RETURN_IF_ERROR(
    engine.GenerateOffset(settings.createOffsetPolygons, settings.forceParallelBorders, settings.parallelExtrude));
  // A positive offset grows outward from the source: the source and the caps turn over; a negative
  // one grows inward: the offset surface turns over.
  if (settings.createCaps)
  {
    RETURN_IF_ERROR(engine.GenerateCaps());
    if (settings.offset > 0.0)
      RETURN_IF_ERROR(engine.ReverseCapNormals());
  }
  if (settings.offset > 0.0)
    RETURN_IF_ERROR(engine.ReverseSourceNormals());
  else if (settings.createOffsetPolygons)
    RETURN_IF_ERROR(engine.ReverseOffsetNormals());
  const ZoraderoSelectionFlags flags = GetOutputSelectionFlags(settings);
  return engine.UpdateMeshSelection(flags.source, flags.offset, flags.caps);
}
} // namespace

Result<void> ThickenMesh(const MeshObjectRef& mesh, const ZoraderoSettings& settings,
                         const SelectionIndexList& selections)
{
  ZoraderoMesh engine;
  RETURN_IF_ERROR(engine.Initialize(mesh, settings, selections));
  // No step reads the polygon lists after the offset is made: they are rebuilt once, at the end.
  engine.SetDeferPolygonLists(true);
  const Result<void> steps = RunSteps(engine, settings);
  if (steps.IsError())
  {
    static_cast<void>(engine.RebuildPolygonLists());
    return steps;
  }
  // Removing the source compacts the mesh, which rebuilds the lists.
  if (!settings.keepSource)
  {
    const Result<void> deleted = engine.DeleteSource();
    if (deleted.IsError())
      static_cast<void>(engine.RebuildPolygonLists());
    return deleted;
  }
  return engine.RebuildPolygonLists();
}
