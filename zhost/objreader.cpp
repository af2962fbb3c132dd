// OBJ reading: the parse fills flat arrays (objparse.h), which then become the polygon object
// with its n-gons, corner tags and group selections.
#include "objreader.h"

#include <algorithm>
#include <vector>

#include "fileio.h"
#include "objparse.h"
#include "redov/core/parallelfor.h"
#include "veriri/ngonbuilder.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
using redov::BaseArray;
using redov::Result;

// A problem with a face found while building the object, named by the face's number.
struct FaceProblem
{
  bool found = false;
  Int face = 0;
  std::string text;
};

// Faces (or points) per task of the parallel loops that build the object.
constexpr Int kFacesPerTask = 1 << 14;

// Where each face went: its first polygon and the number of its polygons.
struct FacePolygons
{
  Int32 first = 0;
  Int32 count = 0;
};

// The corner records of one face, found by point (n-gon members share the outline's points): a
// short face is searched in order, a long one through its corners sorted by point, so that
// finding every member's corners costs what the face's size does.
class FaceCornerLookup
{
public:
  // Prepares the lookup in the corners [begin, end) of content.
  Result<void> Prepare(const ObjContent& content, Int32 begin, Int32 end)
  {
    _corners = &content.corners[begin];
    _count = end - begin;
    _byPoint.Reset();
    if (_count <= kSearchedInOrder)
      return redov::OK;
    RETURN_IF_ERROR(_byPoint.Resize(_count));
    for (Int32 i = 0; i < _count; ++i)
      _byPoint[i] = PointCorner{_corners[i].point, i};
    std::sort(_byPoint.begin(), _byPoint.end());
    return redov::OK;
  }

  // The face's first corner record whose point is point (the first one when none is).
  const ObjCorner& Find(Int32 point) const
  {
    if (_count > kSearchedInOrder)
    {
      const PointCorner* found =
        std::lower_bound(_byPoint.begin(), _byPoint.end(), PointCorner{point, 0});
      return found != _byPoint.end() && found->point == point ? _corners[found->corner] : _corners[0];
    }
    for (Int32 i = 0; i < _count; ++i)
    {
      if (_corners[i].point == point)
        return _corners[i];
    }
    return _corners[0];
  }

private:
  // Faces of up to this many corners are searched in order.
  static constexpr Int32 kSearchedInOrder = 8;
  struct PointCorner
  {
    Int32 point;
    Int32 corner;
    bool operator<(const PointCorner& other) const
    {
      return point != other.point ? point < other.point : corner < other.corner;
    }
  };
  const ObjCorner* _corners = nullptr;
  Int32 _count = 0;
  BaseArray<PointCorner> _byPoint;
};

// The corners that stay of face (ObjFace), in the order of its line: the line's own unless one of
// them is merged away, then copies of those that stay in the caller's scratch.
class KeptCorners
{
public:
  // The corners of face of content (scratch must outlive this).
  KeptCorners(const ObjContent& content, Int face, std::vector<ObjCorner>& scratch)
  {
    const Int begin = face > 0 ? content.faceEnds[face - 1] : 0;
    _corners = &content.corners[begin];
    _count = content.faceEnds[face] - begin;
    if (content.anyRepeatedCorner)
      Merge(scratch);
  }

  Int GetCount() const { return _count; }
  const ObjCorner& operator[](Int i) const { return _corners[i]; }

private:
  // Copies the corners that stay into scratch when one of the line's is merged away.
  void Merge(std::vector<ObjCorner>& scratch);

  const ObjCorner* _corners = nullptr;
  Int _count = 0;
};

void KeptCorners::Merge(std::vector<ObjCorner>& scratch)
{
  const ObjFace merged(_corners, _count);
  if (merged.CountKept() == _count)
    return;
  scratch.clear();
  for (Int i = 0; i < _count; ++i)
  {
    if (merged.Keeps(i))
      scratch.push_back(_corners[i]);
  }
  _corners = scratch.data();
  _count = static_cast<Int>(scratch.size());
}

// The faces that become one triangle or quad: those with 3 or 4 corners once merged.
bool IsPlainFace(Int keptCorners) { return keptCorners >= 3 && keptCorners <= 4; }

// Places the points and the polygons: triangles and quads in file order, then the n-gons; a face
// left with fewer than three corners once merged gets none. A face that cannot be cut is noted in
// problem.
Result<void> BuildPolygons(PolygonObject& object, const ObjContent& content, BaseArray<FacePolygons>& faces,
                           FaceProblem& problem)
{
  Vector* points = object.GetPointW();
  RETURN_IF_ERROR(redov::ParallelForRanges(
    0, content.points.GetCount(),
    [&](Int from, Int to) -> Result<void> {
      std::copy(content.points.GetFirst() + from, content.points.GetFirst() + to, points + from);
      return redov::OK;
    },
    redov::PARALLELFOR_DEFAULT_THREADS, kFacesPerTask));
  RETURN_IF_ERROR(faces.Resize(content.faceEnds.GetCount()));
  CPolygon* polygons = object.GetPolygonW();
  Int32 next = 0;
  std::vector<ObjCorner> scratch;
  for (Int face = 0; face < content.faceEnds.GetCount(); ++face)
  {
    const KeptCorners corner(content, face, scratch);
    const Int count = corner.GetCount();
    faces[face] = FacePolygons{next, 0};
    if (!IsPlainFace(count))
      continue;
    polygons[next] = CPolygon{corner[0].point, corner[1].point, corner[2].point, corner[count - 1].point};
    faces[face] = FacePolygons{next++, 1};
  }
  // The n-gons go in together: one resize of the object for all of them.
  NgonOutlineList ngons;
  BaseArray<Int32> ngonFaces;
  for (Int face = 0; face < content.faceEnds.GetCount(); ++face)
  {
    const KeptCorners corner(content, face, scratch);
    if (corner.GetCount() <= 4)
      continue;
    RETURN_IF_ERROR(ngonFaces.Append(static_cast<Int32>(face)));
    ASSIGN_OR_RETURN(BaseArray<BaseArray<Int32>> & outlines, ngons.Append());
    ASSIGN_OR_RETURN(BaseArray<Int32> & hull, outlines.Append());
    for (Int i = 0; i < corner.GetCount(); ++i)
      RETURN_IF_ERROR(hull.Append(corner[i].point));
  }
  BaseArray<Int32> firstPolygons;
  Int failed = -1;
  const Result<void> added = AddNgonsFromOutlines(&object, ngons, firstPolygons, &failed);
  if (added.IsError())
  {
    // Out of memory while cutting is no fault of the face.
    if (failed < 0 || added.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY))
      return added.GetError();
    String reason = added.GetError().GetMessage();
    const std::size_t colon = reason.find(": ");
    reason = colon == String::npos ? reason : reason.substr(colon + 2);
    problem = FaceProblem{true, ngonFaces[failed], "face cannot be cut into polygons (" + reason + ")"};
    return added.GetError();
  }
  for (Int n = 0; n < ngonFaces.GetCount(); ++n)
  {
    const Int32 end = n + 1 < ngonFaces.GetCount() ? firstPolygons[n + 1] : object.GetPolygonCount();
    faces[ngonFaces[n]] = FacePolygons{firstPolygons[n], end - firstPolygons[n]};
  }
  return redov::OK;
}

// Fills a per-corner tag (UVWStruct or NormalStruct) from the corners' records of kind field, a
// range of faces per task (each face's polygons are its own).
template <typename CORNERS>
Result<void> FillCornerValues(CORNERS* values, const PolygonObject& object, const ObjContent& content,
                              const BaseArray<FacePolygons>& faces, const BaseArray<Vector>& records,
                              Int32 ObjCorner::*field)
{
  auto valueOf = [&](const ObjCorner& corner) {
    const Int32 index = corner.*field;
    return index >= 0 ? records[index] : Vector();
  };
  const CPolygon* polygons = object.GetPolygonR();
  return redov::ParallelForRanges(
    0, faces.GetCount(),
    [&](Int from, Int to) -> Result<void> {
      FaceCornerLookup lookup;
      for (Int face = from, begin = from > 0 ? content.faceEnds[from - 1] : 0; face < to;
           begin = content.faceEnds[face++])
      {
        RETURN_IF_ERROR(lookup.Prepare(content, static_cast<Int32>(begin), content.faceEnds[face]));
        for (Int32 member = 0; member < faces[face].count; ++member)
        {
          const Int32 polygon = faces[face].first + member;
          const CPolygon& p = polygons[polygon];
          CORNERS& corners = values[polygon];
          corners.a = valueOf(lookup.Find(p.a));
          corners.b = valueOf(lookup.Find(p.b));
          corners.c = valueOf(lookup.Find(p.c));
          corners.d = valueOf(lookup.Find(p.d));
        }
      }
      return redov::OK;
    },
    redov::PARALLELFOR_DEFAULT_THREADS, kFacesPerTask);
}

// Appends a per-corner tag of TYPE (Tuvw or Tnormal) filled from records through the corners' field.
template <Int32 TYPE>
Result<void> AddCornerTag(PolygonObject& object, const ObjContent& content, const BaseArray<FacePolygons>& faces,
                          const BaseArray<Vector>& records, Int32 ObjCorner::*field)
{
  BaseTag* tag = BaseTag::Alloc(TYPE, object.GetPolygonCount());
  if (!tag)
    return redov::OutOfMemoryError();
  object.InsertTagLast(tag);
  return FillCornerValues(tag->WritableData<TYPE>(), object, content, faces, records, field);
}

// Appends the UVW and normal tags when any face names texture coordinates or normals.
Result<void> BuildCornerTags(PolygonObject& object, const ObjContent& content, const BaseArray<FacePolygons>& faces)
{
  if (content.anyUv)
    RETURN_IF_ERROR(AddCornerTag<Tuvw>(object, content, faces, content.uvs, &ObjCorner::uv));
  if (content.anyNormal)
    RETURN_IF_ERROR(AddCornerTag<Tnormal>(object, content, faces, content.normals, &ObjCorner::normal));
  return redov::OK;
}

// Appends one polygon-selection tag per group, selecting the polygons of its faces. Faces follow
// one another under one group set in runs (from one `g` record to the next); the polygons of a
// run's triangles and quads are one range, and so are those of its n-gons, which are placed after
// them in the same order. So each run gives each group of its set at most two ranges, and the
// ranges, sorted by group and polygon, are selected in ascending order, each at once: the cost is
// that of the faces, the names of the `g` records and the ranges, however the groups interleave.
Result<void> BuildGroupTags(PolygonObject& object, const ObjContent& content, const BaseArray<FacePolygons>& faces)
{
  std::vector<BaseSelect*> selections;
  for (const std::string& name : content.groupNames)
  {
    BaseTag* tag = BaseTag::Alloc(Tpolygonselection);
    if (!tag)
      return redov::OutOfMemoryError();
    tag->SetName(name);
    object.InsertTagLast(tag);
    selections.push_back(static_cast<SelectionTag*>(tag)->GetBaseSelect());
  }
  struct GroupRange
  {
    Int32 group = 0;
    Int32 first = 0;
    Int32 last = 0;
  };
  BaseArray<GroupRange> ranges;
  std::vector<ObjCorner> scratch;
  // Gives every group of set the polygons first to last (nothing for an empty range).
  auto addRange = [&](Int32 set, Int32 first, Int32 last) -> Result<void> {
    if (first > last)
      return redov::OK;
    for (const Int32 group : content.groupSets[set])
      RETURN_IF_ERROR(ranges.Append(GroupRange{group, first, last}));
    return redov::OK;
  };
  for (Int runStart = 0, runEnd = 0; runStart < faces.GetCount(); runStart = runEnd)
  {
    const Int32 set = content.faceGroupSets[runStart];
    // The run's polygons so far, of its triangles and quads and of its n-gons: first and last.
    Int32 plain[2] = {0, -1};
    Int32 ngons[2] = {0, -1};
    for (runEnd = runStart; runEnd < faces.GetCount() && content.faceGroupSets[runEnd] == set; ++runEnd)
    {
      const FacePolygons& polygons = faces[runEnd];
      if (polygons.count == 0)
        continue;
      Int32* piece = IsPlainFace(KeptCorners(content, runEnd, scratch).GetCount()) ? plain : ngons;
      if (piece[1] + 1 != polygons.first)
      {
        RETURN_IF_ERROR(addRange(set, piece[0], piece[1]));
        piece[0] = polygons.first;
      }
      piece[1] = polygons.first + polygons.count - 1;
    }
    RETURN_IF_ERROR(addRange(set, plain[0], plain[1]));
    RETURN_IF_ERROR(addRange(set, ngons[0], ngons[1]));
  }
  std::sort(ranges.begin(), ranges.end(), [](const GroupRange& a, const GroupRange& b) {
    return a.group != b.group ? a.group < b.group : a.first < b.first;
  });
  for (const GroupRange& range : ranges)
  {
    if (!selections[range.group]->SelectAll(range.first, range.last))
      return redov::OutOfMemoryError();
  }
  return redov::OK;
}

// Makes the polygon object from the parsed content; a problem with a face is noted in problem.
Result<PolygonObjectPtr> BuildObject(const ObjContent& content, const std::string& name, FaceProblem& problem)
{
  Int32 simpleCount = 0;
  std::vector<ObjCorner> scratch;
  for (Int face = 0; face < content.faceEnds.GetCount(); ++face)
    simpleCount += IsPlainFace(KeptCorners(content, face, scratch).GetCount()) ? 1 : 0;
  PolygonObjectPtr object(PolygonObject::Alloc(static_cast<Int32>(content.points.GetCount()), simpleCount));
  if (!object)
    return redov::OutOfMemoryError();
  object->SetName(content.objectName.empty() ? name : content.objectName);
  BaseArray<FacePolygons> faces;
  RETURN_IF_ERROR(BuildPolygons(*object, content, faces, problem));
  RETURN_IF_ERROR(BuildCornerTags(*object, content, faces));
  RETURN_IF_ERROR(BuildGroupTags(*object, content, faces));
  return object;
}

// The file name without folders and extension.
std::string BaseName(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

Result<PolygonObjectPtr> ReadObjText(std::string_view text, const std::string& name, const ProgressCallback& progress)
{
  ObjContent content;
  RETURN_IF_ERROR(ParseObjText(text, name, content, progress));
  FaceProblem problem;
  Result<PolygonObjectPtr> object = BuildObject(content, BaseName(name), problem);
  if (problem.found)
    return redov::IllegalArgumentError(
      redov::FormatString("@:@: @", name, FindObjFaceLine(text, problem.face), problem.text));
  return object;
}

Result<PolygonObjectPtr> ReadObjFile(const std::string& path, const ProgressCallback& progress)
{
  ASSIGN_OR_RETURN(const FileBytes bytes, ReadFileBytes(path));
  return ReadObjText(bytes.View(), path, progress);
}

} // namespace zhost
