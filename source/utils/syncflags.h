// The conversion's enumerations: what a conversion carries (SYNCFLAGS), which surfaces get the
// output selections (SELECTIONMODES) and which pose-morph data a record carries (MORPHDATATYPE).
#pragma once

#include "redov/core/enumtype.h"

// What a conversion into the mesh object and the write-back into the polygon object carry, and
// how the conversion state is held. Combined values are exact unions of the single bits.
enum class SYNCFLAGS : redov::Int32
{
  NONE = 0,
  SEL_V_CURRENT = 0x1,                // the object's current point selection
  SEL_V_USER = 0x2,                   // point selection tags
  SEL_V_ALL = 0x3,                    // SEL_V_CURRENT | SEL_V_USER
  SEL_E_CURRENT = 0x4,                // the object's current edge selection
  SEL_E_USER = 0x8,                   // edge selection tags
  USERBREAKS_E_CURRENT = 0x10,        // edges the user marked as shading breaks
  AUTOBREAKS_E_CURRENT = 0x20,        // automatic shading breaks of the phong tag (into the mesh only)
  SEL_E_ALL = 0x1c,                   // SEL_E_CURRENT | SEL_E_USER | USERBREAKS_E_CURRENT, not the automatic breaks
  SEL_P_CURRENT = 0x40,               // the object's current polygon selection
  SEL_P_USER = 0x80,                  // polygon selection tags
  SEL_P_ALL = 0xc0,                   // SEL_P_CURRENT | SEL_P_USER
  SEL_ALL_CURRENT = 0x45,             // the three current selections
  SEL_ALL_USER = 0x8a,                // the three kinds of selection tags
  SEL_ALL = 0xdf,                     // every selection bit except AUTOBREAKS_E_CURRENT
  HID_V_CURRENT = 0x100,              // hidden points
  HID_E_CURRENT = 0x200,              // hidden edges
  HID_P_CURRENT = 0x400,              // hidden polygons
  HID_ALL = 0x700,                    // the three hidden states
  DATA_V = 0x800,                     // per-point data carried as mesh maps
  DATA_E = 0x1000,                    // per-edge data (no step reads it)
  DATA_P = 0x2000,                    // per-polygon data (no step reads it)
  DATA_PV = 0x4000,                   // per-polygon-corner data
  DATA_PE = 0x8000,                   // per-polygon-edge data
  DATA_ALL = 0xf800,                  // the five data bits
  SYNCFLAGS_ALL = 0xffdf,             // SEL_ALL | HID_ALL | DATA_ALL: everything but AUTOBREAKS_E_CURRENT
  STATE_IMMEDIATE = 0x10000,          // the state is free-standing: not cached, written back without undo
  STATE_PLAINPOLYGONS_SAME = 0x20000, // the caller guarantees the plain polygons are unchanged
};

// Bitwise union, intersection and complement of flag sets.
constexpr SYNCFLAGS operator|(SYNCFLAGS a, SYNCFLAGS b)
{
  return static_cast<SYNCFLAGS>(static_cast<redov::Int32>(a) | static_cast<redov::Int32>(b));
}
constexpr SYNCFLAGS operator&(SYNCFLAGS a, SYNCFLAGS b)
{
  return static_cast<SYNCFLAGS>(static_cast<redov::Int32>(a) & static_cast<redov::Int32>(b));
}
constexpr SYNCFLAGS operator~(SYNCFLAGS a) { return static_cast<SYNCFLAGS>(~static_cast<redov::Int32>(a)); }
constexpr SYNCFLAGS& operator|=(SYNCFLAGS& a, SYNCFLAGS b) { return a = a | b; }
constexpr SYNCFLAGS& operator&=(SYNCFLAGS& a, SYNCFLAGS b) { return a = a & b; }

// True when flags has at least one bit of mask.
constexpr redov::Bool HasAnyFlag(SYNCFLAGS flags, SYNCFLAGS mask) { return (flags & mask) != SYNCFLAGS::NONE; }

// True when flags has every bit of mask.
constexpr redov::Bool HasAllFlags(SYNCFLAGS flags, SYNCFLAGS mask) { return (flags & mask) == mask; }

// Which surfaces receive the output selections of a thickening.
enum class SELECTIONMODES : redov::Int32
{
  SOURCE_ONLY = 0,
  OFFSET_ONLY = 1,
  BOTH_SURFACES = 2,
};

// Kind of pose-morph data that one MapSyncInfo record carries.
enum class MORPHDATATYPE : redov::Int32
{
  NONE = 0,      // the record carries no pose-morph data
  POINT = 1,     // point positions
  VERTEXMAP = 2, // a vertex map
  WEIGHT = 3,    // a joint weight map
  UV = 4,        // a UV set
};

// The platform data type of SYNCFLAGS: a flag set of width 4 with its 28 values and names.
redov::Result<redov::StrongRef<redov::EnumDataType>> GetSyncFlagsType();

// The platform data type of SELECTIONMODES: a plain enumeration of width 4 with 3 values.
redov::Result<redov::StrongRef<redov::EnumDataType>> GetSelectionModesType();

// The platform data type of MORPHDATATYPE: a plain enumeration of width 4 with 5 values.
redov::Result<redov::StrongRef<redov::EnumDataType>> GetMorphDataTypeType();

// Enters the three enumeration types in the platform's data-type registry under their names
// ("SYNCFLAGS", "SELECTIONMODES", "MORPHDATATYPE"); the module init list runs it at module start.
redov::Result<void> RegisterConversionDataTypes();

// Removes the three enumeration types from the data-type registry; run at module end.
void FreeConversionDataTypes();

// Free hook of the module-wide cache of conversion states, run at module end when set. The cache
// unit sets it (at load) to the function that destroys every cached state.
extern void (*g_freePolyMeshStateCacheHook)();
