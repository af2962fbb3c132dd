// TagPositions: an object's tags found by their position in its tag list, and positions by tag.
#pragma once

#include "veriri/baseobject.h"

// Walks an object's tag list on from the tag it found last, so that the records of a conversion
// state, which name their tags in list order, find all of them in one walk of the list instead of
// one walk each; a position or tag before the last one found starts the walk over. The list must
// not change while the walker is used.
class TagPositions
{
public:
  explicit TagPositions(const BaseObject& object) : _object(object), _tag(object.GetFirstTag()) {}

  // The tag at position, or null when the list is shorter (or position is negative).
  BaseTag* GetTagAt(Int32 position)
  {
    if (position < 0)
      return nullptr;
    if (position < _position)
      Restart();
    for (; _tag && _position < position; ++_position)
      _tag = _tag->GetNext();
    return _tag;
  }

  // The position of tag in the list, or -1 when it is not there (or null).
  Int32 GetPosition(const BaseList2D* tag)
  {
    if (!tag)
      return -1;
    // On from the last tag found, then from the start up to it.
    for (Int32 round = 0; round < 2; ++round)
    {
      for (; _tag; _tag = _tag->GetNext(), ++_position)
      {
        if (_tag == tag)
          return _position;
      }
      Restart();
    }
    return -1;
  }

private:
  void Restart()
  {
    _tag = _object.GetFirstTag();
    _position = 0;
  }

  const BaseObject& _object;
  BaseTag* _tag = nullptr;
  Int32 _position = 0;
};
