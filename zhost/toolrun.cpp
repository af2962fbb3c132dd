// The modeling tool driven as the host drives it.
#include "toolrun.h"

#include <chrono>

#include "diagnosticcapture.h"
#include "failure.h"
#include "res/description/zoraderotool.h"
#include "tooldocument.h"
#include "veriri/basedocument.h"
#include "veriri/basedraw.h"
#include "veriri/editorwindow.h"
#include "veriri/toolplugin.h"

namespace zhost
{
namespace
{
using redov::Result;

// Fails unless the tool is enabled in the document's mode.
Result<void> CheckToolEnabled(ToolData& tool, BaseDocument& document, const std::string& input)
{
  if (tool.GetState(&document) != CMD_ENABLED)
    return redov::IllegalStateError(input + ": the modeling tool is not enabled in this document's mode");
  return redov::OK;
}

// The first diagnostic line as the run's failure (read back into the error it tells of), or OK.
Result<void> CheckNoDiagnostics(const DiagnosticCapture& diagnostics, const std::string& input)
{
  if (!diagnostics.GetLines().empty())
    return ErrorFromDiagnostic(diagnostics.GetLines().front(), input);
  return redov::OK;
}

// An array of the document's active objects with their children, as the host hands them to a
// modeling command; fails when memory runs out.
Result<void> CollectActiveObjects(BaseDocument& document, AtomArray& objects)
{
  if (!document.CollectActiveObjectsOfType(&objects, GETACTIVEOBJECTFLAGS::CHILDREN, -1, -1))
    return redov::OutOfMemoryError();
  return redov::OK;
}

// The window's scripted drag: the steps, then the end; fails when memory runs out.
Result<void> ScriptDrag(EditorWindow& window, const DragScript& script)
{
  for (const double step : script.steps)
  {
    if (!window.AddDragStep(step))
      return redov::OutOfMemoryError();
  }
  window.SetDragEnd(script.escape ? MOUSEDRAGRESULT::ESCAPE : MOUSEDRAGRESULT::FINISHED);
  return redov::OK;
}
} // namespace

Result<ToolData*> FindModelingTool()
{
  const ToolPluginInfo* plugin = FindToolPlugin(ID_ZORADEROTOOL);
  if (!plugin || !plugin->instance)
    return redov::IllegalStateError(
      redov::FormatString("the module registers no modeling tool (tool plugin @)", Int32(ID_ZORADEROTOOL)));
  return plugin->instance;
}

Result<void> MakeToolParameters(ToolData& tool, BaseDocument& document, const ThickenOptions& options,
                                BaseContainer& data)
{
  data.FlushAll();
  tool.InitDefaults(&document, data);
  return SetToolParameters(data, options);
}

Result<void> ApplyTool(ToolData& tool, BaseDocument& document, BaseContainer& data, const std::string& input)
{
  RETURN_IF_ERROR(CheckToolEnabled(tool, document, input));
  AtomArray objects;
  RETURN_IF_ERROR(CollectActiveObjects(document, objects));
  ModelingCommandData command;
  command.doc = &document;
  command.bc = &data;
  command.arr = &objects;
  command.flags = MODELINGCOMMANDFLAGS_CREATEUNDO;
  DiagnosticCapture diagnostics;
  const Bool applied = tool.ApplyCommand(command);
  RETURN_IF_ERROR(CheckNoDiagnostics(diagnostics, input));
  if (!applied)
    return redov::UnknownError(input + ": the modeling tool failed");
  return redov::OK;
}

Result<DragOutcome> DragTool(ToolData& tool, BaseDocument& document, BaseContainer& data, const DragScript& script,
                             const std::string& input)
{
  RETURN_IF_ERROR(CheckToolEnabled(tool, document, input));
  BaseDraw view;
  view.SetDragScale(script.scale);
  EditorWindow window;
  RETURN_IF_ERROR(ScriptDrag(window, script));
  // The drag starts where the mouse button went down: the view's origin.
  BaseContainer event;
  RETURN_IF_ERROR(event.SetFloat(INPUT_X, 0.0));
  RETURN_IF_ERROR(event.SetFloat(INPUT_Y, 0.0));
  DragOutcome outcome;
  DiagnosticCapture diagnostics;
  const auto start = std::chrono::steady_clock::now();
  outcome.succeeded = tool.HandleViewportDrag(&document, data, &view, &window, event);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.steps = window.GetDragStepCount();
  RETURN_IF_ERROR(CheckNoDiagnostics(diagnostics, input));
  if (window.GetDragStartCount() != window.GetDragEndCount())
    return redov::IllegalStateError(input + ": the modeling tool left the mouse drag open");
  return outcome;
}

} // namespace zhost
