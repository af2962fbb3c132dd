/*
 * Turns the pieces an ngon was split into into edge codes. Call Start first, with a pieceCount
 * that covers every later AddPiece, because _named is indexed by piece. Then call AddPiece for
 * each piece, which records its target and its sides. WalkOutlines then sorts the sides and, for
 * each outline segment, appends the code of the matching piece side. Finish adds a no-edge code
 * for each piece that no outline named and answers the codes.
 */
#include "utils/ngon_edge_codes.h"

#include <algorithm>

#include "utils/meshtranslation.h"

using namespace redov;

Result<void> NgonEdgeCodes::Start(Int32 pieceCount)
{
  _sides.Reset();
  _targets.Reset();
  _codes.Reset();
  _named.Reset();
  return _named.Resize(pieceCount);
}

Result<void> NgonEdgeCodes::AddPiece(UInt32 target, const MeshValue* entry)
{
  const UInt32 piece = static_cast<UInt32>(_targets.GetCount());
  RETURN_IF_ERROR(_targets.Append(target));
  // Repeated last corners mark a triangle, whose side 2 would join a corner to itself; side 3 then
  // closes entry[3] back to entry[0].
  const Bool triangle = entry[2] == entry[3];
  for (UInt32 side = 0; side < 4; ++side)
  {
    if (triangle && side == 2)
      continue;
    // order keeps the order of addition, so sides with the same pair stay in that order after
    // WalkOutlines sorts them.
    const Side record{PackEdge(entry[side], entry[(side + 1) & 3]), static_cast<UInt32>(_sides.GetCount()), piece, side,
                      entry[side]};
    RETURN_IF_ERROR(_sides.Append(record));
  }
  return OK;
}

const NgonEdgeCodes::Side* NgonEdgeCodes::FindSide(UInt64 pair, MeshValue from) const
{
  const Side* end = _sides.end();
  // This finds the first side past the pair. The loop below then walks back through the pair's
  // sides, looking for one that runs from `from`.
  const Side* after =
    std::upper_bound(_sides.begin(), end, pair, [](UInt64 key, const Side& side) { return key < side.pair; });
  if (after == _sides.begin() || (after - 1)->pair != pair)
    return nullptr;
  for (const Side* side = after - 1; side->pair == pair; --side)
  {
    if (side->from == from)
      return side;
    if (side == _sides.begin())
      break;
  }
  // If no side runs from `from`, the last added side of the pair is used.
  return after - 1;
}

Result<void> NgonEdgeCodes::WalkOutlines(const MeshPolygon& ngon)
{
  std::sort(_sides.begin(), _sides.end(),
            [](const Side& a, const Side& b) { return a.pair != b.pair ? a.pair < b.pair : a.order < b.order; });
  for (Int32 outline = 0; outline < ngon.GetOutlineCount(); ++outline)
  {
    const Int32 count = ngon.GetOutlineVertexCount(outline);
    const MeshValue* vertices = ngon.GetOutlineVertexPtr(outline);
    const Int firstCode = _codes.GetCount();
    for (Int32 s = 0; s < count; ++s)
    {
      const Side* side = FindSide(PackEdge(vertices[s], vertices[(s + 1) % count]), vertices[s]);
      if (!side)
        continue;
      _named[side->piece] = 1;
      // For example, side 2 of target 7 gives code 30.
      RETURN_IF_ERROR(_codes.Append(_targets[side->piece] * 4 + side->side));
    }
    // The outline ends with its last code even when its closing segment had none, so that a hole
    // never runs on into its hull.
    if (_codes.GetCount() > firstCode)
      *_codes.GetLast() |= NGONCODE_OUTLINEEND;
  }
  return OK;
}

Result<const BaseArray<UInt32>&> NgonEdgeCodes::Finish()
{
  for (Int piece = 0; piece < _targets.GetCount(); ++piece)
  {
    // Every piece appears in the codes, so a piece missed by the outlines still gets an entry.
    if (!_named[piece])
      RETURN_IF_ERROR(_codes.Append(_targets[piece] * 4 | NGONCODE_NOEDGE));
  }
  return _codes;
}
