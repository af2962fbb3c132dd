// Scalar types, type ids, flags and message ids of the host API.
#pragma once

#include "redov/core/string.h"
#include "redov/core/types.h"
#include "redov/core/vector.h"

using Int32 = redov::Int32;
using UInt32 = redov::UInt32;
using Int64 = redov::Int64;
using UInt64 = redov::UInt64;
using Int = redov::Int;
using Float = redov::Float;
using Float32 = redov::Float32;
using Float64 = redov::Float64;
using Bool = redov::Bool;
using Char = redov::Char;
using UChar = redov::UChar;
using String = redov::String;
using Vector = redov::Vector;
using Matrix = redov::Matrix;

// Answer of a count or index query that found nothing.
inline constexpr Int32 NOTOK = -1;

// Object types.
inline constexpr Int32 Opolygon = 5100;
inline constexpr Int32 Opoint = 5156;
inline constexpr Int32 Onull = 5140;
// A polygon object type derived from Opolygon (instance of 5100 and 5156, exact type differs).
inline constexpr Int32 Opolygonderived = 1000950;

// Tag types.
inline constexpr Int32 Tpoint = 5600;
inline constexpr Int32 Tpolygon = 5604;
inline constexpr Int32 Tphong = 5612;
inline constexpr Int32 Tuvw = 5671;
inline constexpr Int32 Tpolygonselection = 5673;
inline constexpr Int32 Tpointselection = 5674;
inline constexpr Int32 Tvertexmap = 5682;
inline constexpr Int32 Tsticktexture = 5690;
inline constexpr Int32 Tedgeselection = 5701;
inline constexpr Int32 Tnormal = 5711;
inline constexpr Int32 Tsds = 1007579;
inline constexpr Int32 Tsoftselection = 1016641;
inline constexpr Int32 Tweights = 1019365;
inline constexpr Int32 Tposemorph = 1024237;
inline constexpr Int32 Tvertexcolor = 431000045;
// Base type of the custom data tags (their own types differ; the instance test answers it).
inline constexpr Int32 Tcustomdatabase = 431000188;

// Host library ids.
inline constexpr Int32 LIBRARY_MODELING = 1015814;
inline constexpr Int32 LIBRARY_NGON = 1015903;
inline constexpr Int32 LIBRARY_CHARACTER = 1019742;
inline constexpr Int32 LIBRARY_POINTANIMATION = 100004811;
inline constexpr Int32 LIBRARY_CUSTOMDATATAG = 431000187;

// Parameter id of the point-level animation track and the key parameter holding its data.
inline constexpr Int32 ID_POINTANIMATION_TRACK = 100004812;
inline constexpr Int32 ID_POINTANIMATION_KEYDATA = 10003;
// Data type id of point-level animation data held in a parameter value.
inline constexpr Int32 DTYPE_POINTANIMATION = 100004811;

// Preference and document container ids.
inline constexpr Int32 PREFS_DEBUG = 22010;
inline constexpr Int32 DOCUMENT_MODE = 1019;
// Values of the document mode: editing polygons, editing whole objects.
inline constexpr Int32 DOCUMENTMODE_POLYGONS = 7;
inline constexpr Int32 DOCUMENTMODE_MODEL = 11;
inline constexpr Int32 DOCUMENT_MODELINGOPTIONS = 440000119;
// Debug switches of the modeling options in the older host generations: the master switch, the
// dump of tag records and the dump of translation tables.
inline constexpr Int32 MODELINGOPTIONS_DEBUG_ENABLE = 1551;
inline constexpr Int32 MODELINGOPTIONS_DEBUG_TAGS = 1554;
inline constexpr Int32 MODELINGOPTIONS_DEBUG_TRANSLATION = 1555;

// Phong tag parameters.
inline constexpr Int32 PHONGTAG_ANGLELIMIT = 1001;
inline constexpr Int32 PHONGTAG_ANGLE = 1002;
inline constexpr Int32 PHONGTAG_USEEDGES = 1003;

// Messages.
inline constexpr Int32 MSG_POINTS_CHANGED = 1;
inline constexpr Int32 MSG_POLYGONS_CHANGED = 2;
inline constexpr Int32 MSG_UPDATE = 5;
inline constexpr Int32 MSG_MENUPREPARE = 22;
inline constexpr Int32 MSG_GETSUBDIVISIONWEIGHTS = 23;
// A node may answer with its own icon (message data: GetCustomIconData).
inline constexpr Int32 MSG_GETCUSTOMICON = 1001090;
// Modeling operations: points translated, polygons about to be and having been translated
// (message data: the operation's index translation record).
inline constexpr Int32 MSG_TRANSLATE_POINTS = 1015632;
inline constexpr Int32 MSG_PRETRANSLATE_POLYGONS = 1015823;
inline constexpr Int32 MSG_TRANSLATE_POLYGONS = 1015633;

// Dirty counters of a node.
enum class DIRTYFLAGS : Int32
{
  NONE = 0,
  DATA = 4,
  SELECT = 8,
};

// Kinds of undo entry.
enum class UNDOTYPE : Int32
{
  NONE = 0,
  CHANGE = 40,
  CHANGE_NOCHILDREN = 41,
  CHANGE_SELECTION = 43,
};

// Which active objects CollectActiveObjectsOfType gathers.
enum class GETACTIVEOBJECTFLAGS : Int32
{
  NONE = 0,
  CHILDREN = 1,
};

// Flags of clone and copy calls.
enum class COPYFLAGS : Int32
{
  NONE = 0,
  NO_HIERARCHY = 4,
};

// ResizeObject flags: 2 keeps n-gons valid, 4 leaves new elements cleared (both always honoured).
inline constexpr Int32 RESIZEFLAGS_DEFAULT = 6;
