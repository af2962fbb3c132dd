// Document evaluation: generator outputs built children first, one cache per object, the record of
// the inputs each build read, and hierarchy clones as polygons.
#include "veriri/evaluation.h"

#include "pluginregistry.h"
#include "redov/core/newobj.h"
#include "veriri/nodelink.h"

// One input of a finished or running build: the object a clone was made from and the change
// stamp of its hierarchy at the time.
struct DependenceEntry
{
  NodeLink* origin = nullptr;
  UInt64 stamp = 0;
};

// A clone made by GetHierarchyClone during the running build, with the object it was made from.
struct PendingClone
{
  const BaseObject* clone = nullptr;
  BaseObject* origin = nullptr;
};

// What the host keeps about a generator's builds.
struct DependenceRecord
{
  redov::BaseArray<DependenceEntry> finished;
  redov::BaseArray<DependenceEntry> running;
  redov::BaseArray<PendingClone> pending;
  Bool finishedComplete = false; // the finished record holds every input (no entry was lost)
  Bool runningComplete = true;
  Bool built = false;        // an output was kept at least once
  UInt32 builtDirtyData = 0; // op's DATA dirty count when its output was last kept
  UInt64 buildSerial = 0;    // number of outputs kept so far (changes a parent's input stamp)
};

namespace
{
// Frees the links of entries and empties them.
void ResetEntries(redov::BaseArray<DependenceEntry>& entries)
{
  for (DependenceEntry& entry : entries)
    NodeLink::Free(entry.origin);
  entries.Reset();
}

// Frees a record with its links; null is fine.
void FreeRecord(DependenceRecord*& record)
{
  if (!record)
    return;
  ResetEntries(record->finished);
  ResetEntries(record->running);
  redov::DeleteObj(record);
}

// Mixes value into a running stamp.
UInt64 Mix(UInt64 stamp, UInt64 value) { return (stamp ^ value) * 1099511628211ull; }

// The change stamp of object's hierarchy: identity, type and DATA dirty counts of every object and
// tag below and including object, and the output serial of generators.
UInt64 HierarchyStamp(const BaseObject* object, UInt64 stamp)
{
  stamp = Mix(stamp, reinterpret_cast<std::uintptr_t>(object));
  stamp = Mix(stamp, static_cast<UInt64>(object->GetType()));
  stamp = Mix(stamp, object->GetDirty(DIRTYFLAGS::DATA));
  stamp = Mix(stamp, EvaluationAccess::GetBuildSerial(object));
  for (const BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
  {
    stamp = Mix(stamp, static_cast<UInt64>(tag->GetType()));
    stamp = Mix(stamp, tag->GetDirty(DIRTYFLAGS::DATA));
  }
  if (IsGeneratorObject(object))
    return stamp; // a generator's children are its own inputs; its output serial stands for them
  for (const BaseObject* child = object->GetDown(); child; child = child->GetNext())
    stamp = HierarchyStamp(child, stamp);
  return Mix(stamp, 0xffu);
}

// The finished entry whose origin is object, or null.
const DependenceEntry* FindFinishedEntry(const DependenceRecord* record, const BaseObject* object)
{
  if (!record)
    return nullptr;
  for (const DependenceEntry& entry : record->finished)
  {
    if (entry.origin->GetLink() == object)
      return &entry;
  }
  return nullptr;
}

// A copy of object alone as the polygon view sees it: a generator's output, a polygon object or
// plain object copied, another plugin object as a null object; null when memory runs out or a
// generator has no output.
BaseObject* CloneOneAsPolygons(const BaseObject* object)
{
  if (IsGeneratorObject(object))
  {
    const BaseObject* cache = object->GetCache();
    return cache ? static_cast<BaseObject*>(cache->GetClone(COPYFLAGS::NONE)) : nullptr;
  }
  if (object->GetNodeData())
  {
    BaseObject* stand = BaseObject::Alloc(Onull);
    if (stand)
    {
      stand->SetName(object->GetName());
      stand->SetMatrix(object->GetMatrix());
    }
    return stand;
  }
  return static_cast<BaseObject*>(object->GetClone(COPYFLAGS::NO_HIERARCHY));
}

// The polygon view of object's hierarchy: its copy with copies of its children below (a
// generator's children are not copied: its output stands for them); null when memory runs out.
BaseObject* CloneHierarchyAsPolygons(const BaseObject* object)
{
  BaseObject* clone = CloneOneAsPolygons(object);
  if (!clone || IsGeneratorObject(object))
    return clone;
  for (const BaseObject* child = object->GetDown(); child; child = child->GetNext())
  {
    BaseObject* childClone = CloneHierarchyAsPolygons(child);
    if (!childClone && !IsGeneratorObject(child))
    {
      BaseObject::Free(clone);
      return nullptr;
    }
    if (childClone)
      childClone->InsertUnderLast(clone);
  }
  return clone;
}

// Builds the outputs of object's children, then its own when it is a generator.
redov::Result<void> EvaluateObject(BaseObject* object, HierarchyHelp& hh)
{
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
    RETURN_IF_ERROR(EvaluateObject(child, hh));
  if (!IsGeneratorObject(object))
    return redov::OK;
  BaseObject* output = BuildGeneratorOutput(object, &hh);
  if (!output)
    return redov::UnknownError(redov::FormatString("EvaluateDocument: generator \"@\" (type @) built no output",
                                                   object->GetName(), object->GetType()));
  redov::Result<void> kept = EvaluationAccess::KeepOutput(object, output);
  if (kept.IsError() && output != object->GetCache())
    BaseObject::Free(output);
  return kept;
}
} // namespace

UInt64 EvaluationAccess::GetBuildSerial(const BaseObject* object)
{
  return object->_dependence ? object->_dependence->buildSerial : 0;
}

redov::Result<void> EvaluationAccess::KeepOutput(BaseObject* object, BaseObject* output)
{
  if (!object->_dependence)
  {
    ASSIGN_OR_RETURN(object->_dependence, redov::NewObj<DependenceRecord>());
  }
  DependenceRecord& record = *object->_dependence;
  if (output != object->_cache)
  {
    BaseObject::Free(object->_cache);
    output->Remove();
    object->_cache = output;
    ++record.buildSerial;
  }
  record.built = true;
  record.builtDirtyData = object->GetDirty(DIRTYFLAGS::DATA);
  return redov::OK;
}

void EvaluationAccess::FreeEvaluationState(BaseObject* object)
{
  BaseObject::Free(object->_cache);
  FreeRecord(object->_dependence);
}

BaseObject* BaseObject::GetCache(HierarchyHelp* hh) const
{
  (void)hh;
  return _cache;
}

Bool BaseObject::CheckCache(HierarchyHelp* hh) const
{
  (void)hh;
  return _cache == nullptr;
}

Bool BaseObject::IsDirty(DIRTYFLAGS flags) const
{
  if (flags != DIRTYFLAGS::DATA)
    return false;
  return !_dependence || !_dependence->built || _dependence->builtDirtyData != GetDirty(DIRTYFLAGS::DATA);
}

void BaseObject::NewDependenceList()
{
  if (!_dependence)
  {
    redov::Result<DependenceRecord*> made = redov::NewObj<DependenceRecord>();
    if (made.IsError())
      return; // no record: every later comparison answers "changed"
    _dependence = made.GetValue();
  }
  ResetEntries(_dependence->running);
  _dependence->pending.Reset();
  _dependence->runningComplete = true;
}

Bool BaseObject::CompareDependenceList() const
{
  if (!_dependence || !_dependence->finishedComplete)
    return false;
  for (const DependenceEntry& entry : _dependence->finished)
  {
    const BaseList2D* origin = entry.origin->GetLink();
    if (!origin || static_cast<const BaseObject*>(origin)->GetUp() != this)
      return false;
    if (HierarchyStamp(static_cast<const BaseObject*>(origin), 0) != entry.stamp)
      return false;
  }
  return true;
}

void BaseObject::AddDependence(HierarchyHelp* hh, BaseObject* clone)
{
  (void)hh;
  if (!_dependence || !clone)
    return;
  BaseObject* origin = nullptr;
  for (const PendingClone& pending : _dependence->pending)
  {
    if (pending.clone == clone)
      origin = pending.origin;
  }
  if (!origin)
    return;
  NodeLink* link = NodeLink::Alloc();
  if (!link || _dependence->running.Append(DependenceEntry{link, HierarchyStamp(origin, 0)}).IsError())
  {
    NodeLink::Free(link);
    _dependence->runningComplete = false;
    return;
  }
  link->SetLink(origin);
}

void BaseObject::EndDependenceList()
{
  if (!_dependence)
    return;
  ResetEntries(_dependence->finished);
  _dependence->finished.Swap(_dependence->running);
  _dependence->finishedComplete = _dependence->runningComplete;
  _dependence->pending.Reset();
}

BaseObject* BaseObject::GetHierarchyClone(HierarchyHelp* hh, BaseObject* child, HIERARCHYCLONEFLAGS flags, Bool* dirty,
                                          DIRTYFLAGS dirtyFlags)
{
  (void)hh;
  (void)flags;
  (void)dirtyFlags;
  if (!child)
    return nullptr;
  if (dirty)
  {
    const DependenceEntry* entry = FindFinishedEntry(_dependence, child);
    if (!entry || entry->stamp != HierarchyStamp(child, 0))
      *dirty = true;
    return nullptr;
  }
  BaseObject* clone = CloneHierarchyAsPolygons(child);
  if (clone && _dependence && _dependence->pending.Append(PendingClone{clone, child}).IsError())
    _dependence->runningComplete = false;
  return clone;
}

redov::Result<void> EvaluateDocument(BaseDocument* doc, BaseThread* thread)
{
  if (!doc)
    return redov::IllegalArgumentError("EvaluateDocument: no document");
  HierarchyHelp hh(doc, thread ? thread : GetCurrentThread());
  for (BaseObject* object = doc->GetFirstObject(); object; object = object->GetNext())
    RETURN_IF_ERROR(EvaluateObject(object, hh));
  return redov::OK;
}
