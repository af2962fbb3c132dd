// zhost: the host program that loads the thickening module and runs it on mesh files.
#include <malloc.h>

#include "commands.h"
#include "fileio.h"

namespace
{
// Blocks from this size on are mapped on their own.
constexpr int kOwnMappingBytes = 4 << 20;

// Keeps the memory a run frees in the process for its next allocations, as a long-running host
// does, instead of handing it back to the system: a drag step frees meshes and makes new ones of
// the same size, and fresh pages from the system cost more than the work done on them. Large
// blocks then come from the heap too (a block mapped on its own goes back to the system when
// freed). Only for a drag: a single thickening would just hold more memory at its peak.
void KeepFreedMemory()
{
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
} // namespace

int main(int argc, char** argv)
{
  // A fixed threshold (the allocator's own drifts up to 32 MiB as blocks are freed): mesh-sized
  // arrays are then mapped on their own, grow without being copied and go back to the system
  // when freed.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  zhost::PrepareSaves();
  const zhost::CommandLine line = zhost::ParseCommandLine(argc, argv);
  if (line.command == zhost::COMMAND::DRAG)
    KeepFreedMemory();
  switch (line.command)
  {
    case zhost::COMMAND::THICKEN: return zhost::RunThickenCommand(line.thicken);
    case zhost::COMMAND::DRAG: return zhost::RunDragCommand(line.drag);
    case zhost::COMMAND::INFO: return zhost::RunInfoCommand(line.info);
    case zhost::COMMAND::EXAMPLE: return zhost::RunExampleCommand(line.example);
    case zhost::COMMAND::NONE: break;
  }
  return line.exitCode;
}
