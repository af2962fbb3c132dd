// Views and drawing: the view and helper passed to draw callbacks, with a log of what was
// drawn and of the display-control calls.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/types.h"

class AtomArray;
class BaseObject;

// A viewport stand-in: counts the draw passes it has seen and holds the view's drag scale, the
// length in scene units that one pixel of mouse movement stands for.
class BaseDraw
{
public:
  // Number of tag draw calls made into this view.
  Int32 GetDrawCount() const { return _drawCount; }
  // Records one tag draw call (called by the host's draw pass).
  void CountDraw() { ++_drawCount; }
  // The view's drag scale (1.0 unless set).
  Float GetDragScale() const { return _dragScale; }
  // Sets the view's drag scale (any value, so that callers' checks can be tested).
  void SetDragScale(Float scale) { _dragScale = scale; }

private:
  Int32 _drawCount = 0;
  Float _dragScale = 1.0;
};

// The factor from mouse movement in view bd to a length, for a tool working on objects in
// document mode mode (all: the whole objects); this host answers bd's drag scale whatever the
// objects and mode, and 1.0 without a view.
Float GetViewDragScale(const BaseDraw* bd, const AtomArray* objects, Bool all, Int32 mode);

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
