// Bitmaps and the bitmap manager. A bitmap is a grid of 16-bit RGBA pixels, row 0 the top
// line of the image; the manager loads image files into bitmaps and creates empty ones, and
// a bitmap writes itself to a file chosen by the name's extension. Pixels are stored as they
// are read: no gamma conversion anywhere (8-bit sources are widened by 257, so 255 becomes
// 65535).
#pragma once
#include <vector>

#include "host/core/color.h"
#include "host/scene/pbbitmap.h"

// Storage types of BitmapInfo::Type. BMM_TRUE_64 has its fixed value; the others are this
// host's own.
constexpr int BMM_NO_TYPE = 0;
constexpr int BMM_GRAY_8 = 1;
constexpr int BMM_GRAY_16 = 2;
constexpr int BMM_TRUE_24 = 3;
constexpr int BMM_TRUE_32 = 4;
constexpr int BMM_TRUE_48 = 5;
constexpr int BMM_TRUE_64 = 6;

// BitmapInfo flags.
constexpr DWORD MAP_HAS_ALPHA = 2;

// Frame argument of Write for still images.
constexpr int BMM_SINGLEFRAME = -2000000;

// CopyImage operations.
constexpr int COPY_IMAGE_CROP = 0;               // top-left aligned, no scaling; the rest filled
constexpr int COPY_IMAGE_RESIZE_LO_QUALITY = 1;  // nearest pixel
constexpr int COPY_IMAGE_RESIZE_HI_QUALITY = 2;  // filtered resampling

// Results of the manager and of output.
using BMMRES = unsigned short;
constexpr BMMRES BMMRES_SUCCESS = 0;
constexpr BMMRES BMMRES_FILENOTFOUND = 1;
constexpr BMMRES BMMRES_INVALIDFORMAT = 2;  // not an image, or a damaged one
constexpr BMMRES BMMRES_IOERROR = 3;
constexpr BMMRES BMMRES_NODRIVER = 4;  // no format for the file name's extension
constexpr BMMRES BMMRES_BADSIZE = 5;   // empty or too large
constexpr BMMRES BMMRES_NOTOPEN = 6;   // Write without OpenOutput
constexpr BMMRES BMMRES_BADARG = 7;

// Refused sizes: a side beyond this, or more pixels than kMaxBitmapPixels (8 bytes each),
// would only exhaust memory.
constexpr int kMaxBitmapSide = 32768;
constexpr long long kMaxBitmapPixels = 1LL << 27;

class Bitmap {
 public:
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Type() const { return type_; }
  DWORD Flags() const { return flags_; }
  bool HasAlpha() const { return (flags_ & MAP_HAS_ALPHA) != 0; }
  float Gamma() const { return gamma_; }

  // Reads up to n pixels of row y from column x on, never past the row's end; returns how
  // many were read (0 for a position outside the image or a null buffer).
  int GetLinearPixels(int x, int y, int n, BMM_Color_64* out) const;
  int GetPixels(int x, int y, int n, BMM_Color_64* out) const {
    return GetLinearPixels(x, y, n, out);
  }
  // Writes up to n pixels into row y from column x on; returns how many were written.
  int PutPixels(int x, int y, int n, const BMM_Color_64* in);
  void Fill(const BMM_Color_64& c);
  // All pixels, row by row from the top.
  const std::vector<BMM_Color_64>& Pixels() const { return pixels_; }

  // Copies the whole of from into this bitmap (an operation of COPY_IMAGE_*): cropping keeps
  // the scale and fills what from does not cover with fill; resizing maps from onto this
  // bitmap's size. False for a null or same source or an unknown operation.
  BOOL CopyImage(Bitmap* from, int operation, BMM_Color_64 fill = BMM_Color_64());

  // Output to files: OpenOutput names a file (its extension picks the format: .png, .jpg,
  // .jpeg, .bmp, .tga), Write encodes the pixels into it, Close forgets it. A PNG is written
  // with 16-bit channels when the info's type has them (BMM_TRUE_64, BMM_TRUE_48,
  // BMM_GRAY_16); alpha is written to PNG and TGA when the bitmap or the info has it and
  // the info's type does not exclude it (BMM_TRUE_24, BMM_TRUE_48, grey).
  BMMRES OpenOutput(BitmapInfo* bi);
  BMMRES Write(BitmapInfo* bi, int frame = BMM_SINGLEFRAME);
  BMMRES Close(BitmapInfo* bi);

  // Closes every output and frees the bitmap.
  void DeleteThis() { delete this; }

 private:
  friend class BitmapManager;
  Bitmap(int w, int h, int type, DWORD flags, float gamma);
  ~Bitmap() = default;

  int width_, height_, type_;
  DWORD flags_;
  float gamma_;
  std::vector<BMM_Color_64> pixels_;
  std::vector<MSTR> outputs_;  // file names opened for output
};

class BitmapManager {
 public:
  // Reads the file named by bi: the format comes from the contents (PNG, JPEG, BMP, TGA and
  // the other formats the decoder knows). Fills in bi's size, type and alpha flag. Null with
  // *status set when the file is missing, not an image or too large.
  Bitmap* Load(BitmapInfo* bi, BMMRES* status = nullptr);
  // A new bitmap of bi's size, type (BMM_TRUE_64 when none) and flags, all pixels zero; null
  // for an empty or too large size.
  Bitmap* Create(BitmapInfo* bi);
};

extern BitmapManager* TheManager;

// True when the file name's extension is one the bitmaps can write.
bool BitmapCanWrite(const MSTR& fileName);
