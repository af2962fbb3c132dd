// zhost: the host program that loads the thickening module and runs it on mesh files.
#include <cstdio>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/resource.h>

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

// Under an address-space limit (`ulimit -v`) every thread allocates from the one heap: a heap of
// its own would reserve 64 MiB of the limited room for each thread that allocates, room the data
// of the run then lacks.
void ShareOneHeapUnderALimit()
{
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    mallopt(M_ARENA_MAX, 1);
}

// The line a run ends with when memory runs out where none of its stages caught that: the file the
// run is about and the command's work.
std::string OutOfMemoryLine(const zhost::CommandLine& line)
{
  switch (line.command)
  {
    case zhost::COMMAND::THICKEN: return "zhost: " + line.thicken.input + ": not enough memory to thicken it\n";
    case zhost::COMMAND::DRAG:
      return "zhost: " + line.drag.thicken.input + ": not enough memory to drag the tool over it\n";
    case zhost::COMMAND::INFO: return "zhost: " + line.info.file + ": not enough memory to describe it\n";
    case zhost::COMMAND::EXAMPLE:
      return "zhost: " + line.example.output + ": not enough memory to write the " + line.example.name + " example\n";
    case zhost::COMMAND::NONE: break;
  }
  return "zhost: not enough memory\n";
}

// Runs the command of line; its exit code.
int RunCommand(const zhost::CommandLine& line)
{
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
} // namespace

int main(int argc, char** argv)
{
  // A fixed threshold (the allocator's own drifts up to 32 MiB as blocks are freed): mesh-sized
  // arrays are then mapped on their own, grow without being copied and go back to the system
  // when freed.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  ShareOneHeapUnderALimit();
  zhost::PrepareSaves();
  // Each stage of a run says what it could not do when memory runs out, also where the standard
  // library throws for it. Should memory run out outside them all the same, the run still ends
  // with one line naming its file (made before the run, so that no memory is needed then), and
  // with its frames unwound, so that its temporary file is removed.
  try
  {
    const zhost::CommandLine line = zhost::ParseCommandLine(argc, argv);
    if (line.command == zhost::COMMAND::DRAG)
      KeepFreedMemory();
    const std::string outOfMemory = OutOfMemoryLine(line);
    try
    {
      return RunCommand(line);
    }
    catch (const std::bad_alloc&)
    {
      std::fputs(outOfMemory.c_str(), stderr);
      return 1;
    }
  }
  catch (const std::bad_alloc&)
  {
    std::fputs("zhost: not enough memory to read the command line\n", stderr);
    return 1;
  }
}
