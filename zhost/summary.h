// What `zhost thicken` reports: a line for people and one JSON object for machines.
#pragma once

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

// The outcome of one thickening run.
struct ThickenSummary
{
  MeshCounts input;
  MeshCounts output;
  StageSeconds seconds = {};
};

// "in.obj: 289 points, 252 polygons -> out.obj: 578 points, 568 polygons in 0.052 s (load 0.004,
// convert 0.010, thicken 0.020, write back 0.008, save 0.006)", with a line end.
std::string FormatSummaryLine(const ThickenSummary& summary, const std::string& input, const std::string& output);

// {"input":{"points":..,"polygons":..},"output":{...},"seconds":{"load":..,"convert":..,"thicken":..,
// "write_back":..,"save":..,"total":..}} on one line, with a line end.
std::string FormatSummaryJson(const ThickenSummary& summary);

} // namespace zhost
