// The draw pass over an object's plugin tags.
#include "veriri/basedraw.h"

#include "veriri/baseobject.h"
#include "veriri/basetag.h"
#include "veriri/nodedata.h"

// Only tags backed by TagData are drawn, and each one counts one draw. Every such tag is drawn
// even after an earlier one fails, because Draw is evaluated before drawn; the result is false if
// any Draw returned false.
Bool DrawObjectTags(BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh)
{
  if (!op || !bd || !bh)
    return false;
  Bool drawn = true;
  for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext())
  {
    TagData* data = dynamic_cast<TagData*>(tag->GetNodeData());
    if (!data)
      continue;
    bd->CountDraw();
    drawn = data->Draw(tag, op, bd, bh) && drawn;
  }
  return drawn;
}

Float GetViewDragScale(const BaseDraw* bd, const AtomArray* objects, Bool all, Int32 mode)
{
  (void)objects;
  (void)all;
  (void)mode;
  // The object list, all and mode do not affect the result; without a view, the scale is 1.0.
  return bd ? bd->GetDragScale() : 1.0;
}
