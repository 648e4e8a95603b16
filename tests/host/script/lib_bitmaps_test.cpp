// Bitmap parameters from scripts: a bitmap value or a file name sets them, reading gives the
// image as a bitmap value, and the block loads the pixels the module reads.
#include <gtest/gtest.h>

#include "host/bitmap/bitmap.h"
#include "host/scene/classdesc.h"
#include "host/scene/interface.h"
#include "host/scene/modifier.h"
#include "host/script/interp.h"
#include "host/script/scene_values.h"

namespace {

// ID of the block's only parameter, a bitmap.
enum { kImage };

class PictureDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 1; }
  void* Create(BOOL) override;
  const MCHAR* ClassName() override { return _M("T_Picture"); }
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7E57, 2); }
  const MCHAR* Category() override { return _M("Test"); }
  const MCHAR* InternalName() override { return _M("T_Picture"); }
};
PictureDesc g_desc;

// P_AUTO_CONSTRUCT with g_desc, so the Picture constructor builds this block for each instance.
// The parameter has no default, and a new Picture's image reads as undefined.
ParamBlockDesc2 g_block(0, _M("params"), 0, &g_desc, P_AUTO_CONSTRUCT, 0, 0, 0, 0, nullptr,
                        {ParamDef(kImage, _M("image"), TYPE_BITMAP, 0)});

// A modifier with one bitmap parameter, as a procedural object reading a bump image has.
class Picture : public Modifier {
 public:
  Picture() { g_desc.MakeAutoParamBlocks(this); }
  void ModifyObject(TimeValue, ModContext&, ObjectState*, INode*) override {}
  ChannelMask ChannelsUsed() override { return 0; }
  ChannelMask ChannelsChanged() override { return 0; }
  Class_ID ClassID() override { return g_desc.ClassID(); }
  void GetClassName(MSTR& s) override { s = _M("T_Picture"); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return pb; }
  // The sole reference and the sole parameter block are the same pointer.
  void SetReference(int, RefTargetHandle r) override { pb = static_cast<IParamBlock2*>(r); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pb; }
  IParamBlock2* pb = nullptr;
};

void* PictureDesc::Create(BOOL) { return static_cast<Animatable*>(new Picture); }

// The script round-trips the image four ways: a bitmap value sets it, undefined clears it, a file
// name reloads it, and a number is refused.
TEST(ScriptBitmaps, BitmapParametersTakeBitmapsAndFileNames) {
  ClassDirectory::Get().Register(&g_desc);
  GetCOREInterface()->ResetScene();
  std::string dir = testing::TempDir();
  Interp ip;
  std::string out;
  ip.out = [&](std::string_view s) { out += s; };
  ip.Define("dir", Value::string(dir));
  ip.Run(
      "img = bitmap 3 2 color:(color 0 128 255) filename:(dir + \"param_img.png\")\n"
      "save img\n"
      "p = T_Picture()\n"
      "print p.image\n"
      "p.image = img\n"
      "print #(p.image.width, p.image.height)\n"
      "p.image = undefined\n"
      "print p.image\n"
      "p.image = dir + \"param_img.png\"\n"
      "print (getPixels p.image [2,1] 1)\n"
      "print (try (p.image = 5) catch (getCurrentException()))\n"
      "bt = Bitmaptexture()\n"
      "bt.bitmap = img\n"
      "print (bt.filename == img.filename)\n"
      "print bt.bitmap.width\n",
      "test");
  EXPECT_EQ(out,
            "undefined\n#(3, 2)\nundefined\n#((color 0 128 255))\n"
            "\"-- Unable to convert: 5 to type: BitMap\"\ntrue\n3\n");

  // The module's side: the block's bitmap loads its pixels.
  auto* picture = static_cast<Picture*>(ValueToInstance(ip.Run("p", "test"), "test"));
  PBBitmap* b = picture->pb->GetBitmap(kImage);
  ASSERT_NE(b, nullptr);
  // Load reads the pixels of the file the parameter names. bm is checked only after the load.
  b->Load();
  ASSERT_NE(b->bm, nullptr);
  BMM_Color_64 c;
  ASSERT_EQ(b->bm->GetLinearPixels(2, 1, 1, &c), 1);
  // Pixels come back at 16 bits a channel, so the 8-bit green of 128 is widened to 128 * 257 =
  // 32896.
  EXPECT_EQ(c.g, 128 * 257);
}

}  // namespace
