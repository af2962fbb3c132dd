// Example meshes drawn as OBJ text. Sizes suit the generator's default offset of 25 units.
#include "examples.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

namespace zhost
{
namespace
{
// One face corner: 1-based point and texture coordinate numbers.
struct SketchCorner
{
  int point = 0;
  int uv = 0;
};

// OBJ text built record by record.
class ObjSketch
{
public:
  explicit ObjSketch(const std::string& name) { _text = "o " + name + "\n"; }

  // Appends a point; its 1-based number.
  int Point(double x, double y, double z)
  {
    _text += "v ";
    Numbers({x, y, z});
    return ++_points;
  }
  // Appends a texture coordinate; its 1-based number.
  int Uv(double u, double v)
  {
    _text += "vt ";
    Numbers({u, v});
    return ++_uvs;
  }
  // Lists the following faces under the groups (space-separated names; "" for none).
  void Group(const std::string& names)
  {
    if (names == _group)
      return;
    _group = names;
    _text += "g " + names + "\n";
  }
  // Appends a face through the corners, counter-clockwise seen from its front.
  void Face(std::initializer_list<SketchCorner> corners)
  {
    _text += 'f';
    for (const SketchCorner& corner : corners)
      _text += ' ' + std::to_string(corner.point) + '/' + std::to_string(corner.uv);
    _text += '\n';
  }
  void Face(const std::vector<SketchCorner>& corners)
  {
    _text += 'f';
    for (const SketchCorner& corner : corners)
      _text += ' ' + std::to_string(corner.point) + '/' + std::to_string(corner.uv);
    _text += '\n';
  }
  const std::string& Text() const { return _text; }

private:
  // Appends numbers rounded to 4 decimals, then the line end.
  void Numbers(std::initializer_list<double> values)
  {
    bool first = true;
    for (double value : values)
    {
      char digits[32];
      const double rounded = std::round(value * 1e4) / 1e4;
      const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), rounded == 0.0 ? 0.0 : rounded);
      if (!first)
        _text += ' ';
      _text.append(digits, end.ptr);
      first = false;
    }
    _text += '\n';
  }

  std::string _text;
  std::string _group;
  int _points = 0;
  int _uvs = 0;
};

// Height of the wavy surfaces at (x, y).
double Wave(double x, double y, double amplitude) { return amplitude * std::sin(x / 60.0) * std::cos(y / 80.0); }

// A 16 x 16 quad sheet, 400 units wide, waving in z; a 2 x 2 hole right of centre; the left and
// right halves are separate UV islands, so the middle column line is a UV seam; groups "left",
// "right" and "border" (the outer ring of quads, also in its half).
std::string MakeSheet()
{
  constexpr int cells = 16;
  constexpr double size = 400.0;
  ObjSketch sketch("sheet");
  auto pointAt = [&](int i, int j) { return 1 + j * (cells + 1) + i; };
  for (int j = 0; j <= cells; ++j)
  {
    for (int i = 0; i <= cells; ++i)
    {
      const double x = (i / double(cells) - 0.5) * size;
      const double y = (j / double(cells) - 0.5) * size;
      sketch.Point(x, y, Wave(x, y, 20.0));
    }
  }
  // Island of each half: the right half's u is moved by 0.05, so column line 8 carries two values.
  auto uvAt = [&](int i, int j, bool right) {
    return sketch.Uv(i / double(cells) * 0.9 + (right ? 0.1 : 0.0), j / double(cells));
  };
  for (int j = 0; j < cells; ++j)
  {
    for (int i = 0; i < cells; ++i)
    {
      if ((i == 10 || i == 11) && (j == 7 || j == 8))
        continue;
      const bool right = i >= cells / 2;
      const bool border = i == 0 || j == 0 || i == cells - 1 || j == cells - 1;
      sketch.Group(std::string(right ? "right" : "left") + (border ? " border" : ""));
      sketch.Face({{pointAt(i, j), uvAt(i, j, right)},
                   {pointAt(i + 1, j), uvAt(i + 1, j, right)},
                   {pointAt(i + 1, j + 1), uvAt(i + 1, j + 1, right)},
                   {pointAt(i, j + 1), uvAt(i, j + 1, right)}});
    }
  }
  return sketch.Text();
}

// A closed hexagonal prism (radius 100, height 160) with two rings of side quads and hexagon
// n-gons at both ends, every face facing outward; groups "top", "bottom", "sides"; the sides are
// unrolled into one UV strip (seam where it closes) and the ends mapped from above.
std::string MakePrism()
{
  constexpr int sides = 6;
  constexpr double radius = 100.0;
  const double heights[3] = {-80.0, 0.0, 80.0};
  ObjSketch sketch("prism");
  auto pointAt = [&](int ring, int k) { return 1 + ring * sides + (k % sides); };
  for (double z : heights)
  {
    for (int k = 0; k < sides; ++k)
    {
      const double angle = 2.0 * std::numbers::pi * k / sides;
      sketch.Point(radius * std::cos(angle), radius * std::sin(angle), z);
    }
  }
  sketch.Group("sides");
  for (int ring = 0; ring < 2; ++ring)
  {
    for (int k = 0; k < sides; ++k)
    {
      const double u0 = k / double(sides);
      const double u1 = (k + 1) / double(sides);
      sketch.Face({{pointAt(ring, k), sketch.Uv(u0, ring * 0.25)},
                   {pointAt(ring, k + 1), sketch.Uv(u1, ring * 0.25)},
                   {pointAt(ring + 1, k + 1), sketch.Uv(u1, (ring + 1) * 0.25)},
                   {pointAt(ring + 1, k), sketch.Uv(u0, (ring + 1) * 0.25)}});
    }
  }
  auto endUv = [&](int k, double centreU) {
    const double angle = 2.0 * std::numbers::pi * k / sides;
    return sketch.Uv(centreU + 0.2 * std::cos(angle), 0.75 + 0.2 * std::sin(angle));
  };
  std::vector<SketchCorner> top;
  std::vector<SketchCorner> bottom;
  for (int k = 0; k < sides; ++k)
    top.push_back({pointAt(2, k), endUv(k, 0.25)});
  for (int k = sides - 1; k >= 0; --k)
    bottom.push_back({pointAt(0, k), endUv(k, 0.75)});
  sketch.Group("top");
  sketch.Face(top);
  sketch.Group("bottom");
  sketch.Face(bottom);
  return sketch.Text();
}

// An open tube (radius 80, height 200) of 24 segments and 6 rings, faces outward; u runs once
// around, so the closing column is a UV seam (u 1 against u 0); group "band" holds the two middle
// rings.
std::string MakeTube()
{
  constexpr int segments = 24;
  constexpr int rings = 6;
  constexpr double radius = 80.0;
  constexpr double height = 200.0;
  ObjSketch sketch("tube");
  auto pointAt = [&](int ring, int k) { return 1 + ring * segments + (k % segments); };
  for (int ring = 0; ring <= rings; ++ring)
  {
    for (int k = 0; k < segments; ++k)
    {
      const double angle = 2.0 * std::numbers::pi * k / segments;
      sketch.Point(radius * std::cos(angle), radius * std::sin(angle), ring * height / rings - height / 2.0);
    }
  }
  for (int ring = 0; ring <= rings; ++ring)
  {
    for (int k = 0; k <= segments; ++k)
      sketch.Uv(k / double(segments), ring / double(rings));
  }
  auto uvAt = [&](int ring, int k) { return 1 + ring * (segments + 1) + k; };
  for (int ring = 0; ring < rings; ++ring)
  {
    sketch.Group(ring == 2 || ring == 3 ? "band" : "");
    for (int k = 0; k < segments; ++k)
    {
      sketch.Face({{pointAt(ring, k), uvAt(ring, k)},
                   {pointAt(ring, k + 1), uvAt(ring, k + 1)},
                   {pointAt(ring + 1, k + 1), uvAt(ring + 1, k + 1)},
                   {pointAt(ring + 1, k), uvAt(ring + 1, k)}});
    }
  }
  return sketch.Text();
}

// The order 0, 1, ..., count - 1, shuffled by a generator seeded with seed unless seed is 0
// (Fisher-Yates on a fixed generator, so a seed gives the same order everywhere).
std::vector<int> DrawOrder(int count, unsigned seed)
{
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  if (seed == 0)
    return order;
  std::mt19937 generator(seed);
  for (int k = count - 1; k > 0; --k)
    std::swap(order[static_cast<std::size_t>(k)], order[generator() % static_cast<unsigned>(k + 1)]);
  return order;
}

// Islands of the grid's UV map along one side: the number of tiles a grid line of cells lies in, and
// the place of grid line i (of cells lines) in that map.
struct GridIslands
{
  int islands = 1;
  int cells = 1;

  // The tile of cell c.
  int TileOfCell(int c) const { return static_cast<int>(static_cast<long long>(c) * islands / cells); }
  // The tile line i counts as its own: that of the cell after it (the last cell's for the far edge).
  int HomeTile(int i) const { return TileOfCell(std::min(i, cells - 1)); }
  // The coordinate of line i in the island of tile: the line's place across the whole grid, shrunk
  // towards the tile's start so that neighbouring islands keep a gap (one island: i / cells).
  double Coordinate(int i, int tile) const
  {
    const double across = i / double(cells) * islands;
    return islands == 1 ? i / double(cells) : (tile + 0.9 * (across - tile)) / islands;
  }
};

// A wavy grid of the quads GetGridShape(quads) gives, 10 units apart, with UVs over the unit square cut into
// uvIslands x uvIslands islands (1: one UV per point); points (each with the UV of its own island)
// and faces written in the order drawn from shuffleSeed. A point on an island's edge gets one more
// UV per further island it touches, written after the points in point order.
std::string MakeGrid(int quads, unsigned shuffleSeed, int uvIslands)
{
  const GridShape shape = GetGridShape(quads);
  const int columns = shape.columns;
  const int rows = shape.rows;
  const int pointCount = (rows + 1) * (columns + 1);
  const GridIslands across{uvIslands, columns};
  const GridIslands down{uvIslands, rows};
  ObjSketch sketch("grid");
  std::vector<int> number(static_cast<std::size_t>(pointCount)); // per grid point: its 1-based number
  std::vector<int> uvNumber(static_cast<std::size_t>(pointCount)); // per grid point: its own island's UV
  const std::vector<int> pointOrder = DrawOrder(pointCount, shuffleSeed);
  for (const int at : pointOrder)
  {
    const int i = at % (columns + 1);
    const int j = at / (columns + 1);
    const double x = i * 10.0;
    const double y = j * 10.0;
    number[static_cast<std::size_t>(at)] = sketch.Point(x, y, Wave(x, y, 30.0));
    uvNumber[static_cast<std::size_t>(at)] = sketch.Uv(across.Coordinate(i, across.HomeTile(i)),
                                                        down.Coordinate(j, down.HomeTile(j)));
  }
  // Per grid point, the UVs in the islands of the cells before it: left (0), below (1), both (2).
  std::vector<int> seamUv(uvIslands == 1 ? 0 : static_cast<std::size_t>(pointCount) * 3);
  for (const int at : pointOrder)
  {
    if (uvIslands == 1)
      break;
    const int i = at % (columns + 1);
    const int j = at / (columns + 1);
    const int leftTile = i > 0 ? across.TileOfCell(i - 1) : across.HomeTile(i);
    const int lowerTile = j > 0 ? down.TileOfCell(j - 1) : down.HomeTile(j);
    const bool leftSeam = leftTile != across.HomeTile(i);
    const bool lowerSeam = lowerTile != down.HomeTile(j);
    int* seams = &seamUv[static_cast<std::size_t>(at) * 3];
    if (leftSeam)
      seams[0] = sketch.Uv(across.Coordinate(i, leftTile), down.Coordinate(j, down.HomeTile(j)));
    if (lowerSeam)
      seams[1] = sketch.Uv(across.Coordinate(i, across.HomeTile(i)), down.Coordinate(j, lowerTile));
    if (leftSeam && lowerSeam)
      seams[2] = sketch.Uv(across.Coordinate(i, leftTile), down.Coordinate(j, lowerTile));
  }
  // The corner of cell (ci, cj) at grid point (i, j): the point and its UV in the cell's island.
  auto corner = [&](int ci, int cj, int i, int j) {
    const std::size_t at = static_cast<std::size_t>(j * (columns + 1) + i);
    const bool left = uvIslands > 1 && across.TileOfCell(ci) != across.HomeTile(i);
    const bool lower = uvIslands > 1 && down.TileOfCell(cj) != down.HomeTile(j);
    const int uv = left || lower ? seamUv[at * 3 + (left && lower ? 2 : (left ? 0 : 1))] : uvNumber[at];
    return SketchCorner{number[at], uv};
  };
  // The faces draw from a seed of their own, so that they do not repeat the points' order; without a
  // seed both stay in rows.
  for (const int face : DrawOrder(rows * columns, shuffleSeed == 0 ? 0 : shuffleSeed + 1))
  {
    const int i = face % columns;
    const int j = face / columns;
    sketch.Face({corner(i, j, i, j), corner(i, j, i + 1, j), corner(i, j, i + 1, j + 1), corner(i, j, i, j + 1)});
  }
  return sketch.Text();
}
} // namespace

std::vector<std::string> ExampleNameList() { return {"sheet", "prism", "tube", "grid"}; }

GridShape GetGridShape(int quads)
{
  const long long asked = std::max(1, quads);
  GridShape best;
  long long bestMade = 0;
  // Each count of columns up to the side of a square of the quads asked, with the rows that hold them.
  for (long long columns = 1; (columns - 1) * (columns - 1) < asked; ++columns)
  {
    const long long rows = (asked + columns - 1) / columns;
    const GridShape shape{static_cast<int>(std::min(columns, rows)), static_cast<int>(std::max(columns, rows))};
    const long long made = columns * rows;
    if (shape.rows > 2 * shape.columns)
      continue;
    // Fewer quads first, then the squarer grid.
    if (bestMade == 0 || made < bestMade || (made == bestMade && shape.rows - shape.columns < best.rows - best.columns))
    {
      best = shape;
      bestMade = made;
    }
  }
  return best;
}

std::string ExampleNames()
{
  std::string names;
  for (const std::string& name : ExampleNameList())
    names += (names.empty() ? "" : ", ") + name;
  return names;
}

redov::Result<std::string> MakeExampleText(const std::string& name, int quads, unsigned shuffleSeed, int uvIslands)
{
  if (name == "sheet")
    return MakeSheet();
  if (name == "prism")
    return MakePrism();
  if (name == "tube")
    return MakeTube();
  if (name == "grid")
    return MakeGrid(quads, shuffleSeed, uvIslands);
  return redov::IllegalArgumentError("unknown example '" + name + "' (expected " + ExampleNames() + ")");
}

} // namespace zhost
