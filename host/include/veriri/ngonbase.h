// N-gon records of a polygon object: each n-gon is a group of member polygons plus one
// record of edge codes naming the n-gon's outline edges.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/tagdata.h"

class PolygonObject;

// Edge code layout: bits 0-1 side of the member polygon, 2-28 member polygon,
// 29 last edge of an outline, 30 member without outline edge, 31 polygon named before.
inline constexpr UInt32 NGONCODE_SIDEMASK = 0x3u;
inline constexpr UInt32 NGONCODE_POLYGONMASK = 0x1ffffffcu;
inline constexpr UInt32 NGONCODE_OUTLINEEND = 1u << 29;
inline constexpr UInt32 NGONCODE_NOEDGE = 1u << 30;
inline constexpr UInt32 NGONCODE_REPEATED = 1u << 31;

// The member polygon a code names.
inline Int32 NgonCodePolygon(UInt32 code) { return static_cast<Int32>((code & NGONCODE_POLYGONMASK) >> 2); }
// The side a code names.
inline Int32 NgonCodeSide(UInt32 code) { return static_cast<Int32>(code & NGONCODE_SIDEMASK); }

// The first of count codes that does not build against polygonCount polygons (null polygons
// count as none): a code naming a missing polygon, or an outline edge on side 2 of a triangle,
// which has sides 0, 1 and 3 only; a code without an outline edge needs only its polygon. NOTOK
// when every code builds. ResetPoints and the document reader both apply it.
Int32 FindUnbuildableNgonCode(const UInt32* codes, Int32 count, const CPolygon* polygons, Int32 polygonCount);

// One n-gon record: count edge codes.
struct NgonOutline
{
  Int32 count = 0;
  UInt32* edges = nullptr;
};

// Translation record for NgonBase::Translate: removeAll non-zero drops every record;
// otherwise member polygons move through polygonMap (old -> new or -1) of
// polygonMapCount entries, and records that lose a member are dropped.
struct NgonTranslateMap
{
  Int64 removeAll = 0;
  const Int32* polygonMap = nullptr;
  Int32 polygonMapCount = 0;
};

class NgonBase
{
public:
  // Allocates an empty record set; null when memory runs out.
  static NgonBase* Alloc();
  // Frees a record set (null is fine) and clears the caller's pointer.
  static void Free(NgonBase*& ngons);

  NgonBase() = default;
  ~NgonBase();
  NgonBase(const NgonBase&) = delete;
  NgonBase& operator=(const NgonBase&) = delete;

  // Number of records.
  Int32 GetCount() const { return static_cast<Int32>(_records.GetCount()); }
  // The record array, null when there is none.
  NgonOutline* GetOutlines() { return _records.GetFirst(); }
  const NgonOutline* GetOutlines() const { return _records.GetFirst(); }
  // Applies a translation record; false when memory runs out (or while the test switch below is on,
  // the records then left as they are).
  Bool Translate(const NgonTranslateMap& map);
  // Appends a record of count codes (codes may be null for count 0); false when memory
  // runs out or count is negative.
  Bool Create(const UInt32* codes, Int32 count);
  // Rebuilds the polygon -> record map (member polygons of each record).
  void InitMap();
  // Checks every record against the object (FindUnbuildableNgonCode) and rebuilds the
  // outlines' point lists; false when a code does not build or memory runs out.
  Bool ResetPoints(const PolygonObject* object);
  // The record index a polygon belongs to, or NOTOK (valid after InitMap).
  Int32 FindNgon(Int32 polygon) const;
  // The outline points of record index after ResetPoints: first point of every outline
  // edge in code order, NOTOK after the last edge of each outline; null when none.
  const redov::BaseArray<Int32>* GetOutlinePoints(Int32 index) const;
  // Removes record index; false when out of range.
  Bool Remove(Int32 index);
  // Deep copy of source's records; false when memory runs out.
  Bool CopyFrom(const NgonBase& source);
  // Drops every record.
  void Flush();
  // Test switch: Translate fails.
  void SetTranslateFails(Bool fails) { _translateFails = fails; }

private:
  Bool _translateFails = false;
  redov::BaseArray<NgonOutline> _records;
  redov::BaseArray<Int32> _polygonToNgon;
  redov::BaseArray<redov::BaseArray<Int32>> _points;
};
