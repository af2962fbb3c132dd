// OBJ reading: tinyobjloader's streaming parser fills flat arrays, which then become the polygon
// object with its n-gons, corner tags and group selections.
#include "objreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <streambuf>
#include <tiny_obj_loader.h>
#include <unordered_map>
#include <vector>

#include "fileio.h"
#include "veriri/ngonbuilder.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
using redov::BaseArray;
using redov::Result;

// Faces between two progress reports.
constexpr Int kProgressFaces = 1 << 16;

// One face corner: 0-based indices of its point, texture coordinate and normal (-1 for none).
struct ObjCorner
{
  Int32 point = -1;
  Int32 uv = -1;
  Int32 normal = -1;
};

// The first problem met, named by the kind of record it sits on ("v", "vt", "vn", "f") and the
// record's number among the records of that kind, until its line is looked up.
struct ObjProblem
{
  bool found = false;
  const char* keyword = "";
  Int ordinal = 0;
  std::string text;
};

// Everything the parse collects.
struct ObjContent
{
  BaseArray<Vector> points;
  BaseArray<Vector> uvs;
  BaseArray<Vector> normals;
  BaseArray<ObjCorner> corners;
  // End of each face's corners in corners.
  BaseArray<Int32> faceEnds;
  // Per face the group set it was listed under.
  BaseArray<Int32> faceGroupSets;
  // Group sets as lists of group numbers; set 0 is "no group".
  std::vector<std::vector<Int32>> groupSets{{}};
  std::unordered_map<std::string, Int32> groupSetByNames;
  std::vector<std::string> groupNames;
  std::unordered_map<std::string, Int32> groupByName;
  Int32 currentGroupSet = 0;
  std::string objectName;
  bool anyUv = false;
  bool anyNormal = false;
  ObjProblem problem;
  redov::Error memoryError;
};

// A read-only stream over text that tells how much of it was consumed.
class TextBuffer : public std::streambuf
{
public:
  explicit TextBuffer(std::string_view text)
  {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
  double ConsumedFraction() const
  {
    return egptr() == eback() ? 1.0 : static_cast<double>(gptr() - eback()) / static_cast<double>(egptr() - eback());
  }
};

// The parse's state handed to the callbacks.
struct ObjParse
{
  ObjContent& content;
  const TextBuffer& buffer;
  const ProgressCallback& progress;
};

// Records the first problem only.
void NoteProblem(ObjContent& content, const char* keyword, Int ordinal, std::string text)
{
  if (content.problem.found)
    return;
  content.problem = ObjProblem{true, keyword, ordinal, std::move(text)};
}

// Records the first failed allocation.
void NoteMemory(ObjContent& content, const Result<void>& result)
{
  if (result.IsError() && !content.memoryError)
    content.memoryError = result.GetError();
}

// Appends a coordinate record, noting a non-finite one.
void AppendCoordinate(ObjContent& content, BaseArray<Vector>& records, const char* keyword, double x, double y,
                      double z)
{
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    NoteProblem(content, keyword, records.GetCount(), "coordinate is not a finite number");
  NoteMemory(content, records.Append(Vector(x, y, z)));
}

void OnVertex(void* user, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t)
{
  ObjContent& content = static_cast<ObjParse*>(user)->content;
  AppendCoordinate(content, content.points, "v", x, y, z);
}

void OnTexcoord(void* user, tinyobj::real_t u, tinyobj::real_t v, tinyobj::real_t w)
{
  ObjContent& content = static_cast<ObjParse*>(user)->content;
  AppendCoordinate(content, content.uvs, "vt", u, v, w);
}

void OnNormal(void* user, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z)
{
  ObjContent& content = static_cast<ObjParse*>(user)->content;
  AppendCoordinate(content, content.normals, "vn", x, y, z);
}

// Turns a written index (1-based, or negative counting back from the last record so far) into a
// 0-based one; 0 stays "none" (-1). A positive index is checked once all records are read, since
// it may name a record further down; a negative one that reaches before the first is noted now.
Int32 ResolveIndex(ObjContent& content, int written, Int count, Int face, const char* what)
{
  if (written > 0)
    return written - 1;
  if (written == 0)
    return -1;
  const Int resolved = count + written;
  if (resolved < 0)
    NoteProblem(content, "f", face, redov::FormatString("face names @ @ of @", what, written, count));
  return static_cast<Int32>(resolved);
}

void OnFace(void* user, tinyobj::index_t* indices, int count)
{
  ObjParse& parse = *static_cast<ObjParse*>(user);
  ObjContent& content = parse.content;
  const Int face = content.faceEnds.GetCount();
  if (count < 3)
    NoteProblem(content, "f", face, redov::FormatString("face has only @ corners", count));
  for (int i = 0; i < count; ++i)
  {
    ObjCorner corner;
    if (indices[i].vertex_index == 0)
      NoteProblem(content, "f", face, redov::FormatString("face names vertex 0 of @", content.points.GetCount()));
    corner.point = ResolveIndex(content, indices[i].vertex_index, content.points.GetCount(), face, "vertex");
    corner.uv = ResolveIndex(content, indices[i].texcoord_index, content.uvs.GetCount(), face, "texture coordinate");
    corner.normal = ResolveIndex(content, indices[i].normal_index, content.normals.GetCount(), face, "normal");
    content.anyUv = content.anyUv || corner.uv >= 0;
    content.anyNormal = content.anyNormal || corner.normal >= 0;
    NoteMemory(content, content.corners.Append(corner));
  }
  NoteMemory(content, content.faceEnds.Append(static_cast<Int32>(content.corners.GetCount())));
  NoteMemory(content, content.faceGroupSets.Append(content.currentGroupSet));
  if (parse.progress && (face + 1) % kProgressFaces == 0)
    parse.progress(parse.buffer.ConsumedFraction());
}

// Makes the named groups (none: no group) the current group set.
void OnGroup(void* user, const char** names, int count)
{
  ObjContent& content = static_cast<ObjParse*>(user)->content;
  std::string key;
  for (int i = 0; i < count; ++i)
    key.append(names[i]).push_back('\n');
  auto [entry, isNew] = content.groupSetByNames.try_emplace(key, static_cast<Int32>(content.groupSets.size()));
  if (isNew)
  {
    std::vector<Int32> set;
    for (int i = 0; i < count; ++i)
    {
      auto [group, isNewGroup] =
        content.groupByName.try_emplace(names[i], static_cast<Int32>(content.groupNames.size()));
      if (isNewGroup)
        content.groupNames.emplace_back(names[i]);
      if (std::find(set.begin(), set.end(), group->second) == set.end())
        set.push_back(group->second);
    }
    content.groupSets.push_back(std::move(set));
  }
  content.currentGroupSet = entry->second;
}

void OnObject(void* user, const char* name)
{
  ObjContent& content = static_cast<ObjParse*>(user)->content;
  if (content.objectName.empty())
    content.objectName = name;
}

// Notes the first corner whose positive index names a record beyond the last one.
void CheckForwardIndices(ObjContent& content)
{
  for (Int face = 0, corner = 0; face < content.faceEnds.GetCount() && !content.problem.found; ++face)
  {
    for (; corner < content.faceEnds[face]; ++corner)
    {
      const ObjCorner& c = content.corners[corner];
      if (c.point >= content.points.GetCount())
        NoteProblem(content, "f", face,
                    redov::FormatString("face names vertex @ of @", c.point + 1, content.points.GetCount()));
      else if (c.uv >= content.uvs.GetCount())
        NoteProblem(content, "f", face,
                    redov::FormatString("face names texture coordinate @ of @", c.uv + 1, content.uvs.GetCount()));
      else if (c.normal >= content.normals.GetCount())
        NoteProblem(content, "f", face,
                    redov::FormatString("face names normal @ of @", c.normal + 1, content.normals.GetCount()));
    }
  }
}

// The start of each line and its keyword, for locating problems and non-numeric coordinates.
struct TextLine
{
  std::string_view keyword;
  std::string_view rest;
};

// Calls visit(line number, line) for every line of text until visit answers false.
template <typename VISIT>
void ForEachLine(std::string_view text, VISIT&& visit)
{
  Int number = 1;
  for (std::size_t start = 0; start < text.size(); ++number)
  {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
      continue;
    line.remove_prefix(first);
    const std::size_t keywordEnd = line.find_first_of(" \t\r");
    const TextLine parsed{line.substr(0, keywordEnd),
                          keywordEnd == std::string_view::npos ? std::string_view() : line.substr(keywordEnd)};
    if (!visit(number, parsed))
      return;
  }
}

// The line number of record number ordinal among the records of keyword, or 0.
Int FindRecordLine(std::string_view text, std::string_view keyword, Int ordinal)
{
  Int found = 0;
  Int seen = 0;
  ForEachLine(text, [&](Int number, const TextLine& line) {
    if (line.keyword != keyword || line.rest.empty())
      return true;
    if (seen++ < ordinal)
      return true;
    found = number;
    return false;
  });
  return found;
}

// Record counts of a text, and the first word of a coordinate record that is no number.
struct ObjScan
{
  Int points = 0;
  Int uvs = 0;
  Int normals = 0;
  Int faces = 0;
  Int badLine = 0;
  std::string badWord;
};

// True for a letter that cannot be part of a decimal number ("e" can: exponents).
bool IsNonNumericLetter(char c)
{
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'z' && lower != 'e';
}

// True for a space or tab.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Counts the records of each kind (so the arrays are made once) and finds words like "nan" or
// "inf" in coordinate records, which the parser would silently take for zero.
ObjScan ScanObjText(std::string_view text)
{
  ObjScan scan;
  const char* at = text.data();
  const char* const end = at + text.size();
  for (Int number = 1; at < end; ++number)
  {
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    lineEnd = lineEnd ? lineEnd : end;
    while (at < lineEnd && IsBlank(*at))
      ++at;
    const Int length = lineEnd - at;
    Int* count = nullptr;
    const char* rest = at;
    if (length >= 2 && at[0] == 'f' && IsBlank(at[1]))
      ++scan.faces;
    else if (length >= 2 && at[0] == 'v' && IsBlank(at[1]))
      count = &scan.points, rest = at + 1;
    else if (length >= 3 && at[0] == 'v' && at[1] == 't' && IsBlank(at[2]))
      count = &scan.uvs, rest = at + 2;
    else if (length >= 3 && at[0] == 'v' && at[1] == 'n' && IsBlank(at[2]))
      count = &scan.normals, rest = at + 2;
    if (count)
    {
      ++*count;
      for (const char* c = rest; c < lineEnd && scan.badLine == 0; ++c)
      {
        if (!IsNonNumericLetter(*c))
          continue;
        const char* wordBegin = c;
        while (wordBegin > rest && !IsBlank(wordBegin[-1]))
          --wordBegin;
        const char* wordEnd = c;
        while (wordEnd < lineEnd && !IsBlank(*wordEnd) && *wordEnd != '\r')
          ++wordEnd;
        scan.badLine = number;
        scan.badWord.assign(wordBegin, wordEnd);
      }
    }
    at = lineEnd + 1;
  }
  return scan;
}

// The number a whole word spells (a leading "+" allowed), converted with correct rounding; none
// when the word is no number or lies beyond the doubles.
std::optional<double> ParseWord(const char* begin, const char* end)
{
  if (begin < end && *begin == '+')
    ++begin;
  double value = 0.0;
  const std::from_chars_result parsed = std::from_chars(begin, end, value);
  if (parsed.ec != std::errc() || parsed.ptr != end)
    return std::nullopt;
  return value;
}

// Sets the components of record from the first three words of a coordinate record's text that
// are whole numbers; the others keep the parser's values.
void RereadRecord(const char* at, const char* lineEnd, Vector& record)
{
  double* components[3] = {&record.x, &record.y, &record.z};
  for (double* component : components)
  {
    while (at < lineEnd && IsBlank(*at))
      ++at;
    const char* wordEnd = at;
    while (wordEnd < lineEnd && !IsBlank(*wordEnd) && *wordEnd != '\r')
      ++wordEnd;
    if (const std::optional<double> value = ParseWord(at, wordEnd))
      *component = *value;
    at = wordEnd;
  }
}

// Reads the coordinates of every v, vt and vn record again with correct rounding, over what the
// parser made of them: its own conversion is off by a few units in the last place, so values
// written with 15 digits would come back as other values and drift from one read and write to
// the next. Done only when the records are those the scan counted (else nothing changes).
void RereadCoordinates(std::string_view text, const ObjScan& scan, ObjContent& content)
{
  if (scan.points != content.points.GetCount() || scan.uvs != content.uvs.GetCount() ||
      scan.normals != content.normals.GetCount())
    return;
  Int next[3] = {0, 0, 0};
  BaseArray<Vector>* records[3] = {&content.points, &content.uvs, &content.normals};
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end)
  {
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    lineEnd = lineEnd ? lineEnd : end;
    while (at < lineEnd && IsBlank(*at))
      ++at;
    const Int length = lineEnd - at;
    int kind = -1;
    if (length >= 2 && at[0] == 'v' && IsBlank(at[1]))
      kind = 0;
    else if (length >= 3 && at[0] == 'v' && (at[1] == 't' || at[1] == 'n') && IsBlank(at[2]))
      kind = at[1] == 't' ? 1 : 2;
    if (kind >= 0)
      RereadRecord(at + (kind == 0 ? 1 : 2), lineEnd, (*records[kind])[next[kind]++]);
    at = lineEnd + 1;
  }
}

// Makes room for every record the scan counted (corners: four per face, more when needed).
Result<void> ReserveContent(ObjContent& content, const ObjScan& scan)
{
  RETURN_IF_ERROR(content.points.EnsureCapacity(scan.points));
  RETURN_IF_ERROR(content.uvs.EnsureCapacity(scan.uvs));
  RETURN_IF_ERROR(content.normals.EnsureCapacity(scan.normals));
  RETURN_IF_ERROR(content.corners.EnsureCapacity(scan.faces * 4));
  RETURN_IF_ERROR(content.faceEnds.EnsureCapacity(scan.faces));
  return content.faceGroupSets.EnsureCapacity(scan.faces);
}

// Runs the parser over text into content.
Result<void> ParseObj(std::string_view text, ObjContent& content, const ProgressCallback& progress)
{
  TextBuffer buffer(text);
  std::istream stream(&buffer);
  ObjParse parse{content, buffer, progress};
  tinyobj::callback_t callbacks;
  callbacks.vertex_cb = OnVertex;
  callbacks.normal_cb = OnNormal;
  callbacks.texcoord_cb = OnTexcoord;
  callbacks.index_cb = OnFace;
  callbacks.group_cb = OnGroup;
  callbacks.object_cb = OnObject;
  std::string warnings;
  std::string errors;
  tinyobj::LoadObjWithCallback(stream, callbacks, &parse, nullptr, &warnings, &errors);
  if (content.memoryError)
    return content.memoryError;
  CheckForwardIndices(content);
  return redov::OK;
}

// Where each face went: its first polygon and the number of its polygons.
struct FacePolygons
{
  Int32 first = 0;
  Int32 count = 0;
};

// The corner record of the face whose point is point (n-gon members share the outline's points).
const ObjCorner& FindFaceCorner(const ObjContent& content, Int32 begin, Int32 end, Int32 point)
{
  for (Int32 i = begin; i < end; ++i)
  {
    if (content.corners[i].point == point)
      return content.corners[i];
  }
  return content.corners[begin];
}

// Places the points and the polygons: triangles and quads in file order, then the n-gons.
// A face that cannot be cut is noted in problem.
Result<void> BuildPolygons(PolygonObject& object, const ObjContent& content, BaseArray<FacePolygons>& faces,
                           ObjProblem& problem)
{
  Vector* points = object.GetPointW();
  for (Int i = 0; i < content.points.GetCount(); ++i)
    points[i] = content.points[i];
  RETURN_IF_ERROR(faces.Resize(content.faceEnds.GetCount()));
  CPolygon* polygons = object.GetPolygonW();
  Int32 next = 0;
  for (Int face = 0, begin = 0; face < content.faceEnds.GetCount(); begin = content.faceEnds[face++])
  {
    const Int count = content.faceEnds[face] - begin;
    if (count > 4)
      continue;
    const ObjCorner* corner = &content.corners[begin];
    polygons[next] = CPolygon{corner[0].point, corner[1].point, corner[2].point, corner[count - 1].point};
    faces[face] = FacePolygons{next++, 1};
  }
  // The n-gons go in together: one resize of the object for all of them.
  NgonOutlineList ngons;
  BaseArray<Int32> ngonFaces;
  for (Int face = 0, begin = 0; face < content.faceEnds.GetCount(); begin = content.faceEnds[face++])
  {
    const Int end = content.faceEnds[face];
    if (end - begin <= 4)
      continue;
    RETURN_IF_ERROR(ngonFaces.Append(static_cast<Int32>(face)));
    ASSIGN_OR_RETURN(BaseArray<BaseArray<Int32>> & outlines, ngons.Append());
    ASSIGN_OR_RETURN(BaseArray<Int32> & hull, outlines.Append());
    for (Int i = begin; i < end; ++i)
      RETURN_IF_ERROR(hull.Append(content.corners[i].point));
  }
  BaseArray<Int32> firstPolygons;
  Int failed = -1;
  const Result<void> added = AddNgonsFromOutlines(&object, ngons, firstPolygons, &failed);
  if (added.IsError())
  {
    if (failed < 0)
      return added.GetError();
    String reason = added.GetError().GetMessage();
    const std::size_t colon = reason.find(": ");
    reason = colon == String::npos ? reason : reason.substr(colon + 2);
    problem = ObjProblem{true, "f", ngonFaces[failed], "face cannot be cut into polygons (" + reason + ")"};
    return added.GetError();
  }
  for (Int n = 0; n < ngonFaces.GetCount(); ++n)
  {
    const Int32 end = n + 1 < ngonFaces.GetCount() ? firstPolygons[n + 1] : object.GetPolygonCount();
    faces[ngonFaces[n]] = FacePolygons{firstPolygons[n], end - firstPolygons[n]};
  }
  return redov::OK;
}

// Fills a per-corner tag (UVWStruct or NormalStruct) from the corners' records of kind field.
template <typename CORNERS>
void FillCornerValues(CORNERS* values, const PolygonObject& object, const ObjContent& content,
                      const BaseArray<FacePolygons>& faces, const BaseArray<Vector>& records, Int32 ObjCorner::*field)
{
  auto valueOf = [&](const ObjCorner& corner) {
    const Int32 index = corner.*field;
    return index >= 0 ? records[index] : Vector();
  };
  const CPolygon* polygons = object.GetPolygonR();
  for (Int face = 0, begin = 0; face < faces.GetCount(); begin = content.faceEnds[face++])
  {
    const Int32 end = content.faceEnds[face];
    for (Int32 member = 0; member < faces[face].count; ++member)
    {
      const Int32 polygon = faces[face].first + member;
      const CPolygon& p = polygons[polygon];
      CORNERS& corners = values[polygon];
      corners.a = valueOf(FindFaceCorner(content, static_cast<Int32>(begin), end, p.a));
      corners.b = valueOf(FindFaceCorner(content, static_cast<Int32>(begin), end, p.b));
      corners.c = valueOf(FindFaceCorner(content, static_cast<Int32>(begin), end, p.c));
      corners.d = valueOf(FindFaceCorner(content, static_cast<Int32>(begin), end, p.d));
    }
  }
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
  FillCornerValues(tag->WritableData<TYPE>(), object, content, faces, records, field);
  return redov::OK;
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

// Appends one polygon-selection tag per group, selecting the polygons of its faces; runs of
// consecutive polygons are selected at once.
Result<void> BuildGroupTags(PolygonObject& object, const ObjContent& content, const BaseArray<FacePolygons>& faces)
{
  struct Run
  {
    Int32 first = -1;
    Int32 last = -2;
  };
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
  std::vector<Run> runs(selections.size());
  auto flush = [&](Int32 group) -> Result<void> {
    if (runs[group].first >= 0 && !selections[group]->SelectAll(runs[group].first, runs[group].last))
      return redov::OutOfMemoryError();
    return redov::OK;
  };
  for (Int face = 0; face < faces.GetCount(); ++face)
  {
    const FacePolygons& polygons = faces[face];
    for (const Int32 group : content.groupSets[content.faceGroupSets[face]])
    {
      Run& run = runs[group];
      if (run.last + 1 != polygons.first)
      {
        RETURN_IF_ERROR(flush(group));
        run.first = polygons.first;
      }
      run.last = polygons.first + polygons.count - 1;
    }
  }
  for (Int32 group = 0; group < static_cast<Int32>(runs.size()); ++group)
    RETURN_IF_ERROR(flush(group));
  return redov::OK;
}

// Makes the polygon object from the parsed content; a problem with a face is noted in problem.
Result<PolygonObjectPtr> BuildObject(const ObjContent& content, const std::string& name, ObjProblem& problem)
{
  Int32 simpleCount = 0;
  for (Int face = 0, begin = 0; face < content.faceEnds.GetCount(); begin = content.faceEnds[face++])
    simpleCount += content.faceEnds[face] - begin <= 4 ? 1 : 0;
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

// The problem as "name:line: text".
redov::Error LocatedError(std::string_view text, const std::string& name, const ObjProblem& problem)
{
  const Int line = FindRecordLine(text, problem.keyword, problem.ordinal);
  return redov::IllegalArgumentError(redov::FormatString("@:@: @", name, line, problem.text));
}
} // namespace

Result<PolygonObjectPtr> ReadObjText(std::string_view text, const std::string& name, const ProgressCallback& progress)
{
  const ObjScan scan = ScanObjText(text);
  if (scan.badLine > 0)
    return redov::IllegalArgumentError(
      redov::FormatString("@:@: coordinate '@' is not a finite number", name, scan.badLine, scan.badWord));
  ObjContent content;
  RETURN_IF_ERROR(ReserveContent(content, scan));
  RETURN_IF_ERROR(ParseObj(text, content, progress));
  if (content.problem.found)
    return LocatedError(text, name, content.problem);
  RereadCoordinates(text, scan, content);
  ObjProblem problem;
  Result<PolygonObjectPtr> object = BuildObject(content, BaseName(name), problem);
  if (problem.found)
    return LocatedError(text, name, problem);
  return object;
}

Result<PolygonObjectPtr> ReadObjFile(const std::string& path, const ProgressCallback& progress)
{
  ASSIGN_OR_RETURN(const FileBytes bytes, ReadFileBytes(path));
  return ReadObjText(bytes.View(), path, progress);
}

} // namespace zhost
