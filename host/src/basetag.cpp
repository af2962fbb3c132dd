// Tag allocation by type, tag list membership, clone and copy.
#include "veriri/basetag.h"

#include "plugintag.h"
#include "veriri/baseobject.h"
#include "veriri/character.h"
#include "veriri/sdstag.h"
#include "veriri/selectiontag.h"
#include "veriri/variabletag.h"

namespace
{
// A tag with no data of its own beyond its container (phong tags, unknown kinds).
class PlainTag : public BaseTag
{
public:
  explicit PlainTag(Int32 type) : BaseTag(type) {}
};
} // namespace

// Rejects a negative count before any branch. Only variable tags and subdivision weight tags use
// count. Plugin types are tested first, so a registered plugin takes its type even if that type is
// also a variable or selection type.
BaseTag* BaseTag::Alloc(Int32 type, Int32 count)
{
  if (count < 0)
    return nullptr;
  if (FindTagPlugin(type))
    return AllocPluginTag(type);
  if (VariableTag::IsVariableType(type))
  {
    VariableTag* tag = HostNew<VariableTag>(type, 0);
    // If the resize fails, the new tag is deleted, so the caller never gets a tag of the wrong
    // size.
    if (tag && !tag->Resize(count))
    {
      HostDelete(tag);
      return nullptr;
    }
    return tag;
  }
  if (SelectionTag::IsSelectionType(type))
  {
    BaseSelect* select = BaseSelect::Alloc();
    if (!select)
      return nullptr;
    SelectionTag* tag = HostNew<SelectionTag>(type, select);
    // The selection goes to the tag's constructor; here it is freed only when the tag itself could
    // not be made.
    if (!tag)
      BaseSelect::Free(select);
    return tag;
  }
  switch (type)
  {
    case Tsds:
    {
      SubdivisionWeightTag* tag = HostNew<SubdivisionWeightTag>();
      if (tag && !tag->Resize(count, 0))
      {
        HostDelete(tag);
        return nullptr;
      }
      return tag;
    }
    case Tweights: return HostNew<WeightTag>();
    case Tposemorph: return HostNew<PoseMorphTag>();
    default: return HostNew<PlainTag>(type);
  }
}

// Unlinks the tag before deleting it and clears the caller's pointer, so the pointer cannot be
// used after the delete.
void BaseTag::Free(BaseTag*& tag)
{
  if (tag)
    tag->Remove();
  HostDelete(tag);
  tag = nullptr;
}

BaseTag::~BaseTag() { Remove(); }

// Unlinks the tag from its object's doubly linked tag list and moves the object's first or last
// pointer when the tag sits at an end. Clearing the three fields makes a second call, such as the
// one from the destructor, do nothing.
void BaseTag::Remove()
{
  if (!_object)
    return;
  if (_prev)
    _prev->_next = _next;
  else
    _object->_firstTag = _next;
  if (_next)
    _next->_prev = _prev;
  else
    _object->_lastTag = _prev;
  _object = nullptr;
  _prev = nullptr;
  _next = nullptr;
}

BaseList2D* BaseTag::GetClone(COPYFLAGS flags) const
{
  // Allocates the same type with count 0, so the CopyDataTo overrides can cast dest to their own
  // class. The clone is freed when the copy fails.
  BaseTag* clone = Alloc(GetType(), 0);
  if (!clone)
    return nullptr;
  if (!CopyTo(clone, flags))
  {
    Free(clone);
    return nullptr;
  }
  return clone;
}

Bool BaseTag::CopyTo(BaseList2D* dest, COPYFLAGS flags) const
{
  // Short-circuit order: tag data is copied only after the base copy succeeds.
  return BaseList2D::CopyTo(dest, flags) && CopyDataTo(static_cast<BaseTag*>(dest));
}

Bool BaseTag::CopyDataTo(BaseTag* dest) const
{
  (void)dest;
  return true;
}

Bool BaseTag::ReadTagData(FileStream& stream, Int32 level)
{
  (void)stream;
  (void)level;
  return true;
}

Bool BaseTag::WriteTagData(FileStream& stream) const
{
  (void)stream;
  return true;
}
