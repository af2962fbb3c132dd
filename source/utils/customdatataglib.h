// The custom data tag library (host library 431000187): the functions through which code
// outside the tag reads and writes a custom data tag's values. Every function takes the tag
// node; a null tag, a tag that is not a custom data tag, or one without its data object
// counts as "no tag data". Point functions address entry index, corner functions entry
// polygon * 4 + corner (corner 0 to 3); an index outside the storage answers null or does
// nothing. Setters copy the value as the entry's joined value and never write to the source.
#pragma once

#include "redov/mesh/meshmapcontainer.h"
#include "redov/mesh_misc/customdatatagclass.h"
#include "veriri/library.h"
#include "zoradero_build.h"

class BaseTag;
class CustomDataTagData;

// Registration number of the library's table.
inline constexpr Int32 CUSTOMDATATAGLIB_REGISTRATION = 17;
// Header value of the library's table.
inline constexpr Int32 CUSTOMDATATAGLIB_HEADER = 1000;

// True when this build carries custom data tags. The conversion calls the functions below only behind
// it (if constexpr), so a build without custom data (19064) links none of the subsystem's units.
inline constexpr redov::Bool CARRIES_CUSTOMDATA =
  zoradero_build::THIS_BUILD.customData != zoradero_build::CustomDataPart::NONE;

namespace CustomDataTagLib
{

// Four read addresses of a polygon's corner entries.
struct PolygonValues
{
  const void* corner[4] = {};
};
// Four writable addresses of a polygon's corner entries.
struct PolygonValuesWritable
{
  void* corner[4] = {};
};
// Four attributes of a polygon's corners.
struct PolygonAttributes
{
  redov::MeshAttribute corner[4];
};

// 1. A new tag of a registered custom data tag type (element count 0); null otherwise.
BaseTag* AllocTag(Int32 type);
// 2. Frees the tag through the host and clears the pointer; null is fine.
void FreeTag(BaseTag*& tag);
// 3. Initialises the tag for its object (message MSG_MENUPREPARE); illegal state when it fails.
redov::Result<void> InitTag(BaseTag* tag);
// 4. The data class (null reference when none); illegal state without tag data.
redov::Result<redov::StrongRef<redov::CustomDataTagClassInterface>> GetDataClass(const BaseTag* tag);
// 5. The data class's value type; illegal state without tag data or data class.
redov::Result<const redov::DataType*> GetDataType(const BaseTag* tag);
// 6. The storage mode (0 VERTEX, 1 POLYVERTEX); 0 without tag data.
Int32 GetDataMode(const BaseTag* tag);
// 7. Switches the storage mode; the outcome is not reported (SwitchDataMode reports it).
void SetDataMode(BaseTag* tag, Int32 mode);
// 8. Resizes the storage to count points or polygons; illegal state without tag data.
redov::Result<void> SetElementCount(BaseTag* tag, Int count);
// 9. Points or polygons the storage covers; -1 without tag data.
Int GetElementCount(const BaseTag* tag);
// 10. Read address of entry index; null without tag data or for a bad index.
const void* GetPointValue(const BaseTag* tag, Int32 index);
// 11. Writable address of entry index; null without tag data or for a bad index.
void* GetPointValueWritable(BaseTag* tag, Int32 index);
// 12. Sets entry index from value; nothing without tag data, for a null value or a bad index.
void SetPointValue(BaseTag* tag, const void* value, Int32 index);
// 13. Read address of corner entry polygon * 4 + corner; null without tag data or for a bad index.
const void* GetValue(const BaseTag* tag, Int32 polygon, Int32 corner);
// 14. Writable address of that entry; null as GetValue.
void* GetValueWritable(BaseTag* tag, Int32 polygon, Int32 corner);
// 15. Sets that entry from value; nothing without tag data, for a null value or a bad index.
void SetValue(BaseTag* tag, const void* value, Int32 polygon, Int32 corner);
// 16. The four corner entries of polygon; nulls without tag data, storage or for a bad index.
PolygonValues GetPolygonValues(const BaseTag* tag, Int32 polygon);
// 17. The four writable corner entries of polygon; nulls as GetPolygonValues.
PolygonValuesWritable GetPolygonValuesWritable(BaseTag* tag, Int32 polygon);
// 18. Sets corner k of polygon from value k; a null value leaves its entry untouched.
void SetPolygonValues(BaseTag* tag, const void* a, const void* b, const void* c, const void* d, Int32 polygon);
// 19. The attribute of entry index; {null, null} without tag data or for a bad index.
redov::MeshAttribute GetPointAttribute(BaseTag* tag, Int32 index);
// 20. Sets entry index from the attribute's value; nothing when its class's data type differs.
void SetPointAttribute(BaseTag* tag, const redov::MeshAttribute& attribute, Int32 index);
// 21. The attribute of corner entry polygon * 4 + corner; {null, null} as GetPointAttribute.
redov::MeshAttribute GetCornerAttribute(BaseTag* tag, Int32 polygon, Int32 corner);
// 22. Sets that entry from the attribute's value; nothing when its class's data type differs.
void SetCornerAttribute(BaseTag* tag, const redov::MeshAttribute& attribute, Int32 polygon, Int32 corner);
// 23. The four corner attributes of polygon (each with its own class reference).
PolygonAttributes GetPolygonAttributes(BaseTag* tag, Int32 polygon);
// 24. Sets the four corners from the attributes (taken by value, released on return).
void SetPolygonAttributes(BaseTag* tag, redov::MeshAttribute a, redov::MeshAttribute b, redov::MeshAttribute c,
                          redov::MeshAttribute d, Int32 polygon);
// 25. The display object's display control when op is the tag's object; illegal state without
// tag data or tag node; success otherwise.
redov::Result<void> DisplayControl(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh,
                                   ControlDisplayStruct& cds);
// 26. The display object's start of a display-control pass; illegal state without tag data.
redov::Result<void> InitDisplayControl(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseDraw* bd);
// 27. The display object's end of a display-control pass; nothing without one.
void FreeDisplayControl(BaseTag* tag);

// The tag's storage for writing; illegal state without tag data.
redov::Result<redov::MeshMapContainer*> GetData(BaseTag* tag);
// The tag's storage for reading; illegal state without tag data.
redov::Result<const redov::MeshMapContainer*> GetDataConst(const BaseTag* tag);
// Switches the storage mode like SetDataMode and reports the outcome: illegal state without
// tag data, the conversion's error otherwise. Only in the builds with the library's table (the
// 20017 builds hold SetDataMode alone).
redov::Result<void> SwitchDataMode(BaseTag* tag, Int32 mode);

// The data object of a custom data tag (the host's instance test for the base type, then its node
// data); null for a null tag, another kind of tag or no data object.
CustomDataTagData* GetTagData(const BaseTag* tag);
// Entry of corner of polygon, or -1 for a negative polygon or a corner outside 0 to 3.
Int64 CornerEntry(Int32 polygon, Int32 corner);
// The illegal-state error of a function called without tag data.
redov::Error NoTagDataError(const char* function);

} // namespace CustomDataTagLib

// Installs the library's table under LIBRARY_CUSTOMDATATAG; the host's answer.
Bool InstallCustomDataTagLib();
// Removes the library when the installed table is this module's; true when it was removed.
Bool RemoveCustomDataTagLib();
