// Shared set-up of the command tests: the command framework and the module's load-time
// registrations initialised around each test, and short helpers for command data.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "redov/command/datadictionary.h"
#include "redov/command/legacycommanddata.h"
#include "redov/core/moduleinit.h"

namespace commandtest
{

inline constexpr const char* MODULE_ID = "net.zidavirav.zoradero";

// Initialises the command framework and the module's records before each test and frees them after.
class CommandTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(redov::InitModule(redov::COMMAND_FRAMEWORK_ID).IsOk());
    ASSERT_TRUE(redov::InitModule(MODULE_ID).IsOk());
  }
  void TearDown() override
  {
    redov::FreeModule(MODULE_ID);
    redov::FreeModule(redov::COMMAND_FRAMEWORK_ID);
  }
};

// A new plain command data object (a data dictionary without record slots).
inline redov::CommandDataRef NewCommandData()
{
  redov::Result<redov::CommandDataRef> data = redov::CreateCommandData(redov::Id(redov::COMMANDDATA_CLASS_ID));
  EXPECT_TRUE(data.IsOk());
  return data.IsOk() ? *data : redov::CommandDataRef();
}

// A new legacy command data object of modeling commands (one record slot, empty).
inline redov::LegacyCommandDataRef NewLegacyData()
{
  redov::Result<redov::LegacyCommandDataRef> data =
    redov::CreateLegacyCommandData(redov::Id(redov::LEGACYCOMMANDDATA_MODELING_CLASS_ID));
  EXPECT_TRUE(data.IsOk());
  return data.IsOk() ? *data : redov::LegacyCommandDataRef();
}

// Stores value under id, failing the test when the store fails.
inline void Store(redov::DataDictionaryObjectInterface& data, const char* id, redov::Data value)
{
  EXPECT_TRUE(data.SetData(redov::Id(id), std::move(value)).IsOk());
}

// The value stored under id as a T; fails the test (and gives T()) when there is none of that type.
template <redov::DataValue T>
T Stored(const redov::DataDictionaryObjectInterface& data, const char* id)
{
  const redov::Result<redov::Data> value = data.GetData(redov::Id(id));
  if (value.IsError() || !value->Is<T>())
  {
    ADD_FAILURE() << "no value of the asked type under " << id;
    return T();
  }
  return *value->Get<T>();
}

// True when nothing is stored under id.
inline bool IsAbsent(const redov::DataDictionaryObjectInterface& data, const char* id)
{
  return data.GetData(redov::Id(id)).IsError();
}

// A counted UInt32 array of numbers.
inline redov::UInt32ArrayRef UInt32s(std::initializer_list<redov::UInt32> numbers)
{
  redov::Result<redov::UInt32ArrayRef> array = redov::NewDataArray(std::data(numbers), redov::Int(numbers.size()));
  EXPECT_TRUE(array.IsOk());
  return array.IsOk() ? *array : redov::UInt32ArrayRef();
}

// The text of an error result, for messages.
template <typename T>
std::string ErrorOf(const redov::Result<T>& result)
{
  return result.IsError() ? result.GetError().ToString() : std::string("(no error)");
}

} // namespace commandtest
