// Q_Scale on a grid of 1,000 x 999 quads (1,000,000 vertices, one texture channel): the box's
// maximum side moved out with "Preserve UV" on, which keeps the texture on the sliding
// surface, and off for comparison. The grid is copied afresh before each run, untimed.
#include <benchmark/benchmark.h>

#include "dlx/sources/q_scale.h"
#include "tests/fixtures/meshes.h"

namespace {

void Run(benchmark::State& state, bool preserveUv) {
  MNMesh grid = fixtures::QuadGrid(999, 999);  // 1,000 x 1,000 vertices
  grid.InitMap(1);
  ModContext mc(new Matrix3(), new Box3(grid.getBoundingBox()), nullptr);
  QScale s;
  s.max = Point3(1.5f, 1.25f, 1.0f);
  s.preserveUv = preserveUv;
  MNMesh m;
  for (auto _ : state) {
    state.PauseTiming();
    m = grid;
    state.ResumeTiming();
    ScaleMesh(m, s, mc);
    benchmark::DoNotOptimize(m.P(0));
  }
  state.counters["vertices"] = m.VNum();
}

void BM_ScalePreserveUv(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_ScalePreserveUv)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScaleNoUv(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_ScaleNoUv)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
