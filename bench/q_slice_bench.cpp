// Q_Slice on a box of 20 x 20 x 20 segments (2,400 quads) cut 100 x 100 x 100 (60,000 quads
// out), through the whole stack: the box converted, sliced and cleaned at each evaluation.
#include <benchmark/benchmark.h>

#include "dlx/sources/q_slice.h"
#include "frame/class_table.h"
#include "host/scene/interface.h"
#include "host/scene/primitives.h"

namespace {

INode* SlicedBox(int boxSegs, int cuts) {
  Interface* ip = GetCOREInterface();
  ip->ResetScene();
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, boxObjectClassID));
  IParamBlock2* pb = box->GetParamBlock(0);
  for (ParamID id : {box_length, box_width, box_height}) pb->SetValue(id, 0, 100.0f);
  for (ParamID id : {box_lsegs, box_wsegs, box_hsegs}) pb->SetValue(id, 0, boxSegs);
  INode* node = ip->CreateObjectNode(box);
  auto* slice = new QSlice;
  ip->AddModifier(node, slice);
  for (ParamID id : {qslice_segx, qslice_segy, qslice_segz}) slice->GetParamBlock(0)->SetValue(id, 0, cuts);
  return node;
}

void BM_SliceBoxThroughStack(benchmark::State& state) {
  INode* node = SlicedBox(20, int(state.range(0)));
  int faces = 0;
  for (auto _ : state) {
    Object* o = node->EvalWorldState(0).obj;  // the modifier's validity is NEVER: it reruns
    faces = static_cast<PolyObject*>(o)->GetMesh().FNum();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces_out"] = faces;
  GetCOREInterface()->ResetScene();
}
BENCHMARK(BM_SliceBoxThroughStack)->Arg(100)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
