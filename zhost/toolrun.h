// Running the module's modeling tool as the host does: its parameters made from its defaults and
// the options, then applied once as a modeling command or dragged in a viewport by a scripted mouse.
// The tool answers only whether it succeeded; why it failed is not shown to the user, so the
// failures below name the input and what was attempted.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "redov/core/result.h"
#include "veriri/basecontainer.h"
#include "veriri/tooldata.h"

namespace zhost
{

// The instance of the modeling tool a loaded module registered; fails with "the module registers
// no modeling tool (tool plugin 1000003)" when there is none.
redov::Result<ToolData*> FindModelingTool();

// Fills data with the tool's parameters for document: the tool's own defaults, then the options;
// fails when memory runs out.
redov::Result<void> MakeToolParameters(ToolData& tool, BaseDocument& document, const ThickenOptions& options,
                                       BaseContainer& data);

// Applies the tool once to the document's active objects with the parameters data, adding undo
// entries as the host's apply action does. Fails with "input: the modeling tool is not enabled in
// this document's mode", with an unknown error "input: the modeling tool failed" (the tool gives no
// reason), or with the first diagnostic line the
// module wrote as "input: line".
redov::Result<void> ApplyTool(ToolData& tool, BaseDocument& document, BaseContainer& data, const std::string& input);

// A scripted mouse drag: the horizontal movement of each step, the view's offset per pixel and how
// the user ends it.
struct DragScript
{
  std::vector<double> steps;
  double scale = 1.0;
  bool escape = false;
};

// What a drag did.
struct DragOutcome
{
  // The tool reported success (a drag ended by escape never does).
  bool succeeded = false;
  // Steps the window gave the tool.
  Int32 steps = 0;
  // Seconds of the tool's whole viewport operation.
  double seconds = 0.0;
};

// Drags the tool over the document's active objects in a view with the script's drag scale, the
// window answering the script's steps and then its end. Fails with "input: the modeling tool is not
// enabled in this document's mode", with "input: the modeling tool left the mouse drag open" when
// the drags started and ended differ, and with the first diagnostic line the module wrote as
// "input: line"; a tool that answers false is an outcome, not a failure, so that the caller can
// tell a cancelled drag from a failed one.
redov::Result<DragOutcome> DragTool(ToolData& tool, BaseDocument& document, BaseContainer& data,
                                    const DragScript& script, const std::string& input);

} // namespace zhost
