// Panels and input, for what a person does by hand: open an object's roll-up panel, press,
// right-click and read its controls by caption, and set the key and mouse state the module
// reads while it works.
#include "host/scene/interface.h"
#include "host/script/library.h"
#include "host/script/scene_lib.h"
#include "host/script/scene_values.h"
#include "host/ui/dialogs.h"
#include "host/ui/uiaction.h"

namespace {

using lib::Want;

Interface* Core() { return GetCOREInterface(); }

// The node whose stack holds the modifier (or whose base object it is), for the panel's
// mod contexts.
INode* OwnerNode(ReferenceTarget* t) {
  for (INode* n : Core()->AllNodes()) {
    Object* o = n->GetObjectRef();
    if (o == t) return n;
    if (o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
      auto* d = static_cast<IDerivedObject*>(o);
      if (d->GetObjRef() == t || d->FindModifier(static_cast<Modifier*>(static_cast<Animatable*>(t))) >= 0) return n;
    }
  }
  return nullptr;
}

// Opens the object's panel unless it is already the one open.
void Open(const Value& v, const char* fn) {
  ReferenceTarget* t = ValueToInstance(v, fn);
  if (Core()->GetEditedObject() == t) return;
  INode* n = v.is_node() ? v.to_node() : OwnerNode(t);
  Core()->OpenCommandPanel(t, n);
}

HWND Control(const Value& obj, const Value& caption, const char* fn) {
  Open(obj, fn);
  HWND c = ui::FindControl(Wide(caption.format_form()));
  if (!c) throw RuntimeError(std::string(fn) + ": no control \"" + caption.format_form() + "\" on the panel");
  return c;
}

Value UiOpen(Interp&, const CallArgs& a) {
  Want("uiOpen", 1, a);
  Open(a[0], "uiOpen");
  return Value::ok();
}
Value UiClose(Interp&, const CallArgs& a) {
  Want("uiClose", 0, a);
  Core()->CloseCommandPanel();
  return Value::ok();
}
Value UiPress(Interp&, const CallArgs& a) {
  Want("uiPress", 2, a);
  return Value::boolean(ui::Press(Control(a[0], a[1], "uiPress")));
}
Value UiRightClick(Interp&, const CallArgs& a) {
  Want("uiRightClick", 2, a);
  HWND c = Control(a[0], a[1], "uiRightClick");
  if (const Value* choice = a.key("choose")) ui::QueueMenuChoice(Wide(choice->format_form()));
  return Value::boolean(ui::RightClick(c));
}
Value UiEnabled(Interp&, const CallArgs& a) {
  Want("uiEnabled", 2, a);
  return Value::boolean(IsWindowEnabled(Control(a[0], a[1], "uiEnabled")) != 0);
}
Value UiText(Interp&, const CallArgs& a) {
  Want("uiText", 2, a);
  HWND c = Control(a[0], a[1], "uiText");
  MCHAR buf[512];
  GetWindowText(c, buf, 512);
  return Value::string(Narrow(buf));
}

template <int VK>
Value KeyGet(Interp&) {
  return Value::boolean((GetAsyncKeyState(VK) & 0x8000) != 0);
}
template <int VK>
void KeySet(Interp&, const Value& v) {
  ui::SetKeyDown(VK, v.to_bool());
}

}  // namespace

void scenelib::RegisterPanels(Interp& ip) {
  ip.DefineFn("uiOpen", UiOpen);
  ip.DefineFn("uiClose", UiClose);
  ip.DefineFn("uiPress", UiPress);
  ip.DefineFn("uiRightClick", UiRightClick);
  ip.DefineFn("uiEnabled", UiEnabled);
  ip.DefineFn("uiText", UiText);
  auto* input = new BuiltinStruct("hostInput");
  input->AddProperty("escape", KeyGet<VK_ESCAPE>, KeySet<VK_ESCAPE>);
  input->AddProperty("ctrl", KeyGet<VK_CONTROL>, KeySet<VK_CONTROL>);
  input->AddProperty("leftButton", KeyGet<VK_LBUTTON>, KeySet<VK_LBUTTON>);
  ip.Define("hostInput", Value::object(input));
}
