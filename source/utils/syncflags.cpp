/*
 * Describes the three conversion enumerations to the platform as enum data types, built from value
 * tables and NUL-separated name lists kept in declaration order. It also enters those types into
 * the data-type registry or removes them. Registration is all or nothing, and removal does nothing
 * when the registry is absent.
 */
#include "utils/syncflags.h"

#include "redov/core/registry.h"

using namespace redov;

namespace
{
// Values and names of each enumeration in declaration order; every name ends with a NUL and an
// empty name ends the list.
const Int64 SYNCFLAGS_VALUES[] = {0x0,    0x1,    0x2,    0x3,    0x4,    0x8,    0x10,    0x20,   0x1c,  0x40,
                                  0x80,   0xc0,   0x45,   0x8a,   0xdf,   0x100,  0x200,   0x400,  0x700, 0x800,
                                  0x1000, 0x2000, 0x4000, 0x8000, 0xf800, 0xffdf, 0x10000, 0x20000};
// Names pair with SYNCFLAGS_VALUES by position, 28 of each, so the two must change together; the
// literal's own terminating NUL after the last name forms the empty name that ends the list.
const char SYNCFLAGS_NAMES[] = "NONE\0SEL_V_CURRENT\0SEL_V_USER\0SEL_V_ALL\0SEL_E_CURRENT\0SEL_E_USER\0"
                               "USERBREAKS_E_CURRENT\0AUTOBREAKS_E_CURRENT\0SEL_E_ALL\0SEL_P_CURRENT\0SEL_P_USER\0"
                               "SEL_P_ALL\0SEL_ALL_CURRENT\0SEL_ALL_USER\0SEL_ALL\0HID_V_CURRENT\0HID_E_CURRENT\0"
                               "HID_P_CURRENT\0HID_ALL\0DATA_V\0DATA_E\0DATA_P\0DATA_PV\0DATA_PE\0DATA_ALL\0"
                               "SYNCFLAGS_ALL\0STATE_IMMEDIATE\0STATE_PLAINPOLYGONS_SAME\0";

const Int64 SELECTIONMODES_VALUES[] = {0, 1, 2};
const char SELECTIONMODES_NAMES[] = "SOURCE_ONLY\0OFFSET_ONLY\0BOTH_SURFACES\0";

const Int64 MORPHDATATYPE_VALUES[] = {0, 1, 2, 3, 4};
const char MORPHDATATYPE_NAMES[] = "NONE\0POINT\0VERTEXMAP\0WEIGHT\0UV\0";

// The three getters, for registration and removal in one loop.
using EnumTypeGetter = Result<StrongRef<EnumDataType>> (*)();
// Getters and names pair by index; both loops below depend on the two arrays sharing length and
// order.
const EnumTypeGetter ENUM_TYPE_GETTERS[] = {&GetSyncFlagsType, &GetSelectionModesType, &GetMorphDataTypeType};
const char* const ENUM_TYPE_NAMES[] = {"SYNCFLAGS", "SELECTIONMODES", "MORPHDATATYPE"};
} // namespace

// Starts null here.
void (*g_freePolyMeshStateCacheHook)() = nullptr;

Result<StrongRef<EnumDataType>> GetSyncFlagsType()
{
  // The true argument marks SYNCFLAGS as a flag set; the other two types pass false.
  return CreateEnumDataType("SYNCFLAGS", 4, true, SYNCFLAGS_VALUES, std::size(SYNCFLAGS_VALUES), SYNCFLAGS_NAMES);
}

Result<StrongRef<EnumDataType>> GetSelectionModesType()
{
  return CreateEnumDataType("SELECTIONMODES", 4, false, SELECTIONMODES_VALUES, std::size(SELECTIONMODES_VALUES),
                            SELECTIONMODES_NAMES);
}

Result<StrongRef<EnumDataType>> GetMorphDataTypeType()
{
  return CreateEnumDataType("MORPHDATATYPE", 4, false, MORPHDATATYPE_VALUES, std::size(MORPHDATATYPE_VALUES),
                            MORPHDATATYPE_NAMES);
}

Result<void> RegisterConversionDataTypes()
{
  ASSIGN_OR_RETURN(Registry & dataTypes, GetRegistry(Id(DATATYPE_REGISTRY_ID)));
  for (Int i = 0; i < Int(std::size(ENUM_TYPE_GETTERS)); ++i)
  {
    Result<StrongRef<EnumDataType>> type = ENUM_TYPE_GETTERS[i]();
    // A failed getter is turned into a failed insert, so both failures take the same rollback
    // path.
    Result<void> inserted =
      type.IsOk() ? dataTypes.InsertEntry(Id(ENUM_TYPE_NAMES[i]), std::move(*type)) : Result<void>(type.GetError());
    if (inserted.IsError())
    {
      // Leave nothing half registered: take out the types entered before this one.
      for (Int done = 0; done < i; ++done)
        dataTypes.EraseEntry(Id(ENUM_TYPE_NAMES[done]));
      // The failing step's error is returned.
      return inserted;
    }
  }
  return OK;
}

void FreeConversionDataTypes()
{
  Registry* dataTypes = FindRegistry(Id(DATATYPE_REGISTRY_ID));
  // Without the registry there is nothing to remove; otherwise EraseEntry is called for every
  // name, whether or not it was registered.
  if (!dataTypes)
    return;
  for (const char* name : ENUM_TYPE_NAMES)
    dataTypes->EraseEntry(Id(name));
}
