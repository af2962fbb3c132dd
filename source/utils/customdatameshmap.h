// CustomDataMeshMapClass: the generic mesh-map class ("net.zidavirav.mesh.meshmapclass.generic").
// Each instance serves one custom data tag class as a mesh-map class, handing the value type,
// the default and the interpolations to that class through delegates.
#pragma once

#include "redov/core/delegate.h"
#include "redov/core/objectclass.h"
#include "redov/mesh/meshmapclass.h"
#include "zoradero_build.h"

// Id of the generic mesh-map class: the build's own where it names one (the Windows build for host
// API 20017 has another), else the reference build's.
inline const char* const CUSTOMDATAMESHMAPCLASS_ID = zoradero_build::THIS_BUILD.genericMeshMapClassId
                                                       ? zoradero_build::THIS_BUILD.genericMeshMapClassId
                                                       : zoradero_build::GENERIC_MESHMAPCLASS_ID_21000;

class CustomDataMeshMapClass : public redov::ClassObject, public redov::MeshMapClassInterface
{
public:
  using DataTypeDelegate = redov::Delegate<const redov::DataType*()>;
  using DefaultValueDelegate = redov::Delegate<redov::Result<void>(void*)>;
  using LinearDelegate = redov::Delegate<redov::Result<void>(void*, const void*, redov::Float64)>;
  using OutlineDelegate = redov::Delegate<redov::Result<void>(void*, const void*, const redov::Float64*, redov::Int)>;

  // Sets the id the instance is registered under and the four delegates.
  void Set(const redov::Id& meshMapClassId, DataTypeDelegate dataType, DefaultValueDelegate defaultValue,
           LinearDelegate linear, OutlineDelegate outline);

  const redov::Id& GetClassId() const override { return _meshMapClassId; }
  // The bound class's value type; null without a binding.
  const redov::DataType* GetMapDataType() const override;
  redov::Bool DisjointVerticesAllowed() const override { return true; }
  redov::Bool GetInterpolationAllowedDefault() const override { return true; }
  // The bound class's default; illegal state without a binding.
  redov::Result<void> GetDefaultValue(void* value) const override;
  redov::Result<void> InterpolateLinear(void* target, const void* other, redov::Float64 factor) const override;
  redov::Result<void> InterpolateInOutline(void* target, const void* values, const redov::Float64* weights,
                                           redov::Int count) const override;
  // Does nothing: values of a custom data class are never averaged by the mesh framework.
  redov::Result<void> Average(void* target, const void* values, redov::Int count) const override;

private:
  redov::Id _meshMapClassId;
  DataTypeDelegate _dataType;
  DefaultValueDelegate _defaultValue;
  LinearDelegate _linear;
  OutlineDelegate _outline;
};

// The declared generic class (declared when the module loads, or on first use by a program that
// links the module's code); null when it cannot be declared.
redov::ObjectClass* GetCustomDataMeshMapClass();
// Enters instance in the mesh-map class registry under its id; illegal state when it is not
// a CustomDataMeshMapClass. The reference passed in is released in every case.
redov::Result<void> RegisterCustomDataMeshMapClassEntry(redov::StrongRef<redov::ClassObject> instance);
