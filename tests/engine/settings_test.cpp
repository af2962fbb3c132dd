/*
 * Checks the default thickening settings and how a selection index list is read: entries count
 * only up to the first -1, and an empty list stands for the whole mesh.
 */
#include <gtest/gtest.h>

#include "tools/zoradero_settings.h"

using namespace redov;

TEST(ZoraderoSettings, Defaults)
{
  const ZoraderoSettings settings;
  EXPECT_EQ(settings.offset, 25.0);
  EXPECT_EQ(settings.direction, Vector(0.0, 0.0, 0.0));
  EXPECT_TRUE(settings.keepSource);
  EXPECT_TRUE(settings.createOffsetPolygons);
  EXPECT_TRUE(settings.createCaps);
  EXPECT_FALSE(settings.forceParallelBorders);
  EXPECT_FALSE(settings.parallelExtrude);
  EXPECT_FALSE(settings.capSelection);
  EXPECT_EQ(settings.selectionMode, SELECTIONMODES::OFFSET_ONLY);
  // Pins the stored width of the selection mode at four bytes, so a change of its underlying type
  // fails here.
  EXPECT_EQ(sizeof(settings.selectionMode), 4u);
}

TEST(SelectionIndexList, EntriesEndAtTheFirstMinusOne)
{
  struct Case
  {
    const char* name;
    std::initializer_list<Int32> entries;
    Int inEffect;
    Bool wholeMesh;
  };
  // In the third case only 2 and 0 come before the -1, so two entries are in effect; a list
  // holding only -1 selects nothing, unlike the empty list.
  const Case cases[] = {
    {"empty: the whole mesh", {}, 0, true},
    {"starts with -1: nothing", {-1}, 0, false},
    {"entries after -1 are ignored", {2, 0, -1, 3}, 2, false},
    {"no terminator", {2, 4}, 2, false},
  };
  for (const Case& c : cases)
  {
    SelectionIndexList list;
    for (Int32 entry : c.entries)
      ASSERT_TRUE(list.Append(entry).IsOk());
    EXPECT_EQ(GetSelectionIndexCount(list), c.inEffect) << c.name;
    EXPECT_EQ(IsWholeMesh(list), c.wholeMesh) << c.name;
  }
}
