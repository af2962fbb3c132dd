// ZoraderoTool: the modeling tool that thickens the selected polygon objects of a document in
// place, applied once as a modeling command or live while the user drags in a viewport, where the
// horizontal mouse movement sets the offset and every step thickens the untouched originals again.
#pragma once

#include "redov/core/result.h"
#include "res/description/zoraderotool.h"
#include "tools/zoradero.h"
#include "tools/zoradero_settings.h"
#include "veriri/atomarray.h"
#include "veriri/basecontainer.h"
#include "veriri/basedocument.h"
#include "veriri/basedraw.h"
#include "veriri/editorwindow.h"
#include "veriri/tooldata.h"

class ToolObjectCopies;

class ZoraderoTool : public DescriptionToolData
{
public:
  // A tool whose settings record holds the defaults.
  ZoraderoTool() = default;
  ~ZoraderoTool() override = default;

  // Thickens the document's active objects (with their children) by a mouse drag in win, with
  // undo, and posts the host's update event; false without a document, with no active object,
  // when the array cannot be made, or when the thickening fails (every error becomes false).
  Bool HandleViewportDrag(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, EditorWindow* win,
                          const BaseContainer& msg) override;
  // Thickens data's objects once, with undo when data has a document and flag bit 0 asks for it;
  // whether it succeeded.
  Bool ApplyCommand(ModelingCommandData& data) override;
  // "zoraderotool", the name of the tool's description.
  String GetHelpSymbol() const override;
  // CMD_ENABLED in document mode 7 (polygons) or 11 (model); 0 otherwise and without a document.
  Int32 GetState(BaseDocument* doc) override;
  // Writes the tool's defaults (2008, 2001, 2009, 2011, 2003, 2002, 2010, 2004 in this order),
  // then the base's.
  void InitDefaults(BaseDocument* doc, BaseContainer& data) override;
  // ID_ZORADEROTOOL.
  Int32 GetToolId() const override;

  // Thickens the polygon objects of objects (the array is filtered to them) with the settings of
  // data: once without a window, else by a mouse drag in win (the offset starts from 0.0 and is the
  // view's drag scale times the summed horizontal movement, stored in parameter 2004 at every
  // step). Undo entries are added first when addUndo (their failure is ignored). In document mode 7
  // only an object's selected polygons are thickened when it has some. Fails, before anything
  // changes, with an illegal-argument error for a null array, document or container or a
  // non-finite offset (apply) or drag scale (drag). Then fails with an illegal-argument error for
  // an object without a polygon selection set in mode 7, an illegal-state error for a null entry,
  // out of memory when a list or a copy cannot be made, or the driver's error; an apply leaves the
  // objects before the failing one thickened. A drag ends the mouse drag on every way out, and a
  // drag that fails or does not finish (escape: "Unknown mouse drag error") leaves every object
  // as it was.
  redov::Result<void> CallZoradero(AtomArray* objects, BaseDocument* doc, BaseContainer* data, BaseDraw* bd,
                                   EditorWindow* win, const BaseContainer* msg, Bool addUndo);

  // The settings record of the last call.
  const ZoraderoSettings& GetSettings() const { return _settings; }

private:
  // Runs the thickening once on every object of objects in order; the first error ends it.
  redov::Result<void> ApplyOnce(const AtomArray& objects, BaseDocument* doc, BaseContainer* data);
  // Runs the mouse drag in win over objects, from the start of the drag to its end.
  redov::Result<void> Drag(const AtomArray& objects, BaseDocument* doc, BaseContainer* data, Float scale,
                           EditorWindow& win, const BaseContainer* msg);
  // One drag step: stores offset (settings and parameter 2004), restores every object from its
  // copy, thickens each, then has the views redrawn; the first error ends it (objects then left
  // for the caller to restore).
  redov::Result<void> DragStep(const AtomArray& objects, ToolObjectCopies& copies, BaseDocument* doc,
                               BaseContainer* data, Float offset);
  // Thickens the polygon object entry with the current settings, on its selected polygons in
  // document mode 7: the one call of the tool that does the work on one object. onFailure says
  // whether the driver keeps its own copy to put back (an apply) or leaves that to the caller's
  // copies (a drag step). Illegal state for a null entry.
  redov::Result<void> ThickenObject(BaseList2D* entry, BaseDocument* doc, BaseContainer* data,
                                    ZORADERO_FAILURE onFailure);

  ZoraderoSettings _settings;
};

// Reads the tool's settings from its parameter container (absent values read as 0.0, false and 0;
// direction stays zero).
ZoraderoSettings ReadToolSettings(const BaseContainer& data);
