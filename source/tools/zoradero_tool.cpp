// The modeling tool: its callbacks, the apply and the viewport drag.
#include "tools/zoradero_tool.h"

#include <cmath>

#include "tools/zoradero_command_delegation.h"
#include "tools/zoradero_tool_copies.h"
#include "tools/zoradero_undo.h"
#include "veriri/hostevents.h"
#include "veriri/parametervalue.h"
#include "veriri/polygonobject.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{

// What the tool's description and help page are called.
constexpr const char* HELP_SYMBOL = "zoraderotool";

// The views redrawn after each drag step: the active one, at once, without animating.
constexpr DRAWFLAGS STEP_REDRAW = DRAWFLAGS::ONLY_ACTIVE_VIEW | DRAWFLAGS::NO_ANIMATION | DRAWFLAGS::NO_THREAD;

// Checks the three arguments CallZoradero cannot work without.
Result<void> CheckArguments(const AtomArray* objects, const BaseDocument* doc, const BaseContainer* data)
{
  if (!objects)
    return IllegalArgumentError("ZoraderoTool: invalid AtomArray argument in CallZoradero method");
  if (!doc)
    return IllegalArgumentError("ZoraderoTool: invalid BaseDocument argument in CallZoradero method");
  if (!data)
    return IllegalArgumentError("ZoraderoTool: invalid BaseContainer argument in CallZoradero method");
  return OK;
}

// Refuses a length that is NaN or infinite (offset or drag scale) before anything changes: it
// would only make every point of the result meaningless.
Result<void> CheckFinite(Float length, const char* what)
{
  if (!std::isfinite(length))
    return IllegalArgumentError(FormatString("ZoraderoTool: invalid @ in CallZoradero method", what));
  return OK;
}

// The polygon selections object is limited to: none (the whole object) except in document mode 7,
// where an object with selected polygons is limited to its current polygon selection (mesh polygon
// selection 0). Illegal argument when a polygon object has no polygon selection set in mode 7; out
// of memory when the list cannot grow.
Result<void> BuildSelectionList(const BaseObject& object, Int32 mode, SelectionIndexList& selections)
{
  if (mode != DOCUMENTMODE_POLYGONS)
    return OK;
  const auto* polygons = dynamic_cast<const PolygonObject*>(&object);
  const BaseSelect* selected = polygons ? polygons->GetPolygonS() : nullptr;
  if (!selected)
    return IllegalArgumentError(FormatString("@: invalid PolygonObject component selection", "CallZoradero"));
  if (selected->GetCount() > 0 && selections.Append(0).IsError())
    return OutOfMemoryError("ZoraderoTool: cannot make a selection-index list in CallZoradero method");
  return OK;
}

// Writes the offset parameter; out of memory when it cannot be stored.
Result<void> StoreOffset(BaseContainer& data, Float offset)
{
  if (data.SetFloat(ZORADEROTOOL_OFFSET, offset).IsError())
    return OutOfMemoryError("ZoraderoTool: cannot store the offset in CallZoradero method");
  return OK;
}

// Tells the host that a drag step changed the objects and has the active view drawn again.
void ShowDragStep()
{
  SendHostEvent(HOSTEVENT_TOOLSTEP, 0, 0, 0);
  RedrawViews(STEP_REDRAW);
}

} // namespace

ZoraderoSettings ReadToolSettings(const BaseContainer& data)
{
  ZoraderoSettings settings;
  settings.offset = data.GetFloat(ZORADEROTOOL_OFFSET);
  settings.createOffsetPolygons = data.GetBool(ZORADEROTOOL_CREATEOFFSETPOLYGONS);
  settings.createCaps = data.GetBool(ZORADEROTOOL_CREATECAPS);
  settings.keepSource = data.GetBool(ZORADEROTOOL_KEEPSOURCE);
  settings.capSelection = data.GetBool(ZORADEROTOOL_CAPSELECTION);
  settings.forceParallelBorders = data.GetBool(ZORADEROTOOL_FORCEPARALLELBORDERS);
  settings.parallelExtrude = data.GetBool(ZORADEROTOOL_PARALLELEXTRUDE);
  settings.selectionMode = static_cast<SELECTIONMODES>(data.GetInt32(ZORADEROTOOL_SELECTIONMODE));
  return settings;
}

Bool ZoraderoTool::HandleViewportDrag(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, EditorWindow* win,
                                      const BaseContainer& msg)
{
  if (!doc)
    return false;
  AtomArray* objects = AtomArray::Alloc();
  if (!objects)
    return false;
  Bool handled = false;
  if (doc->CollectActiveObjectsOfType(objects, GETACTIVEOBJECTFLAGS::CHILDREN, NOTOK, NOTOK) && objects->GetCount() > 0)
  {
    (void)PrepareDocument(doc);
    handled = CallZoradero(objects, doc, &data, bd, win, &msg, true).IsOk();
    if (handled)
      PostUpdateEvent(0);
  }
  AtomArray::Free(objects);
  return handled;
}

Bool ZoraderoTool::ApplyCommand(ModelingCommandData& data)
{
  const Bool addUndo = data.doc && (data.flags & MODELINGCOMMANDFLAGS_CREATEUNDO) != 0;
  return CallZoradero(data.arr, data.doc, data.bc, nullptr, nullptr, nullptr, addUndo).IsOk();
}

String ZoraderoTool::GetHelpSymbol() const { return String(HELP_SYMBOL); }

Int32 ZoraderoTool::GetState(BaseDocument* doc)
{
  if (!doc)
    return 0;
  const Int32 mode = doc->GetMode();
  return mode == DOCUMENTMODE_POLYGONS || mode == DOCUMENTMODE_MODEL ? CMD_ENABLED : 0;
}

void ZoraderoTool::InitDefaults(BaseDocument* doc, BaseContainer& data)
{
  (void)data.SetBool(ZORADEROTOOL_CREATEOFFSETPOLYGONS, true);
  (void)data.SetBool(ZORADEROTOOL_CREATECAPS, true);
  (void)data.SetBool(ZORADEROTOOL_KEEPSOURCE, true);
  (void)data.SetBool(ZORADEROTOOL_CAPSELECTION, false);
  (void)data.SetBool(ZORADEROTOOL_FORCEPARALLELBORDERS, false);
  (void)data.SetBool(ZORADEROTOOL_PARALLELEXTRUDE, false);
  // The selection mode goes in as a plain value of the host's Int32 data type.
  ParameterValue selectionMode;
  selectionMode.SetInt32(static_cast<Int32>(SELECTIONMODES::OFFSET_ONLY));
  (void)data.SetData(ZORADEROTOOL_SELECTIONMODE, selectionMode);
  (void)data.SetFloat(ZORADEROTOOL_OFFSET, 25.0);
  DescriptionToolData::InitDefaults(doc, data);
}

Int32 ZoraderoTool::GetToolId() const { return ID_ZORADEROTOOL; }

Result<void> ZoraderoTool::CallZoradero(AtomArray* objects, BaseDocument* doc, BaseContainer* data, BaseDraw* bd,
                                        EditorWindow* win, const BaseContainer* msg, Bool addUndo)
{
  RETURN_IF_ERROR(CheckArguments(objects, doc, data));
  objects->FilterObject(NOTOK, Opolygon);
  if (objects->GetCount() == 0)
    return OK;
  _settings = ReadToolSettings(*data);
  // A drag starts from 0.0 and never reads the offset parameter; an apply uses it as it is.
  const Float scale = win ? GetViewDragScale(bd, objects, true, doc->GetMode()) : 0.0;
  RETURN_IF_ERROR(win ? CheckFinite(scale, "drag scale") : CheckFinite(_settings.offset, "offset"));
  if (addUndo)
    (void)AddUndoForAtomArray(doc, objects, UNDOTYPE::CHANGE);
  if (!win)
    return ApplyOnce(*objects, doc, data);
  return Drag(*objects, doc, data, scale, *win, msg);
}

Result<void> ZoraderoTool::ApplyOnce(const AtomArray& objects, BaseDocument* doc, BaseContainer* data)
{
  for (Int32 index = 0; index < objects.GetCount(); ++index)
    RETURN_IF_ERROR(ThickenObject(objects.GetIndex(index), doc, data, ZORADERO_FAILURE::RESTORE));
  return OK;
}

Result<void> ZoraderoTool::Drag(const AtomArray& objects, BaseDocument* doc, BaseContainer* data, Float scale,
                                EditorWindow& win, const BaseContainer* msg)
{
  const Float x = msg ? msg->GetFloat(INPUT_X) : 0.0;
  const Float y = msg ? msg->GetFloat(INPUT_Y) : 0.0;
  win.MouseDragStart(INPUT_MOUSEBUTTON, x, y, MOUSEDRAGFLAGS::NOMOVE);
  ToolObjectCopies copies;
  Result<void> dragged = copies.Make(objects);
  BaseContainer channels;
  Float offset = 0.0;
  Float dx = 0.0;
  Float dy = 0.0;
  // Each step thickens the untouched originals again with the offset summed so far; the vertical
  // movement is not used.
  while (dragged.IsOk() && win.MouseDrag(&dx, &dy, &channels) == MOUSEDRAGRESULT::CONTINUE)
  {
    offset += scale * dx;
    dragged = DragStep(objects, copies, doc, data, offset);
  }
  const MOUSEDRAGRESULT end = win.MouseDragEnd();
  if (dragged.IsOk() && end != MOUSEDRAGRESULT::FINISHED)
    dragged = UnknownError("ZoraderoTool: Unknown mouse drag error in CallZoradero method");
  // A drag that failed or was cancelled leaves no trace on the objects.
  if (dragged.IsError())
    (void)copies.RestoreAll(objects);
  return dragged;
}

Result<void> ZoraderoTool::DragStep(const AtomArray& objects, ToolObjectCopies& copies, BaseDocument* doc,
                                    BaseContainer* data, Float offset)
{
  _settings.offset = offset;
  RETURN_IF_ERROR(StoreOffset(*data, offset));
  RETURN_IF_ERROR(copies.RestoreAll(objects));
  copies.Touch();
  // The drag puts every object back from its copy when a step fails, so the driver keeps none.
  for (Int32 index = 0; index < objects.GetCount(); ++index)
    RETURN_IF_ERROR(ThickenObject(objects.GetIndex(index), doc, data, ZORADERO_FAILURE::DISCARD));
  ShowDragStep();
  return OK;
}

Result<void> ZoraderoTool::ThickenObject(BaseList2D* entry, BaseDocument* doc, BaseContainer* data,
                                         ZORADERO_FAILURE onFailure)
{
  if (!entry)
    return IllegalStateError("ZoraderoTool: uninitialized RE3atom in CallZoradero method");
  // The array holds polygon objects only once filtered.
  BaseObject* object = static_cast<BaseObject*>(entry);
  SelectionIndexList selections;
  RETURN_IF_ERROR(BuildSelectionList(*object, doc->GetMode(), selections));
  // Where the build has no driver the modeling command thickens the object; it reads the
  // parameters itself, with the tool's ids.
  if constexpr (zoradero_build::THIS_BUILD.hasDriver)
    return Zoradero(object, doc, data, _settings, selections, onFailure);
  else
  {
    static_cast<void>(onFailure); // the command is handed the object as it is either way
    return DelegateToCommand(doc, data, object, selections, true);
  }
}
