// The host's automatic edge shading breaks of a polygon object.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/baseselect.h"

class BaseThread;
class PolygonObject;

// Arguments of one ComputeAutoEdgeBreaks call, logged for tests.
struct AutoBreakCall
{
  PolygonObject* object = nullptr;
  Bool useUserBreaks = false;
  Bool useNormalTag = false;
  Float normalAngle = 0.0;
  Float phongAngle = 0.0;
};

// A new selection (owned by the caller) of the edges (polygon * 4 + side) where shading
// breaks: edges shared by two polygons whose normals differ by more than phongAngle
// (normalAngle when useNormalTag), plus the user breaks when useUserBreaks. Null for a
// null object, when memory runs out, or when a test made it fail. Each call is logged.
BaseSelect* ComputeAutoEdgeBreaks(PolygonObject* object, BaseThread* thread, Bool useUserBreaks, Bool useNormalTag,
                                  Float normalAngle, Float phongAngle);
// Test switch: the next calls answer a copy of result instead of computing (null result:
// compute again).
void SetAutoEdgeBreaksResult(const BaseSelect* result);
// Test switch: the next calls answer null.
void SetAutoEdgeBreaksFails(Bool fails);
// The calls made so far.
const redov::BaseArray<AutoBreakCall>& GetAutoEdgeBreakCalls();
// Empties the call log and clears both switches.
void ResetAutoEdgeBreaks();
