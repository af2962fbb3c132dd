// Parameter ids of the thickening modeling tool (plugin id 1000003).
#pragma once

enum
{
  ZORADEROTOOL_CREATECAPS = 2001,           // Bool, default true
  ZORADEROTOOL_PARALLELEXTRUDE = 2002,      // Bool, default false
  ZORADEROTOOL_FORCEPARALLELBORDERS = 2003, // Bool, default false
  ZORADEROTOOL_OFFSET = 2004,               // Float, default 25.0; a drag leaves its summed offset here
  ZORADEROTOOL_CREATEOFFSETPOLYGONS = 2008, // Bool, default true
  ZORADEROTOOL_KEEPSOURCE = 2009,           // Bool, default true
  ZORADEROTOOL_SELECTIONMODE = 2010,        // Int32: 0 source only, 1 offset only (default), 2 both surfaces
  ZORADEROTOOL_CAPSELECTION = 2011,         // Bool, default false
};

// Plugin id of the modeling tool.
enum
{
  ID_ZORADEROTOOL = 1000003
};
