// The identity marker of a host node: 16 bytes, unique and non-zero per live node.
#pragma once

#include "veriri/types.h"

class NodeMarker
{
public:
  // Size in bytes of a regular marker.
  static constexpr Int32 SIZE = 16;

  // The marker's bytes and their count (16 unless a test shortened it).
  void GetMemory(const void*& data, Int32& size) const
  {
    data = _bytes;
    size = _size;
  }
  // Replaces the marker's bytes (size 0 to 16) for tests.
  void Set(const UChar* bytes, Int32 size);
  // Gives the marker fresh unique, non-zero bytes.
  void MakeNew();
  // True when both markers hold the same bytes.
  Bool IsEqual(const NodeMarker& other) const;

private:
  UChar _bytes[SIZE] = {};
  Int32 _size = SIZE;
};
