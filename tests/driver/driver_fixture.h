// Driver fixtures: a saved copy of a polygon object to compare with, settings and cache helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redov/mesh/meshobject.h"
#include "support/host/hostfixtures.h"
#include "support/shell_checker.h"
#include "support/state_cache_fixture.h"
#include "tools/zoradero_settings.h"

namespace drivertest
{

using redov::Int32;

// One tag as it stands: type, element count and data bytes (a selection tag's selected indices).
struct TagCopy
{
  Int32 type = 0;
  Int32 count = 0;
  std::vector<unsigned char> bytes;
  std::vector<Int32> selected;
  bool operator==(const TagCopy&) const = default;
};

// What a polygon object holds that a thickening may change: points, polygons, n-gon count,
// the seven selection sets and the tags in order.
struct ObjectCopy
{
  std::vector<redov::Vector> points;
  std::vector<std::vector<Int32>> polygons;
  Int32 ngonCount = 0;
  std::vector<std::vector<Int32>> sets;
  std::vector<TagCopy> tags;
  bool operator==(const ObjectCopy&) const = default;
};

// A saved copy of object.
ObjectCopy CopyObject(const PolygonObject& object);

// Selected indices of a set, ascending.
std::vector<Int32> SelectedIndices(const BaseSelect& select);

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

// An object to thicken inside its own document.
struct Subject
{
  testsupport::HostPtr<BaseDocument> doc;
  PolygonObject* object = nullptr; // owned by doc
};

// The "all kinds" object (every carried tag kind) as a subject.
Subject AllKinds();

} // namespace drivertest
