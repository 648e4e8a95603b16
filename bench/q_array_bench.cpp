// Q_Array at scale: 100 x 100 copies of a 1,000-face box (10,000,000 faces out), timed against
// a memcpy of the same output arrays in the same run ("memcpy_ms" and "ratio"); and 100.5 x 1
// copies, whose fractional cut should cost about one copy more than 100 x 1.
//
// The output mesh is reused from one iteration to the next, as is the memcpy's destination, so
// both run in memory the process already owns: the first touch of fresh memory costs more
// than either (several seconds for 2.4 GB on a small virtual machine) and says nothing about
// the array. "cold_ms" is the first iteration, into fresh memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "dlx/sources/q_array.h"
#include "host/scene/primitives.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A box of 10 x 10 x 20 segments: 1,000 quads with a texture channel, 10 x 10 x 20 units.
MNMesh Element() {
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, boxObjectClassID));
  IParamBlock2* pb = box->GetParamBlock(0);
  pb->SetValue(box_width, 0, 10.0f);
  pb->SetValue(box_length, 0, 10.0f);
  pb->SetValue(box_height, 0, 20.0f);
  pb->SetValue(box_wsegs, 0, 10);
  pb->SetValue(box_lsegs, 0, 10);
  pb->SetValue(box_hsegs, 0, 20);
  auto* poly = static_cast<PolyObject*>(box->ConvertToType(0, polyObjectClassID));
  MNMesh m = poly->GetMesh();
  poly->DeleteThis();
  box->DeleteThis();
  return m;
}

// The output's arrays as plain bytes, the way a memcpy sees them.
std::vector<std::pair<const void*, size_t>> Arrays(const MNMesh& m) {
  std::vector<std::pair<const void*, size_t>> a = {{m.V(0), m.VNum() * sizeof(MNVert)},
                                                   {m.E(0), m.ENum() * sizeof(MNEdge)},
                                                   {m.F(0), m.FNum() * sizeof(MNFace)},
                                                   {&m.VEdges(0), m.VNum() * sizeof(SmallIntVec)},
                                                   {&m.VFaces(0), m.VNum() * sizeof(SmallIntVec)}};
  for (int ch = -NUM_HIDDENMAPS; ch < m.MNum(); ++ch) {
    if (!m.MapLive(ch)) continue;
    a.push_back({m.M(ch)->v.data(), m.M(ch)->v.size() * sizeof(UVVert)});
    a.push_back({m.M(ch)->f.data(), m.M(ch)->f.size() * sizeof(MNMapFace)});
  }
  return a;
}

double Array(MNMesh& out, const MNMesh& in, const ModContext& mc, float numx, float numy) {
  out = in;
  QArray a;
  a.numx = numx;
  a.numy = numy;
  a.gapx = a.gapy = 1.0f;
  auto t0 = Clock::now();
  ArrayMesh(out, a, mc);
  return Ms(t0);
}

double Copy(const MNMesh& out, std::vector<std::vector<char>>& dst) {
  auto arrays = Arrays(out);
  dst.resize(arrays.size());
  for (size_t i = 0; i < arrays.size(); ++i)
    if (dst[i].size() < arrays[i].second) dst[i].resize(arrays[i].second);
  auto t0 = Clock::now();
  for (size_t i = 0; i < arrays.size(); ++i)
    std::memcpy(dst[i].data(), arrays[i].first, arrays[i].second);
  benchmark::DoNotOptimize(dst.data());
  return Ms(t0);
}

void Run(benchmark::State& state, float numx, float numy, bool compare) {
  const MNMesh in = Element();
  ModContext mc(new Matrix3(), new Box3(in.getBoundingBox()), nullptr);
  MNMesh out;
  std::vector<std::vector<char>> dst;
  state.counters["cold_ms"] = Array(out, in, mc, numx, numy);
  if (compare) Copy(out, dst);
  double arrayMs = 0, copyMs = 0;
  for (auto _ : state) {
    double ms = Array(out, in, mc, numx, numy);
    state.SetIterationTime(ms / 1000.0);
    arrayMs += ms;
    if (compare) copyMs += Copy(out, dst);
  }
  state.counters["faces_out"] = out.FNum();
  if (compare) {
    state.counters["memcpy_ms"] = copyMs / double(state.iterations());
    state.counters["ratio"] = arrayMs / copyMs;
  }
}

void BM_Array100x100(benchmark::State& state) { Run(state, 100, 100, true); }
BENCHMARK(BM_Array100x100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

void BM_Array100x1(benchmark::State& state) { Run(state, 100, 1, false); }
BENCHMARK(BM_Array100x1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_Array100p5x1(benchmark::State& state) { Run(state, 100.5f, 1, false); }
BENCHMARK(BM_Array100p5x1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
