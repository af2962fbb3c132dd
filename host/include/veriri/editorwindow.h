// The viewport's window: the mouse drag a tool runs in it. This host has no user, so a test or
// the host program scripts the drag beforehand: a queue of horizontal mouse steps (with one
// vertical value for all of them) and the answer that ends it, finished or escape. The window
// counts the drags started and ended, so that callers can see that every drag is closed.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/types.h"

class BaseContainer;

// Answers of MouseDrag and MouseDragEnd.
enum class MOUSEDRAGRESULT : Int32
{
  ESCAPE = 1,   // the user cancelled the drag
  FINISHED = 2, // the user released the button
  CONTINUE = 3, // the mouse moved; the drag goes on
};

// Flags of MouseDragStart.
enum class MOUSEDRAGFLAGS : Int32
{
  NONE = 0,
  NOMOVE = 2, // the cursor stays where the drag started
};

// The mouse button of a drag started by an input event.
inline constexpr Int32 INPUT_MOUSEBUTTON = 61440;
// Entries of an input event's message container: the event position (read as Floats).
inline constexpr Int32 INPUT_X = 1768978040;
inline constexpr Int32 INPUT_Y = 1768978041;

class EditorWindow
{
public:
  // Script of the next drag: appends one mouse step of horizontal movement dx; false when memory
  // runs out.
  Bool AddDragStep(Float dx);
  // Script: the vertical movement reported with every step (default 0.0).
  void SetDragVertical(Float dy) { _vertical = dy; }
  // Script: the answer once the steps are used up, and of MouseDragEnd (FINISHED by default;
  // ESCAPE ends the drag as cancelled). CONTINUE is taken as FINISHED.
  void SetDragEnd(MOUSEDRAGRESULT end);
  // Empties the script's steps (the end answer stays).
  void ClearDragSteps();

  // Starts a drag with button at (x, y); the position, button and flags are kept for callers.
  void MouseDragStart(Int32 button, Float x, Float y, MOUSEDRAGFLAGS flags);
  // Next movement of the drag: CONTINUE with the next scripted step in *dx and the vertical value
  // in *dy, or, once the steps are used up, the scripted end with no movement; channels is
  // accepted for the host's channel values and left alone. Outside a started drag: ESCAPE with no
  // movement. Null dx or dy are fine.
  MOUSEDRAGRESULT MouseDrag(Float* dx, Float* dy, BaseContainer* channels);
  // Ends the drag and answers the scripted end (ESCAPE outside a started drag).
  MOUSEDRAGRESULT MouseDragEnd();

  // Number of drags started and ended on this window.
  Int32 GetDragStartCount() const { return _starts; }
  Int32 GetDragEndCount() const { return _ends; }
  // Number of CONTINUE answers given.
  Int32 GetDragStepCount() const { return _stepsGiven; }
  // True between a MouseDragStart and its MouseDragEnd.
  Bool IsDragging() const { return _dragging; }
  // The last drag's start: button, position and flags.
  Int32 GetDragButton() const { return _button; }
  Float GetDragStartX() const { return _startX; }
  Float GetDragStartY() const { return _startY; }
  MOUSEDRAGFLAGS GetDragFlags() const { return _flags; }

  EditorWindow() = default;
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

private:
  redov::BaseArray<Float> _steps;
  Int _nextStep = 0;
  Float _vertical = 0.0;
  MOUSEDRAGRESULT _end = MOUSEDRAGRESULT::FINISHED;
  Bool _dragging = false;
  Int32 _starts = 0;
  Int32 _ends = 0;
  Int32 _stepsGiven = 0;
  Int32 _button = 0;
  Float _startX = 0.0;
  Float _startY = 0.0;
  MOUSEDRAGFLAGS _flags = MOUSEDRAGFLAGS::NONE;
};
