// Parses Wavefront OBJ text into flat arrays of records, strictly and in parallel.
//
// A line ends at LF, CRLF or a lone CR, everywhere in the reader; a UTF-8 byte-order mark at the
// start is skipped. Every line is checked: a record is a known keyword followed by blank-separated
// tokens, a '#' ends it (a trailing comment, also glued to a token), and every token of a `v`, `vt`,
// `vn` or `f` record must be wholly what its field needs (a finite number, for `vt` and `vn` one a
// Float32 holds, as they are thickened in Float32; a corner `v`, `v/vt`, `v//vn` or `v/vt/vn` of
// whole numbers naming existing records). `s`, `usemtl`, `mtllib`, `l`, `p`
// and the free-form records are read past; an unknown keyword and a line continued with a
// backslash are refused.
//
// The text is cut into chunks of whole lines that are parsed on the job system in two passes: the
// first counts each chunk's lines and records, so that every record has its final place before the
// second pass parses the chunks straight into the arrays. The first problem in file order is the
// one reported, and the result does not depend on the number of threads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostobject.h"
#include "progress.h"
#include "redov/core/basearray.h"
#include "redov/core/result.h"

namespace zhost
{

// One face corner: 0-based indices of its point, texture coordinate and normal (-1 for none).
struct ObjCorner
{
  Int32 point = -1;
  Int32 uv = -1;
  Int32 normal = -1;
};

// The corners of one face as it is read: corners repeated one after the other are merged. A corner
// naming the point of the corner before it is merged away, and so are the last corners while they
// name the point of the first; of corners merged, the first in the line stays, with its texture
// coordinate and normal. (A face left with fewer than three corners has no area.)
class ObjFace
{
public:
  // The face of the count corners from corners.
  ObjFace(const ObjCorner* corners, Int count) : _corners(corners), _tail(count)
  {
    while (_tail > 1 && corners[_tail - 1].point == corners[0].point)
      --_tail;
  }

  // True when corner i (from 0, in the line) stays.
  bool Keeps(Int i) const { return i < _tail && (i == 0 || _corners[i].point != _corners[i - 1].point); }

  // The corners that stay.
  Int CountKept() const
  {
    Int kept = 0;
    for (Int i = 0; i < _tail; ++i)
      kept += Keeps(i) ? 1 : 0;
    return kept;
  }

private:
  const ObjCorner* _corners;
  // Where the last corners that name the first corner's point begin (the count when there are none).
  Int _tail;
};

// Everything a parse collects.
struct ObjContent
{
  redov::BaseArray<Vector> points;
  redov::BaseArray<Vector> uvs;
  redov::BaseArray<Vector> normals;
  // Every face's corners as the line has them (ObjFace merges the repeated ones).
  redov::BaseArray<ObjCorner> corners;
  // End of each face's corners in corners.
  redov::BaseArray<Int32> faceEnds;
  // Per face the group set it was listed under.
  redov::BaseArray<Int32> faceGroupSets;
  // Group sets as lists of group numbers; set 0 is "no group".
  std::vector<std::vector<Int32>> groupSets{{}};
  // Group names in order of first mention.
  std::vector<std::string> groupNames;
  // The first named `o` record's name, or "".
  std::string objectName;
  bool anyUv = false;
  bool anyNormal = false;
  // True when a face repeats a corner that ObjFace merges.
  bool anyRepeatedCorner = false;
};

// Parses text into content (which must be fresh). Fails with "name:line: problem" for the first
// problem in file order (a face that passes a vertex twice other than by corners merged as ObjFace
// merges them: "face passes vertex 3 twice, at corners 2 and 5"), or with out of memory.
redov::Result<void> ParseObjText(std::string_view text, const std::string& name, ObjContent& content,
                                 const ProgressCallback& progress = {});

// The finite number a whole token spells, read as a coordinate is read: decimal digits with an
// optional sign, point and exponent, nothing before or after them; false for anything else (hex,
// blanks, "inf", "nan") and for a number beyond the doubles.
bool ReadObjNumber(std::string_view token, double& value);

// True when value can be a texture coordinate or normal component: a number a Float32 holds without
// it becoming infinite (they are kept in Float32 while they are thickened).
bool IsObjCornerValue(double value);

// The line number of the face record number face (0-based) of text, or 0 when there is none.
Int FindObjFaceLine(std::string_view text, Int face);

} // namespace zhost
