// What a polygon object holds that a thickening may change, saved to compare with later.
#pragma once

#include <vector>

#include "veriri.h"

namespace testsupport
{

// One tag as it stands: type, element count and data bytes (a selection tag's selected indices).
struct TagCopy
{
  Int32 type = 0;
  Int32 count = 0;
  std::vector<unsigned char> bytes;
  std::vector<Int32> selected;
  bool operator==(const TagCopy&) const = default;
};

// What a polygon object holds that a thickening may change: points, polygons, n-gon count,
// the seven selection sets and the tags in order.
struct ObjectCopy
{
  std::vector<redov::Vector> points;
  std::vector<std::vector<Int32>> polygons;
  Int32 ngonCount = 0;
  std::vector<std::vector<Int32>> sets;
  std::vector<TagCopy> tags;
  bool operator==(const ObjectCopy&) const = default;
};

// A saved copy of object.
ObjectCopy CopyObject(const PolygonObject& object);

// Selected indices of a set, ascending.
std::vector<Int32> SelectedIndices(const BaseSelect& select);

} // namespace testsupport
