// OBJ parsing: lines and tokens, numbers with std::from_chars, the counting and the parsing pass
// over chunks of whole lines, then the groups and the object name gathered in file order.
#include "objparse.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

#include "chunkedtext.h"
#include "printable.h"
#include "redov/core/parallelfor.h"

namespace zhost
{
namespace
{
using redov::Result;

// The threads for a loop over chunkCount chunks: the caller's alone for one chunk (no job is
// handed out for a small text), else the job system's.
Int ThreadsForChunks(std::size_t chunkCount)
{
  return chunkCount > 1 ? redov::PARALLELFOR_DEFAULT_THREADS : 1;
}
// Chunks parsed between two progress reports.
constexpr Int kChunksPerReport = 64;
// Bytes of a token quoted in a message at most.
constexpr std::size_t kQuotedBytes = 40;
// Most records of one kind (indices are 32-bit).
constexpr Int kMostRecords = std::numeric_limits<Int32>::max();

// The kind of a line, from its keyword.
enum class Record : UChar
{
  BLANK, // empty or a comment
  POINT,
  UV,
  NORMAL,
  FACE,
  GROUP,
  OBJECT,
  IGNORED, // known and read past: materials, smoothing, lines, points, free-form geometry
  UNKNOWN,
};

// Keywords of the format that add nothing to a polygon object.
constexpr std::string_view kIgnoredKeywords[] = {
  "s",    "usemtl", "mtllib", "l",    "p",     "vp",  "cstype", "deg",      "bmat",     "step",   "curv",
  "curv2", "surf",  "parm",   "trim", "hole",  "scrv", "sp",    "end",      "con",      "mg",     "lod",
  "bevel", "c_interp", "d_interp", "usemap", "maplib", "shadow_obj", "trace_obj", "ctech", "stech"};

// True for a space or tab, the only blanks between tokens.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when one of the eight bytes of word is zero.
bool HasZeroByte(std::uint64_t word)
{
  return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}

// The first LF or CR at or after at, or end. Eight bytes are looked at together while none of them
// can end the line (lines are tens of bytes; this scan runs over the whole text twice).
const char* FindLineEnd(const char* at, const char* end)
{
  constexpr std::uint64_t kLineFeeds = 0x0a0a0a0a0a0a0a0aull;
  constexpr std::uint64_t kCarriageReturns = 0x0d0d0d0d0d0d0d0dull;
  for (; end - at >= 8; at += 8)
  {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof(word));
    if (HasZeroByte(word ^ kLineFeeds) || HasZeroByte(word ^ kCarriageReturns))
      break;
  }
  for (; at < end; ++at)
  {
    if (*at == '\n' || *at == '\r')
      return at;
  }
  return end;
}

// The start of the line after one that ends at lineEnd: past its LF, CRLF or CR.
const char* SkipLineEnd(const char* lineEnd, const char* end)
{
  if (lineEnd >= end)
    return end;
  if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
    return lineEnd + 2;
  return lineEnd + 1;
}

// The start of text past a UTF-8 byte-order mark, if it begins with one.
const char* SkipByteOrderMark(std::string_view text)
{
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  return text.data() + (text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0);
}

// The blank-separated tokens of one line, up to a '#' (a trailing comment, also right after a token).
class Tokens
{
public:
  Tokens(const char* at, const char* end) : _at(at), _end(end) {}

  // The next token; empty at the end of the record.
  std::string_view Next()
  {
    while (_at < _end && IsBlank(*_at))
      ++_at;
    const char* begin = _at;
    while (_at < _end && !IsBlank(*_at) && *_at != '#')
      ++_at;
    const std::string_view token(begin, static_cast<std::size_t>(_at - begin));
    if (_at < _end && *_at == '#')
      _at = _end;
    return token;
  }

  // The rest of the record without its outer blanks (a name that may hold blanks).
  std::string_view Rest()
  {
    const char* begin = _at;
    const char* last = _at;
    for (std::string_view token = Next(); !token.empty(); token = Next())
    {
      if (begin == last)
        begin = token.data();
      last = token.data() + token.size();
    }
    return std::string_view(begin, static_cast<std::size_t>(last - begin));
  }

private:
  const char* _at;
  const char* _end;
};

// The kind of a line's record, from its first token.
Record Classify(std::string_view keyword)
{
  if (keyword.empty())
    return Record::BLANK;
  if (keyword.size() <= 2 && keyword[0] == 'v')
  {
    if (keyword.size() == 1)
      return Record::POINT;
    if (keyword[1] == 't')
      return Record::UV;
    if (keyword[1] == 'n')
      return Record::NORMAL;
  }
  if (keyword == "f")
    return Record::FACE;
  if (keyword == "g")
    return Record::GROUP;
  if (keyword == "o")
    return Record::OBJECT;
  for (std::string_view ignored : kIgnoredKeywords)
  {
    if (keyword == ignored)
      return Record::IGNORED;
  }
  return Record::UNKNOWN;
}

// token as a message quotes it: as Printable shows it, and cut short after kQuotedBytes bytes (never
// inside a character).
std::string Quoted(std::string_view token)
{
  const std::size_t cut = std::min(token.size(), kQuotedBytes);
  // A cut before a continuation byte (10xxxxxx) moves back to its character's start, at most three.
  std::size_t shown = cut;
  while (shown > 0 && shown < token.size() && cut - shown < 3 &&
         (static_cast<unsigned char>(token[shown]) & 0xc0) == 0x80)
    --shown;
  return "'" + Printable(token.substr(0, shown)) + (shown < token.size() ? "...'" : "'");
}

// The number a whole token spells (a leading '+' allowed), nearest double to its digits; false
// when the token is not wholly a number or the number is not finite. A number below the smallest
// double reads as the nearest one (zero or a subnormal), as the digits ask.
bool ParseCoordinate(std::string_view token, double& value)
{
  const char* begin = token.data();
  const char* const end = begin + token.size();
  if (begin < end && *begin == '+')
  {
    ++begin;
    if (begin < end && *begin == '-')
      return false;
  }
  const std::from_chars_result parsed = std::from_chars(begin, end, value);
  if (parsed.ptr != end || begin == end)
    return false;
  if (parsed.ec == std::errc::result_out_of_range)
  {
    // Too large (not finite) or too small (zero or subnormal): strtod tells which.
    const std::string copy(begin, end);
    value = std::strtod(copy.c_str(), nullptr);
  }
  else if (parsed.ec != std::errc())
    return false;
  return std::isfinite(value);
}

// An index part of a face corner: the whole number it spells, or too large for 64 bits.
struct WrittenIndex
{
  long long value = 0;
  bool overflows = false;
};

// The whole number a token spells (an optional '-', then digits); false when it is no such number.
bool ParseIndex(std::string_view part, WrittenIndex& index)
{
  const char* const end = part.data() + part.size();
  const std::from_chars_result parsed = std::from_chars(part.data(), end, index.value);
  if (parsed.ptr != end || part.empty())
    return false;
  index.overflows = parsed.ec == std::errc::result_out_of_range;
  return parsed.ec == std::errc() || index.overflows;
}

// One chunk of whole lines: its text and what the counting pass found in it.
struct Chunk
{
  const char* begin = nullptr;
  const char* end = nullptr;
  Int lines = 0;
  Int points = 0;
  Int uvs = 0;
  Int normals = 0;
  Int faces = 0;
  Int corners = 0;
};

// A `g` record: the face it applies from (global number) and its names.
struct GroupRecord
{
  Int32 face = 0;
  std::vector<std::string> names;
};

// What the parsing pass found in a chunk besides the records it placed.
struct ChunkFindings
{
  // Line of the first problem within the chunk (from 1), 0 for none, and its text.
  Int problemLine = 0;
  std::string problem;
  std::vector<GroupRecord> groups;
  std::string objectName;
  bool anyUv = false;
  bool anyNormal = false;
  bool anyRepeatedCorner = false;
};

// Splits [begin, end) into chunks of whole lines of about GetChunkBytes() each (a text below one
// chunk is parsed on the caller's thread).
std::vector<Chunk> CutIntoChunks(const char* begin, const char* end)
{
  const Int chunkBytes = static_cast<Int>(GetChunkBytes());
  std::vector<Chunk> chunks;
  while (begin < end || chunks.empty())
  {
    const char* cut = end;
    if (end - begin > chunkBytes)
      cut = SkipLineEnd(FindLineEnd(begin + chunkBytes, end), end);
    chunks.push_back(Chunk{begin, cut});
    begin = cut;
  }
  return chunks;
}

// Counts the lines of chunk and its v, vt, vn and f records and face corners, as the parsing pass
// will find them.
void CountChunk(Chunk& chunk)
{
  for (const char* at = chunk.begin; at < chunk.end; ++chunk.lines)
  {
    const char* lineEnd = FindLineEnd(at, chunk.end);
    Tokens tokens(at, lineEnd);
    at = SkipLineEnd(lineEnd, chunk.end);
    const std::string_view keyword = tokens.Next();
    if (keyword.empty() || keyword.size() > 2)
      continue;
    switch (Classify(keyword))
    {
      case Record::POINT:
        ++chunk.points;
        break;
      case Record::UV:
        ++chunk.uvs;
        break;
      case Record::NORMAL:
        ++chunk.normals;
        break;
      case Record::FACE:
        ++chunk.faces;
        while (!tokens.Next().empty())
          ++chunk.corners;
        break;
      default:
        break;
    }
  }
}

// The arrays every chunk writes into, with the totals that positive indices are checked against.
struct ObjTargets
{
  Vector* points = nullptr;
  Vector* uvs = nullptr;
  Vector* normals = nullptr;
  ObjCorner* corners = nullptr;
  Int32* faceEnds = nullptr;
  Int totalPoints = 0;
  Int totalUvs = 0;
  Int totalNormals = 0;
};

// Parses the lines of one chunk into their final places: the chunk's first record of each kind
// goes where the records of the chunks before it end.
class ChunkParser
{
public:
  ChunkParser(const ObjTargets& targets, const Chunk& first, ChunkFindings& findings)
    : _targets(targets), _point(first.points), _uv(first.uvs), _normal(first.normals), _face(first.faces),
      _corner(first.corners), _findings(findings)
  {
  }

  // Parses [begin, end) until the first problem, which it notes in the findings.
  void Parse(const char* begin, const char* end)
  {
    Int line = 1;
    for (const char* at = begin; at < end; ++line)
    {
      const char* lineEnd = FindLineEnd(at, end);
      if (!ParseLine(at, lineEnd))
      {
        _findings.problemLine = line;
        return;
      }
      at = SkipLineEnd(lineEnd, end);
    }
  }

private:
  // Parses one line; false with the problem noted.
  bool ParseLine(const char* begin, const char* end)
  {
    Tokens tokens(begin, end);
    const std::string_view keyword = tokens.Next();
    const Record record = Classify(keyword);
    if (record == Record::BLANK)
      return true;
    if (record == Record::UNKNOWN)
      return Fail("expected a record such as v, vt, vn, f, g or o, " + Quoted(keyword));
    if (EndsInBackslash(tokens))
      return Fail("a line continued with '\\' is not read (join it with the next line), '\\'");
    switch (record)
    {
      case Record::POINT:
        return ParsePoint(tokens, begin, end);
      case Record::UV:
        return ParseCoordinates(tokens, 1, 3, "u, u v or u v w", _targets.uvs + _uv++, begin, end);
      case Record::NORMAL:
        return ParseCoordinates(tokens, 3, 3, "x y z", _targets.normals + _normal++, begin, end);
      case Record::FACE:
        return ParseFace(tokens);
      case Record::GROUP:
        return ParseGroup(tokens);
      case Record::OBJECT:
        if (_findings.objectName.empty())
          _findings.objectName = std::string(tokens.Rest());
        return true;
      default:
        return true;
    }
  }

  // Notes problem; false.
  bool Fail(std::string problem)
  {
    _findings.problem = std::move(problem);
    return false;
  }

  // True when the record's last token ends in a backslash: the line continues on the next one.
  static bool EndsInBackslash(Tokens tokens)
  {
    std::string_view last;
    for (std::string_view token = tokens.Next(); !token.empty(); token = tokens.Next())
      last = token;
    return !last.empty() && last.back() == '\\';
  }

  // The line without its outer blanks, for quoting.
  static std::string_view LineText(const char* begin, const char* end)
  {
    while (begin < end && IsBlank(*begin))
      ++begin;
    while (end > begin && IsBlank(end[-1]))
      --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
  }

  // Reads between least and most coordinates (finite numbers, with narrow ones a Float32 holds) into
  // values; the record's line is quoted when their count is wrong.
  bool ReadNumbers(Tokens& tokens, int least, int most, const char* expected, bool narrow, double* values, int& count,
                   const char* begin, const char* end)
  {
    count = 0;
    for (std::string_view token = tokens.Next(); !token.empty(); token = tokens.Next())
    {
      double value = 0.0;
      if (!ParseCoordinate(token, value))
        return Fail("expected a coordinate (a finite number), " + Quoted(token));
      if (narrow && !IsObjCornerValue(value))
        return Fail("expected a coordinate a 32-bit float can hold (between -3.4028235e38 and 3.4028235e38), " +
                    Quoted(token));
      if (count == most)
        return Fail(std::string("expected ") + expected + ", " + Quoted(LineText(begin, end)));
      values[count++] = value;
    }
    if (count < least)
      return Fail(std::string("expected ") + expected + ", " + Quoted(LineText(begin, end)));
    return true;
  }

  // A `v` record: x y z, then w or the colour r g b (read past).
  bool ParsePoint(Tokens& tokens, const char* begin, const char* end)
  {
    static constexpr const char* kExpected = "x y z, x y z w or x y z r g b";
    double values[6] = {};
    int count = 0;
    if (!ReadNumbers(tokens, 3, 6, kExpected, false, values, count, begin, end))
      return false;
    if (count == 5)
      return Fail(std::string("expected ") + kExpected + ", " + Quoted(LineText(begin, end)));
    new (_targets.points + _point++) Vector(values[0], values[1], values[2]);
    return true;
  }

  // A `vt` or `vn` record of least to most coordinates, each one a Float32 holds, into record
  // (missing ones are zero).
  bool ParseCoordinates(Tokens& tokens, int least, int most, const char* expected, Vector* record, const char* begin,
                        const char* end)
  {
    double values[3] = {};
    int count = 0;
    if (!ReadNumbers(tokens, least, most, expected, true, values, count, begin, end))
      return false;
    new (record) Vector(values[0], values[1], values[2]);
    return true;
  }

  // Makes a written index part 0-based: positive counts from the first record of all, negative
  // back from the last one before this line. False, with the problem noted, for 0, an index beyond
  // the records and one that does not fit.
  bool ResolveIndex(std::string_view part, const WrittenIndex& written, Int before, Int total, const char* what,
                    Int32& index)
  {
    const bool negative = part[0] == '-';
    if (!written.overflows && !negative && written.value > 0 && written.value <= total)
    {
      index = static_cast<Int32>(written.value - 1);
      return true;
    }
    if (!written.overflows && negative && written.value < 0 && written.value >= -before)
    {
      index = static_cast<Int32>(before + written.value);
      return true;
    }
    return Fail(std::string("face names ") + what + " " + std::string(part) + " of " +
                std::to_string(negative ? before : total));
  }

  // One face corner: v, v/vt, v//vn or v/vt/vn.
  bool ParseCorner(std::string_view token, ObjCorner& corner)
  {
    const std::size_t firstSlash = token.find('/');
    const std::string_view pointPart = token.substr(0, firstSlash);
    std::string_view uvPart;
    std::string_view normalPart;
    bool hasUv = false;
    bool hasNormal = false;
    bool wellFormed = true;
    if (firstSlash != std::string_view::npos)
    {
      const std::string_view rest = token.substr(firstSlash + 1);
      const std::size_t secondSlash = rest.find('/');
      uvPart = rest.substr(0, secondSlash);
      hasUv = secondSlash == std::string_view::npos || !uvPart.empty();
      if (secondSlash != std::string_view::npos)
      {
        normalPart = rest.substr(secondSlash + 1);
        hasNormal = true;
        wellFormed = normalPart.find('/') == std::string_view::npos;
      }
    }
    WrittenIndex written[3];
    wellFormed = wellFormed && ParseIndex(pointPart, written[0]) && (!hasUv || ParseIndex(uvPart, written[1])) &&
                 (!hasNormal || ParseIndex(normalPart, written[2]));
    if (!wellFormed)
      return Fail("expected a face corner v, v/vt, v//vn or v/vt/vn of whole numbers, " + Quoted(token));
    corner = ObjCorner{};
    if (!ResolveIndex(pointPart, written[0], _point, _targets.totalPoints, "vertex", corner.point))
      return false;
    if (hasUv && !ResolveIndex(uvPart, written[1], _uv, _targets.totalUvs, "texture coordinate", corner.uv))
      return false;
    if (hasNormal && !ResolveIndex(normalPart, written[2], _normal, _targets.totalNormals, "normal", corner.normal))
      return false;
    _findings.anyUv = _findings.anyUv || hasUv;
    _findings.anyNormal = _findings.anyNormal || hasNormal;
    return true;
  }

  // An `f` record of at least 3 corners that passes no vertex twice but by corners merged.
  bool ParseFace(Tokens& tokens)
  {
    const Int first = _corner;
    for (std::string_view token = tokens.Next(); !token.empty(); token = tokens.Next())
    {
      ObjCorner corner;
      if (!ParseCorner(token, corner))
        return false;
      new (_targets.corners + _corner++) ObjCorner(corner);
    }
    if (_corner - first < 3)
      return Fail("face has only " + std::to_string(_corner - first) + " corners");
    if (!CheckNoPointTwice(_targets.corners + first, _corner - first))
      return false;
    _targets.faceEnds[_face++] = static_cast<Int32>(_corner);
    return true;
  }

  // Fails, naming the vertex and the two corners (from 1, in the line), when the count corners of a
  // face pass a vertex twice other than by corners that ObjFace merges: of such pairs, the one whose
  // second corner comes first. A face of a few corners is compared pair by pair, a longer one through
  // its corners sorted by point.
  bool CheckNoPointTwice(const ObjCorner* corners, Int count)
  {
    const ObjFace face(corners, count);
    _kept.clear();
    for (Int i = 0; i < count; ++i)
    {
      if (face.Keeps(i))
        _kept.push_back(KeptCorner{corners[i].point, i});
    }
    _findings.anyRepeatedCorner = _findings.anyRepeatedCorner || static_cast<Int>(_kept.size()) < count;
    KeptCorner twice[2] = {{0, -1}, {0, count}};
    if (_kept.size() <= kComparedPairwise)
    {
      for (std::size_t j = 1; j < _kept.size() && twice[1].corner == count; ++j)
      {
        for (std::size_t i = 0; i < j && twice[1].corner == count; ++i)
        {
          if (_kept[i].point == _kept[j].point)
          {
            twice[0] = _kept[i];
            twice[1] = _kept[j];
          }
        }
      }
    }
    else
    {
      std::sort(_kept.begin(), _kept.end());
      for (std::size_t j = 1; j < _kept.size(); ++j)
      {
        if (_kept[j].point == _kept[j - 1].point && _kept[j].corner < twice[1].corner &&
            (j < 2 || _kept[j - 2].point != _kept[j].point))
        {
          twice[0] = _kept[j - 1];
          twice[1] = _kept[j];
        }
      }
    }
    if (twice[1].corner == count)
      return true;
    return Fail("face passes vertex " + std::to_string(twice[0].point + 1) + " twice, at corners " +
                std::to_string(twice[0].corner + 1) + " and " + std::to_string(twice[1].corner + 1));
  }

  // A `g` record: the groups of the faces that follow (none: no group).
  bool ParseGroup(Tokens& tokens)
  {
    GroupRecord group{static_cast<Int32>(_face), {}};
    for (std::string_view token = tokens.Next(); !token.empty(); token = tokens.Next())
      group.names.emplace_back(token);
    _findings.groups.push_back(std::move(group));
    return true;
  }

  // A corner that stays once repeated corners are merged: its point and its place in the line.
  struct KeptCorner
  {
    Int32 point;
    Int corner;
    bool operator<(const KeptCorner& other) const
    {
      return point != other.point ? point < other.point : corner < other.corner;
    }
  };
  // Faces of up to this many corners are checked pair by pair.
  static constexpr std::size_t kComparedPairwise = 8;

  const ObjTargets& _targets;
  std::vector<KeptCorner> _kept;
  Int _point;
  Int _uv;
  Int _normal;
  Int _face;
  Int _corner;
  ChunkFindings& _findings;
};

// Counts every chunk in parallel and turns the counts into each chunk's first record of each kind
// (kept in the chunk's count fields, which then hold where its records start); totals receives the
// sums.
Result<void> CountChunks(std::vector<Chunk>& chunks, Chunk& totals)
{
  RETURN_IF_ERROR(redov::ParallelFor(
    0, static_cast<Int>(chunks.size()),
    [&chunks](Int i) -> Result<void> {
      CountChunk(chunks[i]);
      return redov::OK;
    },
    ThreadsForChunks(chunks.size()), 1));
  for (Chunk& chunk : chunks)
  {
    const Chunk counts = chunk;
    chunk.lines = totals.lines;
    chunk.points = totals.points;
    chunk.uvs = totals.uvs;
    chunk.normals = totals.normals;
    chunk.faces = totals.faces;
    chunk.corners = totals.corners;
    totals.lines += counts.lines;
    totals.points += counts.points;
    totals.uvs += counts.uvs;
    totals.normals += counts.normals;
    totals.faces += counts.faces;
    totals.corners += counts.corners;
  }
  return redov::OK;
}

// Fails with "name: ..." when a kind of record is too many for 32-bit indices.
Result<void> CheckTotals(const Chunk& totals, const std::string& name)
{
  const std::pair<Int, const char*> kinds[] = {{totals.points, "points"},
                                               {totals.uvs, "texture coordinates"},
                                               {totals.normals, "normals"},
                                               {totals.faces, "faces"},
                                               {totals.corners, "face corners"}};
  for (const auto& [count, what] : kinds)
  {
    if (count > kMostRecords)
      return redov::IllegalArgumentError(redov::FormatString("@: more than @ @", name, kMostRecords, what));
  }
  return redov::OK;
}

// Makes room for every record the counting pass found.
Result<void> ReserveContent(ObjContent& content, const Chunk& totals)
{
  RETURN_IF_ERROR(content.points.EnsureCapacity(totals.points));
  RETURN_IF_ERROR(content.uvs.EnsureCapacity(totals.uvs));
  RETURN_IF_ERROR(content.normals.EnsureCapacity(totals.normals));
  RETURN_IF_ERROR(content.corners.EnsureCapacity(totals.corners));
  return content.faceEnds.EnsureCapacity(totals.faces);
}

// Takes the records the parsing pass placed (constructed in place) into the arrays' counts.
template <typename T>
Result<void> TakeParsed(redov::BaseArray<T>& records, Int count)
{
  return records.AppendConstructed(count, [](T*, Int) {});
}

// Parses every chunk into content's reserved arrays, in batches between progress reports. Once a
// chunk has a problem, the chunks after it are not parsed (their problems come later in the file).
Result<void> ParseChunks(const std::vector<Chunk>& chunks, const ObjTargets& targets,
                         std::vector<ChunkFindings>& findings, std::string_view text,
                         const ProgressCallback& progress)
{
  const Int chunkCount = static_cast<Int>(chunks.size());
  std::atomic<Int> firstProblem{chunkCount};
  for (Int from = 0; from < chunkCount && firstProblem.load() == chunkCount; from += kChunksPerReport)
  {
    const Int to = std::min(chunkCount, from + kChunksPerReport);
    RETURN_IF_ERROR(redov::ParallelFor(
      from, to,
      [&](Int i) -> Result<void> {
        if (i > firstProblem.load(std::memory_order_relaxed))
          return redov::OK;
        ChunkParser(targets, chunks[i], findings[i]).Parse(chunks[i].begin, chunks[i].end);
        if (findings[i].problemLine > 0)
        {
          Int seen = firstProblem.load(std::memory_order_relaxed);
          while (i < seen && !firstProblem.compare_exchange_weak(seen, i))
          {
          }
        }
        return redov::OK;
      },
      ThreadsForChunks(chunks.size()), 1));
    if (progress)
      progress(static_cast<double>(chunks[to - 1].end - text.data()) / static_cast<double>(text.size()));
  }
  return redov::OK;
}

// Gathers the group records of every chunk in file order into group sets per face. A record of one
// name finds its set through its group, without a key of its own.
Result<void> GatherGroups(const std::vector<ChunkFindings>& findings, ObjContent& content)
{
  const Int faceCount = content.faceEnds.GetCount();
  RETURN_IF_ERROR(content.faceGroupSets.Resize(faceCount, redov::COLLECTION_RESIZE_FLAGS::ON_GROW_UNINITIALIZED));
  std::size_t recordCount = 0;
  for (const ChunkFindings& chunk : findings)
    recordCount += chunk.groups.size();
  std::unordered_map<std::string, Int32> setByNames;
  std::unordered_map<std::string, Int32> groupByName;
  groupByName.reserve(recordCount);
  // Per group the set of it alone, or -1 until a record names it alone, and the last set of several
  // names made that holds it (counting those sets from 1; a name given twice in a record counts once).
  std::vector<Int32> aloneSet;
  std::vector<std::size_t> lastNamedIn;
  // The group named name, numbered in order of first mention.
  auto groupOf = [&](const std::string& name) {
    auto [known, isNewGroup] = groupByName.try_emplace(name, static_cast<Int32>(content.groupNames.size()));
    if (isNewGroup)
    {
      content.groupNames.push_back(name);
      aloneSet.push_back(-1);
      lastNamedIn.push_back(0);
    }
    return known->second;
  };
  std::size_t severalNamesSets = 0;
  Int32 current = 0;
  Int from = 0;
  auto fillUpTo = [&](Int to) {
    std::fill(content.faceGroupSets.GetFirst() + from, content.faceGroupSets.GetFirst() + to, current);
    from = to;
  };
  for (const ChunkFindings& chunk : findings)
  {
    for (const GroupRecord& group : chunk.groups)
    {
      fillUpTo(group.face);
      if (group.names.empty())
      {
        current = 0;
        continue;
      }
      if (group.names.size() == 1)
      {
        const Int32 alone = groupOf(group.names[0]);
        if (aloneSet[alone] < 0)
        {
          aloneSet[alone] = static_cast<Int32>(content.groupSets.size());
          content.groupSets.push_back({alone});
        }
        current = aloneSet[alone];
        continue;
      }
      std::string key;
      for (const std::string& name : group.names)
        key.append(name).push_back('\n');
      auto [entry, isNew] = setByNames.try_emplace(key, static_cast<Int32>(content.groupSets.size()));
      if (isNew)
      {
        ++severalNamesSets;
        std::vector<Int32> set;
        for (const std::string& name : group.names)
        {
          const Int32 named = groupOf(name);
          if (lastNamedIn[named] != severalNamesSets)
            set.push_back(named);
          lastNamedIn[named] = severalNamesSets;
        }
        content.groupSets.push_back(std::move(set));
      }
      current = entry->second;
    }
  }
  fillUpTo(faceCount);
  return redov::OK;
}
} // namespace

Result<void> ParseObjText(std::string_view text, const std::string& name, ObjContent& content,
                          const ProgressCallback& progress)
{
  const char* begin = SkipByteOrderMark(text);
  const char* const end = text.data() + text.size();
  std::vector<Chunk> chunks = CutIntoChunks(begin, end);
  Chunk totals;
  RETURN_IF_ERROR(CountChunks(chunks, totals));
  RETURN_IF_ERROR(CheckTotals(totals, name));
  RETURN_IF_ERROR(ReserveContent(content, totals));

  const ObjTargets targets{content.points.GetFirst(), content.uvs.GetFirst(),    content.normals.GetFirst(),
                           content.corners.GetFirst(), content.faceEnds.GetFirst(), totals.points,
                           totals.uvs,                 totals.normals};
  std::vector<ChunkFindings> findings(chunks.size());
  RETURN_IF_ERROR(ParseChunks(chunks, targets, findings, text, progress));
  for (std::size_t i = 0; i < chunks.size(); ++i)
  {
    if (findings[i].problemLine > 0)
      return redov::IllegalArgumentError(
        redov::FormatString("@:@: @", name, chunks[i].lines + findings[i].problemLine, findings[i].problem));
  }

  RETURN_IF_ERROR(TakeParsed(content.points, totals.points));
  RETURN_IF_ERROR(TakeParsed(content.uvs, totals.uvs));
  RETURN_IF_ERROR(TakeParsed(content.normals, totals.normals));
  RETURN_IF_ERROR(TakeParsed(content.corners, totals.corners));
  RETURN_IF_ERROR(TakeParsed(content.faceEnds, totals.faces));
  RETURN_IF_ERROR(GatherGroups(findings, content));
  for (const ChunkFindings& chunk : findings)
  {
    content.anyUv = content.anyUv || chunk.anyUv;
    content.anyNormal = content.anyNormal || chunk.anyNormal;
    content.anyRepeatedCorner = content.anyRepeatedCorner || chunk.anyRepeatedCorner;
    if (content.objectName.empty())
      content.objectName = chunk.objectName;
  }
  return redov::OK;
}

bool IsObjCornerValue(double value) { return std::isfinite(static_cast<Float32>(value)); }

Int FindObjFaceLine(std::string_view text, Int face)
{
  const char* at = SkipByteOrderMark(text);
  const char* const end = text.data() + text.size();
  Int faces = 0;
  for (Int line = 1; at < end; ++line)
  {
    const char* lineEnd = FindLineEnd(at, end);
    Tokens tokens(at, lineEnd);
    at = SkipLineEnd(lineEnd, end);
    if (Classify(tokens.Next()) == Record::FACE && faces++ == face)
      return line;
  }
  return 0;
}

bool ReadObjNumber(std::string_view token, double& value) { return ParseCoordinate(token, value); }

} // namespace zhost
