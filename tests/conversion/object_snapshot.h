// ObjectSnapshot: everything the way back must restore on a polygon object, read into plain
// containers: points, polygons, n-gon outlines, and every carried tag's values per point and per used
// polygon corner, so that two objects compare under a polygon permutation.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "back_fixture.h"

namespace backtest
{

struct ObjectSnapshot
{
  std::vector<Vector> points;
  std::vector<std::vector<Int32>> polygons;                           // a, b, c, d
  std::set<Outlines> ngons;                                           // every record's outlines
  std::vector<Int32> ngonOf;                                          // per polygon: its n-gon record, or -1
  std::map<std::string, std::vector<std::vector<double>>> perPoint;   // tag kind -> values per point
  std::map<std::string, std::vector<std::vector<double>>> perPolygon; // tag kind -> used corners' values
  std::map<std::string, std::set<Int32>> polygonSets;                 // selected polygons by selection name
};

// Reads object (and the pose morph nodes that target it) into a snapshot.
ObjectSnapshot TakeSnapshot(PolygonObject& object);

// Expects after to equal before with after's polygon k standing for before's polygon order[k]; values
// within tolerance (Float32 storage rounds the Float64 tags). An n-gon carries one value per point at
// its corners, so a corner of an n-gon member may hold the value any member had at that point.
void ExpectSameObject(const ObjectSnapshot& before, const ObjectSnapshot& after, const std::vector<Int32>& order,
                      double tolerance);

// The identity order of count polygons.
std::vector<Int32> Identity(Int32 count);

} // namespace backtest
