// zhost: the host program that loads the thickening module and runs it on mesh files.
#include "commands.h"

int main(int argc, char** argv)
{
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
