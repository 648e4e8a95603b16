// Plane slices of large quad grids: one plane across a grid of up to 1,000,000 faces (the
// cost should follow the face count), and 100 parallel planes across a 100,000-face grid.
#include <benchmark/benchmark.h>

#include "host/mesh/mnmesh.h"
#include "tests/fixtures/meshes.h"

namespace {

// Square grids of n x n faces; the plane runs across the middle column of faces.
void BM_SliceOnePlane(benchmark::State& state) {
  const int n = int(state.range(0));
  const MNMesh grid = fixtures::QuadGrid(n, n);
  for (auto _ : state) {
    state.PauseTiming();
    MNMesh m = grid;
    state.ResumeTiming();
    bool ok = m.Slice(Point3(1, 0, 0), n / 2 + 0.5f, 0, false, false);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    m = MNMesh();  // freeing the copy is not part of the slice
    state.ResumeTiming();
  }
  state.SetComplexityN(int64_t(n) * n);
  state.counters["faces"] = double(n) * n;
}
BENCHMARK(BM_SliceOnePlane)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)
    ->Iterations(5);

// 400 x 250 = 100,000 faces; planes across the x axis, one every four columns.
void BM_SliceHundredPlanes(benchmark::State& state) {
  const MNMesh grid = fixtures::QuadGrid(400, 250);
  for (auto _ : state) {
    state.PauseTiming();
    MNMesh m = grid;
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) m.Slice(Point3(1, 0, 0), 4 * i + 1.5f, 0, false, false);
    benchmark::DoNotOptimize(m.FNum());
    state.PauseTiming();
    m = MNMesh();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SliceHundredPlanes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
