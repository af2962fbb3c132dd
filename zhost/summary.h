// What `zhost thicken` reports: a line for people and one JSON object for machines.
#pragma once

#include <optional>
#include <string>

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
  StageSeconds seconds = {};
  // Seconds of the modeling tool's apply (`zhost thicken --front tool`).
  std::optional<double> applySeconds;
  // Set for `zhost drag`.
  std::optional<DragFigures> drag;
};

// "in.obj: 289 points, 252 polygons -> out.obj: 578 points, 568 polygons in 0.052 s (load 0.004,
// convert 0.010, thicken 0.020, write back 0.008, save 0.006)", with a line end. An apply of the
// tool adds "; tool applied in 0.031 s", a drag
// "; drag of 30 steps to offset 7.5, 0.002 s per step"; a cancelled drag reads "in.obj: 289
// points, 252 polygons; drag of 30 steps cancelled by escape: the object is unchanged, nothing
// written".
std::string FormatSummaryLine(const ThickenSummary& summary, const std::string& input, const std::string& output);

// {"input":{"points":..,"polygons":..},"output":{...},"seconds":{"load":..,"convert":..,"thicken":..,
// "write_back":..,"save":..,"total":..}} on one line, with a line end. An apply of the tool adds
// "apply_seconds":.. and a drag
// "drag":{"steps":..,"offset":..,"step_seconds":..,"cancelled":false|true} at the end; a cancelled
// drag's output counts are those of the unchanged input.
std::string FormatSummaryJson(const ThickenSummary& summary);

} // namespace zhost
