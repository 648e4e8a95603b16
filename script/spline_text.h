// The spline text: "#(header,#(closed,#(knot,...)),...)" where a knot is
// "#(#word,[p])" or, for bezier kinds, "#(#word,[p],[in],[out])". Positions are in system
// units, written and read as millimetres through mmPerUnit; callers transform them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/core/point3.h"

namespace qmk {

struct TextKnot {
  int type = 1;  // 0 smooth, 1 corner, 2 bezier, 3 bezier corner
  Point3 p, in, out;
};

struct TextSpline {
  bool closed = false;
  std::vector<TextKnot> knots;
};

inline bool KnotHasHandles(int type) { return type == 2 || type == 3; }

std::string SplinesToText(int header, const std::vector<TextSpline>& splines,
                          double mmPerUnit = 1.0);
// False with a message naming the fault when the text is not a spline text. Non-bezier
// knots get both handles equal to the position.
bool TextToSplines(std::string_view text, std::vector<TextSpline>& splines, std::string* error,
                   double mmPerUnit = 1.0);

}  // namespace qmk
