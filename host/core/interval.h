// Interval: a span of the time line over which a value stays valid.
#pragma once
#include <algorithm>

#include "host/core/types.h"

class Interval {
 public:
  // The default is the empty pair (TIME_NegInfinity, TIME_NegInfinity), equal to NEVER.
  constexpr Interval() = default;  // empty
  constexpr Interval(TimeValue s, TimeValue e) : start_(s), end_(e) {}

  TimeValue Start() const { return start_; }
  TimeValue End() const { return end_; }
  void Set(TimeValue s, TimeValue e) { start_ = s; end_ = e; }
  void SetInfinite() { start_ = TIME_NegInfinity; end_ = TIME_PosInfinity; }
  void SetEmpty() { start_ = TIME_NegInfinity; end_ = TIME_NegInfinity; }
  void SetInstant(TimeValue t) { start_ = end_ = t; }
  bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
  // Emptiness is tested first because the empty pair would otherwise contain TIME_NegInfinity
  // itself.
  bool InInterval(TimeValue t) const { return !Empty() && t >= start_ && t <= end_; }
  Interval& operator&=(const Interval& b) {
    TimeValue s = std::max(start_, b.start_), e = std::min(end_, b.end_);
    // Intersection: [0, 100] & [50, 200] gives [50, 100]; disjoint spans, where s > e, and either
    // side empty give the empty pair rather than an inverted span.
    if (Empty() || b.Empty() || s > e) SetEmpty();
    else Set(s, e);
    return *this;
  }
  Interval operator&(const Interval& b) const { Interval r = *this; return r &= b; }
  bool operator==(const Interval& b) const { return start_ == b.start_ && end_ == b.end_; }
  bool operator!=(const Interval& b) const { return !(*this == b); }

 private:
  TimeValue start_ = TIME_NegInfinity;
  TimeValue end_ = TIME_NegInfinity;
};

inline constexpr Interval FOREVER{TIME_NegInfinity, TIME_PosInfinity};
inline constexpr Interval NEVER{TIME_NegInfinity, TIME_NegInfinity};
