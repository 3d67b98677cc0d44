// A fixed array addressed from 1, for the shared tables whose words every routine names by
// their 1-based number (tolerance 20, switch word 106, integer parameter 3 ...).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>

namespace services {

template <typename T, std::size_t N>
struct OneBased {
  std::array<T, N> values{};

  static constexpr std::size_t size() { return N; }
  T& operator()(std::size_t k) { return values.at(k - 1); }
  const T& operator()(std::size_t k) const { return values.at(k - 1); }
  // Elements 1 to n as a span from 0, checked once here, so that a loop bounded by its size
  // indexes it without a check per element.
  std::span<T> first(std::size_t n) { return checkedFirst(values, n); }
  std::span<const T> first(std::size_t n) const { return checkedFirst(values, n); }
  void fill(const T& value) { values.fill(value); }
  std::span<T, N> span() { return values; }
  std::span<const T, N> span() const { return values; }
  bool operator==(const OneBased&) const = default;

  template <typename Array>
  static auto checkedFirst(Array& array, std::size_t n) {
    if (n > N) [[unlikely]]
      throw std::out_of_range("OneBased::first");
    return std::span(array.data(), n);
  }
};

}  // namespace services
