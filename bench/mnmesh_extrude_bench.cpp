// Face extrusion on a 500 x 500 quad grid (250,000 faces): every face by itself, and the
// whole grid as one cluster. Copying the input mesh is left out of the timing.
#include <benchmark/benchmark.h>

#include "host/mesh/mnmesh.h"
#include "host/mesh/mnmesh_extrude.h"

namespace {

const MNMesh& FlaggedGrid() {
  static const MNMesh grid = [] {
    const int n = 500;
    MNMesh m;
    m.VAlloc((n + 1) * (n + 1));
    m.FAlloc(n * n);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) m.NewVert(Point3(i, j, 0));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int a = j * (n + 1) + i;
        int f = m.NewQuad(a, a + 1, a + n + 2, a + n + 1);
        m.F(f)->SetFlag(MN_USER);
      }
    m.InitMap(1);
    m.FillInMesh();
    return m;
  }();
  return grid;
}

void ExtrudeEveryFace(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    MNMesh m = FlaggedGrid();
    state.ResumeTiming();
    benchmark::DoNotOptimize(m.ExtrudeFaces(MN_USER));
  }
  state.counters["faces"] = FlaggedGrid().FNum();
}
BENCHMARK(ExtrudeEveryFace)->Unit(benchmark::kMillisecond);

void ExtrudeOneCluster(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    MNMesh m = FlaggedGrid();
    state.ResumeTiming();
    MNFaceClusters c(m, MN_USER);
    benchmark::DoNotOptimize(m.ExtrudeFaceClusters(c));
    MNChamferData mcd;
    m.GetExtrudeDirection(&mcd, MN_USER);
  }
  state.counters["faces"] = FlaggedGrid().FNum();
}
BENCHMARK(ExtrudeOneCluster)->Unit(benchmark::kMillisecond);

}  // namespace
