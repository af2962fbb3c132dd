// What `zhost thicken` reports: a line for people and one JSON object for machines.
#pragma once

#include <optional>
#include <string>

#include "options.h"
#include "redov/core/result.h"
#include "stageclock.h"
#include "veriri/types.h"

namespace zhost
{

// Points and polygons of a mesh.
struct MeshCounts
{
  Int32 points = 0;
  Int32 polygons = 0;
};

// What a scripted drag did: its steps, the offset it reached and the mean time of a step (the whole
// drag through the tool, from its start to its end, over the steps).
struct DragFigures
{
  Int32 steps = 0;
  double offset = 0.0;
  double secondsPerStep = 0.0;
  // Ended by escape: the object was left as it was and nothing was written.
  bool cancelled = false;
};

// The outcome of one thickening run.
struct ThickenSummary
{
  MeshCounts input;
  MeshCounts output;
  // The offset the thickening used (the module's default unless one was given; a drag's is the one
  // it reached) and the front end that thickened.
  double offset = 0.0;
  FRONT front = FRONT::GENERATOR;
  StageSeconds seconds = {};
  // Seconds of the modeling tool's apply (`zhost thicken --front tool`).
  std::optional<double> applySeconds;
  // Set for `zhost drag`.
  std::optional<DragFigures> drag;
};

// The shortest text that reads back as value ("25", "0.1", "1e+300"): offsets for people and for
// JSON alike.
std::string FormatOffset(double value);

// "in.obj: 289 points, 252 polygons -> out.obj: 578 points, 568 polygons at offset 25 in 0.052 s
// (load 0.004, convert 0.010, thicken 0.020, write back 0.008, save 0.006)", with a line end. An
// apply of the tool reads "at offset 25 by the tool" and adds "; tool applied in 0.031 s"; a drag
// names its offset in "; drag of 30 steps to offset 7.5, 0.002 s per step" instead; a cancelled
// drag reads "in.obj: 289 points, 252 polygons; drag of 30 steps cancelled by escape: the object
// is unchanged, nothing written". Offsets are the shortest text that reads back as the same number;
// a count of one reads "1 point", "1 polygon", "1 step"; the file names are shown as Printable
// shows them.
std::string FormatSummaryLine(const ThickenSummary& summary, const std::string& input, const std::string& output);

// {"input":{"points":..,"polygons":..},"output":{...},"offset":..,"front":"generator"|"tool",
// "seconds":{"load":..,"convert":..,"thicken":..,"write_back":..,"save":..,"total":..}} on one line,
// with a line end. An apply of the tool adds
// "apply_seconds":.. and a drag
// "drag":{"steps":..,"offset":..,"step_seconds":..,"cancelled":false|true} at the end; a cancelled
// drag's output counts are those of the unchanged input.
std::string FormatSummaryJson(const ThickenSummary& summary);

// Prints the run's summary on standard output as options ask: the JSON object with --json, else the
// line unless --quiet. Fails as WriteStandardOutput does.
redov::Result<void> PrintSummary(const ThickenSummary& summary, const ThickenOptions& options);

} // namespace zhost
