// The transform under which a node's object-space geometry is written out: the node's
// rotation and scale and the whole object offset, but not the node's own position.
#pragma once
#include "host/scene/inode.h"

namespace qmk {

// p * ExportTM = p * S * Q * R + P: S the object-offset scale (about its own axes), Q the
// object-offset rotation, R the node transform without translation, P the object-offset
// position.
Matrix3 ExportTM(INode* node, TimeValue t);

}  // namespace qmk
