/*
 * Converts lists of splines to and from the spline text. Writing emits the header, then each
 * spline's closed flag and knots, with handles only for bezier kinds and every point multiplied by
 * mmPerUnit. Reading divides by mmPerUnit and stops at the first fault. After a fault, splines
 * holds the splines completed before it.
 */
#include "script/spline_text.h"

#include "script/text_lists.h"

namespace qmk {

std::string SplinesToText(int header, const std::vector<TextSpline>& splines,
                          double mmPerUnit) {
  std::string out = "#(";
  AppendInt(out, header);
  for (const auto& s : splines) {
    // The closed flag is written as the words true or false, which the reader compares against
    // "true".
    out += s.closed ? ",#(true,#(" : ",#(false,#(";
    for (size_t k = 0; k < s.knots.size(); ++k) {
      const TextKnot& kn = s.knots[k];
      if (k) out += ',';
      out += "#(";
      out += knot2str(kn.type);
      out += ',';
      AppendPoint(out, kn.p, mmPerUnit);
      // Handles are written only for types 2 and 3, which matches what the reader requires.
      if (KnotHasHandles(kn.type)) {
        out += ',';
        AppendPoint(out, kn.in, mmPerUnit);
        out += ',';
        AppendPoint(out, kn.out, mmPerUnit);
      }
      out += ')';
    }
    out += "))";
  }
  out += ')';
  return out;
}

namespace {

bool Fail(std::string* error, std::string msg) {
  if (error) *error = std::move(msg);
  return false;
}

}  // namespace

bool TextToSplines(std::string_view text, std::vector<TextSpline>& splines, std::string* error,
                   double mmPerUnit) {
  splines.clear();
  if (!IsListText(text)) return Fail(error, "the text is not a list \"#(...)\"");
  auto parts = splitList(text);
  long long header;
  // The header must parse as an integer, but its value is neither kept nor checked against the
  // number of splines.
  if (parts.empty() || !ParseInt(parts[0], header))
    return Fail(error, "the first element is not an integer header");
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string where = "spline " + std::to_string(i);
    if (!IsListText(parts[i])) return Fail(error, where + " is not a list");
    auto fields = splitList(parts[i]);
    if (fields.size() < 2 || !IsListText(fields[1]))
      return Fail(error, where + " needs a closed flag and a list of knots");
    TextSpline s;
    // Any word other than exactly "true" makes the spline open.
    s.closed = fields[0] == "true";
    auto knots = splitList(fields[1]);
    for (size_t k = 0; k < knots.size(); ++k) {
      std::string kwhere = where + ", knot " + std::to_string(k + 1);
      if (!IsListText(knots[k])) return Fail(error, kwhere + " is not a list");
      auto kf = splitList(knots[k]);
      if (kf.size() < 2) return Fail(error, kwhere + " needs a type and a position");
      TextKnot kn;
      // An unknown type word reads as a corner knot.
      kn.type = str2knot(kf[0]);
      if (!str2point(kf[1], kn.p, mmPerUnit)) return Fail(error, kwhere + " has a bad position");
      if (KnotHasHandles(kn.type)) {
        // Extra fields after the position are ignored for non-bezier kinds.
        if (kf.size() < 4) return Fail(error, kwhere + " needs in and out handles");
        if (!str2point(kf[2], kn.in, mmPerUnit) || !str2point(kf[3], kn.out, mmPerUnit))
          return Fail(error, kwhere + " has a bad handle");
      } else {
        kn.in = kn.out = kn.p;
      }
      s.knots.push_back(kn);
    }
    splines.push_back(std::move(s));
  }
  return true;
}

}  // namespace qmk
