// ZoraderoSettings: the choices of one thickening, carried from a front end to the engine, and
// the selection-index list that limits it to some polygon selections of the mesh.
#pragma once

#include "redov/core/basearray.h"
#include "redov/core/vector.h"
#include "utils/syncflags.h"

struct ZoraderoSettings
{
  redov::Float64 offset = 25.0;             // signed offset length; exactly 0.0 means nothing to do
  redov::Vector direction;                  // extrusion direction handed to the engine; no front end sets it
  redov::Bool keepSource = true;            // keep the source polygons
  redov::Bool createOffsetPolygons = true;  // build the offset surface as polygons
  redov::Bool createCaps = true;            // build cap polygons along the open borders
  redov::Bool forceParallelBorders = false; // offset-step option
  redov::Bool parallelExtrude = false;      // move all offset vertices along one common direction
  redov::Bool capSelection = false;         // add caps along selected borders to the polygon selection
  SELECTIONMODES selectionMode = SELECTIONMODES::OFFSET_ONLY; // surfaces that receive the output selections
};

// Numbers of polygon selections of a mesh object (0 the current selection, 1 the hidden polygons,
// 2 + k the k-th polygon-selection tag). An entry -1 ends the list; an empty list means the whole mesh.
using SelectionIndexList = redov::BaseArray<redov::Int32>;

// Number of entries in effect: those before the first -1 (all when there is none).
inline redov::Int GetSelectionIndexCount(const SelectionIndexList& selections)
{
  redov::Int count = 0;
  while (count < selections.GetCount() && selections[count] != -1)
    ++count;
  return count;
}

// True when the list names no selection at all and so stands for the whole mesh (it is empty);
// a list that starts with -1 is not empty and selects nothing.
inline redov::Bool IsWholeMesh(const SelectionIndexList& selections) { return selections.IsEmpty(); }
