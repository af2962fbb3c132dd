// Base of every tag: its type, its place in the object's tag list, its object.
#pragma once

#include "veriri/baselist2d.h"
#include "veriri/tagdata.h"

class BaseObject;
class FileStream;

class BaseTag : public BaseList2D
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Allocates a tag of the type; variable kinds get count elements (0 allowed), a registered
  // tag plugin type gets a plugin tag with its data object; null when memory runs out, count
  // is negative or the plugin's data cannot be made or initialised.
  static BaseTag* Alloc(Int32 type, Int32 count = 0);
  // Removes the tag from its object (if any), frees it and clears the caller's pointer.
  static void Free(BaseTag*& tag);

  ~BaseTag() override;

  // The next tag of the object, or null.
  BaseTag* GetNext() const { return _next; }
  // The previous tag of the object, or null.
  BaseTag* GetPrev() const { return _prev; }
  // The object the tag is attached to, or null.
  BaseObject* GetObject() const { return _object; }
  // Detaches the tag from its object; the caller owns it afterwards.
  void Remove();

  // Number of elements of a variable tag (0 for other tags).
  virtual Int32 GetElementCount() const { return 0; }
  // Address of a variable tag's data for writing, or null (no data, not a variable tag).
  virtual void* GetLowlevelDataAddressW() { return nullptr; }
  // Address of a variable tag's data for reading, or null.
  virtual const void* GetLowlevelDataAddressR() const { return nullptr; }
  // Vertex colour tags: true when one colour per point is stored (false for other tags).
  virtual Bool IsVertexColorPerPoint() const { return false; }
  // True when the tag keeps data per element of the kind that the count-change message id
  // (MSG_POINTS_CHANGED, MSG_POLYGONS_CHANGED) names; such a tag answers it true on success.
  virtual Bool FollowsCountChange(Int32 id) const
  {
    (void)id;
    return false;
  }

  // Typed writable data of a variable tag of type TYPE; null for another type or no data.
  template <Int32 TYPE>
  typename TagElement<TYPE>::Type* WritableData()
  {
    if (GetType() != TYPE)
      return nullptr;
    return static_cast<typename TagElement<TYPE>::Type*>(GetLowlevelDataAddressW());
  }
  // Typed readable data of a variable tag of type TYPE; null for another type or no data.
  template <Int32 TYPE>
  const typename TagElement<TYPE>::Type* ReadableData() const
  {
    if (GetType() != TYPE)
      return nullptr;
    return static_cast<const typename TagElement<TYPE>::Type*>(GetLowlevelDataAddressR());
  }

  // Points the tag's own links that name from at to instead (a copied object's tags then
  // refer to the copy, not to the object they were copied from).
  virtual void RetargetLinks(const BaseList2D* from, BaseList2D* to)
  {
    (void)from;
    (void)to;
  }

  // Reads the kind-specific data that WriteTagData wrote, stored at level (the writer's
  // GetTagDiskLevel); false when the stream is damaged or memory runs out. A tag without
  // data of its own reads nothing and answers true.
  virtual Bool ReadTagData(FileStream& stream, Int32 level);
  // Writes the kind-specific data; false when the stream cannot grow. A tag without data
  // of its own writes nothing and answers true.
  virtual Bool WriteTagData(FileStream& stream) const;
  // Version of the layout WriteTagData writes, stored beside the data and passed back to
  // ReadTagData; 0 unless a kind says otherwise.
  virtual Int32 GetTagDiskLevel() const { return 0; }

  // A deep copy of the tag, not attached; null when memory runs out.
  BaseList2D* GetClone(COPYFLAGS flags) const override;
  // Copies this tag's data onto dest of the same type, keeping dest's marker and place.
  Bool CopyTo(BaseList2D* dest, COPYFLAGS flags) const override;

protected:
  explicit BaseTag(Int32 type) : BaseList2D(type) {}
  // Copies the kind-specific data onto dest (same concrete class); false on failure.
  virtual Bool CopyDataTo(BaseTag* dest) const;

private:
  friend class BaseObject;
  BaseObject* _object = nullptr;
  BaseTag* _prev = nullptr;
  BaseTag* _next = nullptr;
};
