// Tag holding one fixed-size record per point or per polygon, following the object's
// counts through the count-change messages.
#pragma once

#include "veriri/basetag.h"

class VariableTag : public BaseTag
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // True when tags of this type are variable tags.
  static Bool IsVariableType(Int32 type);

  ~VariableTag() override;

  Int32 GetElementCount() const override { return _count; }
  void* GetLowlevelDataAddressW() override { return _data; }
  const void* GetLowlevelDataAddressR() const override { return _data; }
  // Follows MSG_POINTS_CHANGED / MSG_POLYGONS_CHANGED for its element kind.
  Bool Message(Int32 id, void* data = nullptr) override;
  Bool FollowsCountChange(Int32 id) const override;

  // True when the tag's elements are points (false: polygons).
  Bool IsPerPoint() const;
  // Bytes per element.
  Int32 GetElementSize() const;
  // Resizes to count elements keeping the first ones and zero-filling new ones; false when
  // memory runs out or count is negative.
  Bool Resize(Int32 count);
  // Drops the data (a soft selection tag without data); the count stays.
  void DropData();
  // Makes room for count elements, so that a resize up to count needs no memory; the count and
  // the data stay as they are. False when memory runs out (the tag unchanged).
  Bool Reserve(Int32 count);

  // Vertex colour tags: true when one colour per point is stored.
  Bool IsVertexColorPerPoint() const override { return GetType() == Tvertexcolor && _perPoint; }
  // Vertex colour tags: switches between per-point and per-corner storage, converting the
  // values (per corner -> per point takes the last corner written for each point);
  // polygons and point count come from the tag's object. False on failure (see tests'
  // switch) with the tag unchanged.
  Bool SetPerPointMode(Bool perPoint);
  // Vertex colour tags: the colour of point index (per-point storage only).
  Bool SetPointColor(Int32 point, const ColorA32& color);
  // Vertex colour tags: the four corner colours of a polygon (per-corner storage).
  Bool GetPolygonColors(Int32 polygon, VertexColorStruct& colors) const;
  // Vertex colour tags: sets the four corner colours of a polygon (per-corner storage).
  Bool SetPolygonColors(Int32 polygon, const VertexColorStruct& colors);
  // Stored form: whether the data is held, per-point storage, the count, then the records
  // as their scalar values in order (Vectors, Int32 corners or Float32 values).
  Bool WriteTagData(FileStream& stream) const override;
  // Reads the stored form (level 0 only); false with the tag unchanged when it is damaged
  // or memory runs out.
  Bool ReadTagData(FileStream& stream, Int32 level) override;

  // Makes the next SetPerPointMode calls fail (tests).
  static void SetModeSwitchFails(Bool fails);

protected:
  friend class BaseTag;
  VariableTag(Int32 type, Int32 count) : BaseTag(type), _count(count) {}
  Bool CopyDataTo(BaseTag* dest) const override;
  // Remaps the data through a count-change record.
  Bool ApplyChange(const VariableChanged& change);
  // Sets the count to count keeping every element's place: the block grows when it has no room
  // (the elements that stay are not copied) and keeps its room when the count shrinks (none is kept at 0);
  // new elements are zero-filled. False with the tag unchanged when memory runs out.
  Bool ResizeInPlace(Int32 count);
  // Makes block (bytes long, from the platform's allocator, or null) the data, freeing the old one.
  void SetBlock(void* block, std::size_t bytes);

private:
  Int32 _count = 0;
  void* _data = nullptr;
  std::size_t _capacityBytes = 0; // room of _data, at least the count's bytes
  Bool _perPoint = true;
  Bool _dataDropped = false;
};
