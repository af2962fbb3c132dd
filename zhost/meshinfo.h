// A readable account of a polygon object: counts and its tags with their kinds and sizes.
#pragma once

#include <string>

#include "veriri/polygonobject.h"

namespace zhost
{

// "P points, F faces (N n-gons), Q polygons" ("1 point", "1 face" ... for one): the faces as an OBJ
// file holds them (an n-gon one face, or its pieces when it has holes) and the polygons the object
// holds, an n-gon's pieces each one.
std::string DescribeCounts(const PolygonObject& object);

// The first line "name: " and the counts of DescribeCounts, then one indented line per tag in tag
// order: its kind, its name in quotes when it has one, and its size (elements and bytes of a
// per-point or per-polygon tag, selected and total elements of a selection tag). The file's name
// and the tags' names are shown as Printable shows them.
std::string DescribeMesh(const PolygonObject& object, const std::string& name);

// The kind of a tag type for people ("uvw", "polygon selection", ..., "tag 12345" when unknown).
std::string TagKindName(const BaseTag& tag);

} // namespace zhost
