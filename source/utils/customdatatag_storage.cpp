// CustomDataTagData: the storage and its set-up for a class, its entries and the tag's class and
// object. These are the tag operations that the library functions the conversion calls need; builds
// with only that part of the custom data subsystem carry this unit without the tag class's others.
#include "customdatatag.h"

#include "customdatatag_tables.h"
#include "redov/core/registry.h"
#include "veriri/basetag.h"

namespace
{
constexpr Int32 MODE_VERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
constexpr Int32 MODE_POLYVERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
} // namespace

// An empty display class id, or one missing from the display registry, gives a null reference
// rather than an error, so a class without a display still prepares; only a failed creation or
// Init is an error.
redov::Result<redov::StrongRef<redov::CustomDataTagDisplayInterface>>
CustomDataTagData::MakeDisplayObject(const redov::CustomDataTagClassInterface& dataClass, BaseList2D* tag)
{
  const redov::Id displayClassId = dataClass.GetDisplayClassId();
  if (displayClassId.IsEmpty())
    return redov::StrongRef<redov::CustomDataTagDisplayInterface>();
  const redov::ObjectClass* displayClass = redov::FindRegistryEntry<redov::ObjectClass>(
    redov::Id(redov::CUSTOMDATATAGDISPLAYCLASSES_REGISTRY_ID), displayClassId);
  if (!displayClass)
    return redov::StrongRef<redov::CustomDataTagDisplayInterface>();
  ASSIGN_OR_RETURN(redov::StrongRef<redov::CustomDataTagDisplayInterface> display,
                   displayClass->CreateInstanceAs<redov::CustomDataTagDisplayInterface>());
  // The display object is bound to the tag before it is returned.
  RETURN_IF_ERROR(display->Init(tag));
  return display;
}

BaseObject* CustomDataTagData::GetTagObject() const
{
  // The result is null when the node is not a BaseTag.
  const BaseTag* tag = dynamic_cast<const BaseTag*>(GetNode());
  return tag ? tag->GetObject() : nullptr;
}
// The complete storage, classes and display object are built aside without touching any member.
// Callers commit the result with CommitData, so a failure anywhere leaves the tag unchanged.
redov::Result<CustomDataTagData::PreparedData> CustomDataTagData::PrepareData(BaseList2D* tag, const redov::Id& classId,
                                                                              Int64 elementCount, Int32 mode)
{
  if (!tag)
    return redov::IllegalArgumentError("CustomDataTagData::InitData: no tag");
  const CustomDataTagClassEntry* entry = FindCustomDataTagClass(classId);
  if (!entry)
    return redov::IllegalStateError(
      redov::FormatString("CustomDataTagData::InitData: custom data class @ is not registered", classId.ToString()));
  // Any mode other than VERTEX is stored as POLYVERTEX, which matches SetMode.
  const Int32 storedMode = mode != MODE_VERTEX ? MODE_POLYVERTEX : MODE_VERTEX;
  const Int64 perElement = storedMode == MODE_POLYVERTEX ? 4 : 1;
  // The element count is capped at the Int32 maximum, so the entry count stays within Int64. For
  // example, 1000 polygons give 4000 entries.
  if (elementCount < 0 || elementCount > std::numeric_limits<Int32>::max())
    return redov::IllegalArgumentError(
      redov::FormatString("CustomDataTagData::InitData: invalid element count @", elementCount));
  const redov::MeshMapClassInterface* meshMapClass =
    dynamic_cast<const redov::MeshMapClassInterface*>(entry->meshMapClass.Get());
  if (!meshMapClass)
    return redov::IllegalStateError("CustomDataTagData::InitData: the class has no mesh-map class");

  PreparedData prepared;
  prepared.mode = storedMode;
  // Polygon-vertex storage uses the POLYGON_LEGACY map type, and vertex storage uses the VERTEX
  // type.
  RETURN_IF_ERROR(prepared.data.Init(*meshMapClass, elementCount * perElement,
                                     storedMode == MODE_POLYVERTEX ? redov::MESHMAPTYPE::POLYGON_LEGACY
                                                                   : redov::MESHMAPTYPE::VERTEX));
  prepared.meshMapClass = entry->meshMapClass;
  prepared.dataClass = entry->dataClass;
  // The display object is created last, and its failure fails the whole preparation.
  ASSIGN_OR_RETURN(prepared.displayClass, MakeDisplayObject(*entry->dataClass, tag));
  return prepared;
}

void CustomDataTagData::CommitData(PreparedData&& prepared)
{
  // The old map is freed while the old class still holds its value type.
  _data = std::move(prepared.data);
  // The mode and classes are replaced together with the data, so they always describe the same
  // storage.
  _mode = prepared.mode;
  _dataClass = std::move(prepared.dataClass);
  _meshMapClass = std::move(prepared.meshMapClass);
  _displayClass = std::move(prepared.displayClass);
}

redov::Result<void> CustomDataTagData::InitData(BaseList2D* tag, const redov::Id& classId, Int64 elementCount,
                                                Int32 mode)
{
  ASSIGN_OR_RETURN(PreparedData prepared, PrepareData(tag, classId, elementCount, mode));
  CommitData(std::move(prepared));
  return redov::OK;
}

redov::Result<redov::Id> CustomDataTagData::GetRegisteredClassId() const
{
  const BaseList2D* node = GetNode();
  // The class id is looked up by the tag's type in the plugin-id table that RegisterCustomDataTag
  // fills.
  const redov::Id* classId = node ? FindCustomDataTagPluginClassId(node->GetType()) : nullptr;
  if (!classId)
    return redov::IllegalStateError("CustomDataTagData: the tag type is not a registered custom data tag");
  return *classId;
}

void CustomDataTagData::Reset()
{
  // After a reset the tag is in vertex mode with empty storage and no data or mesh-map class.
  _mode = MODE_VERTEX;
  _data.Reset();
  _dataClass.Reset();
  _meshMapClass.Reset();
  // The transfer buffers and their value count are cleared along with the storage.
  ClearTransferBuffers();
}

const void* CustomDataTagData::GetEntry(Int64 entry) const
{
  // An out-of-range entry or storage without a map gives null rather than an error.
  if (entry < 0 || entry >= _data.GetCount())
    return nullptr;
  redov::Result<const redov::MeshMap*> map = _data.GetMeshMap();
  if (map.IsError())
    return nullptr;
  redov::Result<redov::ConstGenericVertex> slot = map.GetValue()->GetVertex(entry);
  // The result is also null when the entry has no vertex slot.
  return slot.IsOk() ? slot.GetValue().GetJoinedValue() : nullptr;
}

void* CustomDataTagData::GetEntryWritable(Int64 entry)
{
  if (entry < 0 || entry >= _data.GetCount())
    return nullptr;
  redov::Result<redov::MeshMap*> map = _data.GetWritableMeshMap();
  if (map.IsError())
    return nullptr;
  redov::Result<redov::GenericVertex> slot = map.GetValue()->GetWritableVertex(entry);
  return slot.IsOk() ? slot.GetValue().GetWritableJoinedValue() : nullptr;
}

void CustomDataTagData::SetEntry(Int64 entry, const void* value)
{
  // A null value or an out-of-range index is ignored with no effect.
  if (!value || entry < 0 || entry >= _data.GetCount())
    return;
  redov::Result<redov::MeshMap*> map = _data.GetWritableMeshMap();
  if (map.IsOk())
    (void)map.GetValue()->SetJoinedValue(entry, value);
}

void CustomDataTagData::ClearTransferBuffers()
{
  _cornerRecords.Reset();
  _sourceCorners.Reset();
  _centerValues.Reset();
  _sourceValues.Reset();
  _centerPositions.Reset();
  // The value count is reset together with the buffers it describes.
  _sourceValueCount = 0;
}
