// Headless rollouts: parameter maps, panel procedures, pick buttons, right clicks, menus,
// message boxes and key state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scene/classdesc.h"
#include "host/scene/hold.h"
#include "host/scene/interface.h"
#include "host/ui/custctrl.h"
#include "host/ui/dialogs.h"
#include "host/ui/resource.h"
#include "host/ui/uiaction.h"

namespace {

// Parameter IDs run 0 to 3; panelBlock keys its definitions by them, and the tests read values
// back through the same IDs.
enum { p_on, p_mode, p_size, p_target };
// Control IDs start at 10, so IDC_ON is 10 and the others count up from there (IDC_MODE_A 11,
// IDC_UPDATE 17). The "command 10/0" string that one test expects comes from this.
enum { IDC_ON = 10, IDC_MODE_A, IDC_MODE_B, IDC_SIZE_LABEL, IDC_SIZE_EDIT, IDC_SIZE_SPIN, IDC_PICK, IDC_UPDATE, IDC_PLAIN };
constexpr int IDD_PANEL = 300, IDS_TITLE = 1, IDS_PROMPT = 2;

int g_module;  // its address stands in for a module handle
HINSTANCE Inst() { return &g_module; }

// The table is a function-local static because its address is handed to RegisterModuleResources in
// every SetUp and must stay valid for all tests. It holds the title and prompt strings and one
// dialog template listing each control, with the label text that ui::FindControl searches for.
ModuleResources& Res() {
  static ModuleResources r{{{IDS_TITLE, _M("Parameters")}, {IDS_PROMPT, _M("Pick the Target")}},
                           {{IDD_PANEL,
                             {IDD_PANEL,
                              100,
                              80,
                              {{IDC_ON, CTRL_CHECKBOX, _M("Enabled")},
                               {IDC_MODE_A, CTRL_RADIO, _M("Mode A")},
                               {IDC_MODE_B, CTRL_RADIO, _M("Mode B")},
                               {IDC_SIZE_LABEL, CTRL_STATIC, _M("Size")},
                               {IDC_SIZE_EDIT, CTRL_EDIT, _M("")},
                               {IDC_SIZE_SPIN, CTRL_SPINNER, _M("")},
                               {IDC_PICK, CTRL_BUTTON, _M("Pick Target")},
                               {IDC_UPDATE, CTRL_BUTTON, _M("Update")},
                               {IDC_PLAIN, CTRL_BUTTON, _M("Plain")}}}}}};
  return r;
}

// Refuses an empty reference and any node named "Bad". The pick test depends on this to turn away
// one of two otherwise acceptable geometry nodes.
struct NotBad : PBValidator {
  BOOL Validate(PB2Value& v) override { return v.r && MSTR(static_cast<INode*>(v.r)->GetName()) != _M("Bad"); }
} notBad;

// The descriptor never creates instances. It carries panelBlock, and its HInstance returns the
// same handle the resources are registered under.
class PanelDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return nullptr; }
  const MCHAR* ClassName() override { return _M("Panel Owner"); }
  SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7e57, 3); }
  const MCHAR* Category() override { return _M("test"); }
  HINSTANCE HInstance() override { return Inst(); }
} panelDesc;

// Each parameter is bound to controls. "on" defaults to true on a checkbox. "mode" defaults to 1,
// so Mode B starts checked. "size" is clamped to 0..10, so typing 99 stores 10. "target" is a pick
// button limited to geometry and filtered by notBad.
ParamBlockDesc2 panelBlock(0, _M("params"), 0, &panelDesc, P_AUTO_CONSTRUCT | P_AUTO_UI, 0, IDD_PANEL, IDS_TITLE, 0,
                           nullptr,
                           {ParamDef(p_on, _M("on"), TYPE_BOOL, 0).Default(true).CheckBox(IDC_ON),
                            ParamDef(p_mode, _M("mode"), TYPE_INT, 0).Default(1).Radio({IDC_MODE_A, IDC_MODE_B}),
                            ParamDef(p_size, _M("size"), TYPE_WORLD, 0)
                                .Default(2.0f)
                                .Range(0.0f, 10.0f)
                                .Spinner(EDITTYPE_UNIVERSE, IDC_SIZE_EDIT, IDC_SIZE_SPIN, 0.1f),
                            ParamDef(p_target, _M("target"), TYPE_INODE, 0)
                                .PickNode(IDC_PICK, IDS_PROMPT, {GEOMOBJECT_CLASS_ID})
                                .Validator(&notBad)});

// Logs the messages it gets, with the block's value of "on" at that moment.
class LogProc : public ParamMap2UserDlgProc {
 public:
  // The vector is not owned. It belongs to the fixture and must outlive the proc.
  explicit LogProc(std::vector<std::string>* log) : log_(log) {}
  // Every message becomes one log line and FALSE is returned. A command is logged as control ID
  // and notify code, for example "command 17/" followed by the BN_RIGHTCLICK value.
  INT_PTR DlgProc(TimeValue, IParamMap2* map, HWND, UINT msg, WPARAM wp, LPARAM) override {
    std::string s = msg == WM_INITDIALOG ? "init" : msg == WM_DESTROY ? "destroy"
                  : msg == WM_COMMAND   ? "command " + std::to_string(LOWORD(wp)) + "/" + std::to_string(HIWORD(wp))
                  : msg == CC_SPINNER_BUTTONUP ? "spin up" : "other";
    // The block is read while the command is being handled. That is what lets the click test prove
    // the new value was stored before the proc was told.
    if (msg == WM_COMMAND && LOWORD(wp) == IDC_ON) s += " on=" + std::to_string(map->GetParamBlock()->GetInt(p_on));
    log_->push_back(s);
    return FALSE;
  }
  // The proc is created with new in BeginEditParams and freed here. The closing test expects
  // "deleted" to come after "destroy".
  void DeleteThis() override {
    log_->push_back("deleted");
    delete this;
  }

 private:
  std::vector<std::string>* log_;
};

// The owner has one reference slot, which holds the parameter block. The constructor asks
// panelDesc to build the auto-constructed block, and the block arrives through SetReference, so pb
// is set before any test runs.
class Owner : public ReferenceTarget {
 public:
  Owner() { panelDesc.MakeAutoParamBlocks(this); }
  IParamBlock2* pb = nullptr;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return pb; }
  void SetReference(int, RefTargetHandle r) override { pb = static_cast<IParamBlock2*>(r); }
  // The proc is installed only after the descriptor has opened the rollup. The first test still
  // expects "init" as the only entry.
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override {
    panelDesc.BeginEditParams(ip, this, flags, prev);
    if (log) panelBlock.SetUserDlgProc(new LogProc(log));
  }
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override {
    panelDesc.EndEditParams(ip, this, flags, next);
  }
  // While this is null, BeginEditParams installs no proc.
  std::vector<std::string>* log = nullptr;
};

class PanelTest : public ::testing::Test {
 protected:
  // Resources are registered before the panel opens so its template and title can be found.
  // owner.log is set before OpenCommandPanel because BeginEditParams reads it during that call.
  void SetUp() override {
    RegisterModuleResources(Inst(), &Res());
    ip = GetCOREInterface();
    ip->ResetScene();
    ui::Reset();
    owner.log = &log;
    ip->OpenCommandPanel(&owner);
    // With P_AUTO_UI, the single block gives exactly one rollup.
    ASSERT_EQ(ip->NumRollups(), 1);
    panel = ip->GetRollup(0)->GetHWnd();
  }
  void TearDown() override {
    ip->CloseCommandPanel();
    ip->ResetScene();
  }
  Interface* ip = nullptr;
  Owner owner;
  std::vector<std::string> log;
  HWND panel = nullptr;
};

TEST_F(PanelTest, ControlsShowTheBlockAndTheProcGetsInitFirst) {
  EXPECT_EQ(log, std::vector<std::string>{"init"});
  EXPECT_EQ(ip->GetRollup(0)->Title(), _M("Parameters"));
  EXPECT_EQ(IsDlgButtonChecked(panel, IDC_ON), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(panel, IDC_MODE_A), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(panel, IDC_MODE_B), BST_CHECKED);
  EXPECT_FLOAT_EQ(GetDlgItem(panel, IDC_SIZE_SPIN)->Value(), 2.0f);
  // A value set through the block at time 0, with no UI action, still moves the open spinner.
  owner.pb->SetValue(p_size, 0, 4.5f);  // a script change reaches the open panel
  EXPECT_FLOAT_EQ(GetDlgItem(panel, IDC_SIZE_SPIN)->Value(), 4.5f);
}

TEST_F(PanelTest, ClicksStoreTheirValueBeforeTheProcHearsOfThem) {
  log.clear();
  // Pressing the checkbox turns "on" from its default true to 0. The log line shows on=0, so the
  // value was stored before the command was sent.
  ASSERT_TRUE(ui::Press(ui::FindControl(_M("Enabled"))));
  EXPECT_EQ(owner.pb->GetInt(p_on), 0);
  EXPECT_EQ(log, std::vector<std::string>{"command 10/0 on=0"});
  // The lowercase "mode a" finds the "Mode A" control, so the lookup here matches text in any
  // case.
  ASSERT_TRUE(ui::Press(ui::FindControl(_M("mode a"))));
  EXPECT_EQ(owner.pb->GetInt(p_mode), 0);
  EXPECT_EQ(IsDlgButtonChecked(panel, IDC_MODE_B), BST_UNCHECKED);
  ASSERT_TRUE(ui::SetSpinner(ui::FindControl(_M("Size")), 99.0f));
  EXPECT_FLOAT_EQ(owner.pb->GetFloat(p_size), 10.0f);
  EXPECT_EQ(log.back(), "spin up");
  // Each user change is one undo step.
  EXPECT_EQ(theHold.NumUndoSteps(), 3);
  theHold.Undo();
  EXPECT_FLOAT_EQ(owner.pb->GetFloat(p_size), 2.0f);
  // Disabled controls do not react.
  ip->GetRollup(0)->Enable(p_on, FALSE);
  EXPECT_FALSE(ui::Press(ui::FindControl(_M("Enabled"))));
  EXPECT_FALSE(ui::Press(ui::FindControl(_M("no such control"))));
}

TEST_F(PanelTest, APickButtonPicksOnlyAcceptableNodes) {
  INode* good = ip->CreateObjectNode(new TriObject);
  INode* bad = ip->CreateObjectNode(new TriObject);
  bad->SetName(_M("Bad"));
  INode* shape = ip->CreateObjectNode(new SplineShape);
  HWND pick = ui::FindControl(_M("Pick Target"));
  ASSERT_TRUE(ui::Press(pick));
  ASSERT_NE(ip->GetCurPickMode(), nullptr);
  // The button stays checked for as long as its pick mode runs.
  EXPECT_TRUE(pick->Check());
  EXPECT_EQ(ip->GetPrompt(), _M("Pick the Target"));
  // The pick is refused before geometry filtering applies: "Bad" is a geometry node, yet the
  // validator rejects it and no value is written.
  EXPECT_FALSE(ip->PickNode(bad));    // refused by the validator
  EXPECT_FALSE(ip->PickNode(shape));  // not geometry
  EXPECT_EQ(owner.pb->GetINode(p_target), nullptr);
  EXPECT_TRUE(ip->PickNode(good));
  EXPECT_EQ(owner.pb->GetINode(p_target), good);
  // A successful pick ends the mode and unchecks the button.
  EXPECT_EQ(ip->GetCurPickMode(), nullptr);
  EXPECT_FALSE(pick->Check());
  // A second press ends a running pick.
  ui::Press(pick);
  ui::Press(pick);
  EXPECT_EQ(ip->GetCurPickMode(), nullptr);
  // Closing the panel ends it as well.
  ui::Press(pick);
  ip->CloseCommandPanel();
  EXPECT_EQ(ip->GetCurPickMode(), nullptr);
}

TEST_F(PanelTest, OnlyButtonsAskingForRightClicksHearThem) {
  ICustButton* b = GetICustButton(GetDlgItem(panel, IDC_UPDATE));
  ASSERT_NE(b, nullptr);
  // A right click is ignored until SetRightClickNotify is turned on. After that it reaches the
  // proc as a WM_COMMAND with BN_RIGHTCLICK as the notify code.
  EXPECT_FALSE(ui::RightClick(b->GetHwnd()));
  b->SetRightClickNotify(TRUE);
  log.clear();
  EXPECT_TRUE(ui::RightClick(b->GetHwnd()));
  EXPECT_EQ(log, std::vector<std::string>{"command " + std::to_string(IDC_UPDATE) + "/" + std::to_string(BN_RIGHTCLICK)});
  ReleaseICustButton(b);
  // GetICustButton gives null for a control that is not a button, and GetISpinner gives null for a
  // null window.
  EXPECT_EQ(GetICustButton(GetDlgItem(panel, IDC_SIZE_LABEL)), nullptr);  // not a button
  EXPECT_EQ(GetISpinner(nullptr), nullptr);
}

TEST_F(PanelTest, ClosingDestroysTheProcAfterTellingIt) {
  log.clear();
  ip->CloseCommandPanel();
  // Closing sends WM_DESTROY, then calls DeleteThis, and leaves the block without a map.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy", "deleted"}));
  EXPECT_EQ(ip->NumRollups(), 0);
  EXPECT_EQ(owner.pb->GetMap(), nullptr);
}

TEST(PopupMenu, AnswersTheQueuedChoiceOrDismissal) {
  ui::Reset();
  auto ask = [] {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 1, _M("Clear"));
    AppendMenuW(m, MF_STRING, 2, _M("Keep"));
    // TPM_RETURNCMD makes the call return the chosen item's ID, or 0 when the menu is dismissed.
    int r = TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, 0, 0, 0, nullptr, nullptr);
    DestroyMenu(m);
    return r;
  };
  // Queued choices are used one per menu, in order, and matched by label. "Missing" matches no
  // item, so the second menu returns 0, as does the third with an empty queue.
  ui::QueueMenuChoice(_M("Keep"));
  ui::QueueMenuChoice(_M("Missing"));
  EXPECT_EQ(ask(), 2);
  EXPECT_EQ(ask(), 0);
  EXPECT_EQ(ask(), 0);  // nothing queued: dismissed
  // lastMenu keeps the labels of the most recently shown menu, in the order they were appended.
  EXPECT_EQ(ui::Get().lastMenu, (std::vector<MSTR>{_M("Clear"), _M("Keep")}));
}

TEST(InputState, KeysAndForegroundAreWhatTheSessionSays) {
  ui::Reset();
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
  ui::SetKeyDown(VK_ESCAPE, true);
  EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
  EXPECT_EQ(GetForegroundWindow(), GetCOREInterface()->GetMAXHWnd());
  ui::SetHostInFront(false);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  std::vector<MSTR> seen;
  // Each message box is passed to boxSink, and an MB_OK box answers IDOK.
  ui::Get().boxSink = [&](const MessageBoxRecord& r) { seen.push_back(r.text); };
  EXPECT_EQ(MessageBoxW(nullptr, _M("hello"), _M("t"), MB_OK), IDOK);
  EXPECT_EQ(seen, std::vector<MSTR>{_M("hello")});
  // A second reset stops the pressed Escape key, the host being out of front and the box sink from
  // carrying into later tests.
  ui::Reset();
}

}  // namespace
