// Scene object: hierarchy, matrix and tag list.
#pragma once

#include "veriri/basetag.h"
#include "veriri/hierarchyhelp.h"

class BaseDocument;
struct DependenceRecord;

class BaseObject : public BaseList2D
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  // Allocates an object of a type: Opolygon (and Opolygonderived) and Opoint give empty
  // polygon or point objects, every other type a plain object (Onull and the like); null
  // when memory runs out.
  static BaseObject* Alloc(Int32 type);
  // Removes the object from its document or parent, frees it with its children and tags,
  // and clears the caller's pointer; null is fine.
  static void Free(BaseObject*& object);

  ~BaseObject() override;

  // Parent object, or null.
  BaseObject* GetUp() const { return _up; }
  // First child, or null.
  BaseObject* GetDown() const { return _down; }
  // Next sibling, or null.
  BaseObject* GetNext() const { return _next; }
  // Previous sibling, or null.
  BaseObject* GetPred() const { return _pred; }
  // Last child, or null.
  BaseObject* GetDownLast() const { return _downLast; }
  // The document holding the object's tree, or null.
  BaseDocument* GetDocument() const;
  // Inserts the (detached) object as last child of parent.
  void InsertUnderLast(BaseObject* parent);
  // Inserts the (detached) object right after pred, as its sibling.
  void InsertAfter(BaseObject* pred);
  // Detaches the object (with its children) from its parent or document.
  void Remove();

  // The object's matrix (offset and three axes).
  const Matrix& GetMatrix() const { return _matrix; }
  // Sets the object's matrix.
  void SetMatrix(const Matrix& matrix) { _matrix = matrix; }

  // First tag of the walked tag list, or null.
  BaseTag* GetFirstTag() const { return _firstTag; }
  // First tag of the walked tag list, or null (the name the conversion code uses).
  BaseTag* FirstTag() const { return _firstTag; }
  // Last tag of the walked tag list, or null.
  BaseTag* GetLastTag() const { return _lastTag; }
  // Number nr (from 0) of the tags of a type, or null.
  virtual BaseTag* GetTag(Int32 type, Int32 nr = 0) const;
  // Number of tags in the walked tag list.
  Int32 GetTagCount() const;
  // Inserts a detached tag after pred (first when pred is null).
  void InsertTag(BaseTag* tag, BaseTag* pred = nullptr);
  // Appends a detached tag at the end of the tag list.
  void InsertTagLast(BaseTag* tag);
  // Makes a tag of the type with count elements and inserts it after pred (first when pred
  // is null); null when memory runs out.
  BaseTag* CreateDataTag(Int32 type, Int32 count, BaseTag* pred = nullptr);
  // Frees tag number nr (from 0) of a type in the walked list; the object's own point and
  // polygon data stay.
  void KillTag(Int32 type, Int32 nr = 0);

  // The object's plugin-info bits (0 unless a test set them).
  Int32 GetInfo() const { return _info; }
  // Sets the plugin-info bits (tests).
  void SetInfo(Int32 info) { _info = info; }

  // Whether the object is active (selected) in its document.
  Bool GetActive() const { return _active; }
  // Sets whether the object is active.
  void SetActive(Bool active) { _active = active; }

  BaseList2D* GetClone(COPYFLAGS flags) const override;
  // Copies data and tags (clones, in order) onto dest; dest keeps marker, place, children.
  Bool CopyTo(BaseList2D* dest, COPYFLAGS flags) const override;

  // Generators and their evaluation (see veriri/evaluation.h).
  // The output kept from the last build (owned by the object), or null; one cache per object, so
  // hh is accepted and not used.
  BaseObject* GetCache(HierarchyHelp* hh = nullptr) const;
  // True when the output must be built again: there is no cache yet.
  Bool CheckCache(HierarchyHelp* hh) const;
  // True when the dirty count of flags changed since the object's output was last built.
  Bool IsDirty(DIRTYFLAGS flags) const;
  // Starts a new input-dependency record for the build in progress.
  void NewDependenceList();
  // True when the inputs recorded by the last finished build are all still children of this object
  // and unchanged since.
  Bool CompareDependenceList() const;
  // Records the object that clone was made from as an input of the build in progress.
  void AddDependence(HierarchyHelp* hh, BaseObject* clone);
  // Ends the record of the build in progress; it replaces the last finished record.
  void EndDependenceList();
  // With dirty: sets *dirty when child's hierarchy changed since the last finished build (not an
  // input then, or changed since), answers null. Without dirty: a new caller-owned clone of child's
  // hierarchy (ASPOLY: generators give a copy of their cache, other objects copies of themselves,
  // children the same way), remembering the object each clone was made from; null when memory
  // runs out. dirtyFlags names the dirty counts compared (DATA).
  BaseObject* GetHierarchyClone(HierarchyHelp* hh, BaseObject* child, HIERARCHYCLONEFLAGS flags, Bool* dirty,
                                DIRTYFLAGS dirtyFlags);

protected:
  explicit BaseObject(Int32 type) : BaseList2D(type) {}
  // A new object of the same concrete kind without data; null when memory runs out.
  virtual BaseObject* AllocSameKind() const;
  // Copies the kind-specific data (points, polygons, selections) onto dest.
  virtual Bool CopyDataTo(BaseObject* dest) const;
  // Frees every tag of the walked list.
  void FreeTags();
  // Frees the children with their subtrees, every object after its own children and the children
  // in order; a loop rather than recursion, so that a hierarchy of any depth fits the stack.
  void FreeChildren();
  // Copies the walked tags of this object (clones, in order) to the end of dest's list; links
  // of the copies that named this object name dest.
  Bool CopyTagsTo(BaseObject* dest) const;

private:
  friend class BaseDocument;
  friend class BaseTag;
  friend struct EvaluationAccess;
  BaseObject* _up = nullptr;
  BaseObject* _down = nullptr;
  // The last child, so that appending a child costs the same however many there are.
  BaseObject* _downLast = nullptr;
  BaseObject* _next = nullptr;
  BaseObject* _pred = nullptr;
  BaseDocument* _document = nullptr;
  BaseTag* _firstTag = nullptr;
  // The end of the tag list, so that appending a tag costs the same however many there are.
  BaseTag* _lastTag = nullptr;
  Matrix _matrix;
  Int32 _info = 0;
  Bool _active = false;
  BaseObject* _cache = nullptr;
  DependenceRecord* _dependence = nullptr;
};
