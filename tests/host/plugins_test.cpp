// Tag plugins: registration rules, plugin tags forwarding to their data object, and the
// description and icon tables.
#include <gtest/gtest.h>

#include "support/host/hostfixtures.h"

using testsupport::HostPtr;

namespace
{
// PLUGIN_ID is registered by the fixture; OTHER_TYPE is an extra type that the data answers
// through IsOfType.
constexpr Int32 PLUGIN_ID = 1000970;
constexpr Int32 OTHER_TYPE = 1000971;

// Data object that records the calls it gets.
class RecordingTagData : public TagData
{
public:
  // The counters are static and shared by every instance, so TearDown resets them along with
  // s_failInit.
  static Int32 s_inits;
  static Int32 s_frees;
  static Bool s_failInit;

  static NodeData* Alloc() { return HostNew<RecordingTagData>(); }
  Bool Init(BaseList2D*) override
  {
    ++s_inits;
    return !s_failInit;
  }
  void Free(BaseList2D*) override { ++s_frees; }
  // Only OTHER_TYPE is answered here, yet the test expects IsInstanceOf(PLUGIN_ID) to hold too, so
  // the tag checks its own id apart from this method.
  Bool IsOfType(const BaseList2D*, Int32 type) const override { return type == OTHER_TYPE; }
  // MSG_UPDATE is refused and every other message type is accepted, so the test can tell that the
  // tag passes on its data's answer.
  Bool Message(BaseList2D*, Int32 type, void*) override { return type != MSG_UPDATE; }
  Bool ReadParameter(const BaseList2D*, const ParamId& id, ParameterValue& value, Int32& flags) const override
  {
    // Only parameter 7 is handled, and DESCFLAGS_DONE marks it as handled; every id returns true.
    if (id.id == 7)
    {
      value.SetInt32(_stored);
      flags |= DESCFLAGS_DONE;
    }
    return true;
  }
  Bool WriteParameter(BaseList2D*, const ParamId& id, const ParameterValue& value, Int32& flags) override
  {
    if (id.id == 7)
    {
      _stored = value.GetInt32();
      flags |= DESCFLAGS_DONE;
    }
    return true;
  }
  Bool Read(BaseList2D*, FileStream& stream, Int32 level) override
  {
    // The level is kept so the test can check that Read receives the disk level given at
    // registration.
    _readLevel = level;
    return stream.ReadInt32(&_stored);
  }
  Bool Write(const BaseList2D*, FileStream& stream) const override { return stream.WriteInt32(_stored); }
  Bool CopyTo(NodeData* dest, const BaseList2D*, BaseList2D*) const override
  {
    // Only _stored is copied; _readLevel keeps its default in the destination.
    static_cast<RecordingTagData*>(dest)->_stored = _stored;
    return true;
  }

  Int32 _stored = 0;
  Int32 _readLevel = -1;
};
Int32 RecordingTagData::s_inits = 0;
Int32 RecordingTagData::s_frees = 0;
Bool RecordingTagData::s_failInit = false;

class HostPlugins : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The last argument, 3, is the disk level that GetTagDiskLevel later reports and that Read
    // receives.
    ASSERT_TRUE(
      RegisterTagPlugin(PLUGIN_ID, "recording", TAG_VISIBLE, &RecordingTagData::Alloc, "trecording", nullptr, 3));
  }
  void TearDown() override
  {
    // The result is ignored because RegistrationRefusesBadAndTakenIds has already removed the
    // plugin by this point.
    RemoveTagPlugin(PLUGIN_ID);
    RecordingTagData::s_inits = 0;
    RecordingTagData::s_frees = 0;
    RecordingTagData::s_failInit = false;
  }
};

TEST_F(HostPlugins, RegistrationRefusesBadAndTakenIds)
{
  const Int32 count = GetTagPluginCount();
  // A taken id, a null allocator and id 0 are each refused, and the plugin count does not change.
  EXPECT_FALSE(RegisterTagPlugin(PLUGIN_ID, "again", 0, &RecordingTagData::Alloc, "", nullptr, 0));
  EXPECT_FALSE(RegisterTagPlugin(PLUGIN_ID + 1, "no allocator", 0, nullptr, "", nullptr, 0));
  EXPECT_FALSE(RegisterTagPlugin(0, "no id", 0, &RecordingTagData::Alloc, "", nullptr, 0));
  EXPECT_EQ(GetTagPluginCount(), count);
  EXPECT_EQ(*FindDescription(PLUGIN_ID), String("trecording"));
  EXPECT_TRUE(RemoveTagPlugin(PLUGIN_ID));
  EXPECT_EQ(FindDescription(PLUGIN_ID), nullptr);
  EXPECT_FALSE(RemoveTagPlugin(PLUGIN_ID));
}

TEST_F(HostPlugins, PluginTagsForwardToTheirData)
{
  {
    HostPtr<BaseTag> tag(BaseTag::Alloc(PLUGIN_ID));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(RecordingTagData::s_inits, 1);
    EXPECT_EQ(tag->GetNodeData()->GetNode(), tag.get());
    EXPECT_TRUE(tag->IsInstanceOf(PLUGIN_ID));
    EXPECT_TRUE(tag->IsInstanceOf(OTHER_TYPE));
    EXPECT_FALSE(tag->IsInstanceOf(Tpoint));
    EXPECT_FALSE(tag->Message(MSG_UPDATE));
    EXPECT_TRUE(tag->Message(MSG_POINTS_CHANGED));

    ParameterValue value;
    value.SetInt32(42);
    ASSERT_TRUE(tag->WriteParameterValue(ParamId{7, 0}, value));
    ParameterValue read;
    ASSERT_TRUE(tag->ReadParameterValue(ParamId{7, 0}, read));
    EXPECT_EQ(read.GetInt32(), 42);

    FileStream stream;
    ASSERT_TRUE(tag->WriteTagData(stream));
    // The stream is rewound so the second tag reads back the bytes just written.
    stream.Seek(0);
    HostPtr<BaseTag> loaded(BaseTag::Alloc(PLUGIN_ID));
    ASSERT_TRUE(loaded->ReadTagData(stream, tag->GetTagDiskLevel()));
    EXPECT_EQ(static_cast<RecordingTagData*>(loaded->GetNodeData())->_stored, 42);
    EXPECT_EQ(static_cast<RecordingTagData*>(loaded->GetNodeData())->_readLevel, 3);

    HostPtr<BaseTag> clone(static_cast<BaseTag*>(tag->GetClone(COPYFLAGS::NONE)));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<RecordingTagData*>(clone->GetNodeData())->_stored, 42);
  }
  // Every tag allocated in the scope above has been freed once it ends, so frees match inits.
  EXPECT_EQ(RecordingTagData::s_frees, RecordingTagData::s_inits);

  RecordingTagData::s_failInit = true;
  // A failing Init makes allocation return null.
  EXPECT_EQ(BaseTag::Alloc(PLUGIN_ID), nullptr);
}

TEST_F(HostPlugins, IconsAndDescriptions)
{
  ASSERT_TRUE(RegisterIcon(1000980));
  IconData icon;
  ASSERT_TRUE(GetIcon(1000980, &icon));
  // Icons are registered at ICON_SIZE width, and GetIconBitmap returns the same bitmap as GetIcon.
  EXPECT_EQ(icon.w, ICON_SIZE);
  EXPECT_EQ(icon.bmp, GetIconBitmap(1000980));
  EXPECT_NE(icon.bmp, nullptr);
  EXPECT_TRUE(UnregisterIcon(1000980));
  EXPECT_FALSE(GetIcon(1000980, &icon));
  EXPECT_EQ(GetIconBitmap(1000980), nullptr);

  Description description;
  // Loading fails before registration, and an empty name is refused.
  EXPECT_FALSE(description.LoadDescription(1000981));
  EXPECT_FALSE(RegisterDescription(1000981, ""));
  ASSERT_TRUE(RegisterDescription(1000981, "tsomething"));
  EXPECT_TRUE(description.LoadDescription(1000981));
  EXPECT_EQ(description.GetLoadedName(), String("tsomething"));
  EXPECT_TRUE(UnregisterDescription(1000981));
}

} // namespace
