// The modeling command's work on one mesh object: the settings record it builds from its six named
// settings, the selection numbers it receives as UInt32, and the engine's steps on the mesh.
#pragma once

#include <span>

#include "redov/mesh/meshobject.h"
#include "tools/zoradero_settings.h"

// Polygon-selection numbers as the command data stores them: 0 the current selection, 2 + k the
// k-th polygon-selection tag; 0xFFFFFFFF ends the list; an empty list means the whole mesh.
using CommandSelectionNumbers = std::span<const redov::UInt32>;

// The number that ends a list of CommandSelectionNumbers.
inline constexpr redov::UInt32 COMMAND_SELECTION_END = 0xFFFFFFFF;

// The six values the command reads from its named settings.
struct CommandThickenValues
{
  redov::Float64 offset = 25.0;
  redov::Bool keepSource = true;
  redov::Bool createOffsetPolygons = true;
  redov::Bool createCaps = true;
  redov::Bool forceParallelBorders = false;
  redov::Bool parallelExtrude = false;
};

// The engine's settings for the command: the six values, no direction, no cap selection and the
// output selection on the offset surface only.
ZoraderoSettings MakeCommandSettings(const CommandThickenValues& values);

// The engine's selection-index list for numbers: entries up to the first 0xFFFFFFFF; numbers too
// large to name any selection are left out; a non-empty list stays non-empty (it ends with -1) so
// that it never turns into "the whole mesh". Out of memory when the list cannot grow.
redov::Result<SelectionIndexList> ToSelectionIndexList(CommandSelectionNumbers numbers);

// Thickens mesh with settings on the polygons of the selections numbers names (all when empty):
// nothing to do for an offset of exactly 0.0 (or -0.0); otherwise the engine's steps, whose own
// checks refuse a null mesh, a non-finite offset and a mesh without maps. The first failing step
// ends the run with its error and may leave the mesh partly edited: the caller discards it.
redov::Result<void> ThickenCommandMesh(const redov::MeshObjectRef& mesh, const ZoraderoSettings& settings,
                                       CommandSelectionNumbers numbers);
