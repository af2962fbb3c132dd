// Events the host is asked to send and redraws it is asked to make. This host has no user
// interface: each call is recorded in one process-wide log, oldest first, which tests and the
// host program read and clear.
#pragma once

#include "veriri/types.h"

class BaseDraw;

// Event a modeling tool sends after each step of a viewport drag (the managers show the change).
inline constexpr Int32 HOSTEVENT_TOOLSTEP = static_cast<Int32>(0xFFF36465);

// Flags of RedrawViews (combined with |).
enum class DRAWFLAGS : Int32
{
  NONE = 0,
  ONLY_ACTIVE_VIEW = 2,
  NO_ANIMATION = 256,
  NO_THREAD = 1024,
};

constexpr DRAWFLAGS operator|(DRAWFLAGS a, DRAWFLAGS b)
{
  return static_cast<DRAWFLAGS>(static_cast<Int32>(a) | static_cast<Int32>(b));
}

// Kind of a logged call.
enum class HOSTEVENTKIND : Int32
{
  EVENT = 0,  // SendHostEvent
  REDRAW = 1, // RedrawViews
  UPDATE = 2, // PostUpdateEvent
};

// One logged call: the event id and its three arguments, the redraw flags and view, or the
// update event's argument (in id).
struct HostEventRecord
{
  HOSTEVENTKIND kind = HOSTEVENTKIND::EVENT;
  Int32 id = 0;
  Int arguments[3] = {0, 0, 0};
  DRAWFLAGS drawFlags = DRAWFLAGS::NONE;
  const BaseDraw* view = nullptr;
};

// Sends the host event id with three arguments (logged).
void SendHostEvent(Int32 id, Int argument1, Int argument2, Int argument3);
// Redraws the views with flags, only view when it is not null (logged).
void RedrawViews(DRAWFLAGS flags, const BaseDraw* view = nullptr);
// Posts the host's update event with argument: the managers refresh once the caller returns
// (logged).
void PostUpdateEvent(Int32 argument);

// Number of logged records (the record of a call made while memory ran out may be missing).
Int32 GetHostEventCount();
// Logged call index (oldest first); an empty EVENT record when out of range.
HostEventRecord GetHostEvent(Int32 index);
// Number of calls of kind since the log was last cleared (exact, also when a record is missing).
Int32 CountHostEvents(HOSTEVENTKIND kind);
// Empties the log.
void ClearHostEvents();
