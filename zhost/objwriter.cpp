// OBJ writing: points, deduplicated corner values, then the faces in polygon order with their
// group lines; the text goes to its destination in blocks.
#include "objwriter.h"

#include <charconv>
#include <functional>
#include <vector>

#include "fileio.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
using redov::BaseArray;
using redov::Result;

constexpr std::size_t kBlockBytes = 1 << 20;
constexpr Int32 kProgressPolygons = 1 << 16;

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
  // Coordinates with 15 significant digits: what a double holds for certain, so a value read
  // back with a last-bit parsing error is written as it stood in the file.
  ObjText& operator<<(Float64 value)
  {
    char digits[32];
    const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 15);
    _block.append(digits, end.ptr);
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
// triangle's fourth corner takes its third's number.
template <typename CORNERS>
Result<void> WriteCornerValues(const CORNERS* values, const PolygonObject& object, std::string_view keyword,
                               bool dropZeroW, BaseArray<Int32>& cornerIndices, ObjText& text)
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
      if (last < 0 || value != CornerValue(values[last >> 2], last & 3))
      {
        text << keyword << ' ' << value.x << ' ' << value.y;
        if (!dropZeroW || value.z != 0.0)
          text << ' ' << value.z;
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
    : _polygons(object.GetPolygonR()), _uvIndices(uvIndices), _normalIndices(normalIndices), _text(text)
  {
  }

  // Collects the polygon-selection tags as groups.
  void CollectGroups(const PolygonObject& object)
  {
    for (BaseTag* tag = object.GetFirstTag(); tag; tag = tag->GetNext())
    {
      if (tag->GetType() != Tpolygonselection)
        continue;
      std::string name = tag->GetName();
      for (char& c : name)
        c = (c == ' ' || c == '\t') ? '_' : c;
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

  // Writes one face through the corners.
  void WriteFace(const FaceCorner* corners, Int count)
  {
    _text << 'f';
    for (Int i = 0; i < count; ++i)
    {
      const Int slot = Int(corners[i].polygon) * 4 + corners[i].corner;
      _text << ' ' << (CornerPoint(_polygons[corners[i].polygon], corners[i].corner) + 1);
      const bool hasUv = !_uvIndices.IsEmpty();
      if (hasUv)
        _text << '/' << (_uvIndices[slot] + 1);
      if (!_normalIndices.IsEmpty())
        _text << (hasUv ? "/" : "//") << (_normalIndices[slot] + 1);
    }
    _text << '\n';
  }

  // Writes a plain polygon.
  void WritePolygon(Int32 polygon)
  {
    const FaceCorner corners[4] = {{polygon, 0}, {polygon, 1}, {polygon, 2}, {polygon, 3}};
    WriteFace(corners, _polygons[polygon].IsTriangle() ? 3 : 4);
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
    {
      WriteFace(outline.GetFirst(), outline.GetCount());
      return redov::OK;
    }
    BaseArray<Int32> members;
    for (Int32 i = 0; i < record.count; ++i)
    {
      if (!(record.edges[i] & NGONCODE_REPEATED))
        RETURN_IF_ERROR(members.Append(NgonCodePolygon(record.edges[i])));
    }
    for (Int32 polygon : members)
      WritePolygon(polygon);
    return redov::OK;
  }

private:
  const CPolygon* _polygons;
  const BaseArray<Int32>& _uvIndices;
  const BaseArray<Int32>& _normalIndices;
  ObjText& _text;
  std::vector<BaseSelect*> _groups;
  std::vector<std::string> _groupNames;
  std::vector<bool> _previous;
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
      faces.WritePolygon(polygon);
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
    text << "o " << object.GetName() << '\n';
  const Vector* points = object.GetPointR();
  for (Int32 i = 0; i < object.GetPointCount(); ++i)
  {
    text << "v " << points[i].x << ' ' << points[i].y << ' ' << points[i].z << '\n';
    RETURN_IF_ERROR(text.Flush());
  }
  BaseArray<Int32> uvIndices;
  BaseArray<Int32> normalIndices;
  const BaseTag* uvTag = object.GetTag(Tuvw);
  if (uvTag && uvTag->GetElementCount() == object.GetPolygonCount() && uvTag->ReadableData<Tuvw>())
    RETURN_IF_ERROR(WriteCornerValues(uvTag->ReadableData<Tuvw>(), object, "vt", true, uvIndices, text));
  const BaseTag* normalTag = object.GetTag(Tnormal);
  if (normalTag && normalTag->GetElementCount() == object.GetPolygonCount() && normalTag->ReadableData<Tnormal>())
    RETURN_IF_ERROR(WriteCornerValues(normalTag->ReadableData<Tnormal>(), object, "vn", false, normalIndices, text));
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
  RETURN_IF_ERROR(WriteObj(
    object, [&file](std::string_view block) { return file.Write(block); }, progress));
  return file.Commit();
}

} // namespace zhost
