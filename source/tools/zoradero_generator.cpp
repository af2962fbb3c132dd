// The generator's parameters, messages and description.
#include "tools/zoradero_generator.h"

#include <algorithm>

#include "redov/core/newobj.h"
#include "veriri/atomarray.h"
#include "veriri/descid.h"
#include "veriri/description.h"

using namespace redov;

namespace
{
// Parameter ids of the generator object.
constexpr Int32 PARAM_OFFSET = 2100;
constexpr Int32 PARAM_CREATEOFFSETPOLYGONS = 2101;
constexpr Int32 PARAM_CREATECAPS = 2102;
constexpr Int32 PARAM_KEEPSOURCE = 2103;
constexpr Int32 PARAM_PARALLELEXTRUDE = 2104;
constexpr Int32 PARAM_FORCEPARALLELBORDERS = 2105;
constexpr Int32 PARAM_LINKGROUP = 2109;
constexpr Int32 PARAM_ADDLINK = 2111;
constexpr Int32 PARAM_REMOVELINK = 2112;
constexpr Int32 PARAM_LINKCOUNT = 3113;
constexpr Int32 PARAM_FIRSTLINK = 2114;
// These are the bounds GetLinkSlotCount clamps to; slot k's link is stored at PARAM_FIRSTLINK + k.
constexpr Int32 MIN_LINK_SLOTS = 1;
constexpr Int32 MAX_LINK_SLOTS = 101;
// Number of the first polygon-selection tag among a converted mesh's polygon selections.
constexpr Int32 FIRST_TAG_SELECTION = 2;

// True when some of the first slots link slots holds a link value.
Bool HasLinkValue(const BaseContainer& data, Int32 slots)
{
  // A slot counts only when its stored value has link type, so slots never filled or since removed
  // do not.
  for (Int32 slot = 0; slot < slots; ++slot)
  {
    if (data.GetType(PARAM_FIRSTLINK + slot) == VALUETYPE::LINK)
      return true;
  }
  return false;
}

// Adds a slot (up to the last one) or removes the last (keeping the first) for a button press.
void PressButton(BaseContainer& data, Int32 button)
{
  // slots is the clamped count, so a stored count outside the range acts as its bound first. For
  // example, a stored 0 reads as 1 and Add writes 2. Ids other than the two buttons change
  // nothing.
  const Int32 slots = GetLinkSlotCount(data);
  if (button == PARAM_ADDLINK && slots < MAX_LINK_SLOTS)
    (void)data.SetInt32(PARAM_LINKCOUNT, slots + 1);
  // The last slot's stored link is removed before the count drops, so a later Add starts that slot
  // empty instead of bringing the old link back.
  if (button == PARAM_REMOVELINK && slots > MIN_LINK_SLOTS)
  {
    (void)data.RemoveData(PARAM_FIRSTLINK + slots - 1);
    (void)data.SetInt32(PARAM_LINKCOUNT, slots - 1);
  }
}

// Adds the link parameters of slots 1 .. count - 1 under the link group, each with the name strings
// of slot 0 (looked up through lookup); false when slot 0 is missing or an addition fails.
Bool AddLinkSlotParameters(Description& description, const BaseContainer& data, AtomArray* lookup)
{
  // When the host builds a single parameter, added slots outside it are skipped.
  const DescID* single = description.GetSingleDescID();
  // Slot 0 is taken from the loaded description, and its name strings are copied to every added
  // slot.
  const BaseContainer* firstSlot = description.GetParameterI(DescID(PARAM_FIRSTLINK), lookup);
  if (!firstSlot)
    return false;
  const String name = firstSlot->GetString(DESC_NAME);
  const String shortName = firstSlot->GetString(DESC_SHORT_NAME);
  BaseContainer slot;
  // slot starts from the link type's default settings and is reused for each added slot; only the
  // name, short name and animate entries are overwritten.
  if (!GetCustomDataTypeDefault(DTYPE_BASELISTLINK, slot))
    return false;
  const Int32 slots = GetLinkSlotCount(data);
  // Slot 0 is already in the description, so adding starts at 1; with one slot, nothing is added
  // and the result is true.
  for (Int32 index = 1; index < slots; ++index)
  {
    const DescID id(DescLevel{PARAM_FIRSTLINK + index, DTYPE_BASELISTLINK, 0});
    if (single && !id.IsPartOf(*single))
      continue;
    if (slot.SetString(DESC_NAME, name).IsError() || slot.SetString(DESC_SHORT_NAME, shortName).IsError() ||
        slot.SetInt32(DESC_ANIMATE, 1).IsError())
      return false;
    if (!description.SetParameter(id, slot, DescID(PARAM_LINKGROUP)))
      return false;
  }
  return true;
}
} // namespace

Int32 GetLinkSlotCount(const BaseContainer& data)
{
  return std::clamp(data.GetInt32(PARAM_LINKCOUNT, 0), MIN_LINK_SLOTS, MAX_LINK_SLOTS);
}

ZoraderoSettings ReadGeneratorSettings(const BaseContainer& data)
{
  ZoraderoSettings settings;
  settings.offset = data.GetFloat(PARAM_OFFSET, 0.0);
  settings.createOffsetPolygons = data.GetBool(PARAM_CREATEOFFSETPOLYGONS, false);
  settings.createCaps = data.GetBool(PARAM_CREATECAPS, false);
  settings.keepSource = data.GetBool(PARAM_KEEPSOURCE, false);
  settings.forceParallelBorders = data.GetBool(PARAM_FORCEPARALLELBORDERS, false);
  settings.parallelExtrude = data.GetBool(PARAM_PARALLELEXTRUDE, false);
  return settings;
}

NodeData* ZoraderoGenerator::Alloc() { return HostNew<ZoraderoGenerator>(); }

Bool ZoraderoGenerator::Init(BaseList2D* node)
{
  if (!node)
    return false;
  BaseContainer* data = node->GetDataInstance();
  if (!data)
    return false;
  // The && chain stops at the first failed write, so the parameters after it stay unset; the link
  // count starts at one slot.
  return data->SetFloat(PARAM_OFFSET, _defaults.offset).IsOk() &&
         data->SetBool(PARAM_CREATEOFFSETPOLYGONS, _defaults.createOffsetPolygons).IsOk() &&
         data->SetBool(PARAM_CREATECAPS, _defaults.createCaps).IsOk() &&
         data->SetBool(PARAM_KEEPSOURCE, _defaults.keepSource).IsOk() &&
         data->SetBool(PARAM_FORCEPARALLELBORDERS, _defaults.forceParallelBorders).IsOk() &&
         data->SetBool(PARAM_PARALLELEXTRUDE, _defaults.parallelExtrude).IsOk() &&
         data->SetInt32(PARAM_LINKCOUNT, MIN_LINK_SLOTS).IsOk();
}

Bool ZoraderoGenerator::Message(BaseList2D* node, Int32 type, void* data)
{
  // Messages without data are refused here and never reach the base class.
  if (!node || !data)
    return false;
  BaseContainer* parameters = node->GetDataInstance();
  if (type == MSG_DESCRIPTION_COMMAND && parameters)
    PressButton(*parameters, static_cast<DescriptionCommand*>(data)->id[0].id);
  if (type == MSG_DESCRIPTION_CHECKDRAGANDDROP && parameters)
  {
    auto* drop = static_cast<DescriptionCheckDragAndDrop*>(data);
    // A drop without an element leaves result untouched; any element other than a
    // polygon-selection tag is refused.
    if (drop->element)
      drop->result = drop->element->GetType() == Tpolygonselection;
  }
  // Every message that passes the null checks also goes to the base class, whether or not it was
  // handled here.
  return ObjectData::Message(node, type, data);
}

Bool ZoraderoGenerator::BuildDescription(BaseList2D* node, Description* description, Int32& flags)
{
  // The description must be loaded before slots are added, because slot 0's names are read from
  // it.
  if (!description || !description->LoadDescription(ID_ZORADERO_GENERATOR) || !node || !node->GetDataInstance())
    return false;
  AtomArray* lookup = AtomArray::Alloc();
  if (!lookup)
    return false;
  const Bool added = AddLinkSlotParameters(*description, *node->GetDataInstance(), lookup);
  // The lookup array is freed before the result is checked, so it is released on both success and
  // failure.
  AtomArray::Free(lookup);
  if (!added)
    return false;
  // The description is marked as built here before the base class is called.
  flags |= DESCFLAGS_DONE;
  return ObjectData::BuildDescription(node, description, flags);
}

Result<void> CollectLinkedSelections(const BaseObject& source, const BaseContainer& parameters,
                                     const BaseDocument* linkDocument, SelectionIndexList& selections)
{
  const Int32 slots = GetLinkSlotCount(parameters);
  // Without any link value, selections is returned exactly as the caller passed it.
  if (!HasLinkValue(parameters, slots))
    return OK;
  // Each slot's link is resolved once, not once per tag.
  BaseArray<const BaseList2D*> linked;
  RETURN_IF_ERROR(linked.Resize(slots));
  for (Int32 slot = 0; slot < slots; ++slot)
    linked[slot] = parameters.GetLink(PARAM_FIRSTLINK + slot, linkDocument);
  // Only polygon-selection tags advance the number, in tag order. For example, tags [selection A,
  // point tag, selection B] give A the number 2 and B the number 3.
  Int32 number = FIRST_TAG_SELECTION;
  for (const BaseTag* tag = source.GetFirstTag(); tag; tag = tag->GetNext())
  {
    if (tag->GetType() != Tpolygonselection)
      continue;
    for (const BaseList2D* link : linked)
    {
      // Links are compared by pointer, so only the very tag object on source matches.
      if (link == tag)
        RETURN_IF_ERROR(selections.Append(number));
    }
    ++number;
  }
  return OK;
}

Bool IsZoraderoSourceObject(const BaseObject* object)
{
  if (!object || object->GetType() != Opolygon || !object->GetTag(Tpoint))
    return false;
  const BaseTag* polygons = object->GetTag(Tpolygon);
  return polygons && polygons->GetElementCount() > 0;
}
