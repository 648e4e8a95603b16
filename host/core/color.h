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

struct BMM_Color_64 {
  std::uint16_t r = 0, g = 0, b = 0, a = 0;
};
