// Decoding goes through stb_image, which reads 8- and 16-bit sources alike as 16-bit RGBA
// (8-bit values times 257, a missing alpha as 65535). Encoding goes through stb_image_write
// for 8-bit output and through libpng for 16-bit PNG, which stb cannot write. Files are
// read and written whole through memory, so a failed encoding leaves no partial file.
#include "host/bitmap/image_files.h"

#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <csetjmp>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>

namespace {

// The quality the host uses when nobody asks for another.
constexpr int kJpegQuality = 90;

// Rounds a 16-bit value to 8 bits as the inverse of widening by 257: 65535 gives 255 and 32896
// (128 × 257) gives 128, with the +128 rounding to nearest.
std::uint8_t To8(std::uint16_t v) { return std::uint8_t((unsigned(v) + 128u) / 257u); }

// The path is converted to UTF-8 for the narrow stream. A path that cannot be opened gives false,
// which ReadImageFile turns into BMMRES_FILENOTFOUND.
bool ReadFileBytes(const MSTR& path, std::vector<std::uint8_t>& out) {
  std::ifstream f(WideToUtf8(path), std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  // Only a hard stream error fails here; an empty file still succeeds and is rejected by the
  // caller.
  return !f.bad();
}

bool WriteFileBytes(const MSTR& path, const std::vector<std::uint8_t>& bytes) {
  // The file is truncated and replaced, but only after encoding has finished in memory.
  std::ofstream f(WideToUtf8(path), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

// This is the stb_image_write callback; it appends each chunk it is given to the vector passed as
// context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

// This is libpng's write callback; the vector is the io pointer set by png_set_write_fn.
void PngAppend(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// There is nothing to flush, because the bytes are already in memory.
void PngFlush(png_structp) {}

// 16-bit PNG with libpng's classic interface; rows are 16-bit samples in host order, swapped
// to the file's big-endian order by libpng. Only plain data lives across setjmp.
bool EncodePng16(int w, int h, const std::uint16_t* samples, int channels,
                 std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng jumps back here on any later error; the structs are destroyed and false is returned,
  // and the caller then writes no file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, PngAppend, PngFlush);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 16,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_swap(png);
  for (int y = 0; y < h; ++y) {
    // The row stride is w × channels samples, so a 100-wide RGB image advances 300 samples per
    // row.
    const std::uint16_t* row = samples + size_t(y) * size_t(w) * size_t(channels);
    png_write_row(png, reinterpret_cast<png_const_bytep>(row));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// The extension is lower-cased, so "Photo.JPG" is Jpeg; a dot before the last separator, as in
// "dir.v2/file", is not an extension and gives None.
ImageFormat ImageFormatOfName(const MSTR& fileName) {
  size_t dot = fileName.find_last_of(L'.');
  size_t slash = fileName.find_last_of(L"/\\");
  if (dot == MSTR::npos || (slash != MSTR::npos && dot < slash)) return ImageFormat::None;
  MSTR ext = fileName.substr(dot + 1);
  for (auto& c : ext) c = wchar_t(std::towlower(wint_t(c)));
  if (ext == L"png") return ImageFormat::Png;
  if (ext == L"jpg" || ext == L"jpeg") return ImageFormat::Jpeg;
  if (ext == L"bmp") return ImageFormat::Bmp;
  if (ext == L"tga") return ImageFormat::Tga;
  return ImageFormat::None;
}

BMMRES ReadImageFile(const MSTR& path, DecodedImage& out) {
  std::vector<std::uint8_t> bytes;
  if (path.empty() || !ReadFileBytes(path, bytes)) return BMMRES_FILENOTFOUND;
  // stb takes an int length, so files larger than INT32_MAX bytes are refused.
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return BMMRES_INVALIDFORMAT;
  int len = int(bytes.size());
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) return BMMRES_INVALIDFORMAT;
  // The size is checked from the header before decoding, so an oversized image is rejected without
  // allocating its pixels; the limits are the ones SizeAllowed applies.
  if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide ||
      (long long)w * h > kMaxBitmapPixels)
    return BMMRES_BADSIZE;
  // The bit depth is taken from the source, because stbi_load_16 returns 16-bit samples for every
  // input.
  bool sixteen = stbi_is_16_bit_from_memory(bytes.data(), len) != 0;
  int n = 0;
  // The output is forced to four channels, while n still reports the source's channel count, which
  // Load uses for the type and alpha.
  stbi_us* data = stbi_load_16_from_memory(bytes.data(), len, &w, &h, &n, 4);
  if (!data) return BMMRES_INVALIDFORMAT;
  out.width = w;
  out.height = h;
  out.channels = n;
  out.sixteen = sixteen;
  out.pixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = {data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]};
  stbi_image_free(data);
  return BMMRES_SUCCESS;
}

BMMRES WriteImageFile(const MSTR& path, int w, int h, const BMM_Color_64* pixels, bool sixteen,
                      bool alpha) {
  ImageFormat fmt = ImageFormatOfName(path);
  if (fmt == ImageFormat::None) return BMMRES_NODRIVER;
  if (w <= 0 || h <= 0 || !pixels) return BMMRES_BADARG;
  // JPEG and BMP are written without alpha whatever the caller asked for.
  if (fmt != ImageFormat::Png && fmt != ImageFormat::Tga) alpha = false;
  int channels = alpha ? 4 : 3;
  size_t count = size_t(w) * size_t(h);
  std::vector<std::uint8_t> file;
  bool ok;
  // Only PNG gets 16-bit samples; a 16-bit request for any other format is written as 8-bit.
  if (fmt == ImageFormat::Png && sixteen) {
    std::vector<std::uint16_t> samples(count * size_t(channels));
    for (size_t i = 0; i < count; ++i) {
      std::uint16_t* s = &samples[i * size_t(channels)];
      s[0] = pixels[i].r;
      s[1] = pixels[i].g;
      s[2] = pixels[i].b;
      if (alpha) s[3] = pixels[i].a;
    }
    ok = EncodePng16(w, h, samples.data(), channels, &file);
  } else {
    std::vector<std::uint8_t> samples(count * size_t(channels));
    for (size_t i = 0; i < count; ++i) {
      std::uint8_t* s = &samples[i * size_t(channels)];
      s[0] = To8(pixels[i].r);
      s[1] = To8(pixels[i].g);
      s[2] = To8(pixels[i].b);
      if (alpha) s[3] = To8(pixels[i].a);
    }
    switch (fmt) {
      case ImageFormat::Png:
        ok = stbi_write_png_to_func(Append, &file, w, h, channels, samples.data(), w * channels) !=
             0;
        break;
      case ImageFormat::Jpeg:
        ok = stbi_write_jpg_to_func(Append, &file, w, h, channels, samples.data(), kJpegQuality) !=
             0;
        break;
      case ImageFormat::Bmp:
        ok = stbi_write_bmp_to_func(Append, &file, w, h, channels, samples.data()) != 0;
        break;
      default:
        // The default case is TGA, the one format left after None returned early and the three
        // cases above.
        ok = stbi_write_tga_to_func(Append, &file, w, h, channels, samples.data()) != 0;
        break;
    }
  }
  if (!ok) return BMMRES_IOERROR;
  // The file is written only once the whole encoding sits in memory, so a failed encoding leaves
  // any existing file untouched.
  return WriteFileBytes(path, file) ? BMMRES_SUCCESS : BMMRES_IOERROR;
}
