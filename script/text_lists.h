// The list and number syntax shared by the mesh and spline texts: lists "#(a,b)", points
// "[x,y,z]" with six decimals, integer triples "[i,j,k]" and knot-type words. No whitespace
// is ever written; readers accept leading whitespace before numbers only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/point3.h"

namespace qmk {

std::string joinList(const std::vector<std::string>& items);
// Top-level elements of a list text; empty unless the text is "#(...)" with more than two
// characters. Elements keep any spaces they contain.
std::vector<std::string_view> splitList(std::string_view s);
bool IsListText(std::string_view s);

std::string point2str(const Point3& p);
std::string triple2str(int a, int b, int c);
void AppendReal(std::string& out, double v);
// With a scale, each coordinate is written as double(p) * scale: lengths go to millimetres
// without a float rounding step in between.
void AppendPoint(std::string& out, const Point3& p, double scale = 1.0);
void AppendTriple(std::string& out, int a, int b, int c);
void AppendInt(std::string& out, long long v);

// Readers return false for a text that does not hold three numbers.
// With a scale, each number read is divided by it (millimetres back to system units).
bool str2point(std::string_view s, Point3& p, double scale = 1.0);
bool str2triple(std::string_view s, int& a, int& b, int& c);
// A whole token as a number: leading whitespace allowed, nothing else around it.
bool ParseReal(std::string_view s, double& v);
bool ParseInt(std::string_view s, long long& v);

// Knot types: 0 smooth, 1 corner, 2 bezier, 3 bezier corner.
std::string_view knot2str(int type);
int str2knot(std::string_view word);

}  // namespace qmk
