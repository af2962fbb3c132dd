// Custom data tag classes: value types that a host tag can store per point or per polygon
// corner, with their arithmetic, their stored form and an optional display class.
#pragma once

#include "redov/core/datatype.h"
#include "redov/core/objectclass.h"
#include "redov/core/result.h"

// Host types the classes receive; the platform only passes them on.
class FileStream;
class BaseList2D;
class BaseDocument;
class BaseObject;
class BaseDraw;
class BaseDrawHelp;
struct ControlDisplayStruct;

namespace redov
{

// Registry of the custom data tag classes (entries: CustomDataTagClassInterface objects).
inline const char* const CUSTOMDATATAGCLASSES_REGISTRY_ID = "net.redov.mesh_misc.registry.customdatatagclasses";
// Registry of the display classes (entries: ObjectClass objects making CustomDataTagDisplayInterface).
inline const char* const CUSTOMDATATAGDISPLAYCLASSES_REGISTRY_ID =
  "net.redov.mesh_misc.registry.customdatatagdisplayclasses";

// The value type of an attribute and its arithmetic. Values are raw memory of the data type.
class MeshAttributeClassInterface : public ClassObject
{
public:
  // The value type; null when the class has none.
  virtual const DataType* GetDataType() const = 0;
  // Blends target towards other by factor (0 keeps target).
  virtual Result<void> InterpolateLinear(void* target, const void* other, Float64 factor) const = 0;
  // Sets target to the sum of weights[i] * values[i] over count values packed by the type's size.
  virtual Result<void> InterpolateInOutline(void* target, const void* values, const Float64* weights,
                                            Int count) const = 0;
  // Assigns the class default to the live value at value.
  virtual Result<void> GetDefaultValue(void* value) const = 0;
  // True when a orders before b.
  virtual Bool AtrLessThen(const void* a, const void* b) const = 0;
  // True when a equals b.
  virtual Bool AtrIsEqual(const void* a, const void* b) const = 0;
  // target += value.
  virtual Result<void> AtrAdd(void* target, const void* value) const = 0;
  // target -= value.
  virtual Result<void> AtrSubstract(void* target, const void* value) const = 0;
  // target *= value (per component).
  virtual Result<void> AtrMultiply(void* target, const void* value) const = 0;
  // target *= factor.
  virtual Result<void> AtrMultiply(void* target, Float64 factor) const = 0;
  // target /= value (per component); an error for a zero divisor where the type cannot take one.
  virtual Result<void> AtrDivide(void* target, const void* value) const = 0;
  // target /= factor.
  virtual Result<void> AtrDivide(void* target, Float64 factor) const = 0;
  // Text form of a value.
  virtual String AtrToString(const void* value) const = 0;
};

// A custom data tag class: the attribute class plus what the host's tag plugin needs.
class CustomDataTagClassInterface : public MeshAttributeClassInterface
{
public:
  // Plugin id of the class's tag type.
  virtual Int32 GetTagPluginId() const = 0;
  // Name of the tag type shown to users.
  virtual String GetTagPluginName() const = 0;
  // Resource id of the tag's own description; empty when the tag uses the base description.
  virtual String GetResourceId() const = 0;
  // Disk level of the tag's stored form.
  virtual Int32 GetTagPluginLevel() const = 0;
  // Id of the display class drawing the tag; empty for none.
  virtual Id GetDisplayClassId() const = 0;
  // True when the values may be carried through subdivision.
  virtual Bool IsSdsCompatible() const = 0;
  // Reads one value from stream (disk level level) into the live value at value.
  virtual Result<void> Read(void* value, FileStream& stream, Int32 level) const = 0;
  // Writes one value to stream.
  virtual Result<void> Write(const void* value, FileStream& stream) const = 0;
  // Icon id of the tag (perCorner: the icon of the per-corner mode); -1 for none.
  virtual Int32 GetIcon(Bool perCorner) const = 0;
  // Extra info flags of the tag plugin.
  virtual Int32 GetTagPluginFlags() const = 0;
};

// Draws a custom data tag and controls how its object is displayed. The tag node is passed
// as the host's node.
class CustomDataTagDisplayInterface : public ClassObject
{
public:
  // Prepares the display object for the tag.
  virtual Result<void> Init(BaseList2D* tag) = 0;
  // Draws the tag of op into bd.
  virtual Result<void> Draw(BaseList2D* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh) = 0;
  // Sets how op is displayed (cds) for this tag.
  virtual Result<void> DisplayControl(BaseList2D* tag, BaseDocument* doc, BaseObject* op, BaseDraw* bd,
                                      BaseDrawHelp* bh, ControlDisplayStruct& cds) = 0;
  // Prepares a display-control pass.
  virtual Result<void> InitDisplayControl(BaseList2D* tag, BaseDocument* doc, BaseObject* op, BaseDraw* bd) = 0;
  // Ends a display-control pass.
  virtual void FreeDisplayControl(BaseList2D* tag) = 0;
  // Drops cached display state.
  virtual void Reset() = 0;
};

// One attribute value together with its class: a counted class reference and the value's
// address (not owned).
struct MeshAttribute
{
  StrongRef<MeshAttributeClassInterface> _class;
  void* _value = nullptr;
};

} // namespace redov
