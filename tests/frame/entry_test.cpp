// The module as the host sees it: entry points, class table, strings.
#include <gtest/gtest.h>

#include "frame/module.h"
#include "frame/resource_ids.h"
#include "host/ui/platform.h"
#include "tests/fixtures/module.h"

namespace {

// Loads the module before each test and keeps its record, whose class list and path later tests
// compare against.
class ModuleEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    MSTR why;
    plugin = fixtures::LoadModule(&why);
    ASSERT_NE(plugin, nullptr) << WideToUtf8(why);
  }
  const LoadedPlugin* plugin = nullptr;
};

// Entry points are looked up by exported name and cast to the signatures the host calls; all six
// must be present. The class table has 13 rows, and indices outside 0..12 answer null.
TEST_F(ModuleEntry, EntryPointsAnswerAsTheHostExpects) {
  auto number = reinterpret_cast<int (*)()>(fixtures::ModuleSymbol("LibNumberClasses"));
  auto classDesc = reinterpret_cast<ClassDesc* (*)(int)>(fixtures::ModuleSymbol("LibClassDesc"));
  auto version = reinterpret_cast<ULONG (*)()>(fixtures::ModuleSymbol("LibVersion"));
  auto describe = reinterpret_cast<const MCHAR* (*)()>(fixtures::ModuleSymbol("LibDescription"));
  auto init = reinterpret_cast<int (*)()>(fixtures::ModuleSymbol("LibInitialize"));
  auto shutdown = reinterpret_cast<int (*)()>(fixtures::ModuleSymbol("LibShutdown"));
  ASSERT_TRUE(number && classDesc && version && describe && init && shutdown);
  EXPECT_EQ(number(), 13);
  EXPECT_EQ(version(), 0x46502E00u);
  EXPECT_STREQ(describe(), _M("Quillmark Lib"));
  EXPECT_EQ(init(), TRUE);
  EXPECT_EQ(shutdown(), TRUE);
  for (int i : {-1, 13, 1000}) EXPECT_EQ(classDesc(i), nullptr) << i;
  // The same descriptor every time, built on the first request.
  EXPECT_EQ(classDesc(0), classDesc(0));
}

// Row 0 is the slice descriptor, and its instance handle is the module that exports LibClassDesc.
// The directory finds it by class ID and by the lower-case name, so name lookup ignores case.
TEST_F(ModuleEntry, TheSliceRowIsRegisteredUnderItsFixedIdentity) {
  auto classDesc = reinterpret_cast<ClassDesc* (*)(int)>(fixtures::ModuleSymbol("LibClassDesc"));
  ClassDesc* cd = classDesc(0);
  ASSERT_NE(cd, nullptr);
  EXPECT_STREQ(cd->ClassName(), _M("Q_Slice"));
  EXPECT_STREQ(cd->InternalName(), _M("Q_Slice"));
  EXPECT_STREQ(cd->Category(), _M("QMK"));
  EXPECT_EQ(cd->SuperClassID(), OSM_CLASS_ID);
  EXPECT_EQ(cd->ClassID(), Class_ID(0xC8839C93, 0x8C320886));
  EXPECT_EQ(cd->IsPublic(), 1);
  EXPECT_EQ(cd->HInstance(), ModuleFromAddress(reinterpret_cast<void*>(classDesc)));
  EXPECT_EQ(ClassDirectory::Get().FindClass(OSM_CLASS_ID, cd->ClassID()), cd);
  EXPECT_EQ(ClassDirectory::Get().FindClassByName(_M("q_slice")), cd);
  // Rows whose classes are not built answer null and are skipped by the host.
  int rows = 0;
  // Counts the non-null rows; the host's class list must match that count.
  for (int i = 0; i < 13; ++i) rows += classDesc(i) ? 1 : 0;
  EXPECT_EQ(int(plugin->classes.size()), rows);
  // Loading again changes nothing.
  EXPECT_TRUE(LoadPlugin(plugin->path));
  EXPECT_EQ(LoadedPlugins().size(), 1u);
}

// The path behind the descriptor's instance handle must share a folder with the path the module
// was loaded from.
TEST_F(ModuleEntry, TheModuleKnowsItsFolder) {
  MCHAR path[4096];
  ASSERT_GT(GetModuleFileNameW(reinterpret_cast<ClassDesc* (*)(int)>(fixtures::ModuleSymbol("LibClassDesc"))(0)->HInstance(), path, 4096), 0u);
  EXPECT_EQ(PathFolder(path), PathFolder(plugin->path));
}

// Every call returns the same buffer, so the second call overwrites the text a points to. Unknown
// ids such as 6 and -1 give null.
TEST(ModuleStrings, OneSharedBufferHoldsTheLatestString) {
  const MCHAR* a = GetResString(IDS_QSLICE);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, _M("Q_Slice"));
  const MCHAR* b = GetResString(IDS_PICK_RAIL);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, _M("Pick the Rail Object (Right Click the Button to Remove)"));
  EXPECT_EQ(GetResString(6), nullptr);  // no such string
  EXPECT_EQ(GetResString(-1), nullptr);
}

// A missing file and a library without the entry points are both refused with a reason. The host's
// own module is found from the address of LoadPlugin.
TEST(PluginLoading, ModulesThatAreNotPluginsAreRefused) {
  MSTR why;
  EXPECT_FALSE(LoadPlugin(_M("/nonexistent/x.dlm"), &why));
  EXPECT_FALSE(why.empty());
  // A shared library without the entry points: the host's own.
  MCHAR host[4096];
  ASSERT_GT(GetModuleFileNameW(ModuleFromAddress(reinterpret_cast<void*>(&LoadPlugin)), host, 4096), 0u);
  why.clear();
  EXPECT_FALSE(LoadPlugin(host, &why));
  EXPECT_NE(why.find(_M("entry points")), MSTR::npos);
}

}  // namespace
