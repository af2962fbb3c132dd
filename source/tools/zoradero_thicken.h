// ThickenMesh: the engine's steps for one mesh object in the order every front end runs them.
#pragma once

#include "redov/mesh/meshobject.h"
#include "tools/zoradero_settings.h"

// The three flags handed to ZoraderoMesh::UpdateMeshSelection.
struct ZoraderoSelectionFlags
{
  redov::Bool source = false;
  redov::Bool offset = false;
  redov::Bool caps = false;
};

// Which surfaces receive the output selections, from the selection mode, keep-source,
// offset-polygon, cap and cap-selection settings.
ZoraderoSelectionFlags GetOutputSelectionFlags(const ZoraderoSettings& settings);

// Runs Initialize, GenerateOffset, GenerateCaps (when asked), the normal reversals the offset's sign
// requires, UpdateMeshSelection and DeleteSource (unless the source is kept) on mesh. The first
// failing step ends the run with its error. An offset of exactly 0.0 is not special here: the
// caller returns before calling.
redov::Result<void> ThickenMesh(const redov::MeshObjectRef& mesh, const ZoraderoSettings& settings, const SelectionIndexList& selections);
