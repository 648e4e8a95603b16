// Mesh text of a 1,000,000-triangle grid with one map channel, both ways.
#include <benchmark/benchmark.h>

#include "script/mesh_text.h"
#include "tests/fixtures/meshes.h"

namespace {

const Mesh& Million() {  // 1,002,528 triangles on a 10 mm grid, mapped onto the unit square
  static Mesh m = [] {
    Mesh g = fixtures::TriGrid(708, 708);
    for (Point3& v : g.verts) v = v * Point3(10.5f, 10.25f, 1.0f);
    // 7434 and 7257 are the scaled grid's extents, 708 x 10.5 and 708 x 10.25, so the planar map
    // spans exactly 0 to 1.
    g.ApplyUVWMap(MAP_PLANAR, 1, 1, 1, 0, 0, 0, 0, ScaleMatrix(Point3(1 / 7434.0f, 1 / 7257.0f, 1)));
    return g;
  }();
  return m;
}

void BM_MeshToText(benchmark::State& state) {
  const Mesh& m = Million();
  size_t bytes = 0;
  for (auto _ : state) {
    // A new string each iteration, so its allocation is timed; bytes keeps the last size for the
    // MB counter.
    std::string t = qmk::MeshToText(m, Matrix3(), 25.4, true);
    bytes = t.size();
    benchmark::DoNotOptimize(t.data());
  }
  state.counters["faces"] = m.getNumFaces();
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_MeshToText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextToMesh(benchmark::State& state) {
  // The text is made once, untimed; a failed parse stops the benchmark with the parser's message.
  std::string t = qmk::MeshToText(Million(), Matrix3(), 25.4, true);
  for (auto _ : state) {
    Mesh back;
    std::string err;
    if (!qmk::TextToMesh(t, 25.4, back, &err)) state.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(back.numFaces);
  }
  state.counters["MB"] = double(t.size()) / 1e6;
}
BENCHMARK(BM_TextToMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
