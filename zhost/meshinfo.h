// A readable account of a polygon object: counts and its tags with their kinds and sizes.
#pragma once

#include <string>

#include "veriri/polygonobject.h"

namespace zhost
{

// The first line "name: P points, Q polygons, N n-gons", then one indented line per tag in tag
// order: its kind, its name in quotes when it has one, and its size (elements and bytes of a
// per-point or per-polygon tag, selected and total elements of a selection tag).
std::string DescribeMesh(const PolygonObject& object, const std::string& name);

// The kind of a tag type for people ("uvw", "polygon selection", ..., "tag 12345" when unknown).
std::string TagKindName(const BaseTag& tag);

} // namespace zhost
