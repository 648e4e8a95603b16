// BitArray: a sized set of bits. Reads beyond the size answer clear, so that a set shorter
// than the mesh it describes behaves as if padded with clear bits.
#pragma once
#include <cstdint>
#include <vector>

class BitArray {
 public:
  BitArray() = default;
  explicit BitArray(int n) { SetSize(n); }

  int GetSize() const { return size_; }
  // New bits are clear; keep = false clears every bit.
  void SetSize(int n, int keep = 0);
  void Set(int i) { if (i >= 0 && i < size_) words_[i >> 6] |= bit(i); }
  void Clear(int i) { if (i >= 0 && i < size_) words_[i >> 6] &= ~bit(i); }
  void Set(int i, int v) { v ? Set(i) : Clear(i); }
  bool operator[](int i) const {
    return i >= 0 && i < size_ && (words_[i >> 6] & bit(i)) != 0;
  }
  void ClearAll();
  void SetAll();
  int NumberSet() const;
  bool IsEmpty() const;
  bool AnyBitSet() const { return !IsEmpty(); }

  BitArray operator~() const;
  // Binary operators work over the larger size; missing bits count as clear.
  BitArray operator&(const BitArray& b) const;
  BitArray operator|(const BitArray& b) const;
  BitArray operator^(const BitArray& b) const;
  BitArray& operator&=(const BitArray& b);
  BitArray& operator|=(const BitArray& b);
  BitArray& operator^=(const BitArray& b);
  bool operator==(const BitArray& b) const;
  bool operator!=(const BitArray& b) const { return !(*this == b); }

 private:
  static std::uint64_t bit(int i) { return std::uint64_t(1) << (i & 63); }
  void trim();  // clears the unused bits of the last word
  template <class Op>
  BitArray& combine(const BitArray& b, Op op);

  int size_ = 0;
  std::vector<std::uint64_t> words_;
};
