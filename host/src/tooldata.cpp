// The host's defaults of the tool callbacks.
#include "veriri/tooldata.h"

#include "veriri/basecontainer.h"

// The default ignores every argument and returns false, so no drag is handled.
Bool ToolData::HandleViewportDrag(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, EditorWindow* win,
                                  const BaseContainer& msg)
{
  (void)doc;
  (void)data;
  (void)bd;
  (void)win;
  (void)msg;
  return false;
}

Bool ToolData::ApplyCommand(ModelingCommandData& data)
{
  (void)data;
  return false;
}

String ToolData::GetHelpSymbol() const { return String(); }

// Unless overridden, every document gets CMD_ENABLED.
Int32 ToolData::GetState(BaseDocument* doc)
{
  (void)doc;
  return CMD_ENABLED;
}

// The default only sets TOOL_BASE_PARAMETER to 1 and ignores whether the set succeeded.
void ToolData::InitDefaults(BaseDocument* doc, BaseContainer& data)
{
  (void)doc;
  (void)data.SetInt32(TOOL_BASE_PARAMETER, 1);
}

Int32 ToolData::GetToolId() const { return 0; }

Bool DescriptionToolData::PrepareDocument(BaseDocument* doc)
{
  if (!doc)
    return false;
  // Counts only successful preparations; a null document is refused uncounted.
  ++_preparedCount;
  return true;
}
