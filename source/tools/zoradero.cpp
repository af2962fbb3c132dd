#include "tools/zoradero.h"

using namespace redov;

Result<void> Zoradero(BaseObject*, BaseDocument*, BaseContainer*, const ZoraderoSettings&, const SelectionIndexList&)
{
  return FunctionNotImplementedError("Zoradero");
}
