// Test custom data tag classes: one template over the value type, with the arithmetic done
// per component in Float64.
#include "support/host/customdataclasses.h"

#include <cmath>
#include <cstring>

#include "redov/core/registry.h"

namespace testsupport
{

namespace
{
// Components of a value type for the arithmetic, and its stored form.
template <typename T>
struct ValueTraits;

// One component, stored and streamed as a Float64; Get ignores the component index because COUNT
// is 1.
template <>
struct ValueTraits<Float64>
{
  static constexpr Int32 COUNT = 1;
  static Float64 Get(const Float64& v, Int32) { return v; }
  static void Set(Float64& v, Int32, Float64 c) { v = c; }
  static Bool Write(FileStream& s, const Float64& v) { return s.WriteFloat64(v); }
  static Bool Read(FileStream& s, Float64& v) { return s.ReadFloat64(&v); }
};

// Int32 values take part in Float64 arithmetic and are rounded on Set with halves away from zero:
// interpolating 1 and 2 at factor 0.5 gives 1.5, stored as 2.
template <>
struct ValueTraits<Int32>
{
  static constexpr Int32 COUNT = 1;
  static Float64 Get(const Int32& v, Int32) { return v; }
  static void Set(Int32& v, Int32, Float64 c) { v = static_cast<Int32>(std::lround(c)); }
  static Bool Write(FileStream& s, const Int32& v) { return s.WriteInt32(v); }
  static Bool Read(FileStream& s, Int32& v) { return s.ReadInt32(&v); }
};

// Three components x, y and z at index 0, 1 and 2; any other index falls through to z.
template <>
struct ValueTraits<Vector>
{
  static constexpr Int32 COUNT = 3;
  static Float64 Get(const Vector& v, Int32 i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
  static void Set(Vector& v, Int32 i, Float64 c) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = c; }
  static Bool Write(FileStream& s, const Vector& v) { return s.WriteVector(v); }
  static Bool Read(FileStream& s, Vector& v) { return s.ReadVector(&v); }
};

// What distinguishes the test classes besides their value type.
struct ClassSettings
{
  Int32 pluginId = 0;
  const char* name = "";
  const char* resourceId = "";
  const char* displayClassId = "";
  Int32 icon = NOTOK;
  Int32 cornerIcon = NOTOK;
  // Every component of the default value is set to this figure, so a Vector class with 1.0 would
  // default to (1, 1, 1).
  Float64 defaultComponent = 0.0;
};

// Serves one value type T through the untyped interface: each void pointer is cast to T, so
// callers must pass storage of the class's own type. Arithmetic goes through Combine, which reads
// each component with Traits::Get, applies the operation in Float64 and writes it back with
// Traits::Set.
template <typename T>
class TestCustomDataClass : public redov::CustomDataTagClassInterface
{
  using Traits = ValueTraits<T>;

public:
  explicit TestCustomDataClass(const ClassSettings& settings)
    : _settings(settings), _dataType(redov::MakeDataType<T>(settings.name))
  {
  }

  const redov::DataType* GetDataType() const override { return &_dataType; }
  redov::Result<void> InterpolateLinear(void* target, const void* other, Float64 factor) const override
  {
    // Per-component blend: factor 0 keeps target, 1 gives other, and 0.25 between 4 and 8 gives 5.
    return Combine(target, other, [factor](Float64 a, Float64 b) { return a + (b - a) * factor; });
  }
  redov::Result<void> InterpolateInOutline(void* target, const void* values, const Float64* weights,
                                           Int count) const override
  {
    // Builds the result in a fresh value: each component is the weighted sum over count values,
    // e.g. weights 0.5 and 0.5 over 2 and 6 give 4. Weights are used as given, not normalised, and
    // a count of zero gives all-zero components.
    T sum{};
    for (Int32 c = 0; c < Traits::COUNT; ++c)
    {
      Float64 component = 0.0;
      for (Int k = 0; k < count; ++k)
        component += weights[k] * Traits::Get(static_cast<const T*>(values)[k], c);
      Traits::Set(sum, c, component);
    }
    *static_cast<T*>(target) = sum;
    return redov::OK;
  }
  redov::Result<void> GetDefaultValue(void* value) const override
  {
    for (Int32 c = 0; c < Traits::COUNT; ++c)
      Traits::Set(*static_cast<T*>(value), c, _settings.defaultComponent);
    return redov::OK;
  }
  // Ordering and equality come from the data type made for T, not from the Float64 components.
  Bool AtrLessThen(const void* a, const void* b) const override { return _dataType.less(a, b); }
  Bool AtrIsEqual(const void* a, const void* b) const override { return _dataType.equal(a, b); }
  redov::Result<void> AtrAdd(void* target, const void* value) const override
  {
    return Combine(target, value, [](Float64 a, Float64 b) { return a + b; });
  }
  redov::Result<void> AtrSubstract(void* target, const void* value) const override
  {
    return Combine(target, value, [](Float64 a, Float64 b) { return a - b; });
  }
  redov::Result<void> AtrMultiply(void* target, const void* value) const override
  {
    return Combine(target, value, [](Float64 a, Float64 b) { return a * b; });
  }
  redov::Result<void> AtrMultiply(void* target, Float64 factor) const override
  {
    // Scaling passes target as both operands, and the operation ignores the second.
    return Combine(target, target, [factor](Float64 a, Float64) { return a * factor; });
  }
  redov::Result<void> AtrDivide(void* target, const void* value) const override
  {
    // A zero component in the divisor leaves that component of target unchanged instead of
    // failing, unlike division by a scalar below.
    return Combine(target, value, [](Float64 a, Float64 b) { return b != 0.0 ? a / b : a; });
  }
  redov::Result<void> AtrDivide(void* target, Float64 factor) const override
  {
    // A zero scalar is refused before any component is touched, so target stays as it was.
    if (factor == 0.0)
      return redov::IllegalArgumentError("AtrDivide: division by zero");
    return Combine(target, target, [factor](Float64 a, Float64) { return a / factor; });
  }
  String AtrToString(const void* value) const override
  {
    String text;
    // Components are joined by single spaces in std::to_string's six-decimal form, e.g. a Vector
    // (1, 2, 3) gives "1.000000 2.000000 3.000000" and an Int32 5 gives "5.000000".
    for (Int32 c = 0; c < Traits::COUNT; ++c)
      text += (c ? " " : "") + std::to_string(Traits::Get(*static_cast<const T*>(value), c));
    return text;
  }

  Int32 GetTagPluginId() const override { return _settings.pluginId; }
  String GetTagPluginName() const override { return _settings.name; }
  String GetResourceId() const override { return _settings.resourceId; }
  Int32 GetTagPluginLevel() const override { return 1; }
  redov::Id GetDisplayClassId() const override { return redov::Id(_settings.displayClassId); }
  Bool IsSdsCompatible() const override { return true; }
  redov::Result<void> Read(void* value, FileStream& stream, Int32 level) const override
  {
    (void)level;
    if (!Traits::Read(stream, *static_cast<T*>(value)))
      return redov::UnknownError("TestCustomDataClass::Read: stream damaged");
    return redov::OK;
  }
  redov::Result<void> Write(const void* value, FileStream& stream) const override
  {
    if (!Traits::Write(stream, *static_cast<const T*>(value)))
      return redov::UnknownError("TestCustomDataClass::Write: stream full");
    return redov::OK;
  }
  Int32 GetIcon(Bool perCorner) const override { return perCorner ? _settings.cornerIcon : _settings.icon; }
  Int32 GetTagPluginFlags() const override { return 0; }

private:
  template <typename OP>
  redov::Result<void> Combine(void* target, const void* value, OP op) const
  {
    T& a = *static_cast<T*>(target);
    // The second operand is copied before target is written, so the scalar overloads, which pass
    // target for both, still read the original components.
    const T b = *static_cast<const T*>(value);
    for (Int32 c = 0; c < Traits::COUNT; ++c)
      Traits::Set(a, c, op(Traits::Get(a, c), Traits::Get(b, c)));
    return redov::OK;
  }

  // Held by value, so a class keeps the settings it was made with even when g_extraSettings later
  // changes.
  ClassSettings _settings;
  redov::DataType _dataType;
};

// Display object that records its calls in the shared log and fails when told to.
class RecordingDisplay : public redov::CustomDataTagDisplayInterface
{
public:
  redov::Result<void> Init(BaseList2D*) override { return Record(GetDisplayLog().inits); }
  redov::Result<void> Draw(BaseList2D*, BaseObject*, BaseDraw*, BaseDrawHelp*) override
  {
    return Record(GetDisplayLog().draws);
  }
  redov::Result<void> DisplayControl(BaseList2D*, BaseDocument*, BaseObject*, BaseDraw*, BaseDrawHelp*,
                                     ControlDisplayStruct&) override
  {
    return Record(GetDisplayLog().displayControls);
  }
  redov::Result<void> InitDisplayControl(BaseList2D*, BaseDocument*, BaseObject*, BaseDraw*) override
  {
    return Record(GetDisplayLog().initDisplayControls);
  }
  void FreeDisplayControl(BaseList2D*) override { ++GetDisplayLog().freeDisplayControls; }
  void Reset() override {}

private:
  // The call is counted before the failure switch is checked, so a failed call is still counted.
  static redov::Result<void> Record(Int32& counter)
  {
    ++counter;
    if (GetDisplayLog().fail)
      return redov::UnknownError("RecordingDisplay: told to fail");
    return redov::OK;
  }
};

// A plain counted object that is not a custom data tag class.
class ForeignEntry : public redov::ClassObject
{
};

// Makes a TestCustomDataClass<T> and hands it back as a ClassObject reference, the form the class
// factories return; an allocation error is passed on.
template <typename T>
redov::Result<redov::StrongRef<redov::ClassObject>> MakeInstance(const ClassSettings& settings)
{
  ASSIGN_OR_RETURN(redov::StrongRef<TestCustomDataClass<T>> instance,
                   redov::NewObject<TestCustomDataClass<T>>(settings));
  return redov::StrongRef<redov::ClassObject>(std::move(instance));
}

// Only the float class has a resource, a display class and icons; RegisterTestCustomDataClasses
// installs those for it.
constexpr ClassSettings FLOAT_SETTINGS{FLOAT_TAG_ID,  "test float",         "tcustomfloat", DISPLAY_CLASS_ID,
                                       FLOAT_ICON_ID, FLOAT_CORNER_ICON_ID, FLOAT_DEFAULT};
constexpr ClassSettings INT_SETTINGS{INT_TAG_ID, "test int", "", "", NOTOK, NOTOK, 0.0};
constexpr ClassSettings VECTOR_SETTINGS{VECTOR_TAG_ID, "test vector", "", "", NOTOK, NOTOK, 0.0};

// A class of id made by factory and entered in the custom data tag class registry.
redov::Result<void> DeclareAndRegister(const char* id, redov::ObjectClass::Factory factory)
{
  // Declares the class, makes one instance and enters that instance under the same id; any failing
  // step returns its error at once and leaves the earlier steps in place.
  ASSIGN_OR_RETURN(redov::StrongRef<redov::ObjectClass> declared, redov::DeclareClass(redov::Id(id), factory));
  ASSIGN_OR_RETURN(redov::StrongRef<redov::ClassObject> instance, declared->CreateInstance());
  ASSIGN_OR_RETURN(redov::Registry & registry, redov::GetRegistry(redov::Id(redov::CUSTOMDATATAGCLASSES_REGISTRY_ID)));
  return registry.InsertEntry(redov::Id(id), std::move(instance));
}

// Settings of the extra Float64 classes (the factory cannot take arguments).
ClassSettings g_extraSettings;
} // namespace

// A function-local static, made on first use and shared by every RecordingDisplay and by the tests
// that read or reset it.
DisplayLog& GetDisplayLog()
{
  static DisplayLog log;
  return log;
}

redov::Result<void> RegisterTestCustomDataClasses()
{
  // The sequence stops at the first error, and classes registered before it stay registered.
  RETURN_IF_ERROR(DeclareAndRegister(FLOAT_CLASS_ID, [] { return MakeInstance<Float64>(FLOAT_SETTINGS); }));
  RETURN_IF_ERROR(DeclareAndRegister(INT_CLASS_ID, [] { return MakeInstance<Int32>(INT_SETTINGS); }));
  RETURN_IF_ERROR(DeclareAndRegister(VECTOR_CLASS_ID, [] { return MakeInstance<Vector>(VECTOR_SETTINGS); }));
  // The display class is declared straight into the display registry rather than through
  // DeclareAndRegister, so no instance of it is made here.
  RETURN_IF_ERROR(redov::DeclareClass(
    redov::Id(DISPLAY_CLASS_ID),
    []() -> redov::Result<redov::StrongRef<redov::ClassObject>> {
      ASSIGN_OR_RETURN(redov::StrongRef<RecordingDisplay> display, redov::NewObject<RecordingDisplay>());
      return redov::StrongRef<redov::ClassObject>(std::move(display));
    },
    redov::Id(redov::CUSTOMDATATAGDISPLAYCLASSES_REGISTRY_ID)));
  // Every icon or description failure is reported as out of memory.
  if (!RegisterIcon(FLOAT_ICON_ID) || !RegisterIcon(FLOAT_CORNER_ICON_ID) ||
      !RegisterDescription(FLOAT_TAG_ID, FLOAT_SETTINGS.resourceId))
    return redov::OutOfMemoryError();
  return redov::OK;
}

void UnregisterTestCustomDataClasses()
{
  // Registry entries go first, then the display class, icons and description, and the log is reset
  // last.
  for (const char* id : {FLOAT_CLASS_ID, INT_CLASS_ID, VECTOR_CLASS_ID})
    UnregisterCustomDataEntry(id);
  redov::UndeclareClass(redov::Id(DISPLAY_CLASS_ID), redov::Id(redov::CUSTOMDATATAGDISPLAYCLASSES_REGISTRY_ID));
  (void)UnregisterIcon(FLOAT_ICON_ID);
  (void)UnregisterIcon(FLOAT_CORNER_ICON_ID);
  (void)UnregisterDescription(FLOAT_TAG_ID);
  // Zeroes the call counts and clears the failure switch, so the next test's counts start at zero.
  GetDisplayLog() = DisplayLog{};
}

// Enters, under id, an object that is not a custom data tag class into the registry that holds the
// test classes.
redov::Result<void> RegisterForeignCustomDataEntry(const char* id)
{
  return DeclareAndRegister(id, []() -> redov::Result<redov::StrongRef<redov::ClassObject>> {
    ASSIGN_OR_RETURN(redov::StrongRef<ForeignEntry> entry, redov::NewObject<ForeignEntry>());
    return redov::StrongRef<redov::ClassObject>(std::move(entry));
  });
}

redov::Result<void> RegisterExtraFloatClass(const char* classId, Int32 pluginId)
{
  // The factory cannot capture, so it reads this global whenever an instance is made;
  // DeclareAndRegister makes one at once, and any later instance takes the settings the latest
  // call left.
  g_extraSettings = FLOAT_SETTINGS;
  g_extraSettings.pluginId = pluginId;
  // Extra classes keep the float default and icons but have no resource or display class.
  g_extraSettings.resourceId = "";
  g_extraSettings.displayClassId = "";
  return DeclareAndRegister(classId, [] { return MakeInstance<Float64>(g_extraSettings); });
}

void UnregisterCustomDataEntry(const char* id)
{
  // When the registry cannot be found, only the class declaration is removed.
  if (redov::Registry* registry = redov::FindRegistry(redov::Id(redov::CUSTOMDATATAGCLASSES_REGISTRY_ID)))
    registry->EraseEntry(redov::Id(id));
  redov::UndeclareClass(redov::Id(id));
}

} // namespace testsupport
