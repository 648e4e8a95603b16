// Materials and maps: what the exporter and the module read of them (classes, colours,
// transparency, sub-materials, the diffuse map, bitmaps, tiling and cropping, rendering),
// undo of sub-material slots, cloning, and scene files holding them.
#include "host/scene/materials.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/bitmap/bitmap.h"
#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/scene/primitives.h"
#include "host/scene/scenefile.h"
#include "host/scene/texmaps.h"
#include "tests/fixtures/images.h"

namespace {

// Lets a unique_ptr free a Bitmap through its own DeleteThis instead of plain delete.
struct BitmapDeleter {
  void operator()(Bitmap* b) const {
    if (b) b->DeleteThis();
  }
};
using BitmapPtr = std::unique_ptr<Bitmap, BitmapDeleter>;

// Keeps a target alive for a test, as a scene or a script would.
class Holder : public ReferenceMaker {
 public:
  // ReplaceReference makes the holder a dependent of t, and the reference system stores the target
  // through SetReference into t_. The destructor drops that reference, so the target is released
  // once nothing else holds it.
  explicit Holder(ReferenceTarget* t) { ReplaceReference(0, t); }
  ~Holder() override { DeleteAllRefsFromMe(); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return t_; }
  void SetReference(int, RefTargetHandle r) override { t_ = r; }

 private:
  ReferenceTarget* t_ = nullptr;
};

// Builds a w × h bitmap of type BMM_TRUE_64, the format whose pixels At and Same read as
// BMM_Color_64. The caller owns it through BitmapPtr.
BitmapPtr NewBitmap(int w, int h) {
  BitmapInfo bi;
  bi.SetWidth(w);
  bi.SetHeight(h);
  bi.SetType(BMM_TRUE_64);
  return BitmapPtr(TheManager->Create(&bi));
}

// Reads a single pixel, because GetLinearPixels is given a count of 1.
BMM_Color_64 At(Bitmap* bm, int x, int y) {
  BMM_Color_64 c;
  bm->GetLinearPixels(x, y, 1, &c);
  return c;
}

// Compares all four channels exactly, with no tolerance, so a rendered pixel must match its source
// to the last bit.
bool Same(const BMM_Color_64& a, const BMM_Color_64& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Resets the scene and clears undo history before each test, so undo counts and node names start
// from nothing. TearDown resets again so no test leaves nodes behind.
class MaterialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ip = GetCOREInterface();
    ip->ResetScene();
    theHold.ClearHistory();
  }
  void TearDown() override { ip->ResetScene(); }
  Interface* ip = nullptr;
};

// Each case is created by superclass and class id through CreateInstance. It must then report the
// same ids and the expected class name. SCOPED_TRACE labels a failure with that name.
TEST_F(MaterialsTest, ClassesHaveTheirFixedIdsAndAreRegistered) {
  struct Case {
    SClass_ID sc;
    Class_ID id;
    const MCHAR* name;
  } cases[] = {{MATERIAL_CLASS_ID, Class_ID(2, 0), _M("Standard")},
               {MATERIAL_CLASS_ID, Class_ID(0x200, 0), _M("Multi/Sub-Object")},
               {MATERIAL_CLASS_ID, Class_ID(0x210, 0), _M("Double Sided")},
               {TEXMAP_CLASS_ID, Class_ID(0x240, 0), _M("Bitmap")},
               {TEXMAP_CLASS_ID, checkerClassID, _M("Checker")},
               {UVGEN_CLASS_ID, stdUVGenClassID, _M("StandardUVGen")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name));
    Animatable* a = CreateInstance(c.sc, c.id);
    ASSERT_NE(a, nullptr);
    // The holder lives only for this loop pass, so each instance is released before the next case
    // is created.
    Holder h(static_cast<ReferenceTarget*>(a));
    EXPECT_EQ(a->SuperClassID(), c.sc);
    EXPECT_EQ(a->ClassID(), c.id);
    EXPECT_EQ(a->ClassName(), c.name);
  }
}

TEST_F(MaterialsTest, StandardMaterialColourOpacityAndDiffuseMap) {
  StdMat* m = NewDefaultStdMat();
  Holder h(m);
  // rfind with position 0 tests for a prefix: a default material's name begins with "Material #".
  EXPECT_EQ(m->GetName().rfind(_M("Material #"), 0), 0u);
  EXPECT_FLOAT_EQ(m->GetXParency(), 0.0f);
  m->SetDiffuse(Color(0.8f, 0.2f, 0.1f), 0);
  // Opacity and transparency are complements. Setting opacity 0.25 reads back as transparency 1 −
  // 0.25 = 0.75, while the parameter block stores 25 (percent).
  m->SetOpacity(0.25f, 0);
  EXPECT_EQ(m->GetDiffuse(), Color(0.8f, 0.2f, 0.1f));
  EXPECT_FLOAT_EQ(m->GetXParency(0, FALSE), 0.75f);
  EXPECT_FLOAT_EQ(m->pblock->GetFloat(std_opacity), 25.0f);  // scripts see percent

  // Slot 1 is the diffuse map, and the block's "diffuseMap" parameter.
  EXPECT_EQ(m->NumSubTexmaps(), STD_NUM_MAPS);
  BitmapTex* tex = NewDefaultBitmapTex();
  // ID_DI is the diffuse slot, index 1. The same map is then visible both through the slot and
  // through the block parameter.
  m->SetSubTexmap(ID_DI, tex);
  EXPECT_EQ(m->GetSubTexmap(1), tex);
  EXPECT_EQ(m->pblock->GetReferenceTarget(m->pblock->FindParam(_M("diffuseMap"))), tex);
  for (int i : {0, 2, 11}) EXPECT_EQ(m->GetSubTexmap(i), nullptr) << i;
  // Both indexes lie outside 0 … STD_NUM_MAPS − 1. They are expected to be ignored, storing
  // nothing and reading back null.
  m->SetSubTexmap(-1, tex);
  m->SetSubTexmap(STD_NUM_MAPS, tex);
  EXPECT_EQ(m->GetSubTexmap(STD_NUM_MAPS), nullptr);
  EXPECT_EQ(m->GetSubTexmapSlotName(1), _M("Diffuse Color"));

  // A material is no map: the block refuses it.
  StdMat* other = NewDefaultStdMat();
  Holder h2(other);
  // The diffuseMap parameter accepts only maps. Handing it a material returns false and leaves the
  // earlier texture in place.
  EXPECT_FALSE(m->pblock->SetValue(m->pblock->FindParam(_M("diffuseMap")), 0,
                                   static_cast<ReferenceTarget*>(other)));
  EXPECT_EQ(m->GetSubTexmap(ID_DI), tex);
}

TEST_F(MaterialsTest, MultiMaterialSlotsMayBeEmptyAndCountChangesUndo) {
  // An empty multi-material starts with zero slots. SetNumSubMtls adds empty slots, and slot 1 is
  // never filled, so it reads null.
  MultiMtl* mm = NewEmptyMultiMtl();
  Holder h(mm);
  EXPECT_TRUE(mm->IsMultiMtl());
  EXPECT_EQ(mm->NumSubMtls(), 0);
  mm->SetNumSubMtls(3);
  StdMat* a = NewDefaultStdMat();
  StdMat* c = NewDefaultStdMat();
  mm->SetSubMtl(0, a);
  mm->SetSubMtl(2, c);
  mm->SetSubMtl(3, a);  // out of range: ignored
  EXPECT_EQ(mm->NumSubMtls(), 3);
  EXPECT_EQ(mm->GetSubMtl(0), a);
  EXPECT_EQ(mm->GetSubMtl(1), nullptr);
  EXPECT_EQ(mm->GetSubMtl(-1), nullptr);
  EXPECT_EQ(mm->GetSubMtl(3), nullptr);
  // The test expects a slot's id to default to one more than its index, so slot 2 has id 3.
  EXPECT_EQ(mm->GetSubMtlID(2), 3);
  a->SetDiffuse(Color(1, 0, 0), 0);
  // A multi-material reports the diffuse of its first non-null sub-material, here slot 0.
  EXPECT_EQ(mm->GetDiffuse(), Color(1, 0, 0));  // the first existing sub-material's

  mm->SetSubMtlSlotName(2, _M("roof"));
  // Shrinking from 3 slots to 1 inside a hold makes one undo step. Undo must bring back the count,
  // both sub-materials and slot 2's name. Material c was held only by slot 2, so only the undo
  // record keeps it alive.
  theHold.Begin();
  mm->SetNumSubMtls(1);
  theHold.Accept(_M("Fewer"));
  EXPECT_EQ(mm->NumSubMtls(), 1);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(mm->NumSubMtls(), 3);
  EXPECT_EQ(mm->GetSubMtl(0), a);
  EXPECT_EQ(mm->GetSubMtl(2), c);  // kept alive by the undo record, and back
  EXPECT_EQ(mm->GetSubMtlSlotName(2), _M("roof"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(mm->NumSubMtls(), 1);
  EXPECT_EQ(mm->GetSubMtl(0), a);

  // The count is clamped into 0 … kMaxSubMtls: a negative count gives 0, and anything larger gives
  // the maximum.
  mm->SetNumSubMtls(-4);
  EXPECT_EQ(mm->NumSubMtls(), 0);
  mm->SetNumSubMtls(kMaxSubMtls + 5);
  EXPECT_EQ(mm->NumSubMtls(), kMaxSubMtls);
}

TEST_F(MaterialsTest, DoubleSidedAnswersForEachSide) {
  // A new double-sided material comes with two distinct standard sub-materials, front at index 0
  // and back at index 1. The BOOL passed to GetDiffuse and GetXParency picks the back side when
  // TRUE.
  auto* ds = static_cast<DoubleSidedMtl*>(CreateInstance(MATERIAL_CLASS_ID, doubleSidedClassID));
  Holder h(ds);
  ASSERT_EQ(ds->NumSubMtls(), 2);
  auto* front = static_cast<StdMat*>(ds->GetSubMtl(0));
  auto* back = static_cast<StdMat*>(ds->GetSubMtl(1));
  ASSERT_TRUE(front && back && front != back);
  front->SetDiffuse(Color(1, 0, 0), 0);
  back->SetDiffuse(Color(0, 0, 1), 0);
  back->SetOpacity(0.5f, 0);
  EXPECT_EQ(ds->GetDiffuse(0, FALSE), Color(1, 0, 0));
  EXPECT_EQ(ds->GetDiffuse(0, TRUE), Color(0, 0, 1));
  EXPECT_FLOAT_EQ(ds->GetXParency(0, TRUE), 0.5f);
  // A side can be emptied, so code that reads a side must check for null.
  ds->SetSubMtl(1, nullptr);
  EXPECT_EQ(ds->GetSubMtl(1), nullptr);  // "exists" is a real question
}

TEST_F(MaterialsTest, BitmapTextureLoadsItsFileAndCarriesTilingAndCrop) {
  BitmapPtr src(fixtures::GradientBitmap(4, 3));
  // Writes a 4 × 3 gradient to an image file; an empty path means the file could not be written.
  std::string path = fixtures::WriteTestImage(src.get(), "tex_a.png");
  ASSERT_FALSE(path.empty());
  BitmapTex* t = NewDefaultBitmapTex();
  Holder h(t);
  // GetBitmap loads from the map name on demand. It is null before a name is set and null again
  // when the named file does not exist.
  EXPECT_EQ(t->GetBitmap(0), nullptr);  // no file yet
  t->SetMapName(Utf8ToWide(path).c_str());
  Bitmap* bm = t->GetBitmap(0);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->Width(), 4);
  // A repeated call returns the same bitmap, so the file is not reloaded while the name is
  // unchanged.
  EXPECT_EQ(t->GetBitmap(0), bm);  // kept while the name stays
  t->SetMapName(_M("/nonexistent/tex.png"));
  EXPECT_EQ(t->GetBitmap(0), nullptr);

  // What the exporter reads: tiling through the generator, crop through block 0.
  UVGen* g = t->GetUVGen();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->GetUScl(0), 1.0f);
  g->SetUScl(2.0f, 0);
  g->SetVScl(3.0f, 0);
  EXPECT_FLOAT_EQ(g->GetUScl(0), 2.0f);
  EXPECT_FLOAT_EQ(g->GetVScl(0), 3.0f);
  IParamBlock2* pb = t->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  pb->SetValue(bmtex_clipu, 0, 0.25f);
  pb->SetValue(bmtex_clipw, 0, 0.5f);
  pb->SetValue(bmtex_apply, 0, 1);
  float crop[4];
  int apply = 0;
  Interval iv = FOREVER;
  // The values are read back by raw ParamID, so the test relies on clipu, clipv, clipw and cliph
  // being ids 0–3 and apply being id 6. The untouched clipv and cliph keep their defaults of 0 and
  // 1.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pb->GetValue(ParamID(i), 0, crop[i], iv));
  ASSERT_TRUE(pb->GetValue(ParamID(6), 0, apply, iv));
  EXPECT_FLOAT_EQ(crop[0], 0.25f);
  EXPECT_FLOAT_EQ(crop[1], 0.0f);
  EXPECT_FLOAT_EQ(crop[2], 0.5f);
  EXPECT_FLOAT_EQ(crop[3], 1.0f);
  EXPECT_EQ(apply, 1);
}

// RenderBitmap samples each output pixel at its centre. Row y = 0 is the top of the texture, near
// v = 1.
TEST_F(MaterialsTest, RenderBitmapSamplesPixelCentresWithTheTopRowAtVOne) {
  // A bitmap texture rendered at its own size gives its own pixels back; cropped to the
  // right half, each pixel of a 2-wide render is a right-half pixel.
  BitmapPtr src(fixtures::GradientBitmap(4, 3));
  std::string path = fixtures::WriteTestImage(src.get(), "tex_b.png");
  ASSERT_FALSE(path.empty());
  BitmapTex* t = NewDefaultBitmapTex();
  Holder h(t);
  t->SetMapName(Utf8ToWide(path).c_str());
  BitmapPtr out = NewBitmap(4, 3);
  // Rendering at the source's own size must reproduce every source pixel exactly.
  t->RenderBitmap(0, out.get());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_TRUE(Same(At(out.get(), x, y), At(src.get(), x, y))) << x << "," << y;
  IParamBlock2* pb = t->GetParamBlock(0);
  pb->SetValue(bmtex_clipu, 0, 0.5f);
  pb->SetValue(bmtex_clipw, 0, 0.5f);
  pb->SetValue(bmtex_apply, 0, 1);
  // With the crop at u 0.5–1, the two pixel centres of a 2-wide render sit at 0.25 and 0.75 of the
  // crop. That is u 0.625 and 0.875 of the source, or source columns 2.5 and 3.5, which fall in
  // pixels 2 and 3. Hence x + 2.
  BitmapPtr half = NewBitmap(2, 3);
  t->RenderBitmap(0, half.get());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_TRUE(Same(At(half.get(), x, y), At(src.get(), x + 2, y))) << x << "," << y;

  // Checker: colour 1 in the bottom-left quarter; tiling 2 makes every pixel of a 4 x 4
  // render alternate.
  auto* ck = static_cast<Checker*>(CreateInstance(TEXMAP_CLASS_ID, checkerClassID));
  Holder hc(ck);
  ck->pblock->SetValue(checker_color1, 0, Point3(1, 0, 0));
  ck->pblock->SetValue(checker_color2, 0, Point3(0, 0, 1));
  BMM_Color_64 red{65535, 0, 0, 65535}, blue{0, 0, 65535, 65535};
  BitmapPtr board = NewBitmap(4, 4);
  // Colour 1 fills the bottom-left quarter of the untiled board. Because the top row is v = 1,
  // pixel (0,3) is red and (3,3) is blue. At the top, (0,0) is blue and (3,0) is red.
  ck->RenderBitmap(0, board.get());
  EXPECT_TRUE(Same(At(board.get(), 0, 3), red));
  EXPECT_TRUE(Same(At(board.get(), 0, 0), blue));
  EXPECT_TRUE(Same(At(board.get(), 3, 0), red));
  EXPECT_TRUE(Same(At(board.get(), 3, 3), blue));
  // Tiling 2 gives a 4 × 4 board of squares, one per pixel. A pixel is red when x + y is odd, for
  // example (0,3) and (1,0).
  ck->GetTheUVGen()->SetUScl(2.0f, 0);
  ck->GetTheUVGen()->SetVScl(2.0f, 0);
  ck->RenderBitmap(0, board.get());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_TRUE(Same(At(board.get(), x, y), (x + y) % 2 ? red : blue)) << x << "," << y;

  // An enabled sub-map takes its square's place.
  BitmapTex* sub = NewDefaultBitmapTex();
  sub->SetMapName(Utf8ToWide(path).c_str());
  // Slot 0 is the map for colour 1's squares. The test expects the checker's reference to keep sub
  // alive, since no Holder holds it.
  ck->SetSubTexmap(0, sub);
  EXPECT_EQ(ck->GetSubTexmap(0), sub);
  ck->RenderBitmap(0, board.get());
  // (0,0) is a colour-2 square and stays blue. (1,0) was red and now shows the gradient instead.
  EXPECT_TRUE(Same(At(board.get(), 0, 0), blue));
  EXPECT_FALSE(Same(At(board.get(), 1, 0), red));
  // A sub-map deleted from under the checker leaves its colour again.
  sub->DeleteMe();
  EXPECT_EQ(ck->GetSubTexmap(0), nullptr);
  ck->RenderBitmap(0, board.get());
  EXPECT_TRUE(Same(At(board.get(), 1, 0), red));
}

// The multi-material holds the same material in slots 0 and 2. CloneRefHierarchy must clone that
// material once and point both cloned slots at the one copy. The empty slot stays empty, and the
// diffuse map gets its own copy.
TEST_F(MaterialsTest, CloneCopiesTheWholeTreeOnce) {
  MultiMtl* mm = NewEmptyMultiMtl();
  Holder h(mm);
  mm->SetNumSubMtls(3);
  StdMat* a = NewDefaultStdMat();
  a->SetName(_M("brick"));
  a->SetSubTexmap(ID_DI, NewDefaultBitmapTex());
  mm->SetSubMtl(0, a);
  mm->SetSubMtl(2, a);  // the same material in two slots
  auto* c = static_cast<MultiMtl*>(CloneRefHierarchy(mm));
  ASSERT_NE(c, nullptr);
  // The clone comes back with no holder, so one is added to release it at the end.
  Holder hc(c);
  ASSERT_EQ(c->NumSubMtls(), 3);
  Mtl* ca = c->GetSubMtl(0);
  ASSERT_NE(ca, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_EQ(ca->GetName(), _M("brick"));
  EXPECT_EQ(c->GetSubMtl(1), nullptr);
  EXPECT_EQ(c->GetSubMtl(2), ca);
  ASSERT_NE(ca->GetSubTexmap(ID_DI), nullptr);
  EXPECT_NE(ca->GetSubTexmap(ID_DI), a->GetSubTexmap(ID_DI));
}

// The multi-material is held only by nodes A and B, not by a Holder, so the scene keeps it alive.
// The map name points to a file that does not exist; only the name is checked after loading, never
// the bitmap.
TEST_F(MaterialsTest, SceneFilesKeepMaterialsMapsAndTheirSharing) {
  MultiMtl* mm = NewEmptyMultiMtl();
  mm->SetName(_M("house"));
  mm->SetNumSubMtls(3);
  mm->SetSubMtlSlotName(0, _M("walls"));
  mm->SetSubMtlID(2, 7);
  StdMat* wall = NewDefaultStdMat();
  wall->SetName(_M("wall"));
  wall->SetDiffuse(Color(0.5f, 0.25f, 0.125f), 0);
  wall->SetOpacity(0.4f, 0);
  BitmapTex* tex = NewDefaultBitmapTex();
  tex->SetName(_M("bricks"));
  tex->SetMapName(_M("bricks.jpg"));
  tex->GetUVGen()->SetUScl(2.0f, 0);
  tex->GetUVGen()->SetVScl(3.0f, 0);
  tex->GetParamBlock(0)->SetValue(bmtex_cliph, 0, 0.5f);
  tex->GetParamBlock(0)->SetValue(bmtex_apply, 0, 1);
  wall->SetSubTexmap(ID_DI, tex);
  mm->SetSubMtl(0, wall);
  auto* ds = static_cast<DoubleSidedMtl*>(CreateInstance(MATERIAL_CLASS_ID, doubleSidedClassID));
  auto* ck = static_cast<Checker*>(CreateInstance(TEXMAP_CLASS_ID, checkerClassID));
  ck->pblock->SetValue(checker_color1, 0, Point3(0, 1, 0));
  static_cast<StdMat*>(ds->GetSubMtl(1))->SetSubTexmap(ID_DI, ck);
  mm->SetSubMtl(2, ds);

  Object* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, boxObjectClassID));
  INode* a = ip->CreateObjectNode(box);
  a->SetName(_M("A"));
  a->SetMtl(mm);
  Object* box2 = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, boxObjectClassID));
  INode* b = ip->CreateObjectNode(box2);
  b->SetName(_M("B"));
  b->SetMtl(mm);
  INode* plain = ip->CreateObjectNode(
      static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, boxObjectClassID)));
  plain->SetName(_M("Plain"));

  std::vector<std::uint8_t> bytes;
  MSTR err;
  ASSERT_TRUE(SaveSceneBytes(ip, bytes, &err)) << WideToUtf8(err);
  // Resetting between save and load ensures that everything read afterwards comes from the bytes.
  ip->ResetScene();
  ASSERT_TRUE(LoadSceneBytes(ip, bytes, &err)) << WideToUtf8(err);

  INode* la = ip->GetINodeByName(_M("A"));
  INode* lb = ip->GetINodeByName(_M("B"));
  ASSERT_TRUE(la && lb);
  EXPECT_EQ(ip->GetINodeByName(_M("Plain"))->GetMtl(), nullptr);
  Mtl* m = la->GetMtl();
  ASSERT_NE(m, nullptr);
  // Two nodes that shared one material before saving must still share a single loaded material.
  EXPECT_EQ(lb->GetMtl(), m);  // still one material
  ASSERT_EQ(m->ClassID(), multiMtlClassID);
  auto* lm = static_cast<MultiMtl*>(m);
  EXPECT_EQ(lm->GetName(), _M("house"));
  ASSERT_EQ(lm->NumSubMtls(), 3);
  EXPECT_EQ(lm->GetSubMtlSlotName(0), _M("walls"));
  EXPECT_EQ(lm->GetSubMtlID(2), 7);
  EXPECT_EQ(lm->GetSubMtl(1), nullptr);

  Mtl* lw = lm->GetSubMtl(0);
  ASSERT_TRUE(lw && lw->ClassID() == stdMtlClassID);
  EXPECT_EQ(lw->GetName(), _M("wall"));
  EXPECT_EQ(lw->GetDiffuse(), Color(0.5f, 0.25f, 0.125f));
  // Opacity 0.4 was saved, so transparency reads 1 − 0.4 = 0.6.
  EXPECT_FLOAT_EQ(lw->GetXParency(), 0.6f);
  Texmap* lt = lw->GetSubTexmap(ID_DI);
  ASSERT_TRUE(lt && lt->ClassID() == bmTexClassID);
  auto* lbt = static_cast<BitmapTex*>(lt);
  EXPECT_EQ(lbt->GetName(), _M("bricks"));
  EXPECT_STREQ(lbt->GetMapName(), _M("bricks.jpg"));
  EXPECT_FLOAT_EQ(lbt->GetUVGen()->GetUScl(0), 2.0f);
  EXPECT_FLOAT_EQ(lbt->GetUVGen()->GetVScl(0), 3.0f);
  EXPECT_FLOAT_EQ(lbt->GetParamBlock(0)->GetFloat(bmtex_cliph), 0.5f);
  EXPECT_EQ(lbt->GetParamBlock(0)->GetInt(bmtex_apply), 1);

  Mtl* lds = lm->GetSubMtl(2);
  ASSERT_TRUE(lds && lds->ClassID() == doubleSidedClassID);
  ASSERT_NE(lds->GetSubMtl(1), nullptr);
  Texmap* lck = lds->GetSubMtl(1)->GetSubTexmap(ID_DI);
  ASSERT_TRUE(lck && lck->ClassID() == checkerClassID);
  EXPECT_EQ(static_cast<Checker*>(lck)->pblock->GetPoint3(checker_color1), Point3(0, 1, 0));
}

}  // namespace
