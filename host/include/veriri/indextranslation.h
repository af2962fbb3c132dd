// Index translation record of a modeling operation: how the operation maps old points and
// polygons to new ones, sent to the object's tags before and after the change
// (MSG_PRETRANSLATE_POLYGONS, MSG_TRANSLATE_POLYGONS, MSG_TRANSLATE_POINTS).
#pragma once

#include <cstddef>

#include "veriri/types.h"

// Flags of a point map record.
inline constexpr Int32 TRANSMAP_POINTFLAG_NEW = 0x1;          // a new point without a source value
inline constexpr Int32 TRANSMAP_POINTFLAG_NOTRANSLATE = 0x2;  // old index does not translate through it
inline constexpr Int32 TRANSMAP_POINTFLAG_MOVED = 0x8;        // already moved by the count change
inline constexpr Int32 TRANSMAP_POINTFLAG_EDGE = 0x100000;    // extra index: an edge record
inline constexpr Int32 TRANSMAP_POINTFLAG_PROJECT = 0x200000; // extra index: a projection record
inline constexpr Int32 TRANSMAP_POINTFLAG_AVERAGE = 0x400000; // average of what translates to it
// Flags of a polygon map record.
inline constexpr Int32 TRANSMAP_POLYFLAG_NEW = 0x1;              // without KEEP: neither recorded nor applied
inline constexpr Int32 TRANSMAP_POLYFLAG_KEEP = 0x2;             // lifts the exclusions of NEW and DELETED
inline constexpr Int32 TRANSMAP_POLYFLAG_DELETED = 0x8;          // never applied
inline constexpr Int32 TRANSMAP_POLYFLAG_ALTERNATIVE = 0x100000; // apply to the alternative new index

// One point or polygon map record.
struct TransMapData
{
  Int32 oldIndex = 0;
  Int32 newIndex = 0;
  Int32 flags = 0;
  Int32 extraIndex = 0;
};
static_assert(sizeof(TransMapData) == 16);

// One polygon group map record: an old polygon and its group key.
struct TransPolygonGroup
{
  Int32 oldPolygon = 0;
  Int32 groupKey = 0;
  Int32 reserved0 = 0;
  Int32 reserved1 = 0;
};
static_assert(sizeof(TransPolygonGroup) == 16);

// One point group record: a source point (negative: none) contributing to a target point.
struct TransPointGroup
{
  Int32 sourcePoint = 0;
  Int32 targetPoint = 0;
};
static_assert(sizeof(TransPointGroup) == 8);

// One polygon source record: a source polygon (negative: none) of a group.
struct TransPolygonSource
{
  Int32 sourcePolygon = 0;
  Int32 groupKey = 0;
};
static_assert(sizeof(TransPolygonSource) == 8);

// One point map record by new index: its new index and its position in the point map.
struct TransNewIndex
{
  Int32 newIndex = 0;
  Int32 mapPosition = 0;
};
static_assert(sizeof(TransNewIndex) == 8);

// An edge record: a point between first and second at factor (0 at first, 1 at second).
struct TransEdge
{
  Int32 firstPoint = 0;
  Int32 secondPoint = 0;
  Float64 factor = 0.0;
};
static_assert(sizeof(TransEdge) == 16);

// A projection record: a point moved from origin along direction.
struct TransProjection
{
  Vector origin;
  Vector direction;
};
static_assert(sizeof(TransProjection) == 48);

// The record itself. Arrays are owned by whoever built it; counts name their lengths.
struct IndexTranslationMaps
{
  Int32 oldPointCount = 0;
  Int32 oldPolygonCount = 0; // a polygon index at or above it names an n-gon
  Int32 newPointCount = 0;
  Int32 newPolygonCount = 0;
  Int32 pointTransfer = 0; // non-zero: per-point values follow the point map
  Int32 reserved20 = 0;
  Int32 reserved24 = 0;
  Int32 reserved28 = 0;
  Int32 pointMapCount = 0;
  Int32 polygonMapCount = 0;
  Int32 polygonGroupCount = 0;
  Int32 reserved44 = 0;
  Int32 pointGroupCount = 0;
  Int32 polygonSourceCount = 0;
  const TransMapData* pointMap = nullptr; // sorted by old index
  const TransMapData* polygonMap = nullptr;
  const TransPolygonGroup* polygonGroups = nullptr; // sorted by old polygon
  const void* reserved80 = nullptr;
  const TransPointGroup* pointGroups = nullptr;       // sorted by target point
  const TransPolygonSource* polygonSources = nullptr; // sorted by group key
  const TransNewIndex* pointMapByNew = nullptr;       // pointMapCount records, sorted by new index
  const void* reserved112 = nullptr;
  const void* reserved120 = nullptr;
  const void* reserved128 = nullptr;
  const TransEdge* edges = nullptr;
  const TransProjection* projections = nullptr;
  Int32 edgeCount = 0;
  Int32 projectionCount = 0;
};

static_assert(offsetof(IndexTranslationMaps, oldPolygonCount) == 4);
static_assert(offsetof(IndexTranslationMaps, pointTransfer) == 16);
static_assert(offsetof(IndexTranslationMaps, pointMapCount) == 32);
static_assert(offsetof(IndexTranslationMaps, polygonMapCount) == 36);
static_assert(offsetof(IndexTranslationMaps, polygonGroupCount) == 40);
static_assert(offsetof(IndexTranslationMaps, pointGroupCount) == 48);
static_assert(offsetof(IndexTranslationMaps, polygonSourceCount) == 52);
static_assert(offsetof(IndexTranslationMaps, pointMap) == 56);
static_assert(offsetof(IndexTranslationMaps, polygonMap) == 64);
static_assert(offsetof(IndexTranslationMaps, polygonGroups) == 72);
static_assert(offsetof(IndexTranslationMaps, pointGroups) == 88);
static_assert(offsetof(IndexTranslationMaps, polygonSources) == 96);
static_assert(offsetof(IndexTranslationMaps, pointMapByNew) == 104);
static_assert(offsetof(IndexTranslationMaps, edges) == 136);
static_assert(offsetof(IndexTranslationMaps, projections) == 144);
static_assert(offsetof(IndexTranslationMaps, edgeCount) == 152);
static_assert(offsetof(IndexTranslationMaps, projectionCount) == 156);
