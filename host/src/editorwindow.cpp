// The scripted mouse drag of the viewport's window.
#include "veriri/editorwindow.h"

Bool EditorWindow::AddDragStep(Float dx) { return _steps.Append(dx).IsOk(); }

void EditorWindow::SetDragEnd(MOUSEDRAGRESULT end)
{
  // A CONTINUE end would make MouseDrag answer CONTINUE forever once the queued steps run out, so
  // it is stored as FINISHED.
  _end = end == MOUSEDRAGRESULT::CONTINUE ? MOUSEDRAGRESULT::FINISHED : end;
}

void EditorWindow::ClearDragSteps()
{
  _steps.Reset();
  _nextStep = 0;
}

void EditorWindow::MouseDragStart(Int32 button, Float x, Float y, MOUSEDRAGFLAGS flags)
{
  _dragging = true;
  ++_starts;
  _button = button;
  _startX = x;
  _startY = y;
  _flags = flags;
}

MOUSEDRAGRESULT EditorWindow::MouseDrag(Float* dx, Float* dy, BaseContainer* channels)
{
  (void)channels;
  Float stepX = 0.0;
  Float stepY = 0.0;
  MOUSEDRAGRESULT answer = MOUSEDRAGRESULT::ESCAPE;
  if (_dragging)
  {
    // While dragging, each queued step answers CONTINUE, with dx taken from the queue and dy from
    // _vertical; after the last step, the stored end result is returned, so two steps give
    // CONTINUE, CONTINUE, then _end.
    answer = _end;
    if (_nextStep < _steps.GetCount())
    {
      stepX = _steps[_nextStep++];
      stepY = _vertical;
      ++_stepsGiven;
      answer = MOUSEDRAGRESULT::CONTINUE;
    }
  }
  if (dx)
    *dx = stepX;
  if (dy)
    *dy = stepY;
  return answer;
}

MOUSEDRAGRESULT EditorWindow::MouseDragEnd()
{
  // An end without a matching start is answered ESCAPE and is not counted in _ends.
  if (!_dragging)
    return MOUSEDRAGRESULT::ESCAPE;
  _dragging = false;
  ++_ends;
  return _end;
}
