// Geometry of other scene nodes, as the modifiers that pick nodes need it.
#pragma once
#include "host/scene/inode.h"
#include "host/scene/object.h"

namespace qmk {

// False for a missing or deleted node, or one no longer in the scene.
bool IsNodeUsable(INode* node);
// A new PolyObject holding a copy of the node's evaluated mesh, turned by the node's object
// transform (translation removed) after adding the object-offset position; dead elements
// collapsed. Null for an unusable node, an object that cannot become a polygon mesh, or,
// with geometryOnly, an object that is not geometry. The caller owns the result.
PolyObject* GetNodePolyObject(INode* node, TimeValue t, bool geometryOnly);

}  // namespace qmk
