// OBJ writing: what goes where is decided first in one pass over the object (which corner values get
// a record, which polygons start a face, where group lines go); then the points, the value records
// and the faces are formatted in parallel chunks and handed to the destination in order.
#include "objwriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chunkedtext.h"
#include "fileio.h"
#include "hostobject.h"
#include "objparse.h"
#include "redov/core/countinglayout.h"
#include "redov/core/parallelfor.h"
#include "veriri/ngonbase.h"
#include "veriri/ngonbuilder.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
using redov::BaseArray;
using redov::Result;

// Longest text of one written number: a double's shortest form, or an index.
constexpr std::size_t kNumberBytes = 32;

// Writes value in the shortest text that reads back to the same double (zero of either sign is
// "0"); answers its end. Needs kNumberBytes of room.
char* FormatCoordinate(char* out, Float64 value)
{
  if (value == 0.0)
  {
    *out = '0';
    return out + 1;
  }
  return std::to_chars(out, out + kNumberBytes, value).ptr;
}

// Writes a per-corner value (texture coordinate or normal component) as FormatCoordinate does,
// except that a value a Float32 holds exactly (what the mesh kernel stores them in) is written in
// the shortest text that reads back to that Float32.
char* FormatCornerValue(char* out, Float64 value)
{
  const Float32 narrow = static_cast<Float32>(value);
  if (value == 0.0 || static_cast<Float64>(narrow) != value)
    return FormatCoordinate(out, value);
  return std::to_chars(out, out + kNumberBytes, narrow).ptr;
}

// Writes a 1-based index; answers its end.
char* FormatIndex(char* out, Int32 index) { return std::to_chars(out, out + kNumberBytes, index).ptr; }

// True for a character that cannot stand in a written name: one that ends the line or the name
// (control characters, space), starts a comment ('#') or continues the line (a backslash).
bool BreaksName(char c)
{
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f || c == ' ' || c == '#' || c == '\\';
}

// name as one OBJ name (see the header): each character that BreaksName becomes '_'.
std::string ObjName(std::string_view name)
{
  std::string written(name);
  std::replace_if(written.begin(), written.end(), BreaksName, '_');
  return written;
}

// The point of corner k (0 to 3) of a polygon.
Int32 CornerPoint(const CPolygon& polygon, Int32 corner)
{
  const Int32 points[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  return points[corner];
}

// The value of corner k of a per-corner record.
template <typename CORNERS>
const Vector& CornerValue(const CORNERS& values, Int32 corner)
{
  const Vector* all[4] = {&values.a, &values.b, &values.c, &values.d};
  return *all[corner];
}

// The records of one per-corner tag: which corner's value each record holds (polygon * 4 + corner,
// in writing order) and each corner's record number from 0 (-1: none).
struct CornerRecords
{
  BaseArray<Int32> recordCorners;
  BaseArray<Int32> cornerIndices;
};

// Corner slots (polygon * 4 + corner) per block of the parallel numbering.
constexpr Int kSlotBlock = 16384;
// Point ranges the corner slots are sorted into, at most: each range is walked by one thread.
constexpr Int kMaxPointRanges = 512;

// The corners of a polygon: 3 for a triangle, else 4.
Int32 CornerCount(const CPolygon& polygon) { return polygon.IsTriangle() ? 3 : 4; }

// Numbers the distinct corner values of a per-corner tag: one record per value that differs from
// the last record at its point (values repeated at a point share one record), records numbered in
// corner order. A triangle's fourth corner takes its third's number. With dropZero a zero value (a
// corner without a normal) gets no record.
//
// The rule looks back only at corners of the same point, so the corners are sorted by point range
// (each range keeping its corners in corner order) and every range is walked on its own: each corner
// that starts a record becomes its own owner, each other one takes the owner of the record it
// repeats. The records are then numbered in corner order from per-block counts. The numbers are
// those of one walk over the corners in order, whatever the thread count.
template <typename CORNERS>
Result<void> NumberCornerValues(const CORNERS* values, const PolygonObject& object, bool dropZero,
                                CornerRecords& records)
{
  const CPolygon* polygons = object.GetPolygonR();
  const Int slotCount = Int(object.GetPolygonCount()) * 4;
  const Int pointCount = object.GetPointCount();
  const Int blockCount = (slotCount + kSlotBlock - 1) / kSlotBlock;
  const Int rangeCount = std::max<Int>(1, std::min<Int>(kMaxPointRanges, pointCount / 1024));
  const Int pointsPerRange = std::max<Int>(1, (pointCount + rangeCount - 1) / rangeCount);
  auto isCorner = [polygons](Int slot) { return (slot & 3) < CornerCount(polygons[slot >> 2]); };
  auto pointOf = [polygons](Int slot) { return CornerPoint(polygons[slot >> 2], Int32(slot & 3)); };
  auto rangeOf = [&](Int slot) { return Int(pointOf(slot)) / pointsPerRange; };
  // Runs body(block, from, to) over the blocks of kSlotBlock slots in parallel.
  auto forEachBlock = [blockCount, slotCount](auto&& body) {
    return redov::ParallelFor(
      0, blockCount,
      [&](Int block) -> Result<void> {
        body(block, block * kSlotBlock, std::min(slotCount, (block + 1) * kSlotBlock));
        return redov::OK;
      },
      redov::PARALLELFOR_DEFAULT_THREADS, 1);
  };

  // Where each block's corners of each range go, then the corners sorted by range.
  BaseArray<Int> place;
  RETURN_IF_ERROR(place.Resize(blockCount * rangeCount));
  RETURN_IF_ERROR(forEachBlock([&](Int block, Int from, Int to) {
    Int* counts = &place[block * rangeCount];
    for (Int slot = from; slot < to; ++slot)
    {
      if (isCorner(slot))
        ++counts[rangeOf(slot)];
    }
  }));
  BaseArray<Int> rangeStart;
  RETURN_IF_ERROR(rangeStart.Resize(rangeCount + 1));
  const Int cornerCount = redov::LayOutPerRange(place.GetFirst(), blockCount, rangeCount, rangeStart.GetFirst());
  BaseArray<Int32> sorted;
  RETURN_IF_ERROR(sorted.Resize(cornerCount, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(forEachBlock([&](Int block, Int from, Int to) {
    Int* next = &place[block * rangeCount];
    for (Int slot = from; slot < to; ++slot)
    {
      if (isCorner(slot))
        sorted[next[rangeOf(slot)]++] = Int32(slot);
    }
  }));

  // Each corner's entry in cornerIndices says first who owns its record: the corner itself when it
  // starts one, -2 - owner when it repeats the record of owner, -1 when it has none.
  BaseArray<Int32>& cornerIndices = records.cornerIndices;
  RETURN_IF_ERROR(cornerIndices.Resize(slotCount, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  BaseArray<Int32> lastAtPoint;
  RETURN_IF_ERROR(lastAtPoint.Resize(pointCount, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(redov::ParallelFor(0, rangeCount, [&](Int range) -> Result<void> {
    const Int firstPoint = std::min(pointCount, range * pointsPerRange);
    const Int endPoint = std::min(pointCount, firstPoint + pointsPerRange);
    std::fill(lastAtPoint.GetFirst() + firstPoint, lastAtPoint.GetFirst() + endPoint, -1);
    for (Int k = rangeStart[range]; k < rangeStart[range + 1]; ++k)
    {
      const Int32 slot = sorted[k];
      const Vector& value = CornerValue(values[slot >> 2], slot & 3);
      Int32& last = lastAtPoint[pointOf(slot)];
      if (dropZero && value.IsZero())
        cornerIndices[slot] = -1;
      else if (last < 0 || value != CornerValue(values[last >> 2], last & 3))
        cornerIndices[slot] = last = slot;
      else
        cornerIndices[slot] = -2 - last;
    }
    return redov::OK;
  }, redov::PARALLELFOR_DEFAULT_THREADS, 1));
  sorted.Reset();
  lastAtPoint.Reset();

  // Records numbered in corner order: each block's count, the blocks before it, then the numbers.
  auto startsRecord = [&](Int slot) { return isCorner(slot) && cornerIndices[slot] == slot; };
  BaseArray<Int> blockRecords;
  RETURN_IF_ERROR(blockRecords.Resize(blockCount + 1));
  RETURN_IF_ERROR(forEachBlock([&](Int block, Int from, Int to) {
    Int count = 0;
    for (Int slot = from; slot < to; ++slot)
      count += startsRecord(slot) ? 1 : 0;
    blockRecords[block + 1] = count;
  }));
  for (Int block = 0; block < blockCount; ++block)
    blockRecords[block + 1] += blockRecords[block];
  RETURN_IF_ERROR(records.recordCorners.Resize(blockRecords[blockCount], redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  RETURN_IF_ERROR(forEachBlock([&](Int block, Int from, Int to) {
    Int record = blockRecords[block];
    for (Int slot = from; slot < to; ++slot)
    {
      if (startsRecord(slot))
      {
        cornerIndices[slot] = Int32(record);
        records.recordCorners[record++] = Int32(slot);
      }
    }
  }));
  // The other corners take their owner's number (a triangle's fourth its third's); owners only
  // start records, whose numbers this loop does not change.
  return forEachBlock([&](Int, Int from, Int to) {
    for (Int slot = from; slot < to; ++slot)
    {
      if (!isCorner(slot))
        cornerIndices[slot] = cornerIndices[slot - 1];
      else if (cornerIndices[slot] < -1)
        cornerIndices[slot] = cornerIndices[-2 - cornerIndices[slot]];
    }
  });
}

// Formats the record lines [from, to) of a per-corner tag ("vt u v [w]" without a zero w with
// dropZeroW; "vn x y z"); fails with "what N would not read back (...)" for a value that is not a
// number a Float32 holds.
template <typename CORNERS>
Result<void> FormatCornerRecords(const CORNERS* values, const CornerRecords& records, std::string_view keyword,
                                 const char* what, bool dropZeroW, Int from, Int to, ChunkText& text)
{
  for (Int r = from; r < to; ++r)
  {
    const Int32 corner = records.recordCorners[r];
    const Vector& value = CornerValue(values[corner >> 2], corner & 3);
    if (!IsObjCornerValue(value.x) || !IsObjCornerValue(value.y) || !IsObjCornerValue(value.z))
      return redov::IllegalArgumentError(
        redov::FormatString("@ @ would not read back (not a number a 32-bit float can hold)", what, r + 1));
    char* out = text.Room(keyword.size() + 3 * (kNumberBytes + 1) + 1);
    if (!out)
      return redov::OutOfMemoryError();
    out = std::copy(keyword.begin(), keyword.end(), out);
    *out++ = ' ';
    out = FormatCornerValue(out, value.x);
    *out++ = ' ';
    out = FormatCornerValue(out, value.y);
    if (!dropZeroW || value.z != 0.0)
    {
      *out++ = ' ';
      out = FormatCornerValue(out, value.z);
    }
    *out++ = '\n';
    text.Advance(out);
  }
  return redov::OK;
}

// Formats the point lines [from, to); fails with "point N would not read back (not a finite number)".
Result<void> FormatPoints(const Vector* points, Int from, Int to, ChunkText& text)
{
  for (Int i = from; i < to; ++i)
  {
    const Vector& point = points[i];
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
      return redov::IllegalArgumentError(
        redov::FormatString("point @ would not read back (not a finite number)", i + 1));
    char* out = text.Room(3 * (kNumberBytes + 1) + 2);
    if (!out)
      return redov::OutOfMemoryError();
    *out++ = 'v';
    *out++ = ' ';
    out = FormatCoordinate(out, point.x);
    *out++ = ' ';
    out = FormatCoordinate(out, point.y);
    *out++ = ' ';
    out = FormatCoordinate(out, point.z);
    *out++ = '\n';
    text.Advance(out);
  }
  return redov::OK;
}

// One face corner to write: its polygon and corner (0 to 3).
struct FaceCorner
{
  Int32 polygon = 0;
  Int32 corner = 0;
};

// One face of the text, in writing order: a plain polygon or an n-gon along its outline, and the
// polygon whose groups decide its group line.
struct FaceEntry
{
  // The polygon written, or -1 for an n-gon.
  Int32 polygon = -1;
  // The n-gon written along its one outline, or -1.
  Int32 ngon = -1;
  // The polygon whose groups the face is written under, or -1 when the face follows the last one
  // without a group line (the further members of an n-gon with holes). Ascending over the faces
  // that have one.
  Int32 groupsOf = -1;
};

// The faces of an object in writing order: polygon order, an n-gon at its first member (along its
// outline, or as its members when it has holes, which OBJ cannot express). Each member is written
// once, in the order its record first names it, whatever the record's repeated-edge flags say.
Result<void> ListFaces(PolygonObject& object, BaseArray<FaceEntry>& faces)
{
  NgonBase* ngons = object.GetNgonBase();
  if (ngons)
    ngons->InitMap();
  BaseArray<UChar> ngonListed;
  RETURN_IF_ERROR(ngonListed.Resize(ngons ? ngons->GetCount() : 0));
  const Int32 polygonCount = object.GetPolygonCount();
  BaseArray<UChar> memberListed;
  RETURN_IF_ERROR(memberListed.Resize(ngons ? polygonCount : 0));
  RETURN_IF_ERROR(faces.EnsureCapacity(polygonCount));
  for (Int32 polygon = 0; polygon < polygonCount; ++polygon)
  {
    const Int32 ngon = ngons ? ngons->FindNgon(polygon) : NOTOK;
    if (ngon != NOTOK && ngonListed[ngon])
      continue;
    const FaceEntry first{polygon, -1, polygon};
    if (ngon == NOTOK)
    {
      RETURN_IF_ERROR(faces.Append(first));
      continue;
    }
    ngonListed[ngon] = 1;
    const NgonOutline& record = ngons->GetOutlines()[ngon];
    Int outlineCount = 0;
    for (Int32 i = 0; i < record.count; ++i)
      outlineCount += (record.edges[i] & NGONCODE_OUTLINEEND) ? 1 : 0;
    if (outlineCount == 1)
    {
      RETURN_IF_ERROR(faces.Append(FaceEntry{-1, ngon, first.groupsOf}));
      continue;
    }
    bool firstMember = true;
    for (Int32 i = 0; i < record.count; ++i)
    {
      const Int32 member = NgonCodePolygon(record.edges[i]);
      if (member >= polygonCount || memberListed[member])
        continue;
      memberListed[member] = 1;
      RETURN_IF_ERROR(faces.Append(FaceEntry{member, -1, firstMember ? first.groupsOf : -1}));
      firstMember = false;
    }
  }
  return redov::OK;
}

// The group lines of the faces: which faces start a "g" line and the groups each names.
//
// A face is written under the groups that select the polygon its groupsOf names, and starts a line
// when those differ from the groups of the face before it that has a groupsOf (none before the
// first). These polygons ascend, and a group's selection is a list of polygon ranges, so one sweep
// over the ranges' boundaries in polygon order keeps the groups of the current polygon: a group
// joins or leaves at each boundary of its own, and its membership differs between two polygons
// exactly when an odd number of its boundaries lie after the first, up to the second. The cost is
// that of the faces, the ranges (sorted once) and the lines written, however many groups there are.
class GroupLines
{
public:
  // Finds the lines of faces for the groups' selections of an object of polygonCount polygons.
  Result<void> Find(const BaseArray<FaceEntry>& faces, const BaseArray<const BaseSelect*>& groups, Int32 polygonCount)
  {
    if (groups.IsEmpty())
      return redov::OK;
    BaseArray<Boundary> boundaries;
    RETURN_IF_ERROR(CollectBoundaries(groups, polygonCount, boundaries));
    std::sort(boundaries.begin(), boundaries.end(),
              [](const Boundary& a, const Boundary& b) { return a.polygon < b.polygon; });
    RETURN_IF_ERROR(_lineStart.Resize(faces.GetCount(), redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
    // The groups of the current polygon (unordered), each group's place among them (-1: not one of
    // them), whether it changed an odd number of times since the last face that had a groupsOf, and
    // the groups that changed at all meanwhile.
    BaseArray<Int32> current;
    BaseArray<Int32> placeInCurrent;
    BaseArray<UChar> changedOddly;
    BaseArray<Int32> changed;
    RETURN_IF_ERROR(placeInCurrent.Resize(groups.GetCount()));
    placeInCurrent.Fill(-1);
    RETURN_IF_ERROR(changedOddly.Resize(groups.GetCount()));
    Int next = 0;
    for (Int f = 0; f < faces.GetCount(); ++f)
    {
      _lineStart[f] = -1;
      const Int32 polygon = faces[f].groupsOf;
      if (polygon < 0)
        continue;
      Int oddCount = 0;
      for (; next < boundaries.GetCount() && boundaries[next].polygon <= polygon; ++next)
      {
        const Int32 group = boundaries[next].group;
        RETURN_IF_ERROR(Toggle(group, current, placeInCurrent));
        if (!changedOddly[group])
          RETURN_IF_ERROR(changed.Append(group));
        changedOddly[group] ^= 1;
        oddCount += changedOddly[group] ? 1 : -1;
      }
      for (const Int32 group : changed)
        changedOddly[group] = 0;
      changed.Reset();
      if (oddCount > 0)
        RETURN_IF_ERROR(AddLine(f, current));
    }
    return redov::OK;
  }

  // The groups the line of face f names, in group order, with their count; null when the face
  // starts no line.
  const Int32* GetLine(Int f, Int& count) const
  {
    if (_lineStart.IsEmpty() || _lineStart[f] < 0)
      return nullptr;
    count = _lines[_lineStart[f]];
    return _lines.GetFirst() + _lineStart[f] + 1;
  }

private:
  // Where a group joins or leaves: the first polygon of one of its ranges, or the one after it.
  struct Boundary
  {
    Int32 polygon = 0;
    Int32 group = 0;
  };

  // The boundaries of every group's ranges within the object's polygons.
  static Result<void> CollectBoundaries(const BaseArray<const BaseSelect*>& groups, Int32 polygonCount,
                                        BaseArray<Boundary>& boundaries)
  {
    for (Int32 group = 0; group < groups.GetCount(); ++group)
    {
      Int32 first = 0;
      Int32 last = 0;
      for (Int32 seg = 0; groups[group]->GetRange(seg, polygonCount, &first, &last); ++seg)
      {
        RETURN_IF_ERROR(boundaries.Append(Boundary{first, group}));
        if (last + 1 < polygonCount)
          RETURN_IF_ERROR(boundaries.Append(Boundary{last + 1, group}));
      }
    }
    return redov::OK;
  }

  // Adds group to the current groups, or takes it out when it is one of them.
  static Result<void> Toggle(Int32 group, BaseArray<Int32>& current, BaseArray<Int32>& placeInCurrent)
  {
    const Int32 place = placeInCurrent[group];
    if (place < 0)
    {
      placeInCurrent[group] = static_cast<Int32>(current.GetCount());
      return current.Append(group);
    }
    const Int32 moved = *current.GetLast();
    current[place] = moved;
    placeInCurrent[moved] = place;
    current.Pop();
    placeInCurrent[group] = -1;
    return redov::OK;
  }

  // Records face f's line: the current groups in group order, after their count.
  Result<void> AddLine(Int f, const BaseArray<Int32>& current)
  {
    _lineStart[f] = _lines.GetCount();
    RETURN_IF_ERROR(_lines.Append(static_cast<Int32>(current.GetCount())));
    RETURN_IF_ERROR(_lines.AppendBlock(current.GetFirst(), current.GetCount()));
    std::sort(_lines.end() - current.GetCount(), _lines.end());
    return redov::OK;
  }

  // Per face where its line starts in _lines, or -1; empty when the object has no groups.
  BaseArray<Int> _lineStart;
  // Each line as its group count, then its groups.
  BaseArray<Int32> _lines;
};

// Formats face records with their group lines.
class FaceFormatter
{
public:
  FaceFormatter(PolygonObject& object, const BaseArray<FaceEntry>& faces, const BaseArray<Int32>& uvIndices,
                const BaseArray<Int32>& normalIndices)
    : _points(object.GetPointR()), _pointCount(object.GetPointCount()), _polygons(object.GetPolygonR()),
      _ngons(object.GetNgonBase()), _faces(faces), _uvIndices(uvIndices), _normalIndices(normalIndices)
  {
  }

  // Collects the polygon-selection tags as groups and finds the faces' group lines.
  Result<void> CollectGroups(const PolygonObject& object)
  {
    BaseArray<const BaseSelect*> groups;
    for (BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    {
      if (tag->GetType() != Tpolygonselection)
        continue;
      std::string name = ObjName(tag->GetName());
      if (name.empty())
        name = "group" + std::to_string(_groupNames.GetCount());
      RETURN_IF_ERROR(groups.Append(static_cast<SelectionTag*>(tag)->GetBaseSelect()));
      RETURN_IF_ERROR(_groupNames.Append(std::move(name)));
    }
    return _groupLines.Find(_faces, groups, object.GetPolygonCount());
  }

  // Formats the faces [from, to) with their group lines; fails with "face N would not read back
  // (reason)" for the first face the reader would refuse.
  Result<void> Format(Int from, Int to, ChunkText& text) const
  {
    BaseArray<FaceCorner> corners;
    for (Int f = from; f < to; ++f)
    {
      const FaceEntry& face = _faces[f];
      RETURN_IF_ERROR(FormatGroups(f, text));
      if (face.ngon < 0)
      {
        const FaceCorner plain[4] = {{face.polygon, 0}, {face.polygon, 1}, {face.polygon, 2}, {face.polygon, 3}};
        RETURN_IF_ERROR(FormatFace(plain, CornerCount(_polygons[face.polygon]), text));
        continue;
      }
      RETURN_IF_ERROR(OutlineCorners(_ngons->GetOutlines()[face.ngon], corners));
      RETURN_IF_ERROR(CheckReadsBack(corners.GetFirst(), corners.GetCount(), f));
      RETURN_IF_ERROR(FormatFace(corners.GetFirst(), corners.GetCount(), text));
    }
    return redov::OK;
  }

private:
  // Writes face f's "g" line when it starts one ("g " alone: no group).
  Result<void> FormatGroups(Int f, ChunkText& text) const
  {
    Int count = 0;
    const Int32* groups = _groupLines.GetLine(f, count);
    if (!groups)
      return redov::OK;
    bool ok = text.Append("g");
    for (Int i = 0; i < count; ++i)
      ok = ok && text.Append(" ") && text.Append(_groupNames[groups[i]]);
    ok = ok && text.Append(count > 0 ? "\n" : " \n");
    return ok ? Result<void>(redov::OK) : Result<void>(redov::OutOfMemoryError());
  }

  // The corners along an n-gon's one outline.
  Result<void> OutlineCorners(const NgonOutline& record, BaseArray<FaceCorner>& corners) const
  {
    corners.Reset();
    for (Int32 i = 0; i < record.count; ++i)
    {
      const UInt32 code = record.edges[i];
      if (code & NGONCODE_NOEDGE)
        continue;
      const Int32 polygon = NgonCodePolygon(code);
      const Int32 side = NgonCodeSide(code);
      // A triangle's closing side starts at its third corner.
      const Int32 corner = side == 3 && _polygons[polygon].IsTriangle() ? 2 : side;
      RETURN_IF_ERROR(corners.Append(FaceCorner{polygon, corner}));
    }
    return redov::OK;
  }

  // Fails with "face N would not read back (reason)" (N = face + 1) when the reader would refuse to
  // cut the face through corners into polygons (only faces of more than 4 corners are cut): the
  // reader hands the face to the n-gon builder with the same points, which are written so that
  // they read back exactly.
  Result<void> CheckReadsBack(const FaceCorner* corners, Int count, Int face) const
  {
    if (count <= 4)
      return redov::OK;
    BaseArray<BaseArray<Int32>> outlines;
    ASSIGN_OR_RETURN(BaseArray<Int32> & facePoints, outlines.Append());
    RETURN_IF_ERROR(facePoints.Resize(count));
    for (Int i = 0; i < count; ++i)
      facePoints[i] = CornerPoint(_polygons[corners[i].polygon], corners[i].corner);
    const Result<void> cut = CheckNgonOutlines(_points, _pointCount, outlines);
    if (cut.IsOk() || cut.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY))
      return cut;
    std::string reason = cut.GetError().GetMessage();
    const std::size_t colon = reason.find(": ");
    reason = colon == std::string::npos ? reason : reason.substr(colon + 2);
    return redov::IllegalArgumentError(redov::FormatString("face @ would not read back (@)", face + 1, reason));
  }

  // True when every corner carries a normal: a face has normals at all its corners or at none.
  bool HasNormals(const FaceCorner* corners, Int count) const
  {
    if (_normalIndices.IsEmpty())
      return false;
    for (Int i = 0; i < count; ++i)
    {
      if (_normalIndices[Int(corners[i].polygon) * 4 + corners[i].corner] < 0)
        return false;
    }
    return true;
  }

  // Writes one face record through the corners.
  Result<void> FormatFace(const FaceCorner* corners, Int count, ChunkText& text) const
  {
    char* out = text.Room(2 + std::size_t(count) * (3 * kNumberBytes + 4));
    if (!out)
      return redov::OutOfMemoryError();
    const bool hasUv = !_uvIndices.IsEmpty();
    const bool hasNormals = HasNormals(corners, count);
    *out++ = 'f';
    for (Int i = 0; i < count; ++i)
    {
      const Int slot = Int(corners[i].polygon) * 4 + corners[i].corner;
      *out++ = ' ';
      out = FormatIndex(out, CornerPoint(_polygons[corners[i].polygon], corners[i].corner) + 1);
      if (hasUv)
      {
        *out++ = '/';
        out = FormatIndex(out, _uvIndices[slot] + 1);
      }
      if (hasNormals)
      {
        *out++ = '/';
        if (!hasUv)
          *out++ = '/';
        out = FormatIndex(out, _normalIndices[slot] + 1);
      }
    }
    *out++ = '\n';
    text.Advance(out);
    return redov::OK;
  }

  const Vector* _points;
  Int32 _pointCount;
  const CPolygon* _polygons;
  const NgonBase* _ngons;
  const BaseArray<FaceEntry>& _faces;
  const BaseArray<Int32>& _uvIndices;
  const BaseArray<Int32>& _normalIndices;
  BaseArray<std::string> _groupNames;
  GroupLines _groupLines;
};

// Items per chunk for items of about itemBytes of text each.
Int ItemsPerChunk(std::size_t itemBytes) { return Int(std::max<std::size_t>(1, GetChunkBytes() / itemBytes)); }

// Writes the whole object to the sink.
Result<void> WriteObj(PolygonObject& object, const TextSink& sink, const ProgressCallback& progress)
{
  ChunkedText text(sink);
  if (!object.GetName().empty())
    RETURN_IF_ERROR(sink("o " + ObjName(object.GetName()) + "\n"));
  const Vector* points = object.GetPointR();
  RETURN_IF_ERROR(text.Format(object.GetPointCount(), ItemsPerChunk(64),
                              [points](Int from, Int to, ChunkText& chunk) {
                                return FormatPoints(points, from, to, chunk);
                              }));

  CornerRecords uvs;
  const BaseTag* uvTag = object.GetTag(Tuvw);
  const UVWStruct* uvValues =
    uvTag && uvTag->GetElementCount() == object.GetPolygonCount() ? uvTag->ReadableData<Tuvw>() : nullptr;
  if (uvValues)
  {
    RETURN_IF_ERROR(NumberCornerValues(uvValues, object, false, uvs));
    RETURN_IF_ERROR(
      text.Format(uvs.recordCorners.GetCount(), ItemsPerChunk(40), [&](Int from, Int to, ChunkText& chunk) {
        return FormatCornerRecords(uvValues, uvs, "vt", "texture coordinate", true, from, to, chunk);
      }));
  }
  CornerRecords normals;
  const BaseTag* normalTag = object.GetTag(Tnormal);
  const NormalStruct* normalValues =
    normalTag && normalTag->GetElementCount() == object.GetPolygonCount() ? normalTag->ReadableData<Tnormal>()
                                                                          : nullptr;
  if (normalValues)
  {
    RETURN_IF_ERROR(NumberCornerValues(normalValues, object, true, normals));
    RETURN_IF_ERROR(
      text.Format(normals.recordCorners.GetCount(), ItemsPerChunk(48), [&](Int from, Int to, ChunkText& chunk) {
        return FormatCornerRecords(normalValues, normals, "vn", "normal", false, from, to, chunk);
      }));
  }

  BaseArray<FaceEntry> faces;
  RETURN_IF_ERROR(ListFaces(object, faces));
  FaceFormatter faceText(object, faces, uvs.cornerIndices, normals.cornerIndices);
  RETURN_IF_ERROR(faceText.CollectGroups(object));
  const Int faceCount = faces.GetCount();
  return text.Format(
    faceCount, ItemsPerChunk(48),
    [&faceText](Int from, Int to, ChunkText& chunk) { return faceText.Format(from, to, chunk); },
    [&progress, faceCount](Int done) {
      if (progress)
        progress(static_cast<double>(done) / static_cast<double>(faceCount));
    });
}
} // namespace

Result<std::string> WriteObjText(PolygonObject& object, const ProgressCallback& progress)
{
  std::string all;
  RETURN_IF_ERROR(WriteObj(
    object,
    [&all](std::string_view block) -> Result<void> {
      all.append(block);
      return redov::OK;
    },
    progress));
  return all;
}

Result<void> WriteObjFile(PolygonObject& object, const std::string& path, const ProgressCallback& progress)
{
  OutputFile file;
  RETURN_IF_ERROR(file.Open(path));
  bool writeFailed = false;
  const Result<void> written = WriteObj(
    object,
    [&file, &writeFailed](std::string_view block) {
      Result<void> wrote = file.Write(block);
      writeFailed = wrote.IsError();
      return wrote;
    },
    progress);
  // A face or point that would not read back is named in the file it was meant for; write errors
  // name the file already.
  if (written.IsError() && !writeFailed && written.GetError().Is(redov::ERROR_TYPE::ILLEGAL_ARGUMENT))
    return redov::IllegalArgumentError(path + ": " + written.GetError().GetMessage());
  RETURN_IF_ERROR(written);
  return file.Commit();
}

} // namespace zhost
