// The generic mesh-map class: one instance per custom data tag class, serving it to the mesh
// framework through delegates.
#include "customdatameshmap.h"

#include "redov/core/declaration.h"
#include "veriri/types.h"

static_assert(zoradero_build::THIS_BUILD.customData != zoradero_build::CustomDataPart::NONE,
              "the custom data library functions and the generic mesh-map class belong to builds with custom data");

namespace
{
// Source unit the component and the class are declared by.
constexpr const char* CUSTOMDATAMESHMAP_UNIT = "source/utils/customdatameshmap_Impl";

// Factory of the generic component: a new instance without binding.
redov::Result<redov::StrongRef<redov::ClassObject>> MakeCustomDataMeshMapClass()
{
  ASSIGN_OR_RETURN(redov::StrongRef<CustomDataMeshMapClass> instance, redov::NewObject<CustomDataMeshMapClass>());
  return redov::StrongRef<redov::ClassObject>(std::move(instance));
}

// The component and the class of the same id, declared when the module loads and released when the
// platform frees it.
redov::ComponentDeclaration g_customDataMeshMapComponent(zoradero_build::MODULE_ID, CUSTOMDATAMESHMAP_UNIT,
                                                         CUSTOMDATAMESHMAPCLASS_ID, &MakeCustomDataMeshMapClass);
redov::ClassDeclaration g_customDataMeshMapClass(zoradero_build::MODULE_ID, CUSTOMDATAMESHMAP_UNIT,
                                                 CUSTOMDATAMESHMAPCLASS_ID, &redov::MakeClassOfComponent);

redov::Error UnboundError(const char* function)
{
  return redov::IllegalStateError(
    redov::FormatString("CustomDataMeshMapClass::@: no custom data class bound", function));
}
} // namespace

void CustomDataMeshMapClass::Set(const redov::Id& meshMapClassId, DataTypeDelegate dataType,
                                 DefaultValueDelegate defaultValue, LinearDelegate linear, OutlineDelegate outline)
{
  _meshMapClassId = meshMapClassId;
  _dataType = std::move(dataType);
  _defaultValue = std::move(defaultValue);
  _linear = std::move(linear);
  _outline = std::move(outline);
}

const redov::DataType* CustomDataMeshMapClass::GetMapDataType() const
{
  return _dataType.IsEmpty() ? nullptr : _dataType();
}

redov::Result<void> CustomDataMeshMapClass::GetDefaultValue(void* value) const
{
  if (_defaultValue.IsEmpty())
    return UnboundError("GetDefaultValue");
  return _defaultValue(value);
}

redov::Result<void> CustomDataMeshMapClass::InterpolateLinear(void* target, const void* other, Float64 factor) const
{
  if (_linear.IsEmpty())
    return UnboundError("InterpolateLinear");
  return _linear(target, other, factor);
}

redov::Result<void> CustomDataMeshMapClass::InterpolateInOutline(void* target, const void* values,
                                                                 const Float64* weights, Int count) const
{
  if (_outline.IsEmpty())
    return UnboundError("InterpolateInOutline");
  return _outline(target, values, weights, count);
}

redov::Result<void> CustomDataMeshMapClass::Average(void* target, const void* values, Int count) const
{
  // Custom data classes offer no mean of their own: averaging leaves the target as it is.
  (void)target;
  (void)values;
  (void)count;
  return redov::OK;
}

redov::ObjectClass* GetCustomDataMeshMapClass() { return g_customDataMeshMapClass.Get(); }

redov::Result<void> RegisterCustomDataMeshMapClassEntry(redov::StrongRef<redov::ClassObject> instance)
{
  const redov::StrongRef<redov::ClassObject> held = std::move(instance);
  const CustomDataMeshMapClass* meshMapClass = dynamic_cast<const CustomDataMeshMapClass*>(held.Get());
  if (!meshMapClass)
    return redov::IllegalStateError("RegisterCustomDataMeshMapClassEntry: not a generic mesh-map class instance");
  return redov::RegisterMeshMapClass(*meshMapClass);
}
