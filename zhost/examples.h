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

// The columns and rows of quads of a grid example.
struct GridShape
{
  int columns = 1;
  int rows = 1;
};

// The grid made for quads quads: columns by rows, the longer side at most twice the shorter and the
// columns the shorter; exactly quads of them where such a grid has that many, else the fewest above
// quads; of grids alike in count, the squarest. (Below 1, one quad.)
GridShape GetGridShape(int quads);

// The OBJ text of the example name; quads sets the grid's size (the grid GetGridShape gives) and a
// shuffle seed other than 0 writes the grid's points and faces in an order
// drawn from that seed (as exported meshes often come), the same mesh otherwise; uvIslands above 1
// cuts the grid's UV map into that many by that many islands, with UV seams between them. Fails
// with an illegal-argument error for an unknown name.
redov::Result<std::string> MakeExampleText(const std::string& name, int quads, unsigned shuffleSeed = 0,
                                           int uvIslands = 1);

} // namespace zhost
