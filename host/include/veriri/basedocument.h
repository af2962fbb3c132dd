// Document: the object tree, active objects, parameter container, modeling options and
// the undo list with snapshots.
#pragma once

#include "redov/core/basearray.h"
#include "veriri/atomarray.h"
#include "veriri/baseobject.h"

class BaseDocument : public BaseList2D
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Type id of documents.
  static constexpr Int32 ID_DOCUMENT = 110059;

  // Allocates an empty document; null when memory runs out.
  static BaseDocument* Alloc();
  // Frees the document with its objects and undo list; clears the caller's pointer.
  static void Free(BaseDocument*& doc);

  ~BaseDocument() override;

  // First top-level object, or null.
  BaseObject* GetFirstObject() const { return _firstObject; }
  // First top-level object, or null (the name the conversion code uses).
  BaseObject* FirstObject() const { return _firstObject; }
  // Inserts a detached object under parent (top level when null) after pred (first when
  // pred is null; pred must be a child of parent).
  void InsertObject(BaseObject* object, BaseObject* parent, BaseObject* pred);
  // Inserts a detached object as the last top-level object.
  void InsertObjectLast(BaseObject* object);
  // The first active object in tree order, or null.
  BaseObject* GetActiveObject() const;
  // Collects the active objects in tree order; with CHILDREN every descendant of an active
  // object is collected too (each object once); type -1 takes any exact type, instanceOf
  // -1 any kind. The array is emptied first; false when memory runs out.
  Bool CollectActiveObjectsOfType(AtomArray* result, GETACTIVEOBJECTFLAGS flags, Int32 type, Int32 instanceOf);

  // Adds an undo entry holding a snapshot of node (an object's snapshot keeps its children
  // for CHANGE only); false for a null node, when memory runs out, or on the failing call
  // set by SetUndoFailAt. The last argument is accepted for callers that pass it and is
  // not used by this host.
  Bool AddUndo(UNDOTYPE type, BaseList2D* node, Bool reserved = false);
  // Restores the newest entry's snapshot onto its node (which keeps marker, place and
  // children: the copy-onto of BaseObject::CopyTo) and drops the entry; false when there
  // is none or the node is gone.
  Bool DoUndo();
  // Number of undo entries.
  Int32 GetUndoCount() const { return static_cast<Int32>(_undo.GetCount()); }
  // Kind of undo entry index, or NONE.
  UNDOTYPE GetUndoType(Int32 index) const;
  // The node of undo entry index, or null.
  BaseList2D* GetUndoNode(Int32 index) const;
  // Test switch: AddUndo call number n from now (1 = the next) answers false (0: never).
  void SetUndoFailAt(Int32 n);

  // The document's mode (Int32 parameter DOCUMENT_MODE, 0 when unset): DOCUMENTMODE_POLYGONS,
  // DOCUMENTMODE_MODEL or another.
  Int32 GetMode() const { return GetDataInstance()->GetInt32(DOCUMENT_MODE); }
  // Sets the document's mode; false when memory runs out.
  Bool SetMode(Int32 mode) { return GetDataInstance()->SetInt32(DOCUMENT_MODE, mode).IsOk(); }

  // The document's modeling options (sub-container 440000119), or null under the switch. The older
  // host generations keep the conversion's debug switches there (MODELINGOPTIONS_DEBUG_*).
  BaseContainer* GetModelingOptions();
  const BaseContainer* GetModelingOptions() const;
  // Test switch: GetModelingOptions answers null.
  void SetModelingOptionsMissing(Bool missing) { _modelingOptionsMissing = missing; }

  BaseList2D* GetClone(COPYFLAGS flags) const override;

private:
  struct UndoEntry
  {
    UNDOTYPE type = UNDOTYPE::NONE;
    NodeLink* node = nullptr;
    BaseList2D* snapshot = nullptr;
  };

  friend class BaseObject;
  BaseDocument() : BaseList2D(ID_DOCUMENT) {}
  void FreeUndo();

  BaseObject* _firstObject = nullptr;
  // The last top-level object, so that appending one costs the same however many there are.
  BaseObject* _lastObject = nullptr;
  redov::BaseArray<UndoEntry> _undo;
  Int32 _undoFailCountdown = 0;
  BaseContainer _modelingOptions{DOCUMENT_MODELINGOPTIONS};
  Bool _modelingOptionsMissing = false;
};
