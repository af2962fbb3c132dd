/*
 * Defines the standard mesh map classes, whose values are fixed runs of equal numeric components
 * blended component by component, and a process-wide registry of classes looked up by id. The
 * registry is a function-local static built on first use and seeded with the eight standard
 * classes; registering, unregistering and finding all take its mutex. It holds only pointers, so a
 * registered class must outlive its registration, and registering an existing id replaces the
 * entry in place.
 */
#include "redov/mesh/meshmapclass.h"

#include <cstring>
#include <mutex>

#include "redov/core/basearray.h"
#include "redov/mesh/meshvaluetypes.h"

namespace redov
{

namespace
{
// How a standard value blends: as count components of Float32, Float64 or Int32.
enum class COMPONENT
{
  FLOAT32,
  FLOAT64,
  INT32,
};

// A standard class: a value type of equal numeric components, a default, and whether values may be
// held per polygon corner. Integer values do not blend: the nearer value wins.
class StandardMeshMapClass final : public MeshMapClassInterface
{
public:
  // defaultComponent is written into every component of the default value.
  StandardMeshMapClass(const char* id, const DataType& dataType, COMPONENT component, Int count, Bool allowDisjoint,
                       Float64 defaultComponent)
    : _id(id), _dataType(&dataType), _component(component), _count(count), _allowDisjoint(allowDisjoint),
      _default(defaultComponent)
  {
  }

  const Id& GetClassId() const override { return _id; }
  const DataType* GetMapDataType() const override { return _dataType; }
  Bool DisjointVerticesAllowed() const override { return _allowDisjoint; }
  // Integer classes default to no interpolation.
  Bool GetInterpolationAllowedDefault() const override { return _component != COMPONENT::INT32; }

  // The VERTEXINDEX class's -1.0 becomes the Int32 -1.
  Result<void> GetDefaultValue(void* value) const override
  {
    for (Int i = 0; i < _count; ++i)
      Store(value, i, _default);
    return OK;
  }

  // Moves target towards other in place: factor 0 keeps target, 1 gives other, and 2.0 towards 4.0
  // at 0.25 gives 2.5. Integer values switch to other at factor 0.5 or more and otherwise stay.
  Result<void> InterpolateLinear(void* target, const void* other, Float64 factor) const override
  {
    if (_component == COMPONENT::INT32)
    {
      if (factor >= 0.5)
        std::memcpy(target, other, _dataType->size);
      return OK;
    }
    for (Int i = 0; i < _count; ++i)
    {
      const Float64 a = Load(target, i);
      Store(target, i, a + (Load(other, i) - a) * factor);
    }
    return OK;
  }

  // values holds count packed values, one per weight; the weights are summed as given, not
  // normalised. Integer values take the one of largest weight, the earliest on a tie.
  Result<void> InterpolateInOutline(void* target, const void* values, const Float64* weights, Int count) const override
  {
    if (count <= 0 || !values || !weights)
      return IllegalArgumentError("InterpolateInOutline: no values");
    const Byte* bytes = static_cast<const Byte*>(values);
    if (_component == COMPONENT::INT32)
    {
      Int best = 0;
      for (Int k = 1; k < count; ++k)
        best = weights[k] > weights[best] ? k : best;
      std::memcpy(target, bytes + best * _dataType->size, _dataType->size);
      return OK;
    }
    for (Int i = 0; i < _count; ++i)
    {
      Float64 sum = 0.0;
      for (Int k = 0; k < count; ++k)
        sum += weights[k] * Load(bytes + k * _dataType->size, i);
      Store(target, i, sum);
    }
    return OK;
  }

  // Integer values take the first value rather than a mean.
  Result<void> Average(void* target, const void* values, Int count) const override
  {
    if (count <= 0 || !values)
      return IllegalArgumentError("Average: no values");
    const Byte* bytes = static_cast<const Byte*>(values);
    if (_component == COMPONENT::INT32)
    {
      std::memcpy(target, bytes, _dataType->size);
      return OK;
    }
    for (Int i = 0; i < _count; ++i)
    {
      Float64 sum = 0.0;
      for (Int k = 0; k < count; ++k)
        sum += Load(bytes + k * _dataType->size, i);
      Store(target, i, sum / static_cast<Float64>(count));
    }
    return OK;
  }

private:
  // Component i of a value as Float64.
  Float64 Load(const void* value, Int i) const
  {
    switch (_component)
    {
      case COMPONENT::FLOAT32: return static_cast<const Float32*>(value)[i];
      case COMPONENT::FLOAT64: return static_cast<const Float64*>(value)[i];
      case COMPONENT::INT32: return static_cast<const Int32*>(value)[i];
    }
    return 0.0;
  }
  // Stores component i of a value.
  void Store(void* value, Int i, Float64 component) const
  {
    switch (_component)
    {
      case COMPONENT::FLOAT32: static_cast<Float32*>(value)[i] = static_cast<Float32>(component); break;
      case COMPONENT::FLOAT64: static_cast<Float64*>(value)[i] = component; break;
      // The conversion truncates towards zero, so 2.7 stores 2.
      case COMPONENT::INT32: static_cast<Int32*>(value)[i] = static_cast<Int32>(component); break;
    }
  }

  Id _id;
  const DataType* _dataType;
  COMPONENT _component;
  Int _count;
  Bool _allowDisjoint;
  Float64 _default;
};

// The registry: classes by id, the standard ones registered first.
struct MeshMapClassRegistry
{
  std::mutex lock;
  BaseArray<const MeshMapClassInterface*> classes;

  MeshMapClassRegistry()
  {
    // The array is static, so the pointers put in the registry stay valid for the whole program;
    // DATA3D and VERTEXINDEX values may not be held per polygon corner.
    static const StandardMeshMapClass standard[] = {
      {MESHMAPCLASS_UV, GetDataType<VertexUV>(), COMPONENT::FLOAT32, 2, true, 0.0},
      {MESHMAPCLASS_UVW, GetDataType<VertexUVW>(), COMPONENT::FLOAT32, 3, true, 0.0},
      {MESHMAPCLASS_NORMAL, GetDataType<VertexNormal>(), COMPONENT::FLOAT32, 3, true, 0.0},
      {MESHMAPCLASS_RGB, GetDataType<VertexRGB>(), COMPONENT::FLOAT32, 3, true, 0.0},
      {MESHMAPCLASS_RGBA, GetDataType<VertexRGBA>(), COMPONENT::FLOAT32, 4, true, 0.0},
      {MESHMAPCLASS_WEIGHT, GetDataType<VertexWeight>(), COMPONENT::FLOAT64, 1, true, 0.0},
      {MESHMAPCLASS_DATA3D, GetDataType<Vector>(), COMPONENT::FLOAT64, 3, false, 0.0},
      {MESHMAPCLASS_VERTEXINDEX, GetDataType<Int32>(), COMPONENT::INT32, 1, false, -1.0},
    };
    // A failure here leaves the standard classes missing; lookups then report them as absent.
    if (classes.EnsureCapacity(32).IsOk())
    {
      for (const StandardMeshMapClass& meshMapClass : standard)
        static_cast<void>(classes.Append(&meshMapClass));
    }
  }

  // Position of the class registered under id; -1 when none.
  Int Find(const Id& id) const
  {
    for (Int i = 0; i < classes.GetCount(); ++i)
    {
      if (classes[i]->GetClassId() == id)
        return i;
    }
    return -1;
  }
};

MeshMapClassRegistry& GetRegistry()
{
  static MeshMapClassRegistry registry;
  return registry;
}
} // namespace

Result<void> RegisterMeshMapClass(const MeshMapClassInterface& meshMapClass)
{
  MeshMapClassRegistry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const Int existing = registry.Find(meshMapClass.GetClassId());
  if (existing >= 0)
  {
    // The entry keeps its position, so a registered class can stand in for a standard one.
    registry.classes[existing] = &meshMapClass;
    return OK;
  }
  RETURN_IF_ERROR(registry.classes.Append(&meshMapClass));
  return OK;
}

// An unknown id is ignored; unregistering a class that replaced a standard one removes the entry,
// so the standard class does not return.
void UnregisterMeshMapClass(const Id& id)
{
  MeshMapClassRegistry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const Int existing = registry.Find(id);
  if (existing >= 0)
    static_cast<void>(registry.classes.Erase(existing));
}

// The pointer is returned after the lock is released; null when no class has that id.
const MeshMapClassInterface* FindMeshMapClass(const Id& id)
{
  MeshMapClassRegistry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const Int existing = registry.Find(id);
  return existing >= 0 ? registry.classes[existing] : nullptr;
}

} // namespace redov
