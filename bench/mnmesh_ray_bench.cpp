// Ray casts onto a polygon mesh: straight-down rays onto a wavy height field of n x n quads,
// as the tile modifier casts them onto a roof. Casting reuses the index built by the first
// cast; building it is measured on its own by moving one vertex before each cast.
#include <benchmark/benchmark.h>

#include <cmath>

#include "host/mesh/mnmesh.h"
#include "host/mesh/mnmesh_extrude.h"

namespace {

MNMesh Terrain(int n) {
  MNMesh m;
  m.VAlloc((n + 1) * (n + 1));
  m.FAlloc(n * n);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      m.NewVert(Point3(i, j, std::sin(i * 0.7f) * std::cos(j * 0.4f)));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = j * (n + 1) + i;
      m.NewQuad(a, a + 1, a + n + 2, a + n + 1);
    }
  m.FillInMesh();
  return m;
}

void Cast(benchmark::State& state) {
  const int n = int(state.range(0));
  MNMesh m = Terrain(n);
  unsigned seed = 1;
  float at;
  Point3 norm;
  int face;
  Tab<float> bary;
  m.IntersectRay(Ray(Point3(0.5f, 0.5f, 10), Point3(0, 0, -1)), at, norm, face, bary);
  int hits = 0;
  for (auto _ : state) {
    seed = seed * 1664525u + 1013904223u;
    float x = float(seed >> 8) / float(1u << 24) * n;
    seed = seed * 1664525u + 1013904223u;
    float y = float(seed >> 8) / float(1u << 24) * n;
    hits += m.IntersectRay(Ray(Point3(x, y, 10), Point3(0, 0, -1)), at, norm, face, bary);
  }
  benchmark::DoNotOptimize(hits);
  state.counters["faces"] = double(n) * n;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Cast)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void CastAfterEdit(benchmark::State& state) {
  const int n = int(state.range(0));
  MNMesh m = Terrain(n);
  float at;
  Point3 norm;
  float z = 0;
  for (auto _ : state) {
    m.P(0).z = (z += 0.001f);  // any change means a fresh index
    benchmark::DoNotOptimize(
        m.IntersectRay(Ray(Point3(n / 2.0f, n / 2.0f, 10), Point3(0, 0, -1)), at, norm));
  }
  state.counters["faces"] = double(n) * n;
}
BENCHMARK(CastAfterEdit)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
