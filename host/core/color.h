// Colours: floats in 0..1 for materials, 16-bit channels for bitmap rows.
#pragma once
#include <cstdint>

struct Color {
  float r = 0, g = 0, b = 0;
  constexpr Color() = default;
  constexpr Color(float R, float G, float B) : r(R), g(G), b(B) {}
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color& o) const { return !(*this == o); }
};

// A colour with alpha, as maps evaluate it.
struct AColor {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr AColor() = default;
  constexpr AColor(float R, float G, float B, float A = 1.0f) : r(R), g(G), b(B), a(A) {}
  constexpr AColor(const Color& c, float A = 1.0f) : r(c.r), g(c.g), b(c.b), a(A) {}
  bool operator==(const AColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct BMM_Color_64 {
  std::uint16_t r = 0, g = 0, b = 0, a = 0;
};
