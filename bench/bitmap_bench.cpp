// The bitmap work of one exported texture: resampling a source image to the texture size,
// rendering a procedural map, and writing the JPEG file; and reading a PNG back.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "host/bitmap/bitmap.h"
#include "host/scene/classdesc.h"
#include "host/scene/materials.h"
#include "host/scene/texmaps.h"

namespace {

// Fills an image with 64 bits per pixel from a fixed-seed linear congruential generator, so every
// run draws the same pixels; each pixel takes three overlapping 16-bit slices of the state and
// full alpha.
Bitmap* Noise(int w, int h) {
  BitmapInfo bi;
  bi.SetWidth(w);
  bi.SetHeight(h);
  bi.SetType(BMM_TRUE_64);
  Bitmap* bm = TheManager->Create(&bi);
  std::uint32_t s = 12345;
  std::vector<BMM_Color_64> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (auto& p : row) {
      s = s * 1664525u + 1013904223u;
      p = {std::uint16_t(s >> 16), std::uint16_t(s >> 8), std::uint16_t(s), 65535};
    }
    bm->PutPixels(0, y, w, row.data());
  }
  return bm;
}

Bitmap* Blank(int w, int h) {
  BitmapInfo bi;
  bi.SetWidth(w);
  bi.SetHeight(h);
  bi.SetType(BMM_TRUE_64);
  return TheManager->Create(&bi);
}

// range(0) is the source side and range(1) the target, so 2048 to 1024 shrinks and 512 to 1024
// enlarges; items count target pixels, 1024 x 1024 = 1,048,576 per iteration.
void BM_ResizeHiQuality(benchmark::State& state) {
  int from = int(state.range(0)), to = int(state.range(1));
  Bitmap* src = Noise(from, from);
  Bitmap* dst = Blank(to, to);
  for (auto _ : state) benchmark::DoNotOptimize(dst->CopyImage(src, COPY_IMAGE_RESIZE_HI_QUALITY));
  state.SetItemsProcessed(state.iterations() * to * to);
  src->DeleteThis();
  dst->DeleteThis();
}
BENCHMARK(BM_ResizeHiQuality)->Args({2048, 1024})->Args({512, 1024})->Unit(benchmark::kMillisecond);

void BM_RenderChecker(benchmark::State& state) {
  int n = int(state.range(0));
  auto* ck = static_cast<Checker*>(CreateInstance(TEXMAP_CLASS_ID, checkerClassID));
  // U scale of 8 at time 0; the other texture settings stay as created.
  ck->GetTheUVGen()->SetUScl(8.0f, 0);
  Bitmap* bm = Blank(n, n);
  for (auto _ : state) ck->RenderBitmap(0, bm);
  state.SetItemsProcessed(state.iterations() * n * n);
  bm->DeleteThis();
  ck->DeleteThis();
}
BENCHMARK(BM_RenderChecker)->Arg(1024)->Unit(benchmark::kMillisecond);

// The output is opened once outside the loop, so each iteration times only Write into the same
// path; the three captures differ only in file name and pixel type.
void BM_WriteFile(benchmark::State& state, const char* name, int type) {
  Bitmap* bm = Noise(1024, 1024);
  std::string path = std::string("/tmp/qmk_bitmap_bench_") + name;
  BitmapInfo bi(Utf8ToWide(path));
  bi.SetType(type);
  bm->OpenOutput(&bi);
  for (auto _ : state) benchmark::DoNotOptimize(bm->Write(&bi));
  bm->Close(&bi);
  std::remove(path.c_str());
  bm->DeleteThis();
}
BENCHMARK_CAPTURE(BM_WriteFile, jpeg, "t.jpg", BMM_TRUE_64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteFile, png8, "t8.png", BMM_TRUE_32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteFile, png16, "t16.png", BMM_TRUE_64)->Unit(benchmark::kMillisecond);

// The PNG is written once before timing. Each iteration then builds fresh info, loads and frees
// the bitmap, and a null load is timed but not freed.
void BM_LoadPng(benchmark::State& state) {
  Bitmap* bm = Noise(1024, 1024);
  std::string path = "/tmp/qmk_bitmap_bench_load.png";
  BitmapInfo out(Utf8ToWide(path));
  out.SetType(BMM_TRUE_32);
  bm->OpenOutput(&out);
  bm->Write(&out);
  bm->Close(&out);
  bm->DeleteThis();
  for (auto _ : state) {
    BitmapInfo bi(Utf8ToWide(path));
    Bitmap* b = TheManager->Load(&bi);
    benchmark::DoNotOptimize(b);
    if (b) b->DeleteThis();
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);

}  // namespace
