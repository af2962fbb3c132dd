// Fuzzes the custom data tag's stored form: arbitrary bytes are read into a tag that already
// holds values. A failed read must leave the tag as it was; a successful one must write back
// bytes that read into the same mode, count, class and values, and write again to the same bytes.
#include <cstdlib>
#include <cstring>

#include "redov/core/registry.h"
#include "utils/customdatatag.h"
#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"
#include "veriri.h"

namespace
{
// CLASS_ID is the registry key that StartOnce inserts the class under and that MakeFilledTag
// passes to InitData. TAG_ID is both what GetTagPluginId answers and what every BaseTag::Alloc
// call here asks for, so the two must stay equal.
constexpr const char* CLASS_ID = "net.zoradero.fuzz.customdata.scalar";
constexpr Int32 TAG_ID = 1000990;
// MakeFilledTag writes 0.5 + i at indices 0 to START_COUNT - 1, giving 0.5, 1.5 and 2.5.
constexpr Int32 START_COUNT = 3;

// Stops the run when an expectation does not hold.
void Check(Bool condition)
{
  if (!condition)
    std::abort();
}

// A Float64 custom data class whose stored value is one Float64.
class ScalarClass : public redov::CustomDataTagClassInterface
{
public:
  ScalarClass() : _dataType(redov::MakeDataType<Float64>("fuzz scalar")) {}
  const redov::DataType* GetDataType() const override { return &_dataType; }
  redov::Result<void> InterpolateLinear(void* target, const void* other, Float64 factor) const override
  {
    // Moves target toward other by factor. For example, target 1.0, other 3.0 and factor 0.25 give
    // 1.0 + 2.0 * 0.25 = 1.5.
    Value(target) += (Value(other) - Value(target)) * factor;
    return redov::OK;
  }
  redov::Result<void> InterpolateInOutline(void* target, const void* values, const Float64* weights,
                                           Int count) const override
  {
    // Treats values as count contiguous Float64s and stores their weighted sum. A count of 0
    // leaves the sum at 0.0.
    Float64 sum = 0.0;
    for (Int k = 0; k < count; ++k)
      sum += weights[k] * static_cast<const Float64*>(values)[k];
    Value(target) = sum;
    return redov::OK;
  }
  redov::Result<void> GetDefaultValue(void* value) const override
  {
    // -1.0 differs from every value MakeFilledTag writes.
    Value(value) = -1.0;
    return redov::OK;
  }
  Bool AtrLessThen(const void* a, const void* b) const override { return Value(a) < Value(b); }
  Bool AtrIsEqual(const void* a, const void* b) const override { return Value(a) == Value(b); }
  redov::Result<void> AtrAdd(void* target, const void* value) const override
  {
    Value(target) += Value(value);
    return redov::OK;
  }
  redov::Result<void> AtrSubstract(void* target, const void* value) const override
  {
    Value(target) -= Value(value);
    return redov::OK;
  }
  redov::Result<void> AtrMultiply(void* target, const void* value) const override
  {
    Value(target) *= Value(value);
    return redov::OK;
  }
  redov::Result<void> AtrMultiply(void* target, Float64 factor) const override
  {
    Value(target) *= factor;
    return redov::OK;
  }
  redov::Result<void> AtrDivide(void* target, const void* value) const override
  {
    Value(target) /= Value(value);
    return redov::OK;
  }
  redov::Result<void> AtrDivide(void* target, Float64 factor) const override
  {
    Value(target) /= factor;
    return redov::OK;
  }
  String AtrToString(const void* value) const override { return std::to_string(Value(value)); }
  Int32 GetTagPluginId() const override { return TAG_ID; }
  String GetTagPluginName() const override { return "fuzz scalar"; }
  String GetResourceId() const override { return String(); }
  Int32 GetTagPluginLevel() const override { return 0; }
  redov::Id GetDisplayClassId() const override { return redov::Id(); }
  Bool IsSdsCompatible() const override { return false; }
  // The level argument is ignored. Read and Write each move exactly one Float64, which lets write,
  // read, write give identical bytes.
  redov::Result<void> Read(void* value, FileStream& stream, Int32) const override
  {
    return stream.ReadFloat64(static_cast<Float64*>(value)) ? redov::Result<void>(redov::OK)
                                                            : redov::UnknownError("fuzz scalar: read failed");
  }
  redov::Result<void> Write(const void* value, FileStream& stream) const override
  {
    return stream.WriteFloat64(Value(value)) ? redov::Result<void>(redov::OK)
                                             : redov::UnknownError("fuzz scalar: write failed");
  }
  Int32 GetIcon(Bool) const override { return NOTOK; }
  Int32 GetTagPluginFlags() const override { return 0; }

private:
  // These two overloads reinterpret the opaque pointers as one Float64. The non-const one returns
  // a reference so the Atr methods can update in place.
  static Float64& Value(void* value) { return *static_cast<Float64*>(value); }
  static Float64 Value(const void* value) { return *static_cast<const Float64*>(value); }
  redov::DataType _dataType;
};

// Registers the class and its tag once per process.
void StartOnce()
{
  // A function-local static runs the lambda once per process. Any failed step aborts through
  // Check. The class is declared, instantiated and inserted into the registry before
  // RegisterCustomDataTags is called.
  static const Bool started = [] {
    redov::Result<redov::StrongRef<redov::ObjectClass>> declared =
      redov::DeclareClass(redov::Id(CLASS_ID), []() -> redov::Result<redov::StrongRef<redov::ClassObject>> {
        ASSIGN_OR_RETURN(redov::StrongRef<ScalarClass> scalar, redov::NewObject<ScalarClass>());
        return redov::StrongRef<redov::ClassObject>(std::move(scalar));
      });
    Check(declared.IsOk());
    redov::Result<redov::StrongRef<redov::ClassObject>> instance = declared.GetValue()->CreateInstance();
    Check(instance.IsOk());
    redov::Result<redov::Registry&> registry = redov::GetRegistry(redov::Id(redov::CUSTOMDATATAGCLASSES_REGISTRY_ID));
    Check(registry.IsOk() && registry.GetValue().InsertEntry(redov::Id(CLASS_ID), instance.GetValue()).IsOk());
    Check(RegisterCustomDataTags().IsOk());
    return true;
  }();
  (void)started;
}

// Assumes the node data of a TAG_ID tag is a CustomDataTagData.
CustomDataTagData* DataOf(BaseTag* tag) { return static_cast<CustomDataTagData*>(tag->GetNodeData()); }

// True when both tags hold the same mode, count, class and value bytes.
Bool SameContent(BaseTag* a, BaseTag* b)
{
  CustomDataTagData* first = DataOf(a);
  CustomDataTagData* second = DataOf(b);
  // Mode, count and class are compared first, so the loop below only indexes counts known to be
  // equal.
  if (first->GetMode() != second->GetMode() || first->GetData().GetCount() != second->GetData().GetCount() ||
      first->GetDataClass() != second->GetDataClass())
    return false;
  for (Int64 i = 0; i < first->GetData().GetCount(); ++i)
  {
    const void* x = first->GetEntry(i);
    const void* y = second->GetEntry(i);
    // Raw bytes are compared rather than using ==. A NaN read from the input then still matches
    // itself, while -0.0 and 0.0 count as different.
    if (!x || !y || std::memcmp(x, y, sizeof(Float64)) != 0)
      return false;
  }
  return true;
}

// A tag per point with START_COUNT values 0.5, 1.5, 2.5.
BaseTag* MakeFilledTag()
{
  BaseTag* tag = BaseTag::Alloc(TAG_ID);
  // The && short-circuits, so DataOf is never called on a null tag.
  Check(tag && DataOf(tag)->InitData(tag, redov::Id(CLASS_ID), START_COUNT, 0).IsOk());
  for (Int32 i = 0; i < START_COUNT; ++i)
  {
    const Float64 value = 0.5 + i;
    CustomDataTagLib::SetPointValue(tag, &value, i);
  }
  return tag;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  StartOnce();
  FileStream input;
  Check(input.SetBytes(data, static_cast<Int64>(size)));
  BaseTag* tag = MakeFilledTag();
  // A second tag filled the same way serves as the baseline for a failed read.
  BaseTag* before = MakeFilledTag();
  // A failed read must leave tag byte-identical to before, including its count of 3 and values
  // 0.5, 1.5 and 2.5.
  if (!tag->ReadTagData(input, 0))
  {
    Check(SameContent(tag, before));
  }
  else
  {
    FileStream written;
    Check(tag->WriteTagData(written));
    // Rewinds so that reread starts at the first written byte.
    written.Seek(0);
    BaseTag* reread = BaseTag::Alloc(TAG_ID);
    Check(reread && reread->ReadTagData(written, 0));
    // The read must consume every written byte, with nothing left unread.
    Check(written.GetPosition() == written.GetSize());
    Check(SameContent(tag, reread));
    FileStream again;
    Check(reread->WriteTagData(again));
    // Writing the reread tag must reproduce the first written form exactly, in both length and
    // bytes.
    Check(again.GetSize() == written.GetSize());
    Check(std::memcmp(again.GetBytes(), written.GetBytes(), static_cast<std::size_t>(written.GetSize())) == 0);
    // reread exists only in this branch, so it is freed here. before and tag are freed on both
    // paths below.
    BaseTag::Free(reread);
  }
  BaseTag::Free(before);
  BaseTag::Free(tag);
  return 0;
}
