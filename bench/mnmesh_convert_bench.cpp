// Polygon mesh conversion speed on a 1,000,000-triangle grid, and the peak memory of a
// 1,000,000-face quad mesh measured in a child process so nothing else counts towards it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/mesh/mesh.h"
#include "host/mesh/mnmesh.h"
#include "tests/fixtures/meshes.h"

namespace {

const Mesh& MillionTriangles() {
  static const Mesh grid = fixtures::TriGrid(1000, 500);
  return grid;
}

// The quad grid is built in a forked child so the parent's memory does not count; wait4 returns
// the child's peak resident size, which Linux gives in kilobytes.
void QuadMeshPeakMemory(benchmark::State& state) {
  long maxKb = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      const int n = 1000;
      MNMesh m;
      m.VAlloc((n + 1) * (n + 1));
      m.FAlloc(n * n);
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.NewVert(Point3(i, j, 0));
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          int a = j * (n + 1) + i;
          // Counter-clockwise from corner a: with n = 1000 the first quad is 0, 1, 1002, 1001.
          m.NewQuad(a, a + 1, a + n + 2, a + n + 1);
        }
      m.FillInMesh();
      // The child exits with 0 only if the mesh has n x n faces and 2n(n+1) = 2,002,000 edges;
      // _exit skips the exit handlers the child copied from the parent.
      _exit(m.FNum() == n * n && m.ENum() == 2 * n * (n + 1) ? 0 : 1);
    }
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("build failed");
    maxKb = use.ru_maxrss;
  }
  state.counters["max_rss_MB"] = double(maxKb) / 1024.0;
}
BENCHMARK(QuadMeshPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void SetFromTriAndFillIn(benchmark::State& state) {
  const Mesh& grid = MillionTriangles();
  for (auto _ : state) {
    MNMesh m;
    m.SetFromTri(grid);
    m.FillInMesh();
    benchmark::DoNotOptimize(m.ENum());
  }
  state.counters["triangles"] = grid.numFaces;
}
BENCHMARK(SetFromTriAndFillIn)->Unit(benchmark::kMillisecond);

void OutToTri(benchmark::State& state) {
  // The polygon mesh is built once from the triangles, so only the conversion back is timed.
  MNMesh m(MillionTriangles());
  for (auto _ : state) {
    Mesh out;
    m.OutToTri(out);
    benchmark::DoNotOptimize(out.numFaces);
  }
  state.counters["faces"] = m.FNum();
}
BENCHMARK(OutToTri)->Unit(benchmark::kMillisecond);

}  // namespace
