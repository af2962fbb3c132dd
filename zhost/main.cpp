// zhost: the host program that loads the thickening module and runs it on mesh files.
#include <malloc.h>

#include "commands.h"

namespace
{
// Blocks from this size on are mapped on their own.
constexpr int kOwnMappingBytes = 4 << 20;
} // namespace

int main(int argc, char** argv)
{
  // A fixed threshold (the allocator's own drifts up to 32 MiB as blocks are freed): mesh-sized
  // arrays are then mapped on their own, grow without being copied and go back to the system
  // when freed.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  const zhost::CommandLine line = zhost::ParseCommandLine(argc, argv);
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
