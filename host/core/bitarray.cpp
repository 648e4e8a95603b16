/*
 * Bit i lives in word i >> 6 at position i & 63, and every bit at or past size_ is kept clear:
 * SetSize, SetAll, operator~ and combine each call trim after writing whole words. That lets
 * NumberSet, IsEmpty and operator== work on whole words with no masking. The binary operators grow
 * the left operand to the larger size and read a shorter operand's missing words as zero.
 */
#include "host/core/bitarray.h"

#include <algorithm>
#include <bit>
#include <cstddef>

void BitArray::SetSize(int n, int keep) {
  if (n < 0) n = 0;
  // Rounds up to whole words: n = 65 needs 2 words, n = 0 needs none.
  if (!keep) words_.assign((n + 63) >> 6, 0);
  else words_.resize((n + 63) >> 6, 0);
  size_ = n;
  trim();
}

void BitArray::trim() {
  // With size_ = 70 the mask is (1 << 6) - 1, keeping bits 64 to 69; a multiple of 64, including 0
  // with no words, needs no mask.
  if (size_ & 63) words_.back() &= (std::uint64_t(1) << (size_ & 63)) - 1;
}

void BitArray::ClearAll() { std::fill(words_.begin(), words_.end(), 0); }

void BitArray::SetAll() {
  std::fill(words_.begin(), words_.end(), ~std::uint64_t(0));
  trim();
}

int BitArray::NumberSet() const {
  int n = 0;
  for (auto w : words_) n += std::popcount(w);
  return n;
}

bool BitArray::IsEmpty() const {
  for (auto w : words_)
    if (w) return false;
  return true;
}

BitArray BitArray::operator~() const {
  BitArray r = *this;
  for (auto& w : r.words_) w = ~w;
  r.trim();
  return r;
}

template <class Op>
BitArray& BitArray::combine(const BitArray& b, Op op) {
  if (b.size_ > size_) SetSize(b.size_, 1);
  for (std::size_t i = 0; i < words_.size(); ++i)
    words_[i] = op(words_[i], i < b.words_.size() ? b.words_[i] : 0);
  trim();
  return *this;
}

BitArray& BitArray::operator&=(const BitArray& b) {
  return combine(b, [](std::uint64_t x, std::uint64_t y) { return x & y; });
}
BitArray& BitArray::operator|=(const BitArray& b) {
  return combine(b, [](std::uint64_t x, std::uint64_t y) { return x | y; });
}
BitArray& BitArray::operator^=(const BitArray& b) {
  return combine(b, [](std::uint64_t x, std::uint64_t y) { return x ^ y; });
}
BitArray BitArray::operator&(const BitArray& b) const { BitArray r = *this; return r &= b; }
BitArray BitArray::operator|(const BitArray& b) const { BitArray r = *this; return r |= b; }
BitArray BitArray::operator^(const BitArray& b) const { BitArray r = *this; return r ^= b; }

bool BitArray::operator==(const BitArray& b) const {
  return size_ == b.size_ && words_ == b.words_;
}
