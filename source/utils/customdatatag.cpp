// CustomDataTagData: life cycle, storage set-up, entry access, messages, parameters,
// description and drawing.
#include "customdatatag.h"

#include "customdatatag_registration.h"
#include "redov/core/registry.h"
#include "veriri/basetag.h"
#include "veriri/description.h"
#include "veriri/icons.h"
#include "veriri/parametervalue.h"
#include "veriri/polygonobject.h"

namespace
{
constexpr Int32 MODE_VERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::VERTEX);
constexpr Int32 MODE_POLYVERTEX = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
// Bit of an object's plugin-info bits that forbids preparing custom data tags on it.
constexpr Int32 OBJECT_INFO_NO_CUSTOMDATA = 1;

} // namespace

CustomDataTagData::~CustomDataTagData()
{
  // The map's values belong to the data class: free them while the class is still held.
  _data.Reset();
}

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
  RETURN_IF_ERROR(display->Init(tag));
  return display;
}

BaseObject* CustomDataTagData::GetTagObject() const
{
  const BaseTag* tag = dynamic_cast<const BaseTag*>(GetNode());
  return tag ? tag->GetObject() : nullptr;
}

NodeData* CustomDataTagData::Alloc() { return HostNew<CustomDataTagData>(); }

Bool CustomDataTagData::Init(BaseList2D* node)
{
  (void)node;
  return true;
}

void CustomDataTagData::Free(BaseList2D* node)
{
  (void)node;
  Reset();
}

redov::Result<CustomDataTagData::PreparedData> CustomDataTagData::PrepareData(BaseList2D* tag, const redov::Id& classId,
                                                                              Int64 elementCount, Int32 mode)
{
  if (!tag)
    return redov::IllegalArgumentError("CustomDataTagData::InitData: no tag");
  const CustomDataTagClassEntry* entry = FindCustomDataTagClass(classId);
  if (!entry)
    return redov::IllegalStateError(
      redov::FormatString("CustomDataTagData::InitData: custom data class @ is not registered", classId.ToString()));
  const Int32 storedMode = mode != MODE_VERTEX ? MODE_POLYVERTEX : MODE_VERTEX;
  const Int64 perElement = storedMode == MODE_POLYVERTEX ? 4 : 1;
  if (elementCount < 0 || elementCount > std::numeric_limits<Int32>::max())
    return redov::IllegalArgumentError(
      redov::FormatString("CustomDataTagData::InitData: invalid element count @", elementCount));
  const redov::MeshMapClassInterface* meshMapClass =
    dynamic_cast<const redov::MeshMapClassInterface*>(entry->meshMapClass.Get());
  if (!meshMapClass)
    return redov::IllegalStateError("CustomDataTagData::InitData: the class has no mesh-map class");

  PreparedData prepared;
  prepared.mode = storedMode;
  RETURN_IF_ERROR(prepared.data.Init(*meshMapClass, elementCount * perElement,
                                     storedMode == MODE_POLYVERTEX ? redov::MESHMAPTYPE::POLYGON_LEGACY
                                                                   : redov::MESHMAPTYPE::VERTEX));
  prepared.meshMapClass = entry->meshMapClass;
  prepared.dataClass = entry->dataClass;
  ASSIGN_OR_RETURN(prepared.displayClass, MakeDisplayObject(*entry->dataClass, tag));
  return prepared;
}

void CustomDataTagData::CommitData(PreparedData&& prepared)
{
  // The old map is freed while the old class still holds its value type.
  _data = std::move(prepared.data);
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
  const redov::Id* classId = node ? FindCustomDataTagPluginClassId(node->GetType()) : nullptr;
  if (!classId)
    return redov::IllegalStateError("CustomDataTagData: the tag type is not a registered custom data tag");
  return *classId;
}

void CustomDataTagData::Reset()
{
  _mode = MODE_VERTEX;
  _data.Reset();
  _dataClass.Reset();
  _meshMapClass.Reset();
  ClearTransferBuffers();
}

redov::Result<void> CustomDataTagData::SetElementCount(Int64 count)
{
  if (count < 0 || count > std::numeric_limits<Int32>::max())
    return redov::IllegalArgumentError(
      redov::FormatString("CustomDataTagData::SetElementCount: invalid count @", count));
  return _data.Resize(_mode == MODE_POLYVERTEX ? count * 4 : count);
}

Int64 CustomDataTagData::GetElementCount() const
{
  const Int64 entries = _data.GetCount();
  if (entries < 0)
    return -1;
  return _mode == MODE_VERTEX ? entries : entries / 4;
}

const void* CustomDataTagData::GetEntry(Int64 entry) const
{
  if (entry < 0 || entry >= _data.GetCount())
    return nullptr;
  redov::Result<const redov::MeshMap*> map = _data.GetMeshMap();
  if (map.IsError())
    return nullptr;
  redov::Result<redov::ConstGenericVertex> slot = map.GetValue()->GetVertex(entry);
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
  if (!value || entry < 0 || entry >= _data.GetCount())
    return;
  redov::Result<redov::MeshMap*> map = _data.GetWritableMeshMap();
  if (map.IsOk())
    (void)map.GetValue()->SetJoinedValue(entry, value);
}

Bool CustomDataTagData::Message(BaseList2D* node, Int32 type, void* data)
{
  if (type == MSG_MENUPREPARE)
  {
    const BaseTag* tag = dynamic_cast<const BaseTag*>(node);
    BaseObject* object = tag ? tag->GetObject() : nullptr;
    if (!object || !object->IsInstanceOf(Opolygon) || (object->GetInfo() & OBJECT_INFO_NO_CUSTOMDATA) != 0 ||
        node->GetNodeData() != this)
      return false;
    redov::Result<redov::Id> classId = GetRegisteredClassId();
    if (classId.IsError())
      return false;
    const PolygonObject* polygonObject = static_cast<const PolygonObject*>(object);
    const Int64 elementCount = _mode == MODE_VERTEX ? polygonObject->GetPointCount() : polygonObject->GetPolygonCount();
    if (InitData(node, classId.GetValue(), elementCount, _mode).IsError())
      return false;
    return TagData::Message(node, type, data);
  }
  if (type == MSG_GETCUSTOMICON && _mode == MODE_POLYVERTEX && data && _dataClass)
  {
    GetCustomIconData* icon = static_cast<GetCustomIconData*>(data);
    icon->filled = GetIcon(_dataClass->GetIcon(true), icon->dat);
    return true;
  }
  const IndexTranslationMaps* maps = static_cast<const IndexTranslationMaps*>(data);
  if (type == MSG_PRETRANSLATE_POLYGONS && _mode == MODE_POLYVERTEX && !PrepareTransfer(maps))
    return false;
  if (type == MSG_TRANSLATE_POLYGONS && _mode == MODE_POLYVERTEX && !ApplyTransfer(maps))
    return false;
  if (type == MSG_TRANSLATE_POINTS && _mode == MODE_VERTEX && maps && TransferPointValues(*maps).IsError())
    return false;
  const Int32 countChange = _mode == MODE_VERTEX ? MSG_POINTS_CHANGED : MSG_POLYGONS_CHANGED;
  if (type == countChange)
  {
    if (!data || ApplyCountChange(*static_cast<const VariableChanged*>(data), _mode != MODE_VERTEX).IsError())
      return false;
  }
  return TagData::Message(node, type, data);
}

Bool CustomDataTagData::IsOfType(const BaseList2D* node, Int32 type) const
{
  (void)node;
  return type == Tcustomdatabase;
}

Bool CustomDataTagData::BuildDescription(BaseList2D* node, Description* description, Int32& flags)
{
  if (!node || !description)
    return false;
  const Bool ownDescription = _dataClass && !_dataClass->GetResourceId().empty();
  const Int32 descriptionId = ownDescription ? _dataClass->GetTagPluginId() : ID_CUSTOMDATATAG_BASEDESCRIPTION;
  if (!description->LoadDescription(descriptionId))
    return false;
  flags |= DESCFLAGS_DONE;
  return TagData::BuildDescription(node, description, flags);
}

Bool CustomDataTagData::ReadParameter(const BaseList2D* node, const ParamId& id, ParameterValue& value,
                                      Int32& flags) const
{
  if (id.id == CUSTOMDATATAG_PARAM_POLYVERTEX)
  {
    value.SetBool(_mode != MODE_VERTEX);
    flags |= DESCFLAGS_DONE;
  }
  return TagData::ReadParameter(node, id, value, flags);
}

Bool CustomDataTagData::WriteParameter(BaseList2D* node, const ParamId& id, const ParameterValue& value, Int32& flags)
{
  if (id.id == CUSTOMDATATAG_PARAM_POLYVERTEX)
  {
    const Int32 mode = value.GetInt32() != 0 ? MODE_POLYVERTEX : MODE_VERTEX;
    if (mode != _mode && SetMode(mode).IsError())
      return false;
    flags |= DESCFLAGS_DONE;
  }
  return TagData::WriteParameter(node, id, value, flags);
}

Bool CustomDataTagData::Draw(BaseTag* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh)
{
  if (_dataClass && _displayClass && _displayClass->Draw(tag, op, bd, bh).IsError())
    return false;
  return TagData::Draw(tag, op, bd, bh);
}
