// Node basics: links, marker, dirty counts, message log, tracks and parameter access.
#include "veriri/baselist2d.h"

#include <mutex>

#include "linklock.h"
#include "veriri/animation.h"
#include "veriri/nodelink.h"

namespace
{
// A single function-local mutex serialises message-log appends for every node and is constructed
// on first use.
std::mutex& MessageLogMutex()
{
  static std::mutex mutex;
  return mutex;
}
} // namespace

// Each node gets a freshly made marker at construction.
BaseList2D::BaseList2D(Int32 type) : _type(type) { _marker.MakeNew(); }

BaseList2D::~BaseList2D()
{
  KillLinks();
  FreeTracks();
}

// Detaches every NodeLink pointing at this node by clearing its node and list pointers. The links
// themselves are not freed; their holders still own them.
void BaseList2D::KillLinks()
{
  std::lock_guard<std::mutex> lock(LinkListMutex());
  NodeLink* link = _firstLink;
  while (link)
  {
    NodeLink* next = link->_nextLink;
    link->_node = nullptr;
    link->_prevLink = nullptr;
    link->_nextLink = nullptr;
    link = next;
  }
  _firstLink = nullptr;
}

void BaseList2D::FreeTracks()
{
  AnimationTrack* track = _firstTrack;
  // The list is emptied before the tracks are freed, so the node never points at a freed track.
  _firstTrack = nullptr;
  _lastTrack = nullptr;
  while (track)
  {
    AnimationTrack* next = track->_next;
    track->_next = nullptr;
    AnimationTrack::Free(track);
    track = next;
  }
}

Bool BaseList2D::ReadParameterValue(const ParamId& id, ParameterValue& value) const
{
  const ParameterValue* stored = _data.GetData(id.id);
  if (!stored)
    return false;
  return value.CopyFrom(*stored);
}

// The data dirty count rises only when the write succeeded.
Bool BaseList2D::WriteParameterValue(const ParamId& id, const ParameterValue& value)
{
  if (_data.SetData(id.id, value).IsError())
    return false;
  SetDirty(DIRTYFLAGS::DATA);
  return true;
}

// A flags value carrying both bits raises both counters.
void BaseList2D::SetDirty(DIRTYFLAGS flags)
{
  const Int32 bits = static_cast<Int32>(flags);
  if (bits & static_cast<Int32>(DIRTYFLAGS::DATA))
    ++_dirtyData;
  if (bits & static_cast<Int32>(DIRTYFLAGS::SELECT))
    ++_dirtySelect;
}

// Only exactly DATA or exactly SELECT is answered; any other value, including a combination of
// both, yields 0.
UInt32 BaseList2D::GetDirty(DIRTYFLAGS flags) const
{
  if (flags == DIRTYFLAGS::DATA)
    return _dirtyData;
  if (flags == DIRTYFLAGS::SELECT)
    return _dirtySelect;
  return 0;
}

// MSG_UPDATE counts as a data change. Every id is logged, and the result is always false.
Bool BaseList2D::Message(Int32 id, void* data)
{
  (void)data;
  if (id == MSG_UPDATE)
    SetDirty(DIRTYFLAGS::DATA);
  std::lock_guard<std::mutex> lock(MessageLogMutex());
  (void)_messageLog.Append(id);
  return false;
}

AnimationTrack* BaseList2D::FindAnimationTrack(const ParamId& id) const
{
  for (AnimationTrack* track = _firstTrack; track; track = track->_next)
  {
    if (track->GetParamId().id == id.id)
      return track;
  }
  return nullptr;
}

void BaseList2D::InsertTrackLast(AnimationTrack* track)
{
  if (!track)
    return;
  track->_next = nullptr;
  (_lastTrack ? _lastTrack->_next : _firstTrack) = track;
  _lastTrack = track;
}

// Replaces the destination's name, data and tracks, cloning tracks in order. A failure part way
// through leaves the destination partly copied.
Bool BaseList2D::CopyBaseTo(BaseList2D* dest) const
{
  dest->_name = _name;
  if (!dest->_data.CopyFrom(_data).IsOk())
    return false;
  dest->FreeTracks();
  for (AnimationTrack* track = _firstTrack; track; track = track->_next)
  {
    BaseList2D* clone = track->GetClone(COPYFLAGS::NONE);
    if (!clone)
      return false;
    dest->InsertTrackLast(static_cast<AnimationTrack*>(clone));
  }
  return true;
}

Bool BaseList2D::CopyTo(BaseList2D* dest, COPYFLAGS flags) const
{
  (void)flags;
  // Copying onto itself, onto null, or onto a node of another type is refused.
  if (!dest || dest == this || dest->GetType() != GetType())
    return false;
  return CopyBaseTo(dest);
}
