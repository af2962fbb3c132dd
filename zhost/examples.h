// The example meshes the project makes itself, as OBJ text: an open wavy sheet with a hole and a
// UV seam, a closed hexagonal prism with n-gon ends, an open tube, and a wavy quad grid of any size
// for benchmarks.
#pragma once

#include <string>
#include <vector>

#include "redov/core/result.h"

namespace zhost
{

// The names of the examples: "sheet", "prism", "tube", "grid".
std::vector<std::string> ExampleNameList();

// The names joined for help texts ("sheet, prism, tube, grid").
std::string ExampleNames();

// The OBJ text of the example name; quads sets the grid's size (rounded to a rectangle of about
// that many quads) and a shuffle seed other than 0 writes the grid's points and faces in an order
// drawn from that seed (as exported meshes often come), the same mesh otherwise; uvIslands above 1
// cuts the grid's UV map into that many by that many islands, with UV seams between them. Fails
// with an illegal-argument error for an unknown name.
redov::Result<std::string> MakeExampleText(const std::string& name, int quads, unsigned shuffleSeed = 0,
                                           int uvIslands = 1);

} // namespace zhost
