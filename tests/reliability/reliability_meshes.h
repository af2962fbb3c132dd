// What the reliability tests thicken and compare, made through the host and the host program's
// reader only (so that tests linking the module's code and tests loading a module file share it):
// the examples, copies of them, the shapes of results, and the memory the process holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hostobject.h"

namespace reliabilitytest
{

// The example mesh name ("sheet", "prism", "tube") read from the examples folder; null (after a
// test failure) when it cannot be read.
zhost::PolygonObjectPtr ReadExample(const std::string& name);

// The examples sheet, prism and tube in that order; a null entry (after a test failure) for one
// that cannot be read.
std::vector<zhost::PolygonObjectPtr> ReadExamples();

// A copy of object made through the host; null (after a test failure) when it cannot be made.
zhost::PolygonObjectPtr CopyOf(const PolygonObject& object);

// Points and polygons of one polygon object, for comparing results.
struct Shape
{
  std::vector<Vector> points;
  std::vector<Int32> corners;
  friend bool operator==(const Shape&, const Shape&) = default;
};

// The shape of every polygon object at and below object and its followers, depth first.
std::vector<Shape> ShapesOf(const BaseObject* object);

// The shape of every polygon object in the outputs of doc's top-level generators, in tree order.
std::vector<Shape> OutputShapes(const BaseDocument& doc);

// Bytes of memory the process holds now: its live heap under a sanitizer (whose quarantine
// keeps freed blocks resident), else its resident set.
std::size_t CurrentMemoryBytes();

} // namespace reliabilitytest
