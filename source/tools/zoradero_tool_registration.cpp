#include "tools/zoradero_tool_registration.h"

#include "tools/zoradero_tool.h"
#include "utils/modulestrings.h"
#include "veriri/toolplugin.h"

namespace
{
// String number of the tool's display name.
constexpr redov::Int32 STRING_TOOL_NAME = 0;
// The tool's info value.
constexpr redov::Int32 TOOL_INFO = 4346;
} // namespace

redov::Bool RegisterZoraderoTool()
{
  // A null instance (no memory) is refused by the host.
  ZoraderoTool* instance = HostNew<ZoraderoTool>();
  const String help("zoraderotool");
  BaseBitmap* icon = LoadModuleIcon("zoraderotool.tif");
  const String name = LoadModuleString(STRING_TOOL_NAME);
  const Bool registered = RegisterToolPlugin(ID_ZORADEROTOOL, name, TOOL_INFO, icon, help, instance);
  BaseBitmap::Free(icon);
  return registered;
}
