// Damage laid over stored disk pointers in a problem's files: every stored copy of a pointer
// (an index entry's, a slot control's) rewritten in place, as the damage tests need it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "storage/storage.hpp"
#include "support/test_support.hpp"

namespace access_tests {

// The words of FILE, as the database stores them (4 bytes each, least significant first).
inline std::vector<std::int32_t> storedWords(const std::string& file) {
  const std::string bytes = testing_support::readFile(file);
  std::vector<std::int32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), 4 * words.size());
  return words;
}

inline void putFile(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline void putWords(const std::string& file, const std::vector<std::int32_t>& words) {
  std::string bytes(4 * words.size(), '\0');
  std::memcpy(bytes.data(), words.data(), bytes.size());
  putFile(file, bytes);
}

// Sets word WORD (kAddress or kTotalLength) of every stored copy of POINTER in FILES to VALUE;
// how many copies there were. A copy is known by its lengths, header words and address (words
// 4 to 8), which an index stores as they are.
inline int rewriteStoredPointer(const std::vector<std::string>& files,
                                const storage::DiskPointer& pointer, std::int32_t word,
                                std::int32_t value) {
  using storage::dpword::kAddress;
  using storage::dpword::kTotalLength;
  const auto first = pointer.begin() + (kTotalLength - 1);
  const auto last = pointer.begin() + kAddress;
  int copies = 0;
  for (const std::string& file : files) {
    std::vector<std::int32_t> words = storedWords(file);
    for (std::size_t k = 0; k + static_cast<std::size_t>(last - first) <= words.size(); ++k) {
      if (!std::equal(first, last, words.begin() + static_cast<std::ptrdiff_t>(k))) continue;
      words[k + static_cast<std::size_t>(word - kTotalLength)] = value;
      ++copies;
    }
    putWords(file, words);
  }
  return copies;
}

// The disk pointer that entry N of the index of handle HANDLE holds, as the open read it.
inline storage::DiskPointer indexPointer(std::int32_t handle, std::int32_t n) {
  std::array<char, 12> id{};
  storage::DiskPointer pointer{};
  std::array<std::int32_t, 1> data{};
  std::int32_t missing = 0;
  storage::FBINUM(1, handle, n, id, pointer, data, missing);
  EXPECT_EQ(missing, 0);
  return pointer;
}

}  // namespace access_tests
