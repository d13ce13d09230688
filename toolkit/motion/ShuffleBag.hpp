#pragma once
// ShuffleBag<T>: an editable list whose Next() hands the items out in random order, every item
// exactly once per cycle before any comes again.
//
// The stored order is the shuffle state. Positions 0..Cursor() hold the items not yet handed out
// in the current cycle; positions above it hold those already handed out, the most recent lowest.
// A cycle over n items is n - 1 random draws from the shrinking front of the list, then the item
// left at position 0, which is returned without a draw while the cursor goes back to n - 1. So the
// first item of a cycle may equal the last item of the one before. Every change of the items and
// reShuffle() start a new cycle over all items.
//
// Draws come from the engine's global random source (korrin::Random); the bag never reseeds it.
// Positions outside the list (Insert, RemoveAt, the indexer, CopyTo) throw std::out_of_range and
// change nothing.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "korrin/core/random.hpp"

template <class T>
class ShuffleBag {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  // Empty, cursor 0.
  ShuffleBag() = default;
  // Empty, then Add of every value in order.
  explicit ShuffleBag(std::span<const T> initalValues) {
    for (const T& v : initalValues) Add(v);
  }
  ShuffleBag(std::initializer_list<T> initalValues)
      : ShuffleBag(std::span<const T>(initalValues.begin(), initalValues.size())) {}

  // The next item of the cycle; the default value of T when the bag is empty.
  T Next() {
    if (cursor <= 0) {
      cursor = Count() - 1;
      if (data.empty()) return T{};
      return data[0];
    }
    // Value() is in [0, 1] inclusive: a scaled 1.0 would name cursor + 1, which counts as cursor.
    int p = static_cast<int>(korrin::Random::Value() * static_cast<float>(cursor + 1));
    if (p > cursor) p = cursor;
    std::swap(data[static_cast<size_t>(p)], data[static_cast<size_t>(cursor)]);
    return data[static_cast<size_t>(cursor--)];
  }

  void Add(const T& item) {
    data.push_back(item);
    cursor = Count() - 1;
  }
  void Insert(int index, const T& item) {
    if (index < 0 || index > Count()) OutOfRange("Insert", index, Count() + 1);
    data.insert(data.begin() + index, item);
    cursor = Count() - 1;
  }
  void RemoveAt(int index) {
    CheckIndex("RemoveAt", index);
    data.erase(data.begin() + index);
    cursor = Count() - 1;
  }
  // Removes the first equal item. The cycle restarts whether or not one was found.
  bool Remove(const T& item) {
    auto it = std::find(data.begin(), data.end(), item);
    bool found = it != data.end();
    if (found) data.erase(it);
    cursor = Count() - 1;
    return found;
  }
  void Clear() {
    data.clear();
    cursor = -1;
  }
  // A new cycle over all items; the stored order stays.
  void reShuffle() { cursor = Count() - 1; }

  int Count() const { return static_cast<int>(data.size()); }
  bool IsReadOnly() const { return false; }
  int Cursor() const { return cursor; }

  // Direct access to the stored order; the cursor is not touched.
  T& operator[](int index) {
    CheckIndex("indexer", index);
    return data[static_cast<size_t>(index)];
  }
  const T& operator[](int index) const {
    CheckIndex("indexer", index);
    return data[static_cast<size_t>(index)];
  }

  int IndexOf(const T& item) const {
    auto it = std::find(data.begin(), data.end(), item);
    return it == data.end() ? -1 : static_cast<int>(it - data.begin());
  }
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }

  // Writes the items in stored order into `array` from `arrayIndex` on; throws (writing nothing)
  // when they do not fit.
  void CopyTo(std::span<T> array, int arrayIndex) const {
    if (arrayIndex < 0 || static_cast<size_t>(arrayIndex) + data.size() > array.size())
      throw std::out_of_range("ShuffleBag::CopyTo: " + std::to_string(data.size()) + " items do not fit at index " +
                              std::to_string(arrayIndex) + " of an array of " + std::to_string(array.size()));
    std::copy(data.begin(), data.end(), array.begin() + arrayIndex);
  }

  const_iterator begin() const { return data.begin(); }
  const_iterator end() const { return data.end(); }

 private:
  void CheckIndex(const char* what, int index) const {
    if (index < 0 || index >= Count()) OutOfRange(what, index, Count());
  }
  [[noreturn]] static void OutOfRange(const char* what, int index, int limit) {
    throw std::out_of_range(std::string("ShuffleBag::") + what + ": index " + std::to_string(index) +
                            " is outside 0.." + std::to_string(limit - 1));
  }

  std::vector<T> data;
  int cursor = 0;
};
