// The host's custom data tags, for the tests of a build that carries custom data without a tag
// class of its own (20017): the host then offers the tag plugins and library 431000187, and the
// build's library functions work on data objects the host made. Here the reference build's tag
// class, registration and library are linked into a shared library of their own and act as the
// host's, so that the build under test meets data objects made by code outside itself, whose type
// its own code does not know.
#pragma once

namespace testsupport
{

// Registers, as the host, the custom data tag description, one tag plugin per class registered in
// the custom data tag class registry and the library 431000187; false when a step fails.
__attribute__((visibility("default"))) bool StartHostCustomDataTags();
// Removes everything StartHostCustomDataTags registered.
__attribute__((visibility("default"))) void FreeHostCustomDataTags();

} // namespace testsupport
