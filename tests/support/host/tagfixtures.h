// Fixture builders for the tags a polygon object carries into mesh maps: each puts one tag of its
// kind last on the object's tag list and fills it from a small value function, so a test reads the
// expected values back from the tag (or the function) instead of spelling them out. The "all kinds"
// object carries one tag of every kind, with the pose morph reached through its document.
#pragma once

#include <functional>
#include <vector>

#include "support/host/hostfixtures.h"

namespace testsupport
{

// A value per point.
using PointScalar = std::function<Float32(Int32 point)>;
using PointVector = std::function<Vector(Int32 point)>;
using PointColor = std::function<ColorA32(Int32 point)>;
// A value per polygon corner (corner 0..3 = a, b, c, d; point is the corner's point).
using CornerVector = std::function<Vector(Int32 polygon, Int32 corner, Int32 point)>;
using CornerColor = std::function<ColorA32(Int32 polygon, Int32 corner, Int32 point)>;
// A value per polygon side (side 0..3 = a-b, b-c, c-d, d-a).
using SideScalar = std::function<Float32(Int32 polygon, Int32 side)>;

// A UVW tag (one UVWStruct per polygon) holding value at every corner.
VariableTag* AddUVWTag(PolygonObject* object, const CornerVector& value);

// A UVW tag holding each corner's point position (x, z, 0), with the polygons from seamPolygon on
// shifted by 10 in u: points shared by polygons on both sides of the seam get two values.
VariableTag* AddSeamUVWTag(PolygonObject* object, Int32 seamPolygon);

// A normal tag (one NormalStruct per polygon) holding value at every corner.
VariableTag* AddNormalTag(PolygonObject* object, const CornerVector& value);

// A normal tag holding (0, 1, 0) at every corner: every vertex's normals agree.
VariableTag* AddUpNormalTag(PolygonObject* object);

// A vertex colour tag storing one colour per point.
VariableTag* AddPointColorTag(PolygonObject* object, const PointColor& value);

// A vertex colour tag storing four colours per polygon (one per corner).
VariableTag* AddCornerColorTag(PolygonObject* object, const CornerColor& value);

// A vertex map tag (one Float32 per point).
VariableTag* AddVertexMapTag(PolygonObject* object, const PointScalar& value);

// A soft selection tag (one Float32 per point); withData false leaves it without data.
VariableTag* AddSoftSelectionTag(PolygonObject* object, const PointScalar& value, Bool withData = true);

// A stick texture tag (one Vector per point).
VariableTag* AddStickTextureTag(PolygonObject* object, const PointVector& value);

// A joint weights tag of joints joints; every joint in usedJoints gets weight(point) + joint at
// every point (so joints differ), the others stay without weights.
WeightTag* AddJointWeightTag(PolygonObject* object, Int32 joints, const std::vector<Int32>& usedJoints,
                             const PointScalar& weight);

// A subdivision weights tag sized to the object with the given point and side weights.
SubdivisionWeightTag* AddSubdivisionWeightTag(PolygonObject* object, const PointScalar& pointWeight,
                                              const SideScalar& sideWeight);

// A selection tag of type (Tpointselection, Tedgeselection, Tpolygonselection) selecting indices.
SelectionTag* AddSelectionTag(PolygonObject* object, Int32 type, const std::vector<Int32>& indices);

// A polygon selection tag selecting polygons.
SelectionTag* AddPolygonSelectionTag(PolygonObject* object, const std::vector<Int32>& polygons);

// What one morph of a pose morph tag holds for its target object.
struct PoseMorphContent
{
  Bool points = true;                  // a point position per point
  Int32 uvSets = 1;                    // UV sets of the object's polygon count
  Int32 vertexMaps = 1;                // vertex maps of the object's point count
  Int32 weightMapJoints = 2;           // joints of the one weight map (0: no weight map)
  std::vector<Int32> usedJoints = {1}; // joints of the weight map that carry weights
  // Container switches of the tag: points, maps and UV sets carried at all.
  Bool usePoints = true;
  Bool useMaps = true;
  Bool useUVs = true;
};

// Container ids of a pose morph tag: carry points, vertex and weight maps, UV sets.
inline constexpr Int32 POSEMORPHTAG_USEPOINTS = 1017;
inline constexpr Int32 POSEMORPHTAG_USEMAPS = 1018;
inline constexpr Int32 POSEMORPHTAG_USEUVS = 1023;

// A pose morph tag on holder with one morph whose one node deforms target with content. Values:
// point i = position of point i + (0, 1 + i, 0); UV set s polygon p corner k = (p, k, s) / 10 (w 0);
// vertex map m point i = 0.1 * (i + 1) + m; weight map joint j point i = 0.01 * (i + 1) + j.
PoseMorphTag* AddPoseMorphTag(BaseObject* holder, PolygonObject* target, const PoseMorphContent& content);

// Moves object into doc as its last top-level object; the document owns it afterwards.
PolygonObject* InsertIntoDocument(BaseDocument* doc, HostPtr<PolygonObject> object);

// An object of every carried kind inside a document.
struct AllKindsObject
{
  HostPtr<BaseDocument> doc;
  PolygonObject* object = nullptr; // owned by doc
};

// Eight points of a 3 x 1 quad strip plus a triangle and a five-point n-gon beside it (polygons:
// quads 0..2, triangle 3, n-gon members from 4), inside a document, with in this tag order: a UVW
// tag with a seam at polygon 1, a normal tag with a normal per polygon, a per-point and a per-corner
// vertex colour tag, a vertex map, a soft selection, joint weights (joints 0 and 2 of 3 used),
// subdivision weights, a stick texture, a polygon selection tag (polygons 0 and 3) and a pose morph
// tag on the object targeting it (default content). Every value differs from point to point.
AllKindsObject MakeAllKindsObject();

} // namespace testsupport
