// Parameter ids of the thickening generator object (plugin id 1000004).
#pragma once

enum
{
  ZORADEROGEN_OFFSET = 2100,               // Float, default 25.0
  ZORADEROGEN_CREATEOFFSETPOLYGONS = 2101, // Bool, default true
  ZORADEROGEN_CREATECAPS = 2102,           // Bool, default true
  ZORADEROGEN_KEEPSOURCE = 2103,           // Bool, default true
  ZORADEROGEN_PARALLELEXTRUDE = 2104,      // Bool, default false
  ZORADEROGEN_FORCEPARALLELBORDERS = 2105, // Bool, default false
  ZORADEROGEN_LINKGROUP = 2109,            // group of the link slots from the second on
  ZORADEROGEN_ADDLINK = 2111,              // button: adds a link slot
  ZORADEROGEN_REMOVELINK = 2112,           // button: removes the last link slot
  ZORADEROGEN_LINKCOUNT = 3113,            // Int32, number of link slots (1 to 101), default 1
  ZORADEROGEN_LINK = 2114,                 // link slot i at 2114 + i: a polygon-selection tag
};

// Plugin id of the generator object.
enum
{
  ID_ZORADEROGENERATOR = 1000004
};
