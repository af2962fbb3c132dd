// The faces of an input file a failed run names, found by reading the file again: those along an edge
// that keeps the shell from closing, and the n-gon a face of the shell that would not read back was
// made from.
#include "inputfaces.h"

#include <algorithm>
#include <vector>

#include "fileio.h"
#include "meshfile.h"
#include "objparse.h"
#include "thickendocument.h"
#include "veriri/ngonbase.h"
#include "veriri/ngonbuilder.h"
#include "veriri/selectiontag.h"

namespace zhost
{
namespace
{
using redov::Result;

// Faces named in a message at most; the others are counted.
constexpr std::size_t kNamedFaces = 5;

// A face of the input with a side on an edge: its number (among an OBJ file's faces, or a polygon's)
// and whether that side runs from the edge's lower point to its higher.
struct FaceAlong
{
  Int face = 0;
  bool up = true;
};

// Appends a FaceAlong of face for each of its sides, around the count points, that joins low and high.
void AppendSidesAlong(const Int32* points, Int count, Int face, Int32 low, Int32 high, std::vector<FaceAlong>& along)
{
  for (Int i = 0; i < count; ++i)
  {
    const Int32 from = points[i];
    const Int32 to = points[i + 1 < count ? i + 1 : 0];
    if ((from == low && to == high) || (from == high && to == low))
      along.push_back(FaceAlong{face, from == low});
  }
}

// True when the faces' uses of the edge pair up: as many run up as down.
bool UsesPairUp(const std::vector<FaceAlong>& along)
{
  Int up = 0;
  for (const FaceAlong& face : along)
    up += face.up ? 1 : 0;
  return 2 * up == static_cast<Int>(along.size());
}

// The first numbers of a list of count as words: "5", "5 and 6", "5, 6 and 7", beyond kNamedFaces
// "5, 6, 7, 8, 9 and 3 more".
std::string ListInWords(const std::vector<Int>& numbers, std::size_t count)
{
  std::string words;
  const std::size_t named = std::min({numbers.size(), count, kNamedFaces});
  for (std::size_t i = 0; i < named; ++i)
  {
    const bool last = i + 1 == named && named == count;
    words += (i == 0 ? "" : (last ? " and " : ", ")) + std::to_string(numbers[i]);
  }
  if (named < count)
    words += " and " + std::to_string(count - named) + " more";
  return words;
}

// Two faces along one edge running the same way, in words: subject runs from point from to point to
// as other does ("face" and "the face on line 5", or "polygon 1" and "polygon 0").
std::string WoundAgainst(const std::string& subject, const std::string& other, const std::string& point, Int from,
                         Int to)
{
  return redov::FormatString("@ runs from @ @ to @ @ as @ does (one of them is wound against the other), so the shell "
                             "would not be closed",
                             subject, point, from, point, to, other);
}

// More than two faces along one edge, in words: "edge from vertex 1 to vertex 2 is a side of 3 faces
// (lines 5, 6 and 7)" (faces "faces", listed "lines ").
std::string TooManyFaces(const std::string& point, Int low, Int high, std::size_t count, const std::string& faces,
                         const std::string& listed, const std::vector<Int>& places)
{
  return redov::FormatString("edge from @ @ to @ @ is a side of @ @ (@@), so the shell would not be closed", point, low,
                             point, high, Int(count), faces, listed, ListInWords(places, count));
}

// DescribeUnpairedInputEdge for the OBJ file at path: faces by their lines, vertices from 1.
Result<std::string> DescribeObjEdge(const std::string& path, Int32 low, Int32 high)
{
  ASSIGN_OR_RETURN(const FileBytes bytes, ReadFileBytes(path));
  ObjContent content;
  RETURN_IF_ERROR(ParseObjText(bytes.View(), path, content));
  std::vector<FaceAlong> along;
  std::vector<Int32> kept;
  for (Int face = 0, begin = 0; face < content.faceEnds.GetCount(); begin = content.faceEnds[face++])
  {
    const ObjCorner* corners = &content.corners[begin];
    const Int count = content.faceEnds[face] - begin;
    const ObjFace merged(corners, count);
    kept.clear();
    for (Int i = 0; i < count; ++i)
    {
      if (merged.Keeps(i))
        kept.push_back(corners[i].point);
    }
    if (kept.size() >= 3)
      AppendSidesAlong(kept.data(), static_cast<Int>(kept.size()), face, low, high, along);
  }
  if (along.size() < 2 || UsesPairUp(along))
    return std::string();
  std::vector<Int> lines;
  for (std::size_t i = 0; i < along.size() && i < kNamedFaces; ++i)
    lines.push_back(FindObjFaceLine(bytes.View(), along[i].face));
  if (along.size() == 2)
  {
    const Int from = (along[0].up ? low : high) + 1;
    const Int to = (along[0].up ? high : low) + 1;
    return redov::FormatString(
      "@:@: @", path, lines[1],
      WoundAgainst("face", redov::FormatString("the face on line @", lines[0]), "vertex", from, to));
  }
  // The line of the first face beyond two.
  return redov::FormatString("@:@: @", path, lines[2],
                             TooManyFaces("vertex", low + 1, high + 1, along.size(), "faces", "lines ", lines));
}

// DescribeUnpairedInputEdge for the document file at path: polygons and points by their numbers.
Result<std::string> DescribeDocumentEdge(const std::string& path, Int32 low, Int32 high)
{
  ASSIGN_OR_RETURN(const PolygonObjectPtr object, ReadMeshFile(path));
  std::vector<FaceAlong> along;
  const CPolygon* polygons = object->GetPolygonR();
  for (Int32 p = 0; p < object->GetPolygonCount(); ++p)
  {
    const Int32 corners[4] = {polygons[p].a, polygons[p].b, polygons[p].c, polygons[p].d};
    AppendSidesAlong(corners, polygons[p].IsTriangle() ? 3 : 4, p, low, high, along);
  }
  if (along.size() < 2 || UsesPairUp(along))
    return std::string();
  const std::string subject = redov::FormatString("@: object \"@\": ", path, object->GetName());
  if (along.size() == 2)
  {
    const Int from = along[0].up ? low : high;
    const Int to = along[0].up ? high : low;
    return subject + WoundAgainst(redov::FormatString("polygon @", along[1].face),
                                  redov::FormatString("polygon @", along[0].face), "point", from, to);
  }
  std::vector<Int> numbers;
  for (const FaceAlong& face : along)
    numbers.push_back(face.face);
  return subject + TooManyFaces("point", low, high, along.size(), "polygons", "", numbers);
}

// The kept corners of each face of content (ObjFace), counted.
std::vector<Int> CountKeptCorners(const ObjContent& content)
{
  std::vector<Int> kept;
  for (Int face = 0, begin = 0; face < content.faceEnds.GetCount(); begin = content.faceEnds[face++])
    kept.push_back(ObjFace(&content.corners[begin], content.faceEnds[face] - begin).CountKept());
  return kept;
}

// The places of the n-gons of the OBJ file at path: the lines of its faces of more than four corners.
Result<std::vector<std::string>> ObjNgonPlaces(const std::string& path)
{
  ASSIGN_OR_RETURN(const FileBytes bytes, ReadFileBytes(path));
  ObjContent content;
  RETURN_IF_ERROR(ParseObjText(bytes.View(), path, content));
  const std::vector<Int> kept = CountKeptCorners(content);
  std::vector<std::string> places;
  for (Int face = 0; face < static_cast<Int>(kept.size()); ++face)
  {
    if (kept[face] > 4)
      places.push_back(redov::FormatString("@:@", path, FindObjFaceLine(bytes.View(), face)));
  }
  return places;
}

// The n-gon of shell that the OBJ reader would not take back, the first in the order the writer
// writes faces (a face of more than four corners along one outline), with the reader's reason; -1
// for none.
Result<Int32> FindNgonNotReadBack(PolygonObject& shell, std::string& reason)
{
  NgonBase* ngons = shell.GetNgonBase();
  if (!ngons || !ngons->ResetPoints(&shell))
    return Int32(-1);
  redov::BaseArray<redov::BaseArray<Int32>> outlines;
  ASSIGN_OR_RETURN(redov::BaseArray<Int32> & hull, outlines.Append());
  for (Int32 n = 0; n < ngons->GetCount(); ++n)
  {
    const redov::BaseArray<Int32>* points = ngons->GetOutlinePoints(n);
    if (!points || points->GetCount() == 0 || (*points)[points->GetCount() - 1] != NOTOK)
      continue;
    hull.Reset();
    for (Int i = 0; i + 1 < points->GetCount(); ++i)
      RETURN_IF_ERROR(hull.Append((*points)[i]));
    // One outline of more than four corners: the writer writes it as one face along it.
    if (hull.GetCount() <= 4 || std::find(hull.begin(), hull.end(), NOTOK) != hull.end())
      continue;
    const Result<void> cut = CheckNgonOutlines(shell.GetPointR(), shell.GetPointCount(), outlines);
    if (cut.IsOk() || cut.GetError().Is(redov::ERROR_TYPE::OUT_OF_MEMORY))
      continue;
    reason = cut.GetError().GetMessage();
    const std::size_t colon = reason.find(": ");
    reason = colon == std::string::npos ? reason : reason.substr(colon + 2);
    return n;
  }
  return Int32(-1);
}
} // namespace

Result<std::vector<InputNgon>> ListInputNgons(const std::string& path, const std::vector<std::string>& groups)
{
  ASSIGN_OR_RETURN(const PolygonObjectPtr object, ReadMeshFile(path));
  ASSIGN_OR_RETURN(const std::vector<BaseTag*> tags, FindGroupTags(*object, groups, path));
  std::vector<std::string> places;
  if (GetMeshFileKind(path) == MESHFILE_KIND::OBJ)
  {
    ASSIGN_OR_RETURN(places, ObjNgonPlaces(path));
  }
  NgonBase* ngons = object->GetNgonBase();
  if (ngons && !ngons->ResetPoints(object.get()))
    return redov::OutOfMemoryError();
  std::vector<InputNgon> listed;
  for (Int32 n = 0; ngons && n < ngons->GetCount(); ++n)
  {
    InputNgon ngon;
    ngon.place = n < static_cast<Int32>(places.size())
                   ? places[n]
                   : redov::FormatString("@: object \"@\": n-gon @", path, object->GetName(), n);
    const redov::BaseArray<Int32>* points = ngons->GetOutlinePoints(n);
    for (Int i = 0; points && i < points->GetCount() && (*points)[i] != NOTOK; ++i)
      ++ngon.corners;
    const NgonOutline& record = ngons->GetOutlines()[n];
    const Int32 member = record.count > 0 ? NgonCodePolygon(record.edges[0]) : NOTOK;
    ngon.selected = tags.empty();
    for (const BaseTag* tag : tags)
      ngon.selected = ngon.selected ||
                      (member != NOTOK && static_cast<const SelectionTag*>(tag)->GetBaseSelect()->IsSelected(member));
    listed.push_back(std::move(ngon));
  }
  return listed;
}

Result<std::string> DescribeUnpairedInputEdge(const std::string& path, Int32 low, Int32 high)
{
  if (GetMeshFileKind(path) == MESHFILE_KIND::OBJ)
    return DescribeObjEdge(path, low, high);
  return DescribeDocumentEdge(path, low, high);
}

redov::Error NameShellFaceByInput(const redov::Error& error, PolygonObject& shell, const ThickenOptions& options)
{
  const std::string& message = error.GetMessage();
  if (message.rfind(options.output + ": face ", 0) != 0 || message.find(" would not read back (") == std::string::npos)
    return error;
  std::string reason;
  const Result<Int32> found = FindNgonNotReadBack(shell, reason);
  const Result<std::vector<InputNgon>> listed = ListInputNgons(options.input, options.only);
  if (found.IsError() || found.GetValue() < 0 || listed.IsError())
    return error;
  // The shell's n-gons: the source's that stay, then the offsets of those thickened, each in order.
  struct ShellNgon
  {
    const InputNgon* input;
    bool offset;
  };
  std::vector<ShellNgon> order;
  for (const InputNgon& ngon : listed.GetValue())
  {
    if (!options.removeSource || !ngon.selected)
      order.push_back(ShellNgon{&ngon, false});
  }
  for (const InputNgon& ngon : listed.GetValue())
  {
    if (!options.noOffsetSurface && ngon.selected)
      order.push_back(ShellNgon{&ngon, true});
  }
  const Int32 n = found.GetValue();
  const redov::BaseArray<Int32>* points = shell.GetNgonBase()->GetOutlinePoints(n);
  if (n >= static_cast<Int32>(order.size()) || order[n].input->corners + 1 != points->GetCount())
    return error;
  return redov::Error(error.GetType(),
                      redov::FormatString("@: the face@ would not read back from @ (@)", order[n].input->place,
                                          order[n].offset ? "'s offset" : "", options.output, reason),
                      error.GetFile(), error.GetLine());
}

} // namespace zhost
