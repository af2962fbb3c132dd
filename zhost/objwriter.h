// Writes a polygon object as Wavefront OBJ text.
//
// Points become `v` records; each polygon becomes a face, except that the members of an n-gon
// with one outline are written once, as one face along that outline (an n-gon with holes, which
// OBJ cannot express, is written as its member polygons). A UVW tag gives `vt` and a normal tag
// `vn` indices per corner (equal values at one point are written once; a face gets normals only when
// every corner carries one, as a zero normal stands for none); polygon-selection tags
// become groups (`g`), written whenever the set of groups changes from one face to the next.
//
// Names: the object's name (`o`) and each group name are written as one word, so that each reads
// back as one name whether a reader takes the rest of the line or splits it at blanks: every
// control character (line ends, tab), space, '#' (a comment) and backslash (a line continuation)
// becomes '_'. Names that differ only there are written alike (and read back as one group). A
// group without a name is written "groupN", N its place among the groups.
//
// The text is formatted in parallel chunks on the platform's job system and handed to its
// destination in order: it is the same whatever the thread count.
//
// Numbers: a point coordinate is written in the shortest text that reads back to the same double;
// a texture coordinate or normal component that a Float32 holds exactly (the mesh kernel stores
// them so) in the shortest text that reads back to that Float32, any other in the double's. A zero
// of either sign is written "0".
#pragma once

#include <string>

#include "progress.h"
#include "redov/core/result.h"
#include "veriri/polygonobject.h"

namespace zhost
{

// The OBJ text of object. Refuses what the reader would refuse, judged on the values it writes:
// fails with "point N would not read back (not a finite number)", "texture coordinate N" or "normal
// N would not read back (not a number a 32-bit float can hold)" or "face N would not read back
// (reason)" (N counts from 1 in the text; reason as the reader gives it for a face it cannot cut into
// polygons), and when memory runs out.
redov::Result<std::string> WriteObjText(PolygonObject& object, const ProgressCallback& progress = {});

// Writes object to path through a temporary file renamed at the end, so path is either the whole
// new file or as it was; fails with "path: cannot write (reason)", or as WriteObjText does with
// "path: " before the message.
redov::Result<void> WriteObjFile(PolygonObject& object, const std::string& path, const ProgressCallback& progress = {});

} // namespace zhost
