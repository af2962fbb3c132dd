// Registration of the custom data tags: for every custom data tag class in the platform's
// registry, a host tag plugin (data object CustomDataTagData) and a mesh-map class made from
// the generic class, plus the two tables through which a tag finds its class again.
// Start-up order: RegisterCustomDataTagDescription, RegisterCustomDataTags,
// InstallCustomDataTagLib (customdatataglib.h), all three run by StartCustomDataTags;
// FreeCustomDataTagRegistrations undoes all (the module's free hook).
#pragma once

#include "customdatatag_tables.h"


// The module start's step for custom data: when the host offers no custom data tag library
// yet, runs the three start-up operations; a failure is written to the diagnostic output and
// answered false (the module goes on without its own custom data tags). True when the host
// already offered the library or all three succeeded.
Bool StartCustomDataTags();
// Registers the base description "tcustomdatabase" under 431000200 with the host.
Bool RegisterCustomDataTagDescription();
// Registers every class of the custom data tag class registry in the registry's order;
// entries that are not custom data tag classes and colliding ids are skipped with a
// diagnostic; the first other error ends the walk.
redov::Result<void> RegisterCustomDataTags();
// Registers one class: mesh-map class, tables, host tag plugin. Already registered: success,
// nothing changes. A failure undoes this call's own steps.
redov::Result<void> RegisterCustomDataTag(const redov::Id& classId,
                                          redov::StrongRef<redov::CustomDataTagClassInterface> dataClass);
// Removes the library, the tag plugins, the mesh-map classes and the description this
// module registered and empties both tables (the module's free hook).
void FreeCustomDataTagRegistrations();
