// Saving and reloading a scene of 1,000 nodes (boxes, each with a slice modifier), through
// files as the host does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "dlx/sources/q_slice.h"
#include "frame/class_table.h"
#include "host/scene/interface.h"
#include "host/scene/primitives.h"

namespace {

const MSTR kPath = _M("/tmp/qmk_scene_bench.max");

// Each node is a box at x = i with height 1 + i % 7 (node 9 is 3 units tall) and its own slice
// modifier. The scene is reset first so nodes from earlier runs do not count.
void BuildScene(int nodes) {
  ClassDirectory::Get().Register(GetQSliceDesc());
  Interface* ip = GetCOREInterface();
  ip->ResetScene();
  for (int i = 0; i < nodes; ++i) {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, boxObjectClassID));
    box->GetParamBlock(0)->SetValue(box_height, 0, float(1 + i % 7));
    INode* n = ip->CreateObjectNode(box);
    n->SetNodeTM(0, TransMatrix(Point3(float(i), 0.0f, 0.0f)));
    ip->AddModifier(n, new QSlice);
  }
}

// The same scene is saved to the same path in each iteration.
void BM_SaveScene(benchmark::State& state) {
  BuildScene(int(state.range(0)));
  for (auto _ : state) {
    bool ok = GetCOREInterface()->SaveToFile(kPath);
    benchmark::DoNotOptimize(ok);
  }
  GetCOREInterface()->ResetScene();
}
BENCHMARK(BM_SaveScene)->Arg(1000)->Unit(benchmark::kMillisecond);

// Saved once, untimed. Each load is checked to leave exactly range(0) = 1000 nodes, not 1000 more
// each time, and a failed check stops the run with an error.
void BM_LoadScene(benchmark::State& state) {
  BuildScene(int(state.range(0)));
  GetCOREInterface()->SaveToFile(kPath);
  for (auto _ : state) {
    bool ok = GetCOREInterface()->LoadFromFile(kPath);
    if (!ok || int(GetCOREInterface()->AllNodes().size()) != state.range(0)) state.SkipWithError("load failed");
  }
  GetCOREInterface()->ResetScene();
  std::remove(WideToUtf8(kPath).c_str());
}
BENCHMARK(BM_LoadScene)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
