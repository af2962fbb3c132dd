// ZoraderoCommand: the thickening as a modeling command. The command framework hands it command
// data whose input objects are mesh objects made from the host's polygon objects; it thickens each
// with the settings named in the data and leaves their write-back to the framework.
#pragma once

#include "redov/command/commandclass.h"

class ZoraderoCommand : public redov::CommandClassInterface
{
public:
  // Always enabled; data is not looked at.
  redov::COMMANDSTATE GetState(redov::CommandDataInterface* data) const override;
  // Thickens every mesh object of "net.redov.command.context.modeling.inputobjects" in array order
  // with the named settings (offset, keep source, offset polygons, caps, parallel borders, parallel
  // extrude) on the polygon selections the data names, and answers OK. Fails with the null-pointer
  // error for null data and the lookup's error when there is no mesh object array (nothing done);
  // with an illegal-state error "meshObject is nullptr" at a null element, or the first failing
  // engine step's error: the meshes before it are thickened, the failing one may be partly edited
  // (the framework discards the run), the ones after it are untouched.
  redov::Result<redov::COMMANDRESULT> Execute(redov::CommandDataInterface* data) const override;
};
