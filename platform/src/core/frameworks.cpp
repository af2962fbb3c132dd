// Platform frameworks that modules declare as dependencies but whose services this platform does
// not offer separately: declaring them lets such modules load.
#include "redov/core/moduledeclaration.h"

namespace redov
{
namespace
{
FrameworkDeclaration g_assetFramework("net.redov.asset.framework");
FrameworkDeclaration g_graphFramework("net.redov.graph.framework");
FrameworkDeclaration g_imageFramework("net.redov.image.framework");
FrameworkDeclaration g_meshMiscFramework("net.redov.mesh_misc.framework");
FrameworkDeclaration g_miscFramework("net.redov.misc.framework");
FrameworkDeclaration g_nodesFramework("net.redov.nodes.framework");
FrameworkDeclaration g_nodespaceFramework("net.redov.nodespace.framework");
FrameworkDeclaration g_privateGeomFramework("net.redov.private_geom.framework");
} // namespace
} // namespace redov
