// The value of a bitmap parameter: the file it names and, once loaded, its pixels. The
// bitmap layer installs the loader; until then Load leaves bm null.
#pragma once
#include "host/scene/maxtypes.h"

class Bitmap;

class BitmapInfo {
 public:
  BitmapInfo() = default;
  explicit BitmapInfo(const MSTR& name) : name_(name) {}
  const MCHAR* Name() const { return name_.c_str(); }
  void SetName(const MCHAR* n) { name_ = n ? n : _M(""); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { width_ = w; }
  void SetHeight(int h) { height_ = h; }
  int Type() const { return type_; }
  void SetType(int t) { type_ = t; }
  DWORD Flags() const { return flags_; }
  void SetFlags(DWORD f) { flags_ = f; }
  float Gamma() const { return gamma_; }
  void SetCustomGamma(float g) { gamma_ = g; }

 private:
  MSTR name_;
  int width_ = 0, height_ = 0, type_ = 0;
  DWORD flags_ = 0;
  float gamma_ = 1.0f;
};

class PBBitmap {
 public:
  PBBitmap() = default;
  explicit PBBitmap(const BitmapInfo& info) : bi(info) {}
  PBBitmap(const PBBitmap& o) : bi(o.bi) {}
  PBBitmap& operator=(const PBBitmap& o) {
    if (this != &o) { Unload(); bi = o.bi; }
    return *this;
  }
  ~PBBitmap() { Unload(); }

  BitmapInfo bi;
  Bitmap* bm = nullptr;

  // Loads the pixels through the installed loader; bm stays null when that fails.
  void Load() {
    if (!bm && loader) bm = loader(bi);
  }
  void Unload() {
    if (bm && unloader) unloader(bm);
    bm = nullptr;
  }

  // Installed by the bitmap layer.
  static inline Bitmap* (*loader)(BitmapInfo&) = nullptr;
  static inline void (*unloader)(Bitmap*) = nullptr;
};
