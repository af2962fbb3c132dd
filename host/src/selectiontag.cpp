// Selection tags follow the element counts of their object.
#include "veriri/selectiontag.h"

#include "elementremap.h"

Bool SelectionTag::IsSelectionType(Int32 type)
{
  return type == Tpointselection || type == Tpolygonselection || type == Tedgeselection;
}

SelectionTag::~SelectionTag() { BaseSelect::Free(_select); }

Bool SelectionTag::FollowsCountChange(Int32 id) const
{
  const Int32 type = GetType();
  // Point selections follow point changes. Polygon and edge selections follow polygon changes,
  // because edges are stored per polygon.
  return (id == MSG_POINTS_CHANGED && type == Tpointselection) ||
         (id == MSG_POLYGONS_CHANGED && type != Tpointselection);
}

Bool SelectionTag::Message(Int32 id, void* data)
{
  BaseTag::Message(id, data);
  // Messages this tag does not follow answer false, which SendCountChangeToTags ignores because
  // FollowsCountChange is false for them.
  if (!FollowsCountChange(id) || !data || !_select)
    return false;
  // Edge selections hold four entries per polygon and move in groups of 4.
  const Int32 groupSize = GetType() == Tedgeselection ? 4 : 1;
  return RemapSelection(*_select, *static_cast<const VariableChanged*>(data), groupSize);
}

Bool SelectionTag::CopyDataTo(BaseTag* dest) const
{
  SelectionTag* target = static_cast<SelectionTag*>(dest);
  return target->_select && _select && target->_select->CopyFrom(*_select);
}

Bool SelectionTag::WriteTagData(FileStream& stream) const { return _select && _select->Write(stream); }

Bool SelectionTag::ReadTagData(FileStream& stream, Int32 level)
{
  // Only level 0 is read, and a tag without a set fails.
  return level == 0 && _select && _select->Read(stream);
}
