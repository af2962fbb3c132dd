// The log of host events, redraws and update events.
#include "veriri/hostevents.h"

#include <mutex>

#include "redov/core/basearray.h"

namespace
{
struct EventLog
{
  std::mutex mutex;
  redov::BaseArray<HostEventRecord> records;
  Int32 counts[3] = {0, 0, 0}; // per kind, exact even when a record found no memory
};

EventLog& GetEventLog()
{
  static EventLog log;
  return log;
}

// Appends record; a record that finds no memory is left out (the call itself never fails).
void Record(const HostEventRecord& record)
{
  EventLog& log = GetEventLog();
  std::lock_guard lock(log.mutex);
  ++log.counts[static_cast<Int32>(record.kind)];
  (void)log.records.Append(record);
}
} // namespace

void SendHostEvent(Int32 id, Int argument1, Int argument2, Int argument3)
{
  HostEventRecord record;
  record.kind = HOSTEVENTKIND::EVENT;
  record.id = id;
  record.arguments[0] = argument1;
  record.arguments[1] = argument2;
  record.arguments[2] = argument3;
  Record(record);
}

void RedrawViews(DRAWFLAGS flags, const BaseDraw* view)
{
  HostEventRecord record;
  record.kind = HOSTEVENTKIND::REDRAW;
  record.drawFlags = flags;
  record.view = view;
  Record(record);
}

void PostUpdateEvent(Int32 argument)
{
  HostEventRecord record;
  record.kind = HOSTEVENTKIND::UPDATE;
  record.id = argument;
  Record(record);
}

Int32 GetHostEventCount()
{
  EventLog& log = GetEventLog();
  std::lock_guard lock(log.mutex);
  return static_cast<Int32>(log.records.GetCount());
}

HostEventRecord GetHostEvent(Int32 index)
{
  EventLog& log = GetEventLog();
  std::lock_guard lock(log.mutex);
  if (index < 0 || index >= log.records.GetCount())
    return HostEventRecord();
  return log.records[index];
}

Int32 CountHostEvents(HOSTEVENTKIND kind)
{
  EventLog& log = GetEventLog();
  std::lock_guard lock(log.mutex);
  return log.counts[static_cast<Int32>(kind)];
}

void ClearHostEvents()
{
  EventLog& log = GetEventLog();
  std::lock_guard lock(log.mutex);
  log.records.Reset();
  for (Int32& count : log.counts)
    count = 0;
}
