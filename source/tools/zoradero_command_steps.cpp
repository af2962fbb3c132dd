// The modeling command's work on one mesh object.
#include "tools/zoradero_command_steps.h"

#include <limits>

#include "tools/zoradero_thicken.h"

using namespace redov;

// Builds the engine settings from the command's six values and thickens one mesh, turning the
// stored UInt32 selection numbers into the engine's list ended by -1. The direction is fixed to
// the zero vector, cap selection is off and the output selection covers the offset surface only.
ZoraderoSettings MakeCommandSettings(const CommandThickenValues& values)
{
  ZoraderoSettings settings;
  settings.offset = values.offset;
  settings.direction = Vector();
  settings.keepSource = values.keepSource;
  settings.createOffsetPolygons = values.createOffsetPolygons;
  settings.createCaps = values.createCaps;
  settings.forceParallelBorders = values.forceParallelBorders;
  settings.parallelExtrude = values.parallelExtrude;
  settings.capSelection = false;
  settings.selectionMode = SELECTIONMODES::OFFSET_ONLY;
  return settings;
}

Result<SelectionIndexList> ToSelectionIndexList(CommandSelectionNumbers numbers)
{
  SelectionIndexList selections;
  if (numbers.empty())
    return selections;
  // Numbers above the Int32 maximum, such as 0x80000000, would turn negative in the cast, so they
  // are skipped.
  constexpr UInt32 largestSelection = UInt32(std::numeric_limits<Int32>::max());
  for (UInt32 number : numbers)
  {
    if (number == COMMAND_SELECTION_END)
      break;
    if (number > largestSelection)
      continue;
    RETURN_IF_ERROR(selections.Append(Int32(number)));
  }
  // Appended even when every entry was skipped: {0xFFFFFFFF} gives {-1}, not the empty list that
  // means the whole mesh.
  RETURN_IF_ERROR(selections.Append(-1));
  return selections;
}

Result<void> ThickenCommandMesh(const MeshObjectRef& mesh, const ZoraderoSettings& settings,
                                CommandSelectionNumbers numbers)
{
  // -0.0 compares equal to 0.0 and is nothing to do as well.
  if (settings.offset == 0.0)
    return OK;
  ASSIGN_OR_RETURN(const SelectionIndexList selections, ToSelectionIndexList(numbers));
  return ThickenMesh(mesh, settings, selections);
}
