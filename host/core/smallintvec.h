// SmallIntVec: a list of ints that keeps up to four entries inline. Faces of triangles and
// quads, and the adjacency lists of most vertices, then need no heap block of their own.
#pragma once
#include <algorithm>
#include <cstring>
#include <initializer_list>

class SmallIntVec {
 public:
  static constexpr int kInline = 4;

  SmallIntVec() = default;
  SmallIntVec(std::initializer_list<int> l) { assign(l.begin(), int(l.size())); }
  SmallIntVec(const SmallIntVec& o) {
    // Another list's data always spans at least kInline entries, so a short list copies as
    // one fixed block: mesh copies make millions of these, and the long case stays out of line
    // so that this one inlines.
    if (o.size_ <= kInline) {
      std::memcpy(inl_, o.data(), sizeof(inl_));
      size_ = o.size_;
    } else {
      CopyLong(o);
    }
  }
  SmallIntVec(SmallIntVec&& o) noexcept { steal(o); }
  SmallIntVec& operator=(const SmallIntVec& o) {
    if (this != &o) assign(o.data(), o.size_);
    return *this;
  }
  SmallIntVec& operator=(SmallIntVec&& o) noexcept {
    if (this != &o) {
      release();
      steal(o);
    }
    return *this;
  }
  ~SmallIntVec() { release(); }

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int* data() { return cap_ > kInline ? heap_ : inl_; }
  const int* data() const { return cap_ > kInline ? heap_ : inl_; }
  int& operator[](int i) { return data()[i]; }
  int operator[](int i) const { return data()[i]; }
  int* begin() { return data(); }
  int* end() { return data() + size_; }
  const int* begin() const { return data(); }
  const int* end() const { return data() + size_; }
  int back() const { return data()[size_ - 1]; }

  void clear() { size_ = 0; }
  void reserve(int n) {
    if (n <= cap_) return;
    int* p = new int[n];
    std::memcpy(p, data(), sizeof(int) * size_);
    release();
    heap_ = p;
    cap_ = n;
  }
  // New entries are zero.
  void resize(int n) {
    if (n > cap_) reserve(std::max(n, cap_ * 2));
    if (n > size_) std::fill(data() + size_, data() + n, 0);
    size_ = n;
  }
  void push_back(int x) {
    if (size_ == cap_) reserve(cap_ * 2);
    data()[size_++] = x;
  }
  void insert(int at, int x) {
    push_back(0);
    int* d = data();
    std::memmove(d + at + 1, d + at, sizeof(int) * (size_ - 1 - at));
    d[at] = x;
  }
  void erase(int at) {
    int* d = data();
    std::memmove(d + at, d + at + 1, sizeof(int) * (size_ - 1 - at));
    --size_;
  }
  // Adds add to every entry that is not negative (negative entries mean "none" and stay).
  // Inline lists are shifted as one fixed block: mesh appends renumber millions of lists.
  void ShiftIndices(int add) {
    int* d = data();
    if (cap_ == kInline) {
      for (int k = 0; k < kInline; ++k) d[k] = d[k] < 0 ? d[k] : d[k] + add;
    } else {
      for (int k = 0; k < size_; ++k) d[k] = d[k] < 0 ? d[k] : d[k] + add;
    }
  }
  // Removes the first entry equal to x; false when there is none.
  bool remove_value(int x) {
    int i = find(x);
    if (i < 0) return false;
    erase(i);
    return true;
  }
  int find(int x) const {
    const int* d = data();
    for (int i = 0; i < size_; ++i)
      if (d[i] == x) return i;
    return -1;
  }
  bool contains(int x) const { return find(x) >= 0; }
  void assign(const int* p, int n) {
    size_ = 0;
    if (n > cap_) reserve(n);
    std::memcpy(data(), p, sizeof(int) * n);
    size_ = n;
  }
  bool operator==(const SmallIntVec& o) const {
    return size_ == o.size_ && std::equal(begin(), end(), o.begin());
  }

 private:
  __attribute__((noinline)) void CopyLong(const SmallIntVec& o) { assign(o.data(), o.size_); }
  void release() {
    if (cap_ > kInline) delete[] heap_;
    cap_ = kInline;
  }
  void steal(SmallIntVec& o) {
    size_ = o.size_;
    if (o.cap_ > kInline) {
      heap_ = o.heap_;
      cap_ = o.cap_;
      o.cap_ = kInline;
    } else {
      cap_ = kInline;
      std::memcpy(inl_, o.inl_, sizeof(int) * size_);
    }
    o.size_ = 0;
  }

  // Unused inline entries hold zeros or old entries, never indeterminate values, so whole
  // inline blocks may be read and shifted.
  union {
    int inl_[kInline] = {0, 0, 0, 0};
    int* heap_;
  };
  int size_ = 0;
  int cap_ = kInline;
};
