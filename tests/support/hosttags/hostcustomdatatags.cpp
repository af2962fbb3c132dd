/*
 * Registers the host's custom data tag description, tags and library in order, stopping at the
 * first failing step, and frees the registrations again.
 */
#include "hostcustomdatatags.h"

#include "utils/customdatatag_registration.h"
#include "utils/customdatataglib.h"

namespace testsupport
{

bool StartHostCustomDataTags()
{
  return RegisterCustomDataTagDescription() && RegisterCustomDataTags().IsOk() && InstallCustomDataTagLib();
}

void FreeHostCustomDataTags() { FreeCustomDataTagRegistrations(); }

} // namespace testsupport
