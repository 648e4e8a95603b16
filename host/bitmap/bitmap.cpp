// Bitmap pixels, copying with resampling, output, and the manager. Filtered resampling is
// stb_image_resize over the four 16-bit channels as independent linear values (no gamma, no
// alpha weighting), so what goes in as stored values comes out as stored values.
#include "host/bitmap/bitmap.h"

#include <stb_image_resize.h>

#include <algorithm>

#include "host/bitmap/image_files.h"

namespace {

// Both sides must be positive and bounded, and the product is taken in 64 bits; even a 32768 ×
// 32768 request (2^30 pixels) is refused by the 2^27 pixel cap.
bool SizeAllowed(int w, int h) {
  return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide &&
         (long long)w * h <= kMaxBitmapPixels;
}

// These are the types with 16-bit channels; Write uses this to choose 16-bit PNG output.
bool SixteenBit(int type) {
  return type == BMM_TRUE_64 || type == BMM_TRUE_48 || type == BMM_GRAY_16;
}
// These storage types have no alpha channel, so Write drops alpha for them even when a flag asks
// for it.
bool LacksAlpha(int type) {
  return type == BMM_TRUE_24 || type == BMM_TRUE_48 || type == BMM_GRAY_8 || type == BMM_GRAY_16;
}

BitmapManager theManager;

// Bitmap parameters load their pixels through the manager; installed when the host library
// is loaded, before any block can hold a bitmap.
struct LoaderInstall {
  LoaderInstall() {
    // Loading through the manager also fills in the info's size, type and alpha flag. Unloading
    // goes through DeleteThis because the destructor is private.
    PBBitmap::loader = [](BitmapInfo& bi) { return TheManager->Load(&bi); };
    PBBitmap::unloader = [](Bitmap* bm) { bm->DeleteThis(); };
  }
} loaderInstall;

}  // namespace

BitmapManager* TheManager = &theManager;

// No size check happens here; Create bounds the size with SizeAllowed, and Load gets sizes already
// bounded by the decoder, before the pixel vector is allocated.
Bitmap::Bitmap(int w, int h, int type, DWORD flags, float gamma)
    : width_(w),
      height_(h),
      type_(type),
      flags_(flags),
      gamma_(gamma),
      pixels_(size_t(w) * size_t(h)) {}

int Bitmap::GetLinearPixels(int x, int y, int n, BMM_Color_64* out) const {
  if (!out || n <= 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Copying stops at the row's end: x = 10 in a 16-wide image with n = 20 copies 6 pixels and
  // returns 6.
  int k = std::min(n, width_ - x);
  std::copy_n(pixels_.begin() + (size_t(y) * size_t(width_) + size_t(x)), k, out);
  return k;
}

int Bitmap::PutPixels(int x, int y, int n, const BMM_Color_64* in) {
  if (!in || n <= 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  int k = std::min(n, width_ - x);
  std::copy_n(in, k, pixels_.begin() + (size_t(y) * size_t(width_) + size_t(x)));
  return k;
}

void Bitmap::Fill(const BMM_Color_64& c) { std::fill(pixels_.begin(), pixels_.end(), c); }

BOOL Bitmap::CopyImage(Bitmap* from, int operation, BMM_Color_64 fill) {
  if (!from || from == this) return FALSE;
  const int sw = from->width_, sh = from->height_;
  switch (operation) {
    case COPY_IMAGE_CROP:
      // Cropping keeps pixel (x, y) wherever the source has one: a 4×4 source copied into 6×6
      // leaves the two extra columns and rows set to fill.
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
          pixels_[size_t(y) * size_t(width_) + size_t(x)] =
              x < sw && y < sh ? from->pixels_[size_t(y) * size_t(sw) + size_t(x)] : fill;
      return TRUE;
    case COPY_IMAGE_RESIZE_LO_QUALITY:
      for (int y = 0; y < height_; ++y) {
        // This picks the nearest pixel by integer scaling: with sh = 100 and height_ = 40, row 39
        // reads source row 39*100/40 = 97; the 64-bit product cannot overflow.
        int fy = int((long long)y * sh / height_);
        for (int x = 0; x < width_; ++x) {
          int fx = int((long long)x * sw / width_);
          pixels_[size_t(y) * size_t(width_) + size_t(x)] =
              from->pixels_[size_t(fy) * size_t(sw) + size_t(fx)];
        }
      }
      return TRUE;
    case COPY_IMAGE_RESIZE_HI_QUALITY:
      // Equal sizes are copied directly and skip the filter.
      if (sw == width_ && sh == height_) {
        pixels_ = from->pixels_;
        return TRUE;
      }
      // Each pixel is handed over as four 16-bit channels, with strides given in bytes; edges are
      // clamped, so border pixels are repeated rather than darkened.
      return stbir_resize_uint16_generic(
                 reinterpret_cast<const stbir_uint16*>(from->pixels_.data()), sw, sh,
                 sw * int(sizeof(BMM_Color_64)), reinterpret_cast<stbir_uint16*>(pixels_.data()),
                 width_, height_, width_ * int(sizeof(BMM_Color_64)), 4, STBIR_ALPHA_CHANNEL_NONE,
                 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr)
                 ? TRUE
                 : FALSE;
    default:
      return FALSE;
  }
}

BMMRES Bitmap::OpenOutput(BitmapInfo* bi) {
  if (!bi) return BMMRES_BADARG;
  MSTR name = bi->Name();
  // Only the extension is checked here; nothing is written until Write.
  if (ImageFormatOfName(name) == ImageFormat::None) return BMMRES_NODRIVER;
  // Opening the same name twice keeps a single entry, so one Close forgets it.
  if (std::find(outputs_.begin(), outputs_.end(), name) == outputs_.end()) outputs_.push_back(name);
  return BMMRES_SUCCESS;
}

BMMRES Bitmap::Write(BitmapInfo* bi, int frame) {
  (void)frame;  // still images only: every frame is the one image
  if (!bi) return BMMRES_BADARG;
  MSTR name = bi->Name();
  if (std::find(outputs_.begin(), outputs_.end(), name) == outputs_.end()) return BMMRES_NOTOPEN;
  // Alpha comes from either the bitmap's or the info's flag and is dropped when the info's type
  // has no alpha: a bitmap with alpha written through a BMM_TRUE_24 info gets three channels.
  bool alpha = ((flags_ | bi->Flags()) & MAP_HAS_ALPHA) != 0 && !LacksAlpha(bi->Type());
  // The info's type, not the bitmap's, decides whether the output is 16-bit.
  return WriteImageFile(name, width_, height_, pixels_.data(), SixteenBit(bi->Type()), alpha);
}

BMMRES Bitmap::Close(BitmapInfo* bi) {
  if (!bi) return BMMRES_BADARG;
  auto it = std::find(outputs_.begin(), outputs_.end(), MSTR(bi->Name()));
  if (it == outputs_.end()) return BMMRES_NOTOPEN;
  outputs_.erase(it);
  return BMMRES_SUCCESS;
}

bool BitmapCanWrite(const MSTR& fileName) {
  return ImageFormatOfName(fileName) != ImageFormat::None;
}

Bitmap* BitmapManager::Load(BitmapInfo* bi, BMMRES* status) {
  BMMRES dummy;
  // The status is optional; when the caller passes null, the results go to a local instead.
  BMMRES& st = status ? *status : dummy;
  if (!bi) {
    st = BMMRES_BADARG;
    return nullptr;
  }
  DecodedImage img;
  st = ReadImageFile(bi->Name(), img);
  if (st != BMMRES_SUCCESS) return nullptr;
  // The channel count is the source's as the decoder reports it (1 grey, 2 grey and alpha, 3 RGB,
  // 4 RGBA), so a 16-bit RGB PNG becomes BMM_TRUE_48.
  bool alpha = img.channels == 2 || img.channels == 4;
  bool grey = img.channels <= 2;
  int type = grey          ? (img.sixteen ? BMM_GRAY_16 : BMM_GRAY_8)
             : img.sixteen ? (alpha ? BMM_TRUE_64 : BMM_TRUE_48)
                           : (alpha ? BMM_TRUE_32 : BMM_TRUE_24);
  bi->SetWidth(img.width);
  bi->SetHeight(img.height);
  bi->SetType(type);
  bi->SetFlags(alpha ? (bi->Flags() | MAP_HAS_ALPHA) : (bi->Flags() & ~MAP_HAS_ALPHA));
  // The bitmap's flags carry only the alpha bit; the info's other flags stay on the info.
  auto* bm = new Bitmap(img.width, img.height, type, alpha ? MAP_HAS_ALPHA : 0, bi->Gamma());
  // The decoded pixels replace the vector the constructor allocated at the same size.
  bm->pixels_ = std::move(img.pixels);
  return bm;
}

Bitmap* BitmapManager::Create(BitmapInfo* bi) {
  if (!bi || !SizeAllowed(bi->Width(), bi->Height())) return nullptr;
  // An info with no type falls back to BMM_TRUE_64.
  int type = bi->Type() == BMM_NO_TYPE ? BMM_TRUE_64 : bi->Type();
  return new Bitmap(bi->Width(), bi->Height(), type, bi->Flags(), bi->Gamma());
}
