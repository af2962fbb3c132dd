// Cutting n-gons by the plane sweep (redov/geom/planetriangulation.h), per corner, at 100K and 1M
// corners: a sawtooth lying along an axis and turned 10 and 45 degrees, a comb turned 45 degrees, a
// double spiral; and a plate of 2,500 and 10,000 square holes, per corner. The cut is serial.
// `bench_ngon_cut --write-inputs DIR` writes the same shapes for whole runs of zhost instead
// (bench/zhost_ngon.sh): each ring as an OBJ file of one face, the plate of 10,000 holes as a
// document (OBJ has no holes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "meshfile.h"
#include "redov/geom/planetriangulation.h"
#include "veriri/ngonbuilder.h"
#include "veriri/polygonobject.h"

namespace
{
using Ring = std::vector<redov::PlanePoint>;

// The ring turned by degrees about the origin.
Ring Turned(Ring ring, double degrees)
{
  const double c = std::cos(degrees * M_PI / 180.0);
  const double s = std::sin(degrees * M_PI / 180.0);
  for (redov::PlanePoint& p : ring)
    p = redov::PlanePoint{c * p.x - s * p.y, s * p.x + c * p.y};
  return ring;
}

// A sawtooth of corners corners: a base from (0, 0) to (corners - 3, 0), then back along a zigzag of
// heights 2 and 1 at every whole x.
Ring Sawtooth(int corners)
{
  Ring ring = {{0, 0}, {double(corners - 3), 0}};
  for (int x = corners - 3; x >= 0; --x)
    ring.push_back({double(x), x % 2 == 0 ? 2.0 : 1.0});
  return ring;
}

// A comb of about corners corners: teeth 10 high and 1 wide standing on a bar.
Ring Comb(int corners)
{
  const int teeth = corners / 4;
  Ring ring = {{0, 0}, {2.0 * teeth, 0}};
  for (int i = teeth - 1; i >= 0; --i)
  {
    for (const redov::PlanePoint& p : {redov::PlanePoint{2.0 * i + 2, 10}, redov::PlanePoint{2.0 * i + 1, 10},
                                       redov::PlanePoint{2.0 * i + 1, 1}, redov::PlanePoint{2.0 * i, 1}})
      ring.push_back(p);
  }
  return ring;
}

// Two arms of corners / 2 points each winding out from the centre side by side, 100 points a turn,
// joined at both ends, counter-clockwise.
Ring DoubleSpiral(int corners)
{
  const int armPoints = corners / 2;
  Ring inner;
  Ring outer;
  for (int i = 0; i < armPoints; ++i)
  {
    const double t = 2.0 * M_PI * i / 100.0;
    inner.push_back({(1.0 + t) * std::cos(t), (1.0 + t) * std::sin(t)});
    outer.push_back({(1.5 + t) * std::cos(t), (1.5 + t) * std::sin(t)});
  }
  Ring ring(outer.begin(), outer.end());
  ring.insert(ring.end(), inner.rbegin(), inner.rend());
  return ring;
}

// A square plate with holes square holes of side 1, a cell apart: its outline, then the holes.
std::vector<Ring> Plate(int holes)
{
  const int across = int(std::lround(std::sqrt(double(holes))));
  const double side = 2.0 * across + 1.0;
  std::vector<Ring> rings = {{{0, 0}, {side, 0}, {side, side}, {0, side}}};
  for (int y = 0; y < across; ++y)
  {
    for (int x = 0; x < across; ++x)
    {
      const double left = 2.0 * x + 1.0;
      const double bottom = 2.0 * y + 1.0;
      rings.push_back({{left, bottom}, {left, bottom + 1}, {left + 1, bottom + 1}, {left + 1, bottom}});
    }
  }
  return rings;
}

// The rings of one shape at a size (corners, or holes for the plate).
std::vector<Ring> Shape(int shape, int size)
{
  switch (shape)
  {
    case 0: return {Sawtooth(size)};
    case 1: return {Turned(Sawtooth(size), 10)};
    case 2: return {Turned(Sawtooth(size), 45)};
    case 3: return {Turned(Comb(size), 45)};
    case 4: return {DoubleSpiral(size)};
    default: return Plate(size);
  }
}

const char* const kShapeNames[] = {"sawtooth", "sawtooth-10", "sawtooth-45", "comb-45", "double-spiral", "holes"};

void BM_CutNgon(benchmark::State& state)
{
  const std::vector<Ring> rings = Shape(int(state.range(0)), int(state.range(1)));
  std::vector<redov::PlanePoint> points;
  std::vector<Int32> sizes;
  for (const Ring& ring : rings)
  {
    points.insert(points.end(), ring.begin(), ring.end());
    sizes.push_back(Int32(ring.size()));
  }
  redov::BaseArray<Int32> triangles;
  for (auto _ : state)
  {
    triangles.Reset();
    benchsupport::Require(redov::TriangulatePlaneRings(points.data(), sizes.data(), Int32(sizes.size()), triangles));
  }
  state.SetLabel(kShapeNames[state.range(0)]);
  state.counters["per_corner"] = benchmark::Counter(static_cast<double>(state.iterations()) * points.size(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CutNgon)
  ->ArgsProduct({{0, 1, 2, 3, 4}, {100003, 1000003}})
  ->Args({5, 2500})
  ->Args({5, 10000})
  ->Unit(benchmark::kMillisecond);

// Writes ring as an OBJ file of one face in the xy plane.
void WriteRingObj(const Ring& ring, const std::string& path)
{
  std::ofstream file(path);
  char line[96];
  for (const redov::PlanePoint& p : ring)
  {
    std::snprintf(line, sizeof(line), "v %.17g %.17g 0\n", p.x, p.y);
    file << line;
  }
  file << "f";
  for (std::size_t i = 1; i <= ring.size(); ++i)
    file << ' ' << i;
  file << '\n';
  if (!file)
    benchsupport::Require(redov::Result<void>(redov::UnknownError("cannot write " + path)));
}

// Writes the rings as a document holding one polygon object of one n-gon with holes.
void WriteNgonDocument(const std::vector<Ring>& rings, const std::string& path)
{
  zhost::PolygonObjectPtr object(PolygonObject::Alloc(0, 0));
  Int32 pointCount = 0;
  for (const Ring& ring : rings)
    pointCount += Int32(ring.size());
  if (!object || !object->ResizeObject(pointCount, 0))
    benchsupport::Require(redov::Result<void>(redov::OutOfMemoryError()));
  Vector* points = object->GetPointW();
  NgonOutlineList ngons;
  benchsupport::Require(ngons.Resize(1));
  Int32 next = 0;
  for (const Ring& ring : rings)
  {
    redov::BaseArray<Int32>& outline = benchsupport::Require(ngons[0].Append());
    for (const redov::PlanePoint& p : ring)
    {
      points[next] = Vector(p.x, p.y, 0.0);
      benchsupport::Require(outline.Append(next++));
    }
  }
  redov::BaseArray<Int32> firstPolygons;
  benchsupport::Require(AddNgonsFromOutlines(object.get(), ngons, firstPolygons));
  benchsupport::Require(zhost::WriteMeshFile(*object, path));
}

// Writes the inputs of bench/zhost_ngon.sh into folder.
int WriteInputs(const std::string& folder)
{
  for (int shape = 0; shape < 5; ++shape)
  {
    for (int corners : {100003, 1000003})
      WriteRingObj(Shape(shape, corners)[0],
                   folder + "/" + kShapeNames[shape] + "-" + std::to_string(corners) + ".obj");
  }
  WriteNgonDocument(Shape(5, 10000), folder + "/holes-10000.vdoc");
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0)
    return WriteInputs(argv[2]);
  return benchsupport::RunKeepingFreedMemory(argc, argv);
}
