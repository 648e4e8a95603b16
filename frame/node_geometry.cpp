/*
 * Checks whether a picked node is still live in the scene, and copies its evaluated geometry into
 * a new polygon mesh placed in the node's space without translation. Modifiers use it to sample
 * other nodes.
 */
#include "frame/node_geometry.h"

#include "host/scene/interface.h"

namespace qmk {

bool IsNodeUsable(INode* node) {
  if (!node || node->TestAFlag(A_IS_DELETED)) return false;
  // Still hanging under the scene's root, so it is evaluated with the scene.
  INode* root = GetCOREInterface()->GetRootNode();
  // Walks up the parents; a node cut out of the hierarchy ends the walk at null without meeting
  // the root.
  for (INode* n = node; n; n = n->GetParentNode())
    if (n == root) return true;
  return false;
}

PolyObject* GetNodePolyObject(INode* node, TimeValue t, bool geometryOnly) {
  if (!IsNodeUsable(node) || !node->GetObjectRef()) return nullptr;
  Object* obj = node->GetObjectRef()->Eval(t).obj;
  if (!obj) return nullptr;
  if (geometryOnly && obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return nullptr;
  Object* poly = obj->IsSubClassOf(polyObjectClassID)
                     ? obj
                     : (obj->CanConvertToType(polyObjectClassID)
                            ? obj->ConvertToType(t, polyObjectClassID)
                            : nullptr);
  if (!poly) return nullptr;
  auto* out = new PolyObject;
  out->mm = static_cast<PolyObject*>(poly)->mm;
  // A converted object is a temporary made here, so it is freed once its mesh is copied; the
  // evaluated object itself stays with the scene.
  if (poly != obj) poly->DeleteThis();

  Matrix3 tm = node->GetObjectTM(t);
  // Only rotation and scale apply; the offset is added before the transform, so the object-offset
  // pivot is kept.
  tm.NoTrans();
  const Point3 offset = node->GetObjOffsetPos();
  MNMesh& mm = out->mm;
  for (int i = 0; i < mm.VNum(); ++i) mm.P(i) = (mm.P(i) + offset) * tm;
  mm.CollapseDeadStructs();
  return out;
}

}  // namespace qmk
