// Reads Wavefront OBJ text into a new polygon object.
//
// The text is read strictly (objparse.h): every line is checked, and the first problem in the file
// is reported with its line. Points come from the `v` records; every coordinate is the double
// nearest to its digits. Corners repeated one after the other (the last equal to the first
// included) are merged, the first of them kept with its texture coordinate and normal (ObjFace); a
// face that passes a vertex twice otherwise is refused, and one left with fewer than 3 corners has no
// area and becomes no polygon. A face of 3 or 4 corners becomes one polygon (a triangle
// repeats its third point as the fourth); a larger face becomes an n-gon: member polygons cut
// from its outline plus one n-gon record naming that outline, so it is never split for good.
// Texture coordinates (`vt`) become a UVW tag and normals (`vn`) a normal tag, both per polygon
// corner, when any face names them (corners without one get zeros). Each group (`g`) becomes a
// polygon-selection tag of its name holding the polygons of the faces listed under it; a face
// under several names is in each. The object takes the name of the first `o` record.
//
// Triangles and quads keep their file order; the n-gons' members follow them, in file order.
#pragma once

#include <string>
#include <string_view>

#include "hostobject.h"
#include "progress.h"
#include "redov/core/result.h"

namespace zhost
{

// Reads the OBJ file at path. Fails with "path: problem" for an unreadable file and with
// "path:line: problem" for a line that does not read (a token that is not wholly what its field
// needs, quoted; a face naming a missing vertex, texture coordinate or normal; a face of fewer than
// 3 corners; a face that passes a vertex twice) and, in a text without those, for a face that
// cannot be cut into polygons.
redov::Result<PolygonObjectPtr> ReadObjFile(const std::string& path, const ProgressCallback& progress = {});

// Reads OBJ text as ReadObjFile does; messages name the text as name.
redov::Result<PolygonObjectPtr> ReadObjText(std::string_view text, const std::string& name,
                                            const ProgressCallback& progress = {});

} // namespace zhost
