// The generator's output: its children cloned as polygon objects under a null object, each clone
// thickened with the polygon-selection tags of the object it was made from.
#include "redov/core/assert.h"
#include "tools/zoradero.h"
#include "tools/zoradero_command_delegation.h"
#include "tools/zoradero_generator.h"
#include "veriri/basedocument.h"
#include "zoradero_build.h"

using namespace redov;

namespace
{
// What every thickening of one build shares.
struct BuildContext
{
  BaseDocument* document = nullptr;     // op's document, handed to the driver
  BaseContainer* parameters = nullptr;  // op's parameters, handed to the driver
  BaseDocument* linkDocument = nullptr; // the document the link slots resolve in
  ZoraderoSettings settings;            // this build's own settings
  Int32 linkSlots = 0;
  Bool anyLink = false; // some slot holds a link value
};

// True when op's children, inputs, cache or parameters changed since its last build; a missing
// cache counts as a change.
Bool HasOutputChanged(BaseObject* op, HierarchyHelp* hh)
{
  Bool dirty = false;
  for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
    (void)op->GetHierarchyClone(hh, child, HIERARCHYCLONEFLAGS::ASPOLY, &dirty, DIRTYFLAGS::DATA);
  return dirty || !op->CompareDependenceList() || op->CheckCache(hh) || op->IsDirty(DIRTYFLAGS::DATA) ||
         !op->GetCache(hh);
}

// Thickens clone when it holds polygons, with the selections of source (the object it was copied
// from, or null when it has none), then its children paired with source's children. Below a clone
// that is not a copy of its source (a generator's output) no source is paired.
Result<void> ThickenClones(BaseObject* source, BaseObject* clone, const BuildContext& context)
{
  if (IsZoraderoSourceObject(clone))
  {
    SelectionIndexList selections;
    if (source && source->GetType() == Opolygon)
      RETURN_IF_ERROR(CollectLinkedSelections(*source, *context.parameters, context.linkDocument, selections));
    // A failed build frees the whole output, this clone with it: no copy to put back is needed.
    // Where the build has no driver the modeling command thickens the clone; it reads the
    // parameters itself, with the generator's ids.
    if constexpr (zoradero_build::THIS_BUILD.hasDriver)
      RETURN_IF_ERROR(
        Zoradero(clone, context.document, context.parameters, context.settings, selections, ZORADERO_FAILURE::DISCARD));
    else
      RETURN_IF_ERROR(DelegateToCommand(context.document, context.parameters, clone, selections, false));
  }
  BaseObject* sourceChild = source && source->GetType() == clone->GetType() ? source->GetDown() : nullptr;
  for (BaseObject* cloneChild = clone->GetDown(); cloneChild; cloneChild = cloneChild->GetNext())
  {
    RETURN_IF_ERROR(ThickenClones(sourceChild, cloneChild, context));
    if (sourceChild)
      sourceChild = sourceChild->GetNext();
  }
  return OK;
}

// Clones each child of op under output as polygons, records it as an input and thickens it.
Result<void> CloneAndThickenChildren(BaseObject* op, HierarchyHelp* hh, BaseObject* output, const BuildContext& context)
{
  for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
  {
    BaseObject* clone = op->GetHierarchyClone(hh, child, HIERARCHYCLONEFLAGS::ASPOLY, nullptr, DIRTYFLAGS::DATA);
    if (!clone)
      continue;
    clone->InsertUnderLast(output);
    op->AddDependence(hh, clone);
    RETURN_IF_ERROR(ThickenClones(child, clone, context));
  }
  return OK;
}

// A new null object holding op's thickened children; the null and its clones are freed on failure.
Result<BaseObject*> BuildThickenedOutput(BaseObject* op, HierarchyHelp* hh, const BuildContext& context)
{
  BaseObject* output = BaseObject::Alloc(Onull);
  if (!output)
    return OutOfMemoryError("ZoraderoGenerator: cannot allocate the output null object");
  Result<void> thickened = CloneAndThickenChildren(op, hh, output, context);
  if (thickened.IsError())
  {
    BaseObject::Free(output);
    return thickened.GetError();
  }
  return output;
}

// The answer after a failed build: op's cache (taken for no build context), else a new null object.
BaseObject* FailedBuildOutput(BaseObject* op)
{
  BaseObject* cache = op->GetCache(nullptr);
  return cache ? cache : BaseObject::Alloc(Onull);
}
} // namespace

BaseObject* ZoraderoGenerator::BuildOutput(BaseObject* op, HierarchyHelp* hh)
{
  if (!op)
    return BaseObject::Alloc(Onull);
  BuildContext context;
  context.document = op->GetDocument();
  context.parameters = op->GetDataInstance();
  if (!context.document || !context.parameters)
    return BaseObject::Alloc(Onull);
  if (!op->GetDown())
  {
    op->NewDependenceList();
    op->EndDependenceList();
    return BaseObject::Alloc(Onull);
  }
  op->NewDependenceList();
  if (!HasOutputChanged(op, hh))
    return op->GetCache(hh);
  if constexpr (zoradero_build::THIS_BUILD.hasDriver)
    context.settings = ReadGeneratorSettings(*context.parameters);
  context.linkDocument = hh && hh->GetDocument() ? hh->GetDocument() : context.document;
  Result<BaseObject*> output = BuildThickenedOutput(op, hh, context);
  op->EndDependenceList();
  if (output.IsError())
  {
    WriteDiagnostic(output.GetError().ToString());
    return FailedBuildOutput(op);
  }
  return output.GetValue();
}
