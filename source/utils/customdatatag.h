// CustomDataTagData: the data object of a custom data tag. It keeps one value of its data
// class per point (VERTEX) or per polygon corner (POLYVERTEX, four entries per polygon, a
// triangle's corner 3 repeating corner 2's point) of its polygon object in a mesh map of the
// class's generic mesh-map class, follows the object's count changes and mode switches, and
// reads and writes its stored form: mode, entry count, class id, then each value as the class
// writes it.
#pragma once

#include "redov/core/blockarray.h"
#include "redov/core/valuearray.h"
#include "redov/mesh/meshmapcontainer.h"
#include "redov/mesh_misc/customdatatagclass.h"
#include "veriri/nodedata.h"
#include "veriri/tagdata.h"

// Storage mode of a custom data tag.
enum class CUSTOMDATATAG_MODE : Int32
{
  VERTEX = 0,
  POLYVERTEX = 1,
};

// Description id of the base description of every custom data tag, and its resource name.
inline constexpr Int32 ID_CUSTOMDATATAG_BASEDESCRIPTION = 431000200;
inline const char* const CUSTOMDATATAG_BASEDESCRIPTION_NAME = "tcustomdatabase";
// Parameter of the tag: true when the tag stores one value per polygon corner.
inline constexpr Int32 CUSTOMDATATAG_PARAM_POLYVERTEX = 1002;

class CustomDataTagData : public TagData
{
public:
  CustomDataTagData() = default;
  ~CustomDataTagData() override;

  // A new empty data object (mode POLYVERTEX, entry count 0, no classes); null when memory runs out.
  static NodeData* Alloc();

  Bool Init(BaseList2D* node) override;
  void Free(BaseList2D* node) override;
  // Reads the stored form; false (tag unchanged) for a damaged, truncated or unknown-class stream.
  Bool Read(BaseList2D* node, FileStream& stream, Int32 level) override;
  // Writes the stored form; false without a data class or an initialised storage.
  Bool Write(const BaseList2D* node, FileStream& stream) const override;
  // Copies mode, class, display object and values onto dest; false (dest unchanged) on failure.
  Bool CopyTo(NodeData* dest, const BaseList2D* sourceNode, BaseList2D* destNode) const override;
  Bool Message(BaseList2D* node, Int32 type, void* data) override;
  // True for the custom data tag base type.
  Bool IsOfType(const BaseList2D* node, Int32 type) const override;
  Bool BuildDescription(BaseList2D* node, Description* description, Int32& flags) override;
  Bool ReadParameter(const BaseList2D* node, const ParamId& id, ParameterValue& value, Int32& flags) const override;
  Bool WriteParameter(BaseList2D* node, const ParamId& id, const ParameterValue& value, Int32& flags) override;
  // Hands drawing to the display object; false when it fails.
  Bool Draw(BaseTag* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh) override;

  // Makes the storage for class classId with elementCount points (mode 0) or polygons (mode
  // 1) and takes the class and its display object; on failure nothing changes.
  redov::Result<void> InitData(BaseList2D* tag, const redov::Id& classId, Int64 elementCount, Int32 mode);
  // Follows a point (perCorner false) or polygon (perCorner true) count change.
  redov::Result<void> ApplyCountChange(const VariableChanged& change, Bool perCorner);
  // Switches the storage mode (any non-zero mode is POLYVERTEX), converting the values.
  redov::Result<void> SetMode(Int32 mode);
  // Per-corner values become per-point values (the mean of each point's corners).
  redov::Result<void> ConvertToVertexMode();
  // Per-point values become per-corner values (each corner its point's value).
  redov::Result<void> ConvertToPolyVertexMode();
  // Drops the values and the class: mode VERTEX, storage not initialised (the display object stays).
  void Reset();
  // Resizes the storage to count points or polygons; on failure the old storage stays.
  redov::Result<void> SetElementCount(Int64 count);
  // Points (VERTEX) or polygons (POLYVERTEX) the storage covers; -1 when not initialised.
  Int64 GetElementCount() const;

  // The storage mode (0 or 1).
  Int32 GetMode() const { return _mode; }
  // The storage with its entry count.
  redov::MeshMapContainer& GetData() { return _data; }
  const redov::MeshMapContainer& GetData() const { return _data; }
  // The data class, or null.
  const redov::StrongRef<redov::CustomDataTagClassInterface>& GetDataClass() const { return _dataClass; }
  // The display object, or null.
  const redov::StrongRef<redov::CustomDataTagDisplayInterface>& GetDisplayClass() const { return _displayClass; }

  // Read address of entry; null when the index is outside the storage or it is not initialised.
  const void* GetEntry(Int64 entry) const;
  // Writable address of entry; null as GetEntry.
  void* GetEntryWritable(Int64 entry);
  // Stores a copy of value (of the class's data type) in entry as a joined value; a null value
  // or an entry outside the storage does nothing.
  void SetEntry(Int64 entry, const void* value);

private:
  // Corner record of a modeling operation (filled only while one runs).
  struct CornerRecord
  {
    const void* firstSource = nullptr;
    Int64 sourceCount = 0;
    Int64 centerIndex = 0;
  };

  // A storage made ready for a class and mode, with the class, its mesh-map class and display
  // object, not yet taken by the tag.
  struct PreparedData
  {
    Int32 mode = 0;
    redov::MeshMapContainer data;
    redov::StrongRef<redov::ClassObject> meshMapClass;
    redov::StrongRef<redov::CustomDataTagClassInterface> dataClass;
    redov::StrongRef<redov::CustomDataTagDisplayInterface> displayClass;
  };

  // Makes the storage of elementCount elements of class classId in mode (0 or 1) and the
  // class's display object (initialised for tag); errors leave the tag untouched.
  static redov::Result<PreparedData> PrepareData(BaseList2D* tag, const redov::Id& classId, Int64 elementCount,
                                                 Int32 mode);
  // Takes prepared as the tag's mode, storage, classes and display object (cannot fail).
  void CommitData(PreparedData&& prepared);
  // A new display object of the class's display class, initialised for tag; null when the
  // class names none or its display class is not registered.
  static redov::Result<redov::StrongRef<redov::CustomDataTagDisplayInterface>>
  MakeDisplayObject(const redov::CustomDataTagClassInterface& dataClass, BaseList2D* tag);
  // The object the tag this data belongs to is attached to, or null.
  BaseObject* GetTagObject() const;
  // The class id registered for the type of the tag this data belongs to; illegal state when none.
  redov::Result<redov::Id> GetRegisteredClassId() const;

  redov::BaseArray<CornerRecord> _cornerRecords;
  redov::BlockArray<Int64, 1024> _sourceCorners;
  redov::StrongRef<redov::ValueArray> _centerValues;
  redov::StrongRef<redov::ValueArray> _sourceValues;
  redov::BaseArray<Vector> _centerPositions;
  Int32 _mode = static_cast<Int32>(CUSTOMDATATAG_MODE::POLYVERTEX);
  redov::MeshMapContainer _data;
  redov::StrongRef<redov::CustomDataTagClassInterface> _dataClass;
  redov::StrongRef<redov::CustomDataTagDisplayInterface> _displayClass;
  // The mesh-map class of _data's map, held as long as the map uses it.
  redov::StrongRef<redov::ClassObject> _meshMapClass;
};
