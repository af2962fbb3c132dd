// OBJ writing: points, deduplicated corner values, then the faces in polygon order with their
// group lines; the text goes to its destination in blocks.
#include "objwriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include "fileio.h"
#include "hostobject.h"
#include "veriri/ngonbuilder.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
using redov::BaseArray;
using redov::Result;

constexpr std::size_t kBlockBytes = 1 << 20;
constexpr Int32 kProgressPolygons = 1 << 16;

// Writes value's shortest text that reads back to the same double into digits (room for 32
// characters; zero of either sign is "0"); answers its end.
char* FormatCoordinate(char* digits, Float64 value)
{
  if (value == 0.0)
  {
    *digits = '0';
    return digits + 1;
  }
  return std::to_chars(digits, digits + 32, value).ptr;
}

// Writes a per-corner value (texture coordinate or normal component) as FormatCoordinate does,
// except that a value a Float32 holds exactly (what the mesh kernel stores them in) is written in
// the shortest text that reads back to that Float32.
char* FormatCornerValue(char* digits, Float64 value)
{
  const Float32 narrow = static_cast<Float32>(value);
  if (value == 0.0 || static_cast<Float64>(narrow) != value)
    return FormatCoordinate(digits, value);
  return std::to_chars(digits, digits + 32, narrow).ptr;
}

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

// Receives each full block of text.
using BlockSink = std::function<Result<void>(std::string_view block)>;

// Text under construction, handed to the sink in blocks.
class ObjText
{
public:
  explicit ObjText(const BlockSink& sink) : _sink(sink) { _block.reserve(kBlockBytes + 256); }

  ObjText& operator<<(std::string_view text)
  {
    _block.append(text);
    return *this;
  }
  ObjText& operator<<(char c)
  {
    _block.push_back(c);
    return *this;
  }
  // Coordinates in their shortest text.
  ObjText& operator<<(Float64 value)
  {
    char digits[32];
    _block.append(digits, FormatCoordinate(digits, value));
    return *this;
  }
  // A per-corner value in its shortest text (FormatCornerValue).
  ObjText& AppendCornerValue(Float64 value)
  {
    char digits[32];
    _block.append(digits, FormatCornerValue(digits, value));
    return *this;
  }
  ObjText& operator<<(Int32 value)
  {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
    _block.append(digits, end.ptr);
    return *this;
  }

  // Hands the block to the sink once it is full (or always, with force).
  Result<void> Flush(bool force = false)
  {
    if (_block.size() < kBlockBytes && !force)
      return redov::OK;
    RETURN_IF_ERROR(_sink(_block));
    _block.clear();
    return redov::OK;
  }

private:
  const BlockSink& _sink;
  std::string _block;
};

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

// Writes one record line per distinct corner value of a per-corner tag (values repeated at a point
// share one record) and sets cornerIndices[polygon * 4 + corner] to its 0-based number. A
// triangle's fourth corner takes its third's number. With dropZero a zero value (a corner without a
// normal) gets no record and the number -1.
template <typename CORNERS>
Result<void> WriteCornerValues(const CORNERS* values, const PolygonObject& object, std::string_view keyword,
                               bool dropZeroW, bool dropZero, BaseArray<Int32>& cornerIndices, ObjText& text)
{
  const CPolygon* polygons = object.GetPolygonR();
  const Int32 polygonCount = object.GetPolygonCount();
  BaseArray<Int32> lastAtPoint;
  RETURN_IF_ERROR(lastAtPoint.Resize(object.GetPointCount()));
  lastAtPoint.Fill(-1);
  RETURN_IF_ERROR(cornerIndices.Resize(Int(polygonCount) * 4));
  Int32 next = 0;
  for (Int32 polygon = 0; polygon < polygonCount; ++polygon)
  {
    const Int32 cornerCount = polygons[polygon].IsTriangle() ? 3 : 4;
    for (Int32 corner = 0; corner < cornerCount; ++corner)
    {
      const Int32 point = CornerPoint(polygons[polygon], corner);
      const Vector& value = CornerValue(values[polygon], corner);
      Int32& last = lastAtPoint[point];
      if (dropZero && value.IsZero())
      {
        cornerIndices[Int(polygon) * 4 + corner] = -1;
      }
      else if (last < 0 || value != CornerValue(values[last >> 2], last & 3))
      {
        text << keyword << ' ';
        text.AppendCornerValue(value.x) << ' ';
        text.AppendCornerValue(value.y);
        if (!dropZeroW || value.z != 0.0)
          (text << ' ').AppendCornerValue(value.z);
        text << '\n';
        RETURN_IF_ERROR(text.Flush());
        last = polygon * 4 + corner;
        cornerIndices[Int(polygon) * 4 + corner] = next++;
      }
      else
      {
        cornerIndices[Int(polygon) * 4 + corner] = cornerIndices[Int(last >> 2) * 4 + (last & 3)];
      }
    }
    if (cornerCount == 3)
      cornerIndices[Int(polygon) * 4 + 3] = cornerIndices[Int(polygon) * 4 + 2];
  }
  return redov::OK;
}

// Cuts the face through facePoints (indices into points) into polygons as the reader cuts a face it
// reads: alone, on its points (written so that they read back exactly), numbered in the object's order so the cut runs the same
// way. Fails as the n-gon builder does, setting *refused when it refused the face itself (rather than
// running out of memory).
Result<void> CutAsRead(const Vector* points, const BaseArray<Int32>& facePoints, bool* refused)
{
  BaseArray<Int32> distinct;
  RETURN_IF_ERROR(distinct.AppendBlock(facePoints.GetFirst(), facePoints.GetCount()));
  std::sort(distinct.begin(), distinct.end());
  RETURN_IF_ERROR(distinct.Resize(std::unique(distinct.begin(), distinct.end()) - distinct.begin()));
  PolygonObjectPtr face(PolygonObject::Alloc(static_cast<Int32>(distinct.GetCount()), 0));
  if (!face)
    return redov::OutOfMemoryError();
  Vector* facePointValues = face->GetPointW();
  for (Int i = 0; i < distinct.GetCount(); ++i)
  {
    facePointValues[i] = points[distinct[i]];
  }
  NgonOutlineList ngons;
  ASSIGN_OR_RETURN(BaseArray<BaseArray<Int32>> & outlines, ngons.Append());
  ASSIGN_OR_RETURN(BaseArray<Int32> & hull, outlines.Append());
  for (Int32 point : facePoints)
    RETURN_IF_ERROR(
      hull.Append(static_cast<Int32>(std::lower_bound(distinct.begin(), distinct.end(), point) - distinct.begin())));
  BaseArray<Int32> firstPolygons;
  Int failed = -1;
  const Result<void> cut = AddNgonsFromOutlines(face.get(), ngons, firstPolygons, &failed);
  *refused = failed >= 0;
  return cut;
}

// One face corner to write: its polygon and corner (0 to 3).
struct FaceCorner
{
  Int32 polygon = 0;
  Int32 corner = 0;
};

// Writes the face records of polygons and n-gons with their group lines.
class FaceWriter
{
public:
  FaceWriter(PolygonObject& object, const BaseArray<Int32>& uvIndices, const BaseArray<Int32>& normalIndices,
             ObjText& text)
    : _points(object.GetPointR()), _polygons(object.GetPolygonR()), _uvIndices(uvIndices),
      _normalIndices(normalIndices), _text(text)
  {
  }

  // Collects the polygon-selection tags as groups.
  void CollectGroups(const PolygonObject& object)
  {
    for (BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    {
      if (tag->GetType() != Tpolygonselection)
        continue;
      std::string name = ObjName(tag->GetName());
      if (name.empty())
        name = "group" + std::to_string(_groups.size());
      _groups.push_back(static_cast<SelectionTag*>(tag)->GetBaseSelect());
      _groupNames.push_back(std::move(name));
    }
    _previous.assign(_groups.size(), false);
  }

  // Writes a "g" line when polygon's groups differ from the last face's ("g " alone: no group).
  void WriteGroups(Int32 polygon)
  {
    bool changed = false;
    for (std::size_t g = 0; g < _groups.size(); ++g)
    {
      const bool member = _groups[g]->IsSelected(polygon);
      changed = changed || member != _previous[g];
      _previous[g] = member;
    }
    if (!changed)
      return;
    _text << 'g';
    bool any = false;
    for (std::size_t g = 0; g < _groups.size(); ++g)
    {
      if (_previous[g])
      {
        _text << ' ' << _groupNames[g];
        any = true;
      }
    }
    _text << (any ? "\n" : " \n");
  }

  // Fails with "face N would not read back (reason)" when the reader would refuse to cut the face
  // through corners into polygons (only faces of more than 4 corners are cut), judging the points
  // as they are written.
  Result<void> CheckReadsBack(const FaceCorner* corners, Int count) const
  {
    if (count <= 4)
      return redov::OK;
    BaseArray<Int32> facePoints;
    for (Int i = 0; i < count; ++i)
      RETURN_IF_ERROR(facePoints.Append(CornerPoint(_polygons[corners[i].polygon], corners[i].corner)));
    bool refused = false;
    const Result<void> cut = CutAsRead(_points, facePoints, &refused);
    if (!refused)
      return cut;
    std::string reason = cut.GetError().GetMessage();
    const std::size_t colon = reason.find(": ");
    reason = colon == std::string::npos ? reason : reason.substr(colon + 2);
    return redov::IllegalArgumentError(
      redov::FormatString("face @ would not read back (@)", _facesWritten + 1, reason));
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

  // Writes one face through the corners; fails as CheckReadsBack does.
  Result<void> WriteFace(const FaceCorner* corners, Int count)
  {
    RETURN_IF_ERROR(CheckReadsBack(corners, count));
    ++_facesWritten;
    _text << 'f';
    const bool hasUv = !_uvIndices.IsEmpty();
    const bool hasNormals = HasNormals(corners, count);
    for (Int i = 0; i < count; ++i)
    {
      const Int slot = Int(corners[i].polygon) * 4 + corners[i].corner;
      _text << ' ' << (CornerPoint(_polygons[corners[i].polygon], corners[i].corner) + 1);
      if (hasUv)
        _text << '/' << (_uvIndices[slot] + 1);
      if (hasNormals)
        _text << (hasUv ? "/" : "//") << (_normalIndices[slot] + 1);
    }
    _text << '\n';
    return redov::OK;
  }

  // Writes a plain polygon.
  Result<void> WritePolygon(Int32 polygon)
  {
    const FaceCorner corners[4] = {{polygon, 0}, {polygon, 1}, {polygon, 2}, {polygon, 3}};
    return WriteFace(corners, _polygons[polygon].IsTriangle() ? 3 : 4);
  }

  // Writes an n-gon record: one face along its outline, or its members when it has holes.
  Result<void> WriteNgon(const NgonOutline& record)
  {
    BaseArray<FaceCorner> outline;
    Int outlineCount = 0;
    for (Int32 i = 0; i < record.count; ++i)
    {
      const UInt32 code = record.edges[i];
      outlineCount += (code & NGONCODE_OUTLINEEND) ? 1 : 0;
      if (code & NGONCODE_NOEDGE)
        continue;
      const Int32 polygon = NgonCodePolygon(code);
      const Int32 side = NgonCodeSide(code);
      // A triangle's closing side starts at its third corner.
      const Int32 corner = side == 3 && _polygons[polygon].IsTriangle() ? 2 : side;
      RETURN_IF_ERROR(outline.Append(FaceCorner{polygon, corner}));
    }
    if (outlineCount == 1)
      return WriteFace(outline.GetFirst(), outline.GetCount());
    BaseArray<Int32> members;
    for (Int32 i = 0; i < record.count; ++i)
    {
      if (!(record.edges[i] & NGONCODE_REPEATED))
        RETURN_IF_ERROR(members.Append(NgonCodePolygon(record.edges[i])));
    }
    for (Int32 polygon : members)
      RETURN_IF_ERROR(WritePolygon(polygon));
    return redov::OK;
  }

private:
  const Vector* _points;
  const CPolygon* _polygons;
  const BaseArray<Int32>& _uvIndices;
  const BaseArray<Int32>& _normalIndices;
  ObjText& _text;
  std::vector<BaseSelect*> _groups;
  std::vector<std::string> _groupNames;
  std::vector<bool> _previous;
  Int _facesWritten = 0;
};

// Writes the faces in polygon order; an n-gon is written at its first member.
Result<void> WriteFaces(PolygonObject& object, const BaseArray<Int32>& uvIndices, const BaseArray<Int32>& normalIndices,
                        ObjText& text, const ProgressCallback& progress)
{
  FaceWriter faces(object, uvIndices, normalIndices, text);
  faces.CollectGroups(object);
  NgonBase* ngons = object.GetNgonBase();
  if (ngons)
    ngons->InitMap();
  BaseArray<UChar> ngonWritten;
  RETURN_IF_ERROR(ngonWritten.Resize(ngons ? ngons->GetCount() : 0));
  const Int32 polygonCount = object.GetPolygonCount();
  for (Int32 polygon = 0; polygon < polygonCount; ++polygon)
  {
    const Int32 ngon = ngons ? ngons->FindNgon(polygon) : NOTOK;
    if (ngon != NOTOK && ngonWritten[ngon])
      continue;
    faces.WriteGroups(polygon);
    if (ngon == NOTOK)
    {
      RETURN_IF_ERROR(faces.WritePolygon(polygon));
    }
    else
    {
      ngonWritten[ngon] = 1;
      RETURN_IF_ERROR(faces.WriteNgon(ngons->GetOutlines()[ngon]));
    }
    RETURN_IF_ERROR(text.Flush());
    if (progress && (polygon + 1) % kProgressPolygons == 0)
      progress(static_cast<double>(polygon + 1) / polygonCount);
  }
  return redov::OK;
}

// Writes the whole object to the sink.
Result<void> WriteObj(PolygonObject& object, const BlockSink& sink, const ProgressCallback& progress)
{
  ObjText text(sink);
  if (!object.GetName().empty())
    text << "o " << ObjName(object.GetName()) << '\n';
  const Vector* points = object.GetPointR();
  for (Int32 i = 0; i < object.GetPointCount(); ++i)
  {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
      return redov::IllegalArgumentError(
        redov::FormatString("point @ would not read back (not a finite number)", i + 1));
    text << "v " << points[i].x << ' ' << points[i].y << ' ' << points[i].z << '\n';
    RETURN_IF_ERROR(text.Flush());
  }
  BaseArray<Int32> uvIndices;
  BaseArray<Int32> normalIndices;
  const BaseTag* uvTag = object.GetTag(Tuvw);
  if (uvTag && uvTag->GetElementCount() == object.GetPolygonCount() && uvTag->ReadableData<Tuvw>())
    RETURN_IF_ERROR(WriteCornerValues(uvTag->ReadableData<Tuvw>(), object, "vt", true, false, uvIndices, text));
  const BaseTag* normalTag = object.GetTag(Tnormal);
  if (normalTag && normalTag->GetElementCount() == object.GetPolygonCount() && normalTag->ReadableData<Tnormal>())
    RETURN_IF_ERROR(WriteCornerValues(normalTag->ReadableData<Tnormal>(), object, "vn", false, true, normalIndices, text));
  RETURN_IF_ERROR(WriteFaces(object, uvIndices, normalIndices, text, progress));
  return text.Flush(true);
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
