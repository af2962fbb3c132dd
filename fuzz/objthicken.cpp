// Fuzzes the way `zhost thicken` takes: OBJ text through the program's reader, then the module's
// thickening generator in a document, in process, with the module file loaded as the program loads
// it. The first byte picks the generator's switches and the offset's sign; the rest is the text.
//
// What must hold: a text the reader refuses fails with a message; a text it reads has the points
// and faces that a small parse of its own of the `v` and `f` lines finds, repeated corners merged
// (so a misread is a finding, not only a crash); a text it reads, and the polygon object a successful thickening answers, name
// only existing points and polygons, have finite points and write OBJ text that reads back (a
// thickened one may be refused by the writer, saying it would not read back), after which writing
// and reading is a fixed point (up to the order of the names on a group line); a failed thickening
// has a message. An assertion reported on the diagnostic output stops the run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "objreader.h"
#include "objwriter.h"
#include "redov/core/assert.h"
#include "thickendocument.h"
#include "veriri/evaluation.h"
#include "veriri/moduleloader.h"
#include "veriri/ngonbase.h"

namespace
{
using fuzzchecks::Check;
using fuzzchecks::HasFinitePoints;
using fuzzchecks::NamesOnlyOwnElements;
using zhost::PolygonObjectPtr;

// The module, loaded once for the whole run.
LoadedModule* g_module = nullptr;

// The generator's switches from the bits of one byte.
zhost::ThickenOptions OptionsFromByte(std::uint8_t bits)
{
  zhost::ThickenOptions options;
  options.offset = (bits & 1) ? -1.5 : 2.0;
  options.noCaps = (bits & 2) != 0;
  options.noOffsetSurface = (bits & 4) != 0;
  options.removeSource = (bits & 8) != 0;
  options.parallelBorders = (bits & 16) != 0;
  options.parallelExtrude = (bits & 32) != 0;
  return options;
}

// True when object's polygons and n-gon records name its own elements and its points are finite.
bool IsSoundObject(PolygonObject& object) { return NamesOnlyOwnElements(object) && HasFinitePoints(object); }

// text with the names of each group line sorted: the order of a face's groups follows the order of
// the object's tags, which reading makes in order of first mention, and reading moves the n-gons
// after the triangles and quads.
std::string SortGroupNames(const std::string& text)
{
  std::istringstream lines(text);
  std::string sorted;
  for (std::string line; std::getline(lines, line);)
  {
    if (line.rfind("g ", 0) == 0)
    {
      std::istringstream words(line.substr(2));
      std::vector<std::string> names{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
      std::sort(names.begin(), names.end());
      line = "g";
      for (const std::string& name : names)
        line += " " + name;
    }
    sorted += line + "\n";
  }
  return sorted;
}

// The points and faces (corner point indices, 0-based) of the `v` and `f` lines of a text, found
// independently of the reader: lines end at LF, CRLF or CR, a '#' ends a line (wherever it stands),
// words are split as a stream splits them, numbers are strtod's and indices strtoll's.
struct PlainMesh
{
  std::vector<Vector> points;
  std::vector<std::vector<Int32>> faces;
};

PlainMesh ParsePlainMesh(std::string_view text)
{
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  std::string lines(text);
  std::replace(lines.begin(), lines.end(), '\r', '\n'); // a CRLF becomes an empty line more
  PlainMesh mesh;
  std::istringstream stream(lines);
  for (std::string line; std::getline(stream, line);)
  {
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> record;
    for (std::string word; words >> word;)
      record.push_back(word);
    if (record.empty())
      continue;
    if (record[0] == "v")
    {
      mesh.points.emplace_back(std::strtod(record[1].c_str(), nullptr), std::strtod(record[2].c_str(), nullptr),
                               std::strtod(record[3].c_str(), nullptr));
    }
    else if (record[0] == "f")
    {
      std::vector<Int32> face;
      for (std::size_t i = 1; i < record.size(); ++i)
      {
        const long long written = std::strtoll(record[i].c_str(), nullptr, 10);
        face.push_back(static_cast<Int32>(written > 0 ? written - 1 : static_cast<long long>(mesh.points.size()) + written));
      }
      mesh.faces.push_back(std::move(face));
    }
  }
  return mesh;
}

// face without the corners that repeat the one before them, nor those at its end that repeat its
// first: a face as the reader merges it.
std::vector<Int32> MergeRepeats(const std::vector<Int32>& face)
{
  std::vector<Int32> merged;
  for (const Int32 point : face)
  {
    if (merged.empty() || merged.back() != point)
      merged.push_back(point);
  }
  while (merged.size() > 1 && merged.back() == merged.front())
    merged.pop_back();
  return merged;
}

// object must hold the plain parse's points (bit for bit) and faces once merged: triangles and quads
// in file order (a triangle repeats its third point), then the n-gons, each outlining its face's
// points; a face left with fewer than three corners has no polygon.
void CheckSameAsPlainParse(const PolygonObject& object, std::string_view text)
{
  PlainMesh plain = ParsePlainMesh(text);
  for (std::vector<Int32>& face : plain.faces)
    face = MergeRepeats(face);
  plain.faces.erase(std::remove_if(plain.faces.begin(), plain.faces.end(),
                                   [](const std::vector<Int32>& face) { return face.size() < 3; }),
                    plain.faces.end());
  Check(object.GetPointCount() == static_cast<Int32>(plain.points.size()));
  Check(plain.points.empty() ||
        std::memcmp(object.GetPointR(), plain.points.data(), sizeof(Vector) * plain.points.size()) == 0);
  Int32 polygon = 0;
  Int32 ngon = 0;
  const NgonBase* ngons = object.GetNgonBase();
  for (const std::vector<Int32>& face : plain.faces)
  {
    if (face.size() > 4)
    {
      const redov::BaseArray<Int32>* outline = ngons ? ngons->GetOutlinePoints(ngon++) : nullptr;
      Check(outline != nullptr);
      std::vector<Int32> outlinePoints(outline->begin(), outline->end());
      outlinePoints.erase(std::remove(outlinePoints.begin(), outlinePoints.end(), NOTOK), outlinePoints.end());
      std::vector<Int32> facePoints = face;
      std::sort(outlinePoints.begin(), outlinePoints.end());
      std::sort(facePoints.begin(), facePoints.end());
      Check(outlinePoints == facePoints);
      continue;
    }
    Check(polygon < object.GetPolygonCount());
    const CPolygon& read = object.GetPolygonR()[polygon++];
    Check(read.a == face[0] && read.b == face[1] && read.c == face[2] && read.d == face[face.size() - 1]);
  }
  Check(ngon == object.CountNgons());
}

// The OBJ text of object must read back into an object of the same points, and from then on
// writing and reading must be a fixed point, up to the order of the names on a group line. (The
// first reading may reorder the polygons: it places the n-gons after the triangles and quads.) With
// mayRefuse the writer may refuse an object whose text would not read back, such as a shell whose
// offset n-gon collapsed; it must say so. An object the reader made is always written.
void CheckStableText(PolygonObject& object, bool mayRefuse)
{
  const redov::Result<std::string> first = zhost::WriteObjText(object);
  if (first.IsError())
  {
    Check(mayRefuse && first.GetError().GetMessage().find("would not read back") != std::string::npos);
    return;
  }
  redov::Result<PolygonObjectPtr> reread = zhost::ReadObjText(first.GetValue(), "written.obj");
  Check(reread.IsOk() && reread.GetValue()->GetPointCount() == object.GetPointCount());
  const redov::Result<std::string> second = zhost::WriteObjText(*reread.GetValue());
  Check(second.IsOk());
  redov::Result<PolygonObjectPtr> again = zhost::ReadObjText(second.GetValue(), "written.obj");
  Check(again.IsOk());
  const redov::Result<std::string> third = zhost::WriteObjText(*again.GetValue());
  Check(third.IsOk() && SortGroupNames(third.GetValue()) == SortGroupNames(second.GetValue()));
}

// Evaluates document; false (after checking the failure has words) when the build failed or
// reported a line. An assertion report stops the run.
bool Evaluate(BaseDocument& document)
{
  std::vector<std::string> reported;
  redov::DiagnosticSink previous =
    redov::SetDiagnosticSink([&reported](const std::string& line) { reported.push_back(line); });
  const redov::Result<void> evaluated = EvaluateDocument(&document);
  redov::SetDiagnosticSink(std::move(previous));
  for (const std::string& line : reported)
    Check(line.rfind("Assertion failed", 0) == std::string::npos);
  if (evaluated.IsError())
    Check(!evaluated.GetError().GetMessage().empty());
  return evaluated.IsOk() && reported.empty();
}

// The polygon object under the generator's output, or null.
PolygonObject* ThickenedObject(BaseDocument& document)
{
  const BaseObject* generator = document.GetFirstObject();
  const BaseObject* output = generator ? generator->GetCache() : nullptr;
  BaseObject* thickened = output ? output->GetDown() : nullptr;
  return thickened && thickened->IsInstanceOf(Opolygon) ? static_cast<PolygonObject*>(thickened) : nullptr;
}
} // namespace

// Loads the module the program would load, for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  redov::Result<LoadedModule*> loaded = LoadModule(ZORADERO_MODULE_FILE);
  Check(loaded.IsOk());
  g_module = loaded.GetValue();
  // Unloaded before the leak check at exit, as the program unloads it after its run.
  std::atexit([] { UnloadModule(g_module); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  redov::Result<PolygonObjectPtr> read = zhost::ReadObjText(text, "input.obj");
  if (read.IsError())
  {
    Check(!read.GetError().GetMessage().empty());
    return 0;
  }
  PolygonObjectPtr source = std::move(read).GetValue();
  Check(IsSoundObject(*source));
  CheckSameAsPlainParse(*source, text);
  CheckStableText(*source, false);
  if (zhost::CheckThickenInput(*source, "input.obj").IsError())
    return 0;
  redov::Result<zhost::DocumentPtr> document =
    zhost::MakeThickenDocument(std::move(source), OptionsFromByte(data[0]), {});
  Check(document.IsOk());
  if (!Evaluate(*document.GetValue()))
    return 0;
  PolygonObject* thickened = ThickenedObject(*document.GetValue());
  Check(thickened != nullptr);
  Check(IsSoundObject(*thickened));
  CheckStableText(*thickened, true);
  return 0;
}
