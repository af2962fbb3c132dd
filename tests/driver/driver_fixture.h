// Driver fixtures: a saved copy of a polygon object to compare with, settings and cache helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redov/mesh/meshobject.h"
#include "support/host/hostfixtures.h"
#include "support/host/objectcopy.h"
#include "support/shell_checker.h"
#include "support/state_cache_fixture.h"
#include "tools/zoradero_settings.h"

namespace drivertest
{

using redov::Int32;

using testsupport::CopyObject;
using testsupport::ObjectCopy;
using testsupport::SelectedIndices;
using testsupport::TagCopy;

// A polygon object with the mesh's vertex positions as points, its triangles and quads as
// polygons (in mesh order) and its n-gons, with their holes, appended as host n-gons.
testsupport::HostPtr<PolygonObject> PolygonObjectFromMesh(const redov::MeshObjectInterface& mesh);

// The shell report of object converted into a mesh again (through a free-standing state).
testsupport::ShellReport ObjectShell(PolygonObject& object);

// Number of MSG_UPDATE messages object received.
Int32 CountUpdates(const BaseList2D& object);

// Settings with the given offset and the defaults otherwise.
ZoraderoSettings SettingsWithOffset(redov::Float64 offset);

// Every driver test starts and ends with an empty conversion-state cache.
using DriverTest = testsupport::EmptyStateCacheTest;

} // namespace drivertest
