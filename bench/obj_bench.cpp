// OBJ writing and reading of a 1,000,000-triangle mesh with texture coordinates (about 60 MB
// of text), through files as users meet them; reading includes building the host mesh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "host/io/obj.h"

namespace {

constexpr int kNx = 500, kNy = 1000;  // 2 * 500 * 1000 triangles

const Mesh& BigMesh() {
  static Mesh m = [] {
    Mesh g;
    g.setNumVerts((kNx + 1) * (kNy + 1));
    for (int j = 0; j <= kNy; ++j)
      for (int i = 0; i <= kNx; ++i) g.verts[j * (kNx + 1) + i] = Point3(i * 0.37f, j * 0.21f, (i ^ j) * 0.01f);
    g.setNumFaces(2 * kNx * kNy);
    for (int j = 0, f = 0; j < kNy; ++j)
      for (int i = 0; i < kNx; ++i) {
        // Each cell splits along its a–c diagonal into two triangles. The visibility flags hide
        // that shared edge, which is the third edge c–a of the first triangle and the first edge
        // a–c of the second.
        int a = j * (kNx + 1) + i, b = a + 1, c = a + kNx + 2, d = a + kNx + 1;
        g.faces[f].setVerts(a, b, c);
        g.faces[f++].setEdgeVisFlags(1, 1, 0);
        g.faces[f].setVerts(a, c, d);
        g.faces[f++].setEdgeVisFlags(0, 1, 1);
      }
    Matrix3 tm(1);
    g.ApplyUVWMap(MAP_PLANAR, 1, 1, 1, 0, 0, 0, 0, ScaleMatrix({0.01f, 0.01f, 1}));
    return g;
  }();
  return m;
}

std::string Path() { return "/tmp/qmk_obj_bench.obj"; }

// Each iteration writes the same path. After the loop the file's size is read back for the MB
// counter.
void BM_ObjWrite(benchmark::State& state) {
  const Mesh& m = BigMesh();
  std::vector<ObjWriteItem> items = {{"Grid", &m, nullptr, Matrix3(1)}};
  std::string err;
  for (auto _ : state)
    if (!WriteObjFile(Path(), items, &err)) state.SkipWithError(err.c_str());
  std::FILE* f = std::fopen(Path().c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  state.counters["MB"] = double(std::ftell(f)) / 1e6;
  std::fclose(f);
}
BENCHMARK(BM_ObjWrite)->Unit(benchmark::kMillisecond);

void BM_ObjRead(benchmark::State& state) {
  const Mesh& m = BigMesh();
  std::string err;
  // Written once, untimed; each iteration times the file read plus building the host mesh from the
  // first object.
  WriteObjFile(Path(), {{"Grid", &m, nullptr, Matrix3(1)}}, &err);
  for (auto _ : state) {
    ObjData d;
    if (!ReadObjFile(Path(), &d, &err)) state.SkipWithError(err.c_str());
    Mesh out;
    ObjToMesh(d, d.objects[0], &out);
    benchmark::DoNotOptimize(out.numFaces);
  }
  std::remove(Path().c_str());
}
BENCHMARK(BM_ObjRead)->Unit(benchmark::kMillisecond);

}  // namespace
