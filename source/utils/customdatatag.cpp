// CustomDataTagData: life cycle, messages, parameters, description, drawing and copying onto
// another tag (the storage and its entries are in customdatatag_storage.cpp).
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
// Int32 forms of the mode enumerators, since _mode is kept as an Int32.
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

NodeData* CustomDataTagData::Alloc() { return HostNew<CustomDataTagData>(); }

// Nothing is made here: the storage is built later, when MSG_MENUPREPARE arrives.
Bool CustomDataTagData::Init(BaseList2D* node)
{
  (void)node;
  return true;
}

// Drops the values and the class when the host frees the node; the display object stays.
void CustomDataTagData::Free(BaseList2D* node)
{
  (void)node;
  Reset();
}


Bool CustomDataTagData::Message(BaseList2D* node, Int32 type, void* data)
{
  // Before the tag is first offered, the storage is sized from the object: its point count in
  // VERTEX mode, its polygon count otherwise.
  if (type == MSG_MENUPREPARE)
  {
    const BaseTag* tag = dynamic_cast<const BaseTag*>(node);
    BaseObject* object = tag ? tag->GetObject() : nullptr;
    // Refuses a missing or non-polygon object, an object whose info bits forbid custom data, and a
    // node whose data is not this object.
    if (!object || !object->IsInstanceOf(Opolygon) || (object->GetInfo() & OBJECT_INFO_NO_CUSTOMDATA) != 0 ||
        node->GetNodeData() != this)
      return false;
    redov::Result<redov::Id> classId = GetRegisteredClassId();
    if (classId.IsError())
      return false;
    const PolygonObject* polygonObject = static_cast<const PolygonObject*>(object);
    const Int64 elementCount = _mode == MODE_VERTEX ? polygonObject->GetPointCount() : polygonObject->GetPolygonCount();
    // InitData changes nothing when it fails, so false leaves the tag as it was.
    if (InitData(node, classId.GetValue(), elementCount, _mode).IsError())
      return false;
    return TagData::Message(node, type, data);
  }
  // Only per-corner tags show their class's icon; filled tells the host whether GetIcon supplied
  // one.
  if (type == MSG_GETCUSTOMICON && _mode == MODE_POLYVERTEX && data && _dataClass)
  {
    GetCustomIconData* icon = static_cast<GetCustomIconData*>(data);
    icon->filled = GetIcon(_dataClass->GetIcon(true), icon->dat);
    return true;
  }
  // The cast is read only by the three translation messages below.
  const IndexTranslationMaps* maps = static_cast<const IndexTranslationMaps*>(data);
  // In per-corner mode, the prepare message records the corner values before the operation and the
  // translate message applies them afterwards.
  if (type == MSG_PRETRANSLATE_POLYGONS && _mode == MODE_POLYVERTEX && !PrepareTransfer(maps))
    return false;
  if (type == MSG_TRANSLATE_POLYGONS && _mode == MODE_POLYVERTEX && !ApplyTransfer(maps))
    return false;
  // Per-point tags move their values on MSG_TRANSLATE_POINTS; a null record is skipped.
  if (type == MSG_TRANSLATE_POINTS && _mode == MODE_VERTEX && maps && TransferPointValues(*maps).IsError())
    return false;
  // The tag follows the count change that matches its mode: mode 1 follows MSG_POLYGONS_CHANGED,
  // mode 0 follows MSG_POINTS_CHANGED.
  const Int32 countChange = _mode == MODE_VERTEX ? MSG_POINTS_CHANGED : MSG_POLYGONS_CHANGED;
  if (type == countChange)
  {
    // Missing change data or a failed resize answers false.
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
  // A class with a resource id brings its own description under its tag plugin id; otherwise the
  // shared base description is loaded.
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
  // The mode is shown as a bool parameter, true for per-corner storage.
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
    // SetMode runs only on a real change, so writing the current value converts nothing; a failed
    // conversion stops the write.
    if (mode != _mode && SetMode(mode).IsError())
      return false;
    flags |= DESCFLAGS_DONE;
  }
  return TagData::WriteParameter(node, id, value, flags);
}

Bool CustomDataTagData::Draw(BaseTag* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh)
{
  // Drawing is handed on only when both the class and the display object exist.
  if (_dataClass && _displayClass && _displayClass->Draw(tag, op, bd, bh).IsError())
    return false;
  return TagData::Draw(tag, op, bd, bh);
}

Bool CustomDataTagData::CopyTo(NodeData* dest, const BaseList2D* sourceNode, BaseList2D* destNode) const
{
  (void)sourceNode;
  // Only another custom data tag's data can receive the copy.
  CustomDataTagData* target = dynamic_cast<CustomDataTagData*>(dest);
  if (!target)
    return false;
  PreparedData copy;
  copy.mode = _mode;
  copy.dataClass = _dataClass;
  copy.meshMapClass = _meshMapClass;
  // With an uninitialised source, the target gets the mode and classes but no values, and it keeps
  // its own display object.
  if (!_data.IsInitialized())
  {
    // Nothing to copy: the destination becomes as uninitialised as the source.
    if (_data.GetCount() < 0)
      copy.data.Reset();
    copy.displayClass = target->_displayClass;
    target->CommitData(std::move(copy));
    return true;
  }
  // Values go into a fresh container first, so a failed copy leaves the target untouched.
  if (copy.data.CopyFrom(_data).IsError())
    return false;
  // A new display object is made for destNode instead of sharing the source's.
  if (_dataClass)
  {
    redov::Result<redov::StrongRef<redov::CustomDataTagDisplayInterface>> display =
      MakeDisplayObject(*_dataClass, destNode);
    if (display.IsError())
      return false;
    copy.displayClass = display.GetValue();
  }
  // The target takes the prepared data only here, after every step that can fail.
  target->CommitData(std::move(copy));
  return true;
}
