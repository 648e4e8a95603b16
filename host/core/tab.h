// Tab<T>: the host's growable array, a std::vector with the host's verbs.
#pragma once
#include <vector>

template <class T>
class Tab : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  int Count() const { return int(this->size()); }
  void SetCount(int n) { this->resize(n < 0 ? 0 : n); }
  void ZeroCount() { this->clear(); }
  // Appends n items from p; returns the index of the first.
  int Append(int n, const T* p) {
    int at = Count();
    this->insert(this->end(), p, p + n);
    return at;
  }
  int Append(const T& x) {
    this->push_back(x);
    return Count() - 1;
  }
  void Delete(int start, int n) { this->erase(this->begin() + start, this->begin() + start + n); }
  void Insert(int at, int n, const T* p) { this->insert(this->begin() + at, p, p + n); }
  T* Addr(int i) { return this->data() + i; }
};
