// The custom data tag library's other functions (and SwitchDataMode, which reports the outcome of a
// mode switch) and the table that offers all 27 to other modules as host library 431000187 (the
// builds that carry the whole custom data subsystem).
#include "customdatataglib.h"

#include "customdatatag.h"
#include "customdatatag_tables.h"
#include "veriri/basetag.h"
#include "zoradero_build.h"

// Wraps a custom data tag's data object in plain functions that take a BaseTag, and publishes
// their addresses in one static table registered with the host library system. Nearly every
// function first fetches the tag's CustomDataTagData through GetTagData; when that is null it
// returns a NoTagDataError naming itself, returns a neutral value (null, -1, an empty attribute)
// or does nothing. Polygon functions loop over corners 0 to 3 through the corner functions, and
// the attribute functions share GetEntryAttribute and SetEntryFromAttribute.
// InstallCustomDataTagLib must run before other modules look the library up, and
// RemoveCustomDataTagLib acts only while this table is the registered one.
static_assert(zoradero_build::THIS_BUILD.customData == zoradero_build::CustomDataPart::FULL,
              "the tag class, its registration and the library's table belong only to builds with all of custom data");

namespace
{
using CustomDataTagLib::CornerEntry;
using CustomDataTagLib::GetTagData;
using CustomDataTagLib::NoTagDataError;

// The attribute of entry: the data class and the writable value; {null, null} when the tag
// has no data, no class or no such entry.
redov::MeshAttribute GetEntryAttribute(BaseTag* tag, Int64 entry)
{
  CustomDataTagData* data = GetTagData(tag);
  if (!data || !data->GetDataClass())
    return {};
  // A null slot also yields the empty attribute, so a returned attribute never pairs a class with
  // a null value.
  void* value = data->GetEntryWritable(entry);
  if (!value)
    return {};
  // The value pointer is the tag's writable entry, so writes through the returned attribute land
  // in the tag's storage.
  return redov::MeshAttribute{redov::StrongRef<redov::MeshAttributeClassInterface>(data->GetDataClass().Get()), value};
}

// True when both data types describe the same value type.
Bool SameDataType(const redov::DataType* a, const redov::DataType* b)
{
  // Identical pointers match at once; otherwise two separate descriptors match when both id and
  // size agree, e.g. two with equal id and size. A null on either side never matches.
  return a && b && (a == b || (a->id == b->id && a->size == b->size));
}

// Sets entry from the attribute's value when its class has the tag's value type.
void SetEntryFromAttribute(BaseTag* tag, const redov::MeshAttribute& attribute, Int64 entry)
{
  CustomDataTagData* data = GetTagData(tag);
  if (!data || !data->GetDataClass() || !attribute._class)
    return;
  // A type mismatch makes the set a silent no-op, since the function returns nothing to report it.
  if (!SameDataType(attribute._class->GetDataType(), data->GetDataClass()->GetDataType()))
    return;
  data->SetEntry(entry, attribute._value);
}

// The library's table: header, then the 27 function addresses in order.
constexpr Int32 FUNCTION_COUNT = 27;
// The header comes first because its address is what gets registered; the function slots follow in
// the order InstallCustomDataTagLib fills them.
struct CustomDataTagLibTable
{
  LibraryHeader head;
  void* functions[FUNCTION_COUNT];
};
// Header of 8 bytes plus 8 per slot, 8 + 8 × 27 = 224 bytes, so no padding may sit between head
// and functions.
static_assert(sizeof(CustomDataTagLibTable) == 8 + 8 * FUNCTION_COUNT, "library table layout");

// The registry keeps the address of this table's head, as RemoveCustomDataTagLib's check shows, so
// the table must outlive the registration.
CustomDataTagLibTable g_customDataTagLib;
} // namespace

namespace CustomDataTagLib
{

// Returns null unless FindCustomDataTagPluginClassId accepts type, so no tag of an unknown type is
// allocated here.
BaseTag* AllocTag(Int32 type)
{
  if (!FindCustomDataTagPluginClassId(type))
    return nullptr;
  return BaseTag::Alloc(type, 0);
}

// A null tag is skipped instead of being passed to BaseTag::Free.
void FreeTag(BaseTag*& tag)
{
  if (tag)
    BaseTag::Free(tag);
}

// SetMode's result is handed back unchanged, so a refused mode reaches the caller as that error.
redov::Result<void> SwitchDataMode(BaseTag* tag, Int32 mode)
{
  CustomDataTagData* data = GetTagData(tag);
  if (!data)
    return NoTagDataError("SwitchDataMode");
  return data->SetMode(mode);
}

// A null tag and a false reply to MSG_MENUPREPARE give the same IllegalStateError.
redov::Result<void> InitTag(BaseTag* tag)
{
  if (!tag || !tag->Message(MSG_MENUPREPARE))
    return redov::IllegalStateError("CustomDataTagLib::InitTag: the tag cannot be prepared for its object");
  return redov::OK;
}

// No tag data gives NoTagDataError; data without a class, or a class without a data type, gives
// IllegalStateError, so a successful result never holds null.
redov::Result<const redov::DataType*> GetDataType(const BaseTag* tag)
{
  const CustomDataTagData* data = GetTagData(tag);
  if (!data)
    return NoTagDataError("GetDataType");
  const redov::DataType* dataType = data->GetDataClass() ? data->GetDataClass()->GetDataType() : nullptr;
  if (!dataType)
    return redov::IllegalStateError("CustomDataTagLib::GetDataType: the tag has no data type");
  return dataType;
}

redov::Result<void> SetElementCount(BaseTag* tag, Int count)
{
  CustomDataTagData* data = GetTagData(tag);
  if (!data)
    return NoTagDataError("SetElementCount");
  return data->SetElementCount(count);
}

// -1 marks a tag without data, apart from the 0 of a tag that has data but no elements.
Int GetElementCount(const BaseTag* tag)
{
  const CustomDataTagData* data = GetTagData(tag);
  return data ? data->GetElementCount() : -1;
}

// The index goes to the data object as the entry itself, while the corner functions first map
// polygon and corner through CornerEntry.
const void* GetPointValue(const BaseTag* tag, Int32 index)
{
  const CustomDataTagData* data = GetTagData(tag);
  return data ? data->GetEntry(index) : nullptr;
}

void* GetPointValueWritable(BaseTag* tag, Int32 index)
{
  CustomDataTagData* data = GetTagData(tag);
  return data ? data->GetEntryWritable(index) : nullptr;
}

// Without tag data this does nothing and gives the caller no sign.
void SetPointValue(BaseTag* tag, const void* value, Int32 index)
{
  if (CustomDataTagData* data = GetTagData(tag))
    data->SetEntry(index, value);
}

void* GetValueWritable(BaseTag* tag, Int32 polygon, Int32 corner)
{
  CustomDataTagData* data = GetTagData(tag);
  return data ? data->GetEntryWritable(CornerEntry(polygon, corner)) : nullptr;
}

// Always fills all four corner slots with corners 0 to 3, triangles included.
PolygonValues GetPolygonValues(const BaseTag* tag, Int32 polygon)
{
  PolygonValues values;
  for (Int32 k = 0; k < 4; ++k)
    values.corner[k] = GetValue(tag, polygon, k);
  return values;
}

PolygonValuesWritable GetPolygonValuesWritable(BaseTag* tag, Int32 polygon)
{
  PolygonValuesWritable values;
  for (Int32 k = 0; k < 4; ++k)
    values.corner[k] = GetValueWritable(tag, polygon, k);
  return values;
}

// a, b, c and d become corners 0 to 3, one SetValue call each.
void SetPolygonValues(BaseTag* tag, const void* a, const void* b, const void* c, const void* d, Int32 polygon)
{
  const void* values[4] = {a, b, c, d};
  for (Int32 k = 0; k < 4; ++k)
    SetValue(tag, values[k], polygon, k);
}

redov::MeshAttribute GetPointAttribute(BaseTag* tag, Int32 index) { return GetEntryAttribute(tag, index); }

void SetPointAttribute(BaseTag* tag, const redov::MeshAttribute& attribute, Int32 index)
{
  SetEntryFromAttribute(tag, attribute, index);
}

// CornerEntry turns polygon and corner into the single entry number that GetEntryAttribute looks
// up.
redov::MeshAttribute GetCornerAttribute(BaseTag* tag, Int32 polygon, Int32 corner)
{
  return GetEntryAttribute(tag, CornerEntry(polygon, corner));
}

void SetCornerAttribute(BaseTag* tag, const redov::MeshAttribute& attribute, Int32 polygon, Int32 corner)
{
  SetEntryFromAttribute(tag, attribute, CornerEntry(polygon, corner));
}

PolygonAttributes GetPolygonAttributes(BaseTag* tag, Int32 polygon)
{
  PolygonAttributes attributes;
  for (Int32 k = 0; k < 4; ++k)
    attributes.corner[k] = GetCornerAttribute(tag, polygon, k);
  return attributes;
}

// The attributes arrive by value, so the pointer array points at this call's copies, which live
// until the loop ends.
void SetPolygonAttributes(BaseTag* tag, redov::MeshAttribute a, redov::MeshAttribute b, redov::MeshAttribute c,
                          redov::MeshAttribute d, Int32 polygon)
{
  const redov::MeshAttribute* attributes[4] = {&a, &b, &c, &d};
  for (Int32 k = 0; k < 4; ++k)
    SetCornerAttribute(tag, *attributes[k], polygon, k);
}

// Here alone a missing node also counts as missing data. Drawing is skipped with OK when op is not
// the tag's own object or when the class or display class is missing.
redov::Result<void> DisplayControl(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh,
                                   ControlDisplayStruct& cds)
{
  CustomDataTagData* data = GetTagData(tag);
  if (!data || !data->GetNode())
    return NoTagDataError("DisplayControl");
  if (op != tag->GetObject() || !data->GetDataClass() || !data->GetDisplayClass())
    return redov::OK;
  return data->GetDisplayClass()->DisplayControl(tag, doc, op, bd, bh, cds);
}

// Unlike DisplayControl, op is not compared with the tag's object; it goes to the display class
// unchanged.
redov::Result<void> InitDisplayControl(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseDraw* bd)
{
  CustomDataTagData* data = GetTagData(tag);
  if (!data)
    return NoTagDataError("InitDisplayControl");
  if (!data->GetDataClass() || !data->GetDisplayClass())
    return redov::OK;
  return data->GetDisplayClass()->InitDisplayControl(tag, doc, op, bd);
}

// Does nothing in the same cases in which InitDisplayControl returned OK without calling the
// display class.
void FreeDisplayControl(BaseTag* tag)
{
  CustomDataTagData* data = GetTagData(tag);
  if (data && data->GetDataClass() && data->GetDisplayClass())
    data->GetDisplayClass()->FreeDisplayControl(tag);
}

} // namespace CustomDataTagLib

Bool InstallCustomDataTagLib()
{
  using namespace CustomDataTagLib;
  // Zeroing first leaves no header or slot from an earlier install.
  g_customDataTagLib = CustomDataTagLibTable{};
  // The order of this list is the slot order of the table; inserting or moving an entry shifts
  // every later slot.
  void* const functions[FUNCTION_COUNT] = {
    reinterpret_cast<void*>(&AllocTag),
    reinterpret_cast<void*>(&FreeTag),
    reinterpret_cast<void*>(&InitTag),
    reinterpret_cast<void*>(&GetDataClass),
    reinterpret_cast<void*>(&GetDataType),
    reinterpret_cast<void*>(&GetDataMode),
    reinterpret_cast<void*>(&SetDataMode),
    reinterpret_cast<void*>(&SetElementCount),
    reinterpret_cast<void*>(&GetElementCount),
    reinterpret_cast<void*>(&GetPointValue),
    reinterpret_cast<void*>(&GetPointValueWritable),
    reinterpret_cast<void*>(&SetPointValue),
    reinterpret_cast<void*>(&GetValue),
    reinterpret_cast<void*>(&GetValueWritable),
    reinterpret_cast<void*>(&SetValue),
    reinterpret_cast<void*>(&GetPolygonValues),
    reinterpret_cast<void*>(&GetPolygonValuesWritable),
    reinterpret_cast<void*>(&SetPolygonValues),
    reinterpret_cast<void*>(&GetPointAttribute),
    reinterpret_cast<void*>(&SetPointAttribute),
    reinterpret_cast<void*>(&GetCornerAttribute),
    reinterpret_cast<void*>(&SetCornerAttribute),
    reinterpret_cast<void*>(&GetPolygonAttributes),
    reinterpret_cast<void*>(&SetPolygonAttributes),
    reinterpret_cast<void*>(&DisplayControl),
    reinterpret_cast<void*>(&InitDisplayControl),
    reinterpret_cast<void*>(&FreeDisplayControl),
  };
  for (Int32 n = 0; n < FUNCTION_COUNT; ++n)
    g_customDataTagLib.functions[n] = functions[n];
  // The header is written after every slot and records the table's full size, 224 bytes.
  g_customDataTagLib.head = LibraryHeader{CUSTOMDATATAGLIB_HEADER, static_cast<Int32>(sizeof(CustomDataTagLibTable))};
  return InstallLibrary(LIBRARY_CUSTOMDATATAG, CUSTOMDATATAGLIB_REGISTRATION, &g_customDataTagLib.head);
}

Bool RemoveCustomDataTagLib()
{
  // Removes nothing registered under LIBRARY_CUSTOMDATATAG unless the registry's current header is
  // this table's head.
  if (CheckLibrary(LIBRARY_CUSTOMDATATAG, 0) != &g_customDataTagLib.head)
    return false;
  return RemoveLibrary(LIBRARY_CUSTOMDATATAG);
}
