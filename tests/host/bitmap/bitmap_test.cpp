// Bitmaps: pixel access, copying with resampling, image files written and read back, and the
// loader of bitmap parameters.
#include "host/bitmap/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "tests/fixtures/images.h"

namespace {

// Bitmaps are released through DeleteThis rather than delete. A null pointer is skipped, so an
// empty BitmapPtr can go out of scope.
struct BitmapDeleter {
  void operator()(Bitmap* b) const {
    if (b) b->DeleteThis();
  }
};
using BitmapPtr = std::unique_ptr<Bitmap, BitmapDeleter>;

// When the caller passes info, the path is written into that object and the load fills it, so the
// caller can check width, height and type afterwards. Otherwise a local BitmapInfo is used and
// then dropped. status may be null.
BitmapPtr Load(const std::string& path, BMMRES* status = nullptr, BitmapInfo* info = nullptr) {
  BitmapInfo local(Utf8ToWide(path));
  BitmapInfo* bi = info ? info : &local;
  if (info) bi->SetName(Utf8ToWide(path).c_str());
  return BitmapPtr(TheManager->Load(bi, status));
}

// At reads a single pixel and fails the test unless exactly one pixel was read.
BMM_Color_64 At(Bitmap* bm, int x, int y) {
  BMM_Color_64 c;
  EXPECT_EQ(bm->GetLinearPixels(x, y, 1, &c), 1);
  return c;
}

bool Same(const BMM_Color_64& a, const BMM_Color_64& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// MaxDiff is the largest absolute channel difference. Channels are 16-bit, so a limit of 12 * 257
// allows about 12 levels of an 8-bit channel.
int MaxDiff(const BMM_Color_64& a, const BMM_Color_64& b) {
  return std::max(
      {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

TEST(Bitmap, CreateGivesZeroPixelsAndRefusesBadSizes) {
  BitmapInfo bi;
  bi.SetWidth(3);
  bi.SetHeight(2);
  BitmapPtr bm(TheManager->Create(&bi));
  ASSERT_TRUE(bm);
  EXPECT_EQ(bm->Type(), BMM_TRUE_64);
  for (const auto& p : bm->Pixels()) EXPECT_TRUE(Same(p, BMM_Color_64()));

  for (auto [w, h] :
       {std::pair{0, 5}, {5, -1}, {kMaxBitmapSide + 1, 1}, {kMaxBitmapSide, kMaxBitmapSide}}) {
    bi.SetWidth(w);
    bi.SetHeight(h);
    EXPECT_EQ(TheManager->Create(&bi), nullptr) << w << "x" << h;
  }
  EXPECT_EQ(TheManager->Create(nullptr), nullptr);
}

TEST(Bitmap, RowAccessStopsAtTheRowEnd) {
  BitmapPtr bm(fixtures::GradientBitmap(4, 3));
  BMM_Color_64 buf[8];
  struct Case {
    int x, y, n, got;
  } cases[] = {{0, 0, 4, 4}, {1, 2, 8, 3},  {3, 1, 1, 1}, {4, 0, 1, 0},
               {0, 3, 1, 0}, {-1, 0, 2, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " n=" << c.n);
    EXPECT_EQ(bm->GetLinearPixels(c.x, c.y, c.n, buf), c.got);
    EXPECT_EQ(bm->PutPixels(c.x, c.y, c.n, buf), c.got);
  }
  EXPECT_EQ(bm->GetLinearPixels(0, 0, 1, nullptr), 0);

  // A written row reads back, and its neighbours keep their values.
  BMM_Color_64 row[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  EXPECT_EQ(bm->PutPixels(2, 1, 2, row), 2);
  EXPECT_TRUE(Same(At(bm.get(), 2, 1), row[0]));
  EXPECT_TRUE(Same(At(bm.get(), 3, 1), row[1]));
  EXPECT_TRUE(Same(At(bm.get(), 1, 1), (BMM_Color_64{257, 257, 514, 254 * 257})));
}

TEST(Bitmap, CopyImageCropsOrResamples) {
  BitmapPtr src(fixtures::GradientBitmap(4, 2));
  BitmapInfo bi;
  bi.SetWidth(6);
  bi.SetHeight(3);
  BitmapPtr dst(TheManager->Create(&bi));
  BMM_Color_64 fill{9, 9, 9, 9};

  // Crop copies the overlap at the top-left of the 4x2 source. Destination pixels outside that
  // overlap take the fill colour.
  ASSERT_TRUE(dst->CopyImage(src.get(), COPY_IMAGE_CROP, fill));
  EXPECT_TRUE(Same(At(dst.get(), 3, 1), At(src.get(), 3, 1)));
  EXPECT_TRUE(Same(At(dst.get(), 4, 0), fill));
  EXPECT_TRUE(Same(At(dst.get(), 0, 2), fill));

  // Nearest pixel: 6 columns over 4 take source columns 0 0 1 2 2 3.
  ASSERT_TRUE(dst->CopyImage(src.get(), COPY_IMAGE_RESIZE_LO_QUALITY, fill));
  // Each destination column x takes source column floor(x * 4 / 6).
  int cols[6] = {0, 0, 1, 2, 2, 3};
  for (int x = 0; x < 6; ++x)
    EXPECT_TRUE(Same(At(dst.get(), x, 2), At(src.get(), cols[x], 1))) << x;

  // A null source, copying a bitmap onto itself, and the unknown mode 7 are all refused.
  EXPECT_FALSE(dst->CopyImage(nullptr, COPY_IMAGE_RESIZE_HI_QUALITY, fill));
  EXPECT_FALSE(dst->CopyImage(dst.get(), COPY_IMAGE_RESIZE_HI_QUALITY, fill));
  EXPECT_FALSE(dst->CopyImage(src.get(), 7, fill));
}

TEST(Bitmap, HighQualityResizeKeepsLevelsAndAveragesDetail) {
  // Up: a flat image stays flat, with its exact 16-bit value (no gamma on the way).
  BitmapInfo bi;
  bi.SetWidth(3);
  bi.SetHeight(2);
  BitmapPtr flat(TheManager->Create(&bi));
  BMM_Color_64 c{12345, 40000, 65535, 777};
  flat->Fill(c);
  bi.SetWidth(17);
  bi.SetHeight(9);
  BitmapPtr up(TheManager->Create(&bi));
  ASSERT_TRUE(up->CopyImage(flat.get(), COPY_IMAGE_RESIZE_HI_QUALITY, BMM_Color_64()));
  for (const auto& p : up->Pixels()) ASSERT_LE(MaxDiff(p, c), 1);

  // Down: a one-pixel checkerboard becomes mid grey.
  bi.SetWidth(16);
  bi.SetHeight(16);
  BitmapPtr board(TheManager->Create(&bi));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // (x + y) % 2 makes alternating black and white pixels. Reducing 16 to 4 averages 4x4 blocks
      // that are half white, which gives about 32768.
      std::uint16_t v = (x + y) % 2 ? 65535 : 0;
      BMM_Color_64 p{v, v, v, 65535};
      board->PutPixels(x, y, 1, &p);
    }
  bi.SetWidth(4);
  bi.SetHeight(4);
  BitmapPtr down(TheManager->Create(&bi));
  ASSERT_TRUE(down->CopyImage(board.get(), COPY_IMAGE_RESIZE_HI_QUALITY, BMM_Color_64()));
  for (const auto& p : down->Pixels()) EXPECT_NEAR(p.r, 32768, 2000);

  // Same size: an exact copy.
  BitmapPtr same(TheManager->Create(&bi));
  BitmapPtr grad(fixtures::GradientBitmap(4, 4, 1001));
  ASSERT_TRUE(same->CopyImage(grad.get(), COPY_IMAGE_RESIZE_HI_QUALITY, BMM_Color_64()));
  EXPECT_TRUE(
      std::equal(same->Pixels().begin(), same->Pixels().end(), grad->Pixels().begin(), Same));
}

TEST(BitmapFiles, LosslessFormatsRoundTrip) {
  struct Case {
    const char* name;
    // Cases: an 8-bit PNG keeps alpha, a 16-bit PNG keeps values that are not multiples of 257,
    // BMP loads as 24-bit and drops alpha, TGA keeps alpha, and an upper-case extension is still
    // recognised.
    int step;  // 257: values an 8-bit file keeps; 251: only 16-bit storage keeps them
    int type;  // written with this info type
    DWORD flags;
    int loadedType;
    bool alphaKept;
  } cases[] = {
      {"rt8.png", 257, BMM_TRUE_32, MAP_HAS_ALPHA, BMM_TRUE_32, true},
      {"rt16.png", 251, BMM_TRUE_64, MAP_HAS_ALPHA, BMM_TRUE_64, true},
      {"rt.bmp", 257, BMM_TRUE_32, MAP_HAS_ALPHA, BMM_TRUE_24, false},
      {"rt.tga", 257, BMM_TRUE_32, MAP_HAS_ALPHA, BMM_TRUE_32, true},
      {"RT.PNG", 257, BMM_TRUE_24, 0, BMM_TRUE_24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapPtr src(fixtures::GradientBitmap(5, 3, c.step));
    std::string path = fixtures::WriteTestImage(src.get(), c.name, c.type, c.flags);
    ASSERT_FALSE(path.empty());
    BitmapInfo bi;
    // Setting 99 first shows whether the load really wrote a status.
    BMMRES st = 99;
    BitmapPtr back = Load(path, &st, &bi);
    ASSERT_TRUE(back);
    EXPECT_EQ(st, BMMRES_SUCCESS);
    EXPECT_EQ(bi.Width(), 5);
    EXPECT_EQ(bi.Height(), 3);
    EXPECT_EQ(bi.Type(), c.loadedType);
    EXPECT_EQ(back->HasAlpha(), c.alphaKept);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        BMM_Color_64 want = At(src.get(), x, y);
        // Where alpha is not stored, the loaded pixels come back fully opaque.
        if (!c.alphaKept) want.a = 65535;
        ASSERT_TRUE(Same(At(back.get(), x, y), want)) << x << "," << y;
      }
  }
}

TEST(BitmapFiles, JpegKeepsColoursApproximatelyAndRowZeroOnTop) {
  BMM_Color_64 red{65535, 0, 0, 65535}, blue{0, 0, 65535, 65535};
  BitmapPtr src(fixtures::TwoBandBitmap(16, 16, red, blue));
  for (const char* name : {"bands.jpg", "bands.jpeg"}) {
    SCOPED_TRACE(name);
    std::string path = fixtures::WriteTestImage(src.get(), name, BMM_TRUE_64, MAP_HAS_ALPHA);
    ASSERT_FALSE(path.empty());
    BitmapInfo bi;
    BitmapPtr back = Load(path, nullptr, &bi);
    ASSERT_TRUE(back);
    // JPEG loads as 24-bit without alpha even though it was written with alpha, and its colours
    // are only approximate. Rows 2 and 13 lie in opposite bands, so red on row 2 shows that row 0
    // was read back at the top.
    EXPECT_EQ(bi.Type(), BMM_TRUE_24);
    EXPECT_FALSE(back->HasAlpha());
    EXPECT_LE(MaxDiff(At(back.get(), 8, 2), red), 12 * 257);
    EXPECT_LE(MaxDiff(At(back.get(), 8, 13), blue), 12 * 257);
  }
}

TEST(BitmapFiles, BadFilesAndOutputsAreRefused) {
  BMMRES st = BMMRES_SUCCESS;
  // A missing file and an empty path both report BMMRES_FILENOTFOUND.
  EXPECT_FALSE(Load(testing::TempDir() + "no_such_image.png", &st));
  EXPECT_EQ(st, BMMRES_FILENOTFOUND);
  EXPECT_FALSE(Load("", &st));
  EXPECT_EQ(st, BMMRES_FILENOTFOUND);

  // Not an image, and an image cut short.
  std::string junk = testing::TempDir() + "junk.png";
  std::ofstream(junk) << "this is not a picture";
  EXPECT_FALSE(Load(junk, &st));
  EXPECT_EQ(st, BMMRES_INVALIDFORMAT);
  BitmapPtr src(fixtures::GradientBitmap(8, 8));
  std::string good = fixtures::WriteTestImage(src.get(), "cut.png");
  ASSERT_FALSE(good.empty());
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The valid PNG is rewritten with only its first half, which makes a truncated image.
  std::ofstream(good, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  EXPECT_FALSE(Load(good, &st));
  EXPECT_EQ(st, BMMRES_INVALIDFORMAT);

  BitmapInfo gif(Utf8ToWide(testing::TempDir() + "x.gif"));
  // GIF output has no driver, and Write without a successful OpenOutput gives BMMRES_NOTOPEN.
  EXPECT_EQ(src->OpenOutput(&gif), BMMRES_NODRIVER);
  EXPECT_EQ(src->Write(&gif), BMMRES_NOTOPEN);
  BitmapInfo png(Utf8ToWide(testing::TempDir() + "never_opened.png"));
  EXPECT_EQ(src->Write(&png), BMMRES_NOTOPEN);
  EXPECT_EQ(src->Close(&png), BMMRES_NOTOPEN);
  BitmapInfo nowhere(_M("/nonexistent/folder/x.png"));
  // Opening output in a folder that does not exist succeeds. The failure shows up only at Write,
  // as an I/O error, and Close still succeeds.
  ASSERT_EQ(src->OpenOutput(&nowhere), BMMRES_SUCCESS);
  EXPECT_EQ(src->Write(&nowhere), BMMRES_IOERROR);
  EXPECT_EQ(src->Close(&nowhere), BMMRES_SUCCESS);
}

TEST(BitmapFiles, BitmapParametersLoadThroughTheManager) {
  BitmapPtr src(fixtures::GradientBitmap(3, 2));
  std::string path = fixtures::WriteTestImage(src.get(), "param.png");
  ASSERT_FALSE(path.empty());
  // Load fills both pb.bm and pb.bi from the file. For a missing file, bm stays null.
  PBBitmap pb{BitmapInfo(Utf8ToWide(path))};
  pb.Load();
  ASSERT_NE(pb.bm, nullptr);
  EXPECT_EQ(pb.bm->Width(), 3);
  EXPECT_EQ(pb.bi.Height(), 2);
  EXPECT_TRUE(Same(At(pb.bm, 2, 1), At(src.get(), 2, 1)));

  PBBitmap missing{BitmapInfo(_M("/nonexistent/none.png"))};
  missing.Load();
  EXPECT_EQ(missing.bm, nullptr);
}

}  // namespace
