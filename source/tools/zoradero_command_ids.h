// Ids of the modeling command front end: the named settings the thickening command reads, the
// command and conversion classes, the legacy command id, and the parameter ids of the tool and the
// generator that the conversion copies into the settings.
#pragma once

#include "redov/core/types.h"

// The named settings of the thickening command.
inline constexpr const char* SETTING_OFFSETLENGTH = "net.zoradero.settings.offsetlength";
inline constexpr const char* SETTING_KEEPSOURCE = "net.zoradero.settings.keepsource";
inline constexpr const char* SETTING_CREATEOFFSETPOLY = "net.zoradero.settings.createoffsetpoly";
inline constexpr const char* SETTING_CREATECAPS = "net.zoradero.settings.createcaps";
inline constexpr const char* SETTING_FORCEPARALLELBORDERS = "net.zoradero.settings.forceparallelborders";
inline constexpr const char* SETTING_PARALLELEXTRUDE = "net.zoradero.settings.parallelextrude";
inline constexpr const char* SETTING_POLYGONSELECTIONS = "net.zoradero.settings.polygonselections";
inline constexpr const char* SETTING_USINGTOOLIDS = "net.zoradero.settings.usingtoolids";

// The thickening command class, its implementation and its entry in the command class registry.
inline constexpr const char* ZORADERO_COMMAND_ID = "net.redov.command.modeling.zoradero";
// The conversion class, its implementation and its entry in the conversion class registry.
inline constexpr const char* ZORADERO_COMMAND_CONVERSION_ID = "net.redov.command.conversion.modeling.zoradero";
// The legacy command id the conversion class serves; no host plugin is registered under it.
inline constexpr redov::Int32 ID_ZORADERO_LEGACY_COMMAND = 1000005;

// One thickening setting the conversion writes: its id, the tool's and the generator's parameter
// ids it is read from, and whether it is the offset length (a Float64) or a flag (a Bool).
struct ThickenSettingRow
{
  const char* settingId;
  redov::Int32 toolParameter;
  redov::Int32 generatorParameter;
  redov::Bool isOffset;
};

// The six thickening settings in the order the conversion reads and writes them.
// clang-format off
inline constexpr ThickenSettingRow THICKEN_SETTING_ROWS[] = {
  {SETTING_OFFSETLENGTH,          2004, 2100, true},
  {SETTING_KEEPSOURCE,            2009, 2103, false},
  {SETTING_CREATEOFFSETPOLY,      2008, 2101, false},
  {SETTING_CREATECAPS,            2001, 2102, false},
  {SETTING_FORCEPARALLELBORDERS,  2003, 2105, false},
  {SETTING_PARALLELEXTRUDE,       2002, 2104, false},
};
// clang-format on
