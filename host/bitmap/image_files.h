// Image files for the bitmaps: decoding any file the decoder knows into 16-bit RGBA and
// encoding 16-bit RGBA into the format a file name's extension names.
#pragma once
#include <vector>

#include "host/bitmap/bitmap.h"

enum class ImageFormat { None, Png, Jpeg, Bmp, Tga };

// By extension, without letter case; None for anything else.
ImageFormat ImageFormatOfName(const MSTR& fileName);

struct DecodedImage {
  int width = 0, height = 0;
  int channels = 0;                  // in the file: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
  bool sixteen = false;              // 16 bits per channel in the file
  std::vector<BMM_Color_64> pixels;  // row 0 is the top line
};

BMMRES ReadImageFile(const MSTR& path, DecodedImage& out);
// Writes w x h pixels; sixteen asks for 16-bit channels (PNG only; other formats are 8-bit),
// alpha for an alpha channel (PNG and TGA).
BMMRES WriteImageFile(const MSTR& path, int w, int h, const BMM_Color_64* pixels, bool sixteen,
                      bool alpha);
