// Views and drawing: the view and helper passed to draw callbacks, with a log of what was
// drawn and of the display-control calls.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/types.h"

class BaseObject;

// A viewport stand-in: counts the draw passes it has seen.
class BaseDraw
{
public:
  // Number of tag draw calls made into this view.
  Int32 GetDrawCount() const { return _drawCount; }
  // Records one tag draw call (called by the host's draw pass).
  void CountDraw() { ++_drawCount; }

private:
  Int32 _drawCount = 0;
};

// Helper of a draw pass: the object's matrix in the view.
class BaseDrawHelp
{
public:
  Matrix GetMg() const { return _mg; }
  void SetMg(const Matrix& mg) { _mg = mg; }

private:
  Matrix _mg;
};

// Record a display-control call fills: whether the object is drawn with per-point colours.
struct ControlDisplayStruct
{
  Bool vertexColors = false;
  Vector* colors = nullptr;
};

// Runs the draw callback of every plugin tag of op into bd; false when one of them fails.
Bool DrawObjectTags(BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh);
