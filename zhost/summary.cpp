// Summary texts of a thickening run.
#include "summary.h"

#include <charconv>
#include <cstdio>

#include "failure.h"
#include "printable.h"
#include "standardoutput.h"

namespace zhost
{
namespace
{
// Seconds of a stage.
double Seconds(const ThickenSummary& summary, STAGE stage) { return summary.seconds[static_cast<std::size_t>(stage)]; }

// Seconds with microsecond resolution.
std::string FormatSeconds(double seconds)
{
  char text[32];
  // For example, 0.0523 becomes "0.052300".
  std::snprintf(text, sizeof(text), "%.6f", seconds);
  return text;
}

// Three decimals for people.
std::string FormatShortSeconds(double seconds)
{
  char text[32];
  // For example, 0.0523 becomes "0.052".
  std::snprintf(text, sizeof(text), "%.3f", seconds);
  return text;
}


// The drag's part of the line for people.
std::string FormatDragLine(const DragFigures& drag)
{
  return redov::FormatString("; drag of @ to offset @, @ s per step", FormatCountOf(drag.steps, "step"),
                             FormatOffset(drag.offset), FormatShortSeconds(drag.secondsPerStep));
}

// The drag's JSON member, with its leading comma.
std::string FormatDragJson(const DragFigures& drag)
{
  // The leading comma is there because this member is placed after the other members of the
  // top-level object. The steps are written here as a bare number.
  return redov::FormatString(",\"drag\":{\"steps\":@,\"offset\":@,\"step_seconds\":@,\"cancelled\":@}", drag.steps,
                             FormatOffset(drag.offset), FormatSeconds(drag.secondsPerStep),
                             drag.cancelled ? "true" : "false");
}

// "P points, Q polygons" for people.
std::string FormatMeshCounts(const MeshCounts& counts)
{
  return FormatPlainCountOf(counts.points, "point") + ", " + FormatPlainCountOf(counts.polygons, "polygon");
}

// How the line names the offset and the front: " at offset 25", " at offset 25 by the tool", or
// nothing for a drag (its own part names the offset).
std::string FormatOffsetAndFront(const ThickenSummary& summary)
{
  // A drag names its offset in its own part, so the offset is left out here to avoid printing it
  // twice.
  if (summary.drag)
    return "";
  return " at offset " + FormatOffset(summary.offset) + (summary.front == FRONT::TOOL ? " by the tool" : "");
}
} // namespace

std::string FormatOffset(double value)
{
  char text[32];
  // With no format given, to_chars writes the shortest text that reads back as the same value, so
  // 25.0 gives "25" and 0.1 gives "0.1". 32 bytes holds the shortest form of any double.
  const std::to_chars_result end = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, end.ptr);
}

std::string FormatSummaryLine(const ThickenSummary& summary, const std::string& input, const std::string& output)
{
  // A cancelled drag returns early: its line has no output name, no output counts and no stage
  // times.
  if (summary.drag && summary.drag->cancelled)
    return redov::FormatString("@: @; drag of @ cancelled by escape: the object is unchanged, nothing written\n",
                               Printable(input), FormatMeshCounts(summary.input),
                               FormatCountOf(summary.drag->steps, "step"));
  // The two adjacent @ put the offset and front text, with its own leading space, straight after
  // the output counts; for a drag that text is empty.
  const std::string line = redov::FormatString(
    "@: @ -> @: @@ in @ s (load @, convert @, thicken @, write back @, save @)", Printable(input),
    FormatMeshCounts(summary.input), Printable(output), FormatMeshCounts(summary.output), FormatOffsetAndFront(summary),
    FormatShortSeconds(Seconds(summary, STAGE::TOTAL)), FormatShortSeconds(Seconds(summary, STAGE::LOAD)),
    FormatShortSeconds(Seconds(summary, STAGE::CONVERT)), FormatShortSeconds(Seconds(summary, STAGE::THICKEN)),
    FormatShortSeconds(Seconds(summary, STAGE::WRITE_BACK)), FormatShortSeconds(Seconds(summary, STAGE::SAVE)));
  // Empty unless the tool's apply was timed.
  const std::string apply =
    summary.applySeconds ? "; tool applied in " + FormatShortSeconds(*summary.applySeconds) + " s" : std::string();
  return line + apply + (summary.drag ? FormatDragLine(*summary.drag) : std::string()) + "\n";
}

std::string FormatSummaryJson(const ThickenSummary& summary)
{
  // The apply and drag members each bring their own leading comma and sit just before the closing
  // brace, so leaving either out still gives valid JSON. The file names are not in the JSON.
  return redov::FormatString(
    "{\"input\":{\"points\":@,\"polygons\":@},\"output\":{\"points\":@,\"polygons\":@},\"offset\":@,\"front\":\"@\","
    "\"seconds\":{\"load\":@,\"convert\":@,\"thicken\":@,\"write_back\":@,\"save\":@,\"total\":@}@@}\n",
    summary.input.points, summary.input.polygons, summary.output.points, summary.output.polygons,
    FormatOffset(summary.offset), summary.front == FRONT::TOOL ? "tool" : "generator",
    FormatSeconds(Seconds(summary, STAGE::LOAD)), FormatSeconds(Seconds(summary, STAGE::CONVERT)),
    FormatSeconds(Seconds(summary, STAGE::THICKEN)), FormatSeconds(Seconds(summary, STAGE::WRITE_BACK)),
    FormatSeconds(Seconds(summary, STAGE::SAVE)), FormatSeconds(Seconds(summary, STAGE::TOTAL)),
    summary.applySeconds ? ",\"apply_seconds\":" + FormatSeconds(*summary.applySeconds) : std::string(),
    summary.drag ? FormatDragJson(*summary.drag) : std::string());
}

redov::Result<void> PrintSummary(const ThickenSummary& summary, const ThickenOptions& options)
{
  // --json wins over --quiet: the JSON is printed even when output is silenced.
  if (options.json)
    return WriteStandardOutput(FormatSummaryJson(summary));
  // --quiet without --json prints nothing and succeeds.
  if (options.quiet)
    return redov::OK;
  return WriteStandardOutput(FormatSummaryLine(summary, options.input, options.output));
}

} // namespace zhost
