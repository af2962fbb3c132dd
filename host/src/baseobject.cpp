// Object hierarchy, tag list, clone and copy.
#include "veriri/baseobject.h"

#include "pluginregistry.h"
#include "veriri/basedocument.h"
#include "veriri/objectplugin.h"
#include "veriri/polygonobject.h"
#include "veriri/sdstag.h"

// Polygon types go to PolygonObject and point objects are freed if their setup fails. Registered
// plugin types use the plugin allocator, and any other type becomes a plain object.
BaseObject* BaseObject::Alloc(Int32 type)
{
  if (type == Opolygon || type == Opolygonderived)
    return PolygonObject::Alloc(0, 0, type);
  if (type == Opoint)
  {
    PointObject* object = HostNew<PointObject>(Opoint);
    if (object && !object->InitPointObject())
    {
      HostDelete(object);
      return nullptr;
    }
    return object;
  }
  if (FindObjectPlugin(type))
    return AllocPluginObject(type);
  return HostNew<BaseObject>(type);
}

void BaseObject::Free(BaseObject*& object)
{
  if (object)
    object->Remove();
  HostDelete(object);
  object = nullptr;
}

// Links are cleared first, then evaluation state, children and tags are freed, and finally the
// object is unlinked from its siblings.
BaseObject::~BaseObject()
{
  KillLinks();
  EvaluationAccess::FreeEvaluationState(this);
  FreeChildren();
  FreeTags();
  Remove();
}

// Frees the subtree without recursion. The walk descends to a leaf and frees it, and Free's unlink
// moves the parent's first child on to the next sibling. It then resumes at the parent, or at
// this->_down at top level. For example, for this → A → B: B is freed, then A, then the next child
// of this.
void BaseObject::FreeChildren()
{
  BaseObject* object = _down;
  while (object)
  {
    if (object->_down)
    {
      object = object->_down;
      continue;
    }
    BaseObject* up = object->_up;
    Free(object);
    object = up == this ? _down : up;
  }
}

// Only top-level objects carry _document, so the root of the chain decides the result.
BaseDocument* BaseObject::GetDocument() const
{
  const BaseObject* object = this;
  while (object->_up)
    object = object->_up;
  return object->_document;
}

// Repairs the neighbours and the first and last pointers of the parent or document. On an object
// that is not linked, it only clears the fields.
void BaseObject::Remove()
{
  if (_pred)
    _pred->_next = _next;
  else if (_up)
    _up->_down = _next;
  else if (_document && _document->_firstObject == this)
    _document->_firstObject = _next;
  if (_next)
    _next->_pred = _pred;
  else if (_up)
    _up->_downLast = _pred;
  else if (_document && _document->_lastObject == this)
    _document->_lastObject = _pred;
  _up = nullptr;
  _pred = nullptr;
  _next = nullptr;
  _document = nullptr;
}

// Appends as the last child. The object is left without a document, since children find it through
// their parent.
void BaseObject::InsertUnderLast(BaseObject* parent)
{
  if (!parent || parent == this)
    return;
  Remove();
  BaseObject* last = parent->_downLast;
  _up = parent;
  if (last)
  {
    last->_next = this;
    _pred = last;
  }
  else
  {
    parent->_down = this;
  }
  parent->_downLast = this;
}

// Takes over pred's parent and document, and becomes the level's last object when pred was last.
void BaseObject::InsertAfter(BaseObject* pred)
{
  if (!pred || pred == this)
    return;
  Remove();
  _up = pred->_up;
  _document = pred->_document;
  _pred = pred;
  _next = pred->_next;
  if (_next)
    _next->_pred = this;
  else if (_up)
    _up->_downLast = this;
  else if (_document)
    _document->_lastObject = this;
  pred->_next = this;
}

BaseTag* BaseObject::GetTag(Int32 type, Int32 nr) const
{
  for (BaseTag* tag = _firstTag; tag; tag = tag->_next)
  {
    // nr counts only tags of the requested type, so nr 0 is the first match and nr 1 the second.
    if (tag->GetType() == type && nr-- == 0)
      return tag;
  }
  return nullptr;
}

Int32 BaseObject::GetTagCount() const
{
  Int32 count = 0;
  for (BaseTag* tag = _firstTag; tag; tag = tag->_next)
    ++count;
  return count;
}

void BaseObject::InsertTag(BaseTag* tag, BaseTag* pred)
{
  if (!tag)
    return;
  tag->Remove();
  tag->_object = this;
  // A pred from another object is ignored, and the tag goes to the front instead.
  if (pred && pred->_object == this)
  {
    tag->_prev = pred;
    tag->_next = pred->_next;
    (tag->_next ? tag->_next->_prev : _lastTag) = tag;
    pred->_next = tag;
    return;
  }
  tag->_next = _firstTag;
  (_firstTag ? _firstTag->_prev : _lastTag) = tag;
  _firstTag = tag;
}

void BaseObject::InsertTagLast(BaseTag* tag)
{
  BaseTag* last = GetLastTag();
  // Inserting the last tag after itself would corrupt the list, so that case is skipped.
  if (last == tag)
    return;
  InsertTag(tag, last);
}

BaseTag* BaseObject::CreateDataTag(Int32 type, Int32 count, BaseTag* pred)
{
  BaseTag* tag = BaseTag::Alloc(type, count);
  if (!tag)
    return nullptr;
  // A subdivision weight tag on a polygon object is sized to its points and polygons; a failed
  // resize frees the tag and returns null.
  if (type == Tsds && IsInstanceOf(Opolygon))
  {
    const PolygonObject* polygonObject = static_cast<const PolygonObject*>(this);
    if (!static_cast<SubdivisionWeightTag*>(tag)->Resize(polygonObject->GetPointCount(),
                                                         polygonObject->GetPolygonCount()))
    {
      BaseTag::Free(tag);
      return nullptr;
    }
  }
  InsertTag(tag, pred);
  return tag;
}

void BaseObject::KillTag(Int32 type, Int32 nr)
{
  BaseTag* tag = BaseObject::GetTag(type, nr);
  BaseTag::Free(tag);
}

void BaseObject::FreeTags()
{
  while (_firstTag)
  {
    BaseTag* tag = _firstTag;
    BaseTag::Free(tag);
  }
}

// Clones are appended in order, and each clone's links to this object are moved to dest. A failure
// stops the copy, and the clones already added stay on dest.
Bool BaseObject::CopyTagsTo(BaseObject* dest) const
{
  for (BaseTag* tag = _firstTag; tag; tag = tag->_next)
  {
    BaseList2D* clone = tag->GetClone(COPYFLAGS::NONE);
    if (!clone)
      return false;
    BaseTag* tagClone = static_cast<BaseTag*>(clone);
    dest->InsertTagLast(tagClone);
    tagClone->RetargetLinks(this, dest);
  }
  return true;
}

// Here the clone is a plain object of the same type, and CopyDataTo copies nothing extra.
BaseObject* BaseObject::AllocSameKind() const { return HostNew<BaseObject>(GetType()); }

Bool BaseObject::CopyDataTo(BaseObject* dest) const
{
  (void)dest;
  return true;
}

BaseList2D* BaseObject::GetClone(COPYFLAGS flags) const
{
  BaseObject* clone = AllocSameKind();
  if (!clone)
    return nullptr;
  Bool ok = CopyTo(clone, flags);
  const Bool withChildren = (static_cast<Int32>(flags) & static_cast<Int32>(COPYFLAGS::NO_HIERARCHY)) == 0;
  // Children are cloned recursively unless NO_HIERARCHY is set. A failure frees the partial clone
  // together with the children already attached.
  for (BaseObject* child = _down; ok && withChildren && child; child = child->_next)
  {
    BaseList2D* childClone = child->GetClone(flags);
    ok = childClone != nullptr;
    if (ok)
      static_cast<BaseObject*>(childClone)->InsertUnderLast(clone);
  }
  if (!ok)
  {
    Free(clone);
    return nullptr;
  }
  return clone;
}

Bool BaseObject::CopyTo(BaseList2D* dest, COPYFLAGS flags) const
{
  if (!BaseList2D::CopyTo(dest, flags))
    return false;
  BaseObject* target = static_cast<BaseObject*>(dest);
  if (!CopyDataTo(target))
    return false;
  target->_matrix = _matrix;
  target->_info = _info;
  // The destination's own tags are dropped first, so it ends with exactly a copy of this tag list.
  target->FreeTags();
  return CopyTagsTo(target);
}
