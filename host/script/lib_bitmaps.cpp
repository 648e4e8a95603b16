// Bitmaps for scripts: `bitmap w h color: filename:` makes one, `openBitMap file` reads one,
// `getPixels`/`setPixels` read and write runs of a row as colours, `save b` writes the file
// its filename names. Script colours are 0..255; pixels are 16-bit, so a colour component
// c is stored as c * 257 and read back as stored / 257. A bitmap is freed with its last value.
#include <cmath>

#include "host/bitmap/bitmap.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"

namespace {

using lib::Want;

class BitmapValue : public ScriptObject {
 public:
  BitmapValue(Bitmap* bm, const MSTR& name) : bm_(bm), name_(name) {}
  ~BitmapValue() override { bm_->DeleteThis(); }
  std::string print_form() const override { return "BitMap:" + Narrow(name_); }
  std::string class_name() const override { return "BitMap"; }
  Value get_prop(Interp& ip, const std::string& name) override {
    if (name == "width") return Value::integer(bm_->Width());
    if (name == "height") return Value::integer(bm_->Height());
    if (name == "filename") return Value::string(Narrow(name_));
    return ScriptObject::get_prop(ip, name);
  }
  void set_prop(Interp& ip, const std::string& name, const Value& v) override {
    if (name == "filename") {
      name_ = Wide(v.to_string());
      return;
    }
    ScriptObject::set_prop(ip, name, v);
  }
  Bitmap* bitmap() const { return bm_; }
  const MSTR& name() const { return name_; }

 private:
  Bitmap* bm_;
  MSTR name_;
};

BitmapValue* AsBitmap(const Value& v, const char* fn) {
  auto* b = v.is_object() ? dynamic_cast<BitmapValue*>(v.obj()) : nullptr;
  if (!b) throw TypeError(fn, v, "BitMap");
  return b;
}

std::uint16_t To16(float c) {
  float s = std::round(c * 257.0f);
  return std::uint16_t(std::fmin(std::fmax(s, 0.0f), 65535.0f));
}

BMM_Color_64 ToPixel(const Value& v) {
  if (!v.is_color()) throw ConversionError(v, "Color");
  return {To16(v.v()[0]), To16(v.v()[1]), To16(v.v()[2]), To16(v.v()[3])};
}

Value ToColor(const BMM_Color_64& p) {
  return Value::color(p.r / 257.0f, p.g / 257.0f, p.b / 257.0f, p.a / 257.0f);
}

// bitmap w h color:(color 0 0 0) filename:"": 8-bit channels with alpha when saved.
Value MakeBitmap(Interp&, const CallArgs& a) {
  Want("bitmap", 2, a);
  BitmapInfo bi(Wide(a.key_or("filename", Value::string("")).to_string()));
  bi.SetWidth(a[0].to_int());
  bi.SetHeight(a[1].to_int());
  bi.SetType(BMM_TRUE_32);
  bi.SetFlags(MAP_HAS_ALPHA);
  Bitmap* bm = TheManager->Create(&bi);
  if (!bm)
    throw RuntimeError("bitmap: unusable size " + a[0].print_form() + " x " + a[1].print_form());
  Value keep = Value::object(new BitmapValue(bm, bi.Name()));
  bm->Fill(ToPixel(a.key_or("color", Value::color(0, 0, 0))));
  return keep;
}

Value OpenBitmap(Interp&, const CallArgs& a) {
  Want("openBitMap", 1, a);
  return BitmapFileValue(Wide(a[0].to_string()));
}

// getPixels b [x,y] n: the colours of up to n pixels of row y from column x on.
Value GetPixels(Interp&, const CallArgs& a) {
  Want("getPixels", 3, a);
  Bitmap* bm = AsBitmap(a[0], "getPixels")->bitmap();
  Point2 at = a[1].to_point2();
  int n = a[2].to_int();
  std::vector<BMM_Color_64> buf(size_t(std::max(0, std::min(n, bm->Width()))));
  int got = bm->GetLinearPixels(int(at.x), int(at.y), int(buf.size()), buf.data());
  std::vector<Value> out;
  for (int i = 0; i < got; ++i) out.push_back(ToColor(buf[size_t(i)]));
  return Value::array(std::move(out));
}

Value SetPixels(Interp&, const CallArgs& a) {
  Want("setPixels", 3, a);
  Bitmap* bm = AsBitmap(a[0], "setPixels")->bitmap();
  Point2 at = a[1].to_point2();
  if (!a[2].is_array()) throw TypeError("setPixels", a[2], "Array");
  std::vector<BMM_Color_64> buf;
  for (const Value& c : a[2].arr().items) buf.push_back(ToPixel(c));
  bm->PutPixels(int(at.x), int(at.y), int(buf.size()), buf.data());
  return Value::ok();
}

// save b [filename:f]: the format follows the name's extension; a bitmap read from a 16-bit
// file writes 16-bit PNG.
Value SaveBitmap(Interp& ip, const CallArgs& a) {
  Want("save", 1, a);
  BitmapValue* b = AsBitmap(a[0], "save");
  if (const Value* f = a.key("filename")) b->set_prop(ip, "filename", *f);
  Bitmap* bm = b->bitmap();
  BitmapInfo bi(b->name());
  bi.SetType(bm->Type());
  bi.SetFlags(bm->Flags());
  if (b->name().empty()) throw RuntimeError("save: the bitmap has no filename");
  if (bm->OpenOutput(&bi) != BMMRES_SUCCESS)
    throw RuntimeError("save: no image format for ", Value::string(Narrow(b->name())));
  BMMRES r = bm->Write(&bi, BMM_SINGLEFRAME);
  bm->Close(&bi);
  if (r != BMMRES_SUCCESS)
    throw RuntimeError("save: cannot write ", Value::string(Narrow(b->name())));
  return Value::boolean(true);
}

}  // namespace

Value BitmapFileValue(const MSTR& file) {
  if (file.empty()) return Value();
  BitmapInfo bi(file);
  Bitmap* bm = TheManager->Load(&bi);
  return bm ? Value::object(new BitmapValue(bm, file)) : Value();
}

bool BitmapValueFile(const Value& v, MSTR* file) {
  auto* b = v.is_object() ? dynamic_cast<BitmapValue*>(v.obj()) : nullptr;
  if (b) *file = b->name();
  return b != nullptr;
}

void scenelib::RegisterBitmaps(Interp& ip) {
  ip.DefineFn("bitmap", MakeBitmap);
  ip.DefineFn("openBitMap", OpenBitmap);
  ip.DefineFn("getPixels", GetPixels);
  ip.DefineFn("setPixels", SetPixels);
  ip.DefineFn("save", SaveBitmap);
}
