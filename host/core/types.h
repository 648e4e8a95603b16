// Scalar types and small constants that the whole host layer shares.
#pragma once
#include <cstdint>

using DWORD = std::uint32_t;
using BOOL = int;
using ULONG = unsigned long;
using MtlID = std::uint16_t;
using TimeValue = int;  // ticks; the host's time line
using UINT_PTR = std::uintptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr float PI = 3.14159265358979323846f;
constexpr float TWOPI = 2.0f * PI;
constexpr float HALFPI = 0.5f * PI;
constexpr int TIME_TICKSPERSEC = 4800;
constexpr TimeValue TIME_NegInfinity = INT32_MIN;
constexpr TimeValue TIME_PosInfinity = INT32_MAX;

inline float DegToRad(float d) { return d * (PI / 180.0f); }
inline float RadToDeg(float r) { return r * (180.0f / PI); }
