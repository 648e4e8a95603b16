// Arrays: append, insert, delete, find, sort, join, copy.
#include <algorithm>

#include "host/script/ast.h"
#include "host/script/library.h"

namespace {

using lib::Want;

// Same cap as element assignment: inserting far past the end would allocate without bound.
constexpr int kMaxArrayIndex = 50000000;

// Returns a reference to the array's own items, so callers edit that array in place. Any non-array
// value throws a TypeError naming the function.
std::vector<Value>& Items(const Value& v, const char* fn) {
  if (!v.is_array()) throw TypeError(fn, v, "Array");
  return v.arr().items;
}

Value Append(Interp&, const CallArgs& a) {
  Want("append", 2, a);
  if (a[0].is_bitarray()) {
    // append on a bit array sets one more bit
    BitArray& b = a[0].bits().bits;
    int k = a[1].to_int();
    if (k < 1 || k > kMaxArrayIndex) throw RuntimeError("bit array index out of range: ", a[1]);
    if (k > b.GetSize()) b.SetSize(k, 1);
    b.Set(k - 1);
    return a[0];
  }
  // Strings are not changed; a new string is made from a[1]'s to_string, so "ab" and 3 give "ab3".
  if (a[0].is_string()) return Value::string(a[0].str() + a[1].to_string());
  Items(a[0], "append").push_back(a[1]);
  return a[0];
}

// Returns false and leaves the array unchanged when an element is already ValuesEqual to a[1];
// otherwise it appends and returns true.
Value AppendIfUnique(Interp&, const CallArgs& a) {
  Want("appendIfUnique", 2, a);
  auto& items = Items(a[0], "appendIfUnique");
  for (auto& v : items)
    if (ValuesEqual(v, a[1])) return Value::boolean(false);
  items.push_back(a[1]);
  return Value::boolean(true);
}

Value DeleteItem(Interp&, const CallArgs& a) {
  Want("deleteItem", 2, a);
  auto& items = Items(a[0], "deleteItem");
  int k = a[1].to_int();
  // Indices run from 1 to the size, so in a 3-item array 3 removes the last item and 0 or 4
  // throws.
  if (k < 1 || size_t(k) > items.size())
    throw RuntimeError("deleteItem index out of range: ", a[1]);
  items.erase(items.begin() + (k - 1));
  return a[0];
}

// Argument order is value, array, index, and the array is returned.
Value InsertItem(Interp&, const CallArgs& a) {
  Want("insertItem", 3, a);
  auto& items = Items(a[1], "insertItem");
  int k = a[2].to_int();
  if (k < 1 || k > kMaxArrayIndex) throw RuntimeError("insertItem index out of range: ", a[2]);
  // Inserting past the end pads with default Values first. For a 2-item array and index 5, it
  // resizes to 4 and inserts at slot 4, giving 5 items. Index size+1 just appends.
  if (size_t(k) > items.size() + 1) items.resize(size_t(k - 1));
  items.insert(items.begin() + (k - 1), a[0]);
  return a[1];
}

Value FindItem(Interp&, const CallArgs& a) {
  Want("findItem", 2, a);
  auto& items = Items(a[0], "findItem");
  // Returns the 1-based position of the first equal item, or 0 when none matches.
  for (size_t k = 0; k < items.size(); ++k)
    if (ValuesEqual(items[k], a[1])) return Value::integer(int(k) + 1);
  return Value::integer(0);
}

Value Join(Interp&, const CallArgs& a) {
  Want("join", 2, a);
  auto& items = Items(a[0], "join");
  // The second array's items are copied out first. std::vector::insert may not take a range from
  // the vector it inserts into, so this copy keeps "join a a" valid; it doubles a.
  std::vector<Value> more = Items(a[1], "join");
  items.insert(items.end(), more.begin(), more.end());
  return a[0];
}

Value Sort(Interp&, const CallArgs& a) {
  Want("sort", 1, a);
  auto& items = Items(a[0], "sort");
  // stable_sort keeps equal elements in their original order. LessThan gets "sort" as the name to
  // use in its errors.
  std::stable_sort(items.begin(), items.end(),
                   [](const Value& x, const Value& y) { return LessThan(x, y, "sort"); });
  return a[0];
}

// Arrays are rebuilt element by element and bit arrays are copied; any other value is returned as
// it is. An array that contains itself recurses until depth 1000 and then throws.
Value DeepCopyValue(Interp& ip, const Value& v, int depth) {
  if (depth > 1000) throw RuntimeError("deepCopy: arrays nested too deeply");
  if (v.is_array()) {
    std::vector<Value> out;
    for (auto& e : v.arr().items) out.push_back(DeepCopyValue(ip, e, depth + 1));
    return Value::array(std::move(out));
  }
  if (v.is_bitarray()) return Value::bitarray(v.bits().bits);
  return v;
}

Value DeepCopy(Interp& ip, const CallArgs& a) {
  Want("deepCopy", 1, a);
  return DeepCopyValue(ip, a[0], 0);
}

// Builds a new array that keeps the first of each group of ValuesEqual items, in their original
// order; the input is left unchanged. Each item is checked against all kept ones, so the cost is
// quadratic.
Value MakeUniqueArray(Interp&, const CallArgs& a) {
  Want("makeUniqueArray", 1, a);
  std::vector<Value> out;
  for (auto& v : Items(a[0], "makeUniqueArray")) {
    bool seen = false;
    for (auto& u : out)
      if (ValuesEqual(u, v)) seen = true;
    if (!seen) out.push_back(v);
  }
  return Value::array(std::move(out));
}

}  // namespace

// copy: arrays and bit arrays copy their elements; scene objects copy themselves (nodes
// through the scene library, which replaces this entry).
Value CopyValue(Interp&, const CallArgs& a) {
  Want("copy", 1, a);
  // The copy is shallow: a new array holds the same element values.
  if (a[0].is_array()) return Value::array(a[0].arr().items);
  if (a[0].is_bitarray()) return Value::bitarray(a[0].bits().bits);
  if (a[0].is_object()) throw NoFunctionError("copy", a[0]);
  return a[0];
}

void RegisterArrayLibrary(Interp& ip) {
  struct {
    const char* name;
    PrimitiveFn fn;
  } fns[] = {
      {"append", Append},   {"appendIfUnique", AppendIfUnique}, {"deleteItem", DeleteItem},
      {"insertItem", InsertItem}, {"findItem", FindItem},        {"join", Join},
      {"sort", Sort},       {"deepCopy", DeepCopy},             {"makeUniqueArray", MakeUniqueArray},
      {"copy", CopyValue},
  };
  // Each DefineFn goes through Global, which reuses an existing cell of the same name. So a
  // library registered later, such as the scene library's "copy", overwrites these entries.
  for (auto& f : fns) ip.DefineFn(f.name, f.fn);
}
