// Mesh text of a 1,000,000-triangle grid with one map channel, both ways.
#include <benchmark/benchmark.h>

#include "script/mesh_text.h"

namespace {

Mesh Grid(int n) {  // n x n quads, two triangles each, mapped onto the unit square
  Mesh m;
  m.setNumVerts((n + 1) * (n + 1));
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) m.verts[y * (n + 1) + x] = Point3(x * 10.5f, y * 10.25f, 0.0f);
  m.setNumFaces(2 * n * n);
  for (int y = 0, f = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
      m.faces[f].setVerts(a, b, c);
      m.faces[f++].setEdgeVisFlags(1, 1, 0);
      m.faces[f].setVerts(a, c, d);
      m.faces[f++].setEdgeVisFlags(0, 1, 1);
    }
  m.setMapSupport(1);
  for (int i = 0; i < m.getNumVerts(); ++i) m.mapVerts(1)[i] = m.verts[i] / (n * 10.5f);
  return m;
}

const Mesh& Million() {
  static Mesh m = Grid(708);  // 1,002,528 triangles
  return m;
}

void BM_MeshToText(benchmark::State& state) {
  const Mesh& m = Million();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string t = qmk::MeshToText(m, Matrix3(), 25.4, true);
    bytes = t.size();
    benchmark::DoNotOptimize(t.data());
  }
  state.counters["faces"] = m.getNumFaces();
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_MeshToText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextToMesh(benchmark::State& state) {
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
