// Parameter ids with levels, as descriptions and parameter messages carry them.
#pragma once

#include "veriri/types.h"

class BaseList2D;

// Data type ids of description parameters.
inline constexpr Int32 DTYPE_GROUP = 1;
inline constexpr Int32 DTYPE_BUTTON = 8;
inline constexpr Int32 DTYPE_LONG = 15;
inline constexpr Int32 DTYPE_REAL = 19;
inline constexpr Int32 DTYPE_BOOL = 400006001;
inline constexpr Int32 DTYPE_BASELISTLINK = 133;

// One level of a parameter id: the id, its data type (0: any) and the plugin that made it (0: any).
struct DescLevel
{
  Int32 id = 0;
  Int32 dtype = 0;
  Int32 creator = 0;
};

// A parameter id of up to three levels (the first level names the parameter of the container).
class DescID
{
public:
  DescID() = default;
  explicit DescID(Int32 id) { PushId(DescLevel{id, 0, 0}); }
  explicit DescID(const DescLevel& level) { PushId(level); }

  // Number of levels.
  Int32 GetDepth() const { return _depth; }
  // Level index (0 .. depth - 1); an empty level when out of range.
  DescLevel operator[](Int32 index) const { return index >= 0 && index < _depth ? _levels[index] : DescLevel(); }
  // Appends a level; ignored beyond three levels.
  void PushId(const DescLevel& level)
  {
    if (_depth < MAX_LEVELS)
      _levels[_depth++] = level;
  }
  // True when every level of this id matches the same level of whole (ids equal, data types
  // equal where both are set): whole is this parameter or lies inside it.
  Bool IsPartOf(const DescID& whole) const
  {
    if (_depth > whole._depth)
      return false;
    for (Int32 i = 0; i < _depth; ++i)
    {
      const DescLevel& mine = _levels[i];
      const DescLevel& theirs = whole._levels[i];
      if (mine.id != theirs.id || (mine.dtype != 0 && theirs.dtype != 0 && mine.dtype != theirs.dtype))
        return false;
    }
    return true;
  }

  friend Bool operator==(const DescID& a, const DescID& b)
  {
    if (a._depth != b._depth)
      return false;
    for (Int32 i = 0; i < a._depth; ++i)
      if (a._levels[i].id != b._levels[i].id)
        return false;
    return true;
  }

private:
  static constexpr Int32 MAX_LEVELS = 3;
  DescLevel _levels[MAX_LEVELS];
  Int32 _depth = 0;
};

// Messages a node receives about its parameters.
// A button was pressed; data is a DescriptionCommand.
inline constexpr Int32 MSG_DESCRIPTION_COMMAND = 18;
// The user drags a node onto a parameter; data is a DescriptionCheckDragAndDrop whose result the
// node sets.
inline constexpr Int32 MSG_DESCRIPTION_CHECKDRAGANDDROP = 26;

// Data of MSG_DESCRIPTION_COMMAND.
struct DescriptionCommand
{
  DescID id;
};

// Data of MSG_DESCRIPTION_CHECKDRAGANDDROP.
struct DescriptionCheckDragAndDrop
{
  DescID id;
  BaseList2D* element = nullptr;
  Bool result = false;
};
