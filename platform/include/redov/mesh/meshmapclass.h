// Mesh-map classes: what a map's values are and how they blend; a registry of classes by id.
#pragma once

#include "redov/core/datatype.h"
#include "redov/core/result.h"

namespace redov
{

// Ids of the standard mesh-map classes.
inline constexpr const char MESHMAPCLASS_UV[] = "net.redov.mesh.meshmapclass.uv";
inline constexpr const char MESHMAPCLASS_UVW[] = "net.redov.mesh.meshmapclass.uvw";
inline constexpr const char MESHMAPCLASS_NORMAL[] = "net.redov.mesh.meshmapclass.normal";
inline constexpr const char MESHMAPCLASS_RGB[] = "net.redov.mesh.meshmapclass.rgb";
inline constexpr const char MESHMAPCLASS_RGBA[] = "net.redov.mesh.meshmapclass.rgba";
inline constexpr const char MESHMAPCLASS_WEIGHT[] = "net.redov.mesh.meshmapclass.weight";
inline constexpr const char MESHMAPCLASS_DATA3D[] = "net.redov.mesh.meshmapclass.data3d";
inline constexpr const char MESHMAPCLASS_VERTEXINDEX[] = "net.redov.mesh.meshmapclass.vertexindex";

// A mesh-map class. Values are handled through the class's data type (size, construct, copy, equality,
// order). Instances are owned by whoever registers them and must outlive every map that uses them.
class MeshMapClassInterface
{
public:
  virtual ~MeshMapClassInterface() = default;

  // The id under which the class is registered.
  virtual const Id& GetClassId() const = 0;
  // The value type of the class's maps; null when the class cannot give one.
  virtual const DataType* GetMapDataType() const = 0;
  // True when a vertex may hold one value per polygon around it.
  virtual Bool DisjointVerticesAllowed() const = 0;
  // True when modeling operations should interpolate values by default.
  virtual Bool GetInterpolationAllowedDefault() const = 0;
  // Assigns the class's default to the live value at value.
  virtual Result<void> GetDefaultValue(void* value) const = 0;
  // Blends target towards other by factor (0 keeps target, 1 gives other).
  virtual Result<void> InterpolateLinear(void* target, const void* other, Float64 factor) const = 0;
  // Sets target to the sum of weights[i] * values[i] over count values packed by the data type's size.
  virtual Result<void> InterpolateInOutline(void* target, const void* values, const Float64* weights,
                                            Int count) const = 0;
  // Sets target to the mean of count values packed by the data type's size.
  virtual Result<void> Average(void* target, const void* values, Int count) const = 0;
};

// Adds a class under its id; a class already registered under that id is replaced.
Result<void> RegisterMeshMapClass(const MeshMapClassInterface& meshMapClass);
// Removes the class registered under id (nothing when none).
void UnregisterMeshMapClass(const Id& id);
// The class registered under id (the standard classes are always there); null when none.
const MeshMapClassInterface* FindMeshMapClass(const Id& id);

} // namespace redov
