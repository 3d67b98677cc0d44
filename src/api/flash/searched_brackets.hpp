// The brackets of the vapour-fraction flash's temperature scan whose search found nothing.
#pragma once

#include <array>

#include "api/flash/fraction_word_miss.hpp"

namespace api_flash {

// The most brackets of the temperature scan that the vapour-fraction search is run in.
inline constexpr int kMostScannedBrackets = 6;

// The brackets of the first temperature scan whose search found no answer, each with the miss
// its search noted. The scan taken again with its steps probed inside finds most of them again,
// and a search run again in the same bracket takes the same trials to the same end: beyond the
// fold of the storage fluid's free-water split it refused the fraction a second time after some
// 650,000 K-value calls, as many as the first.
class SearchedBrackets {
 public:
  // Whether the search has run in [HA, HB] (enthalpies, limit units) and found nothing; its miss
  // is then put back, as its search run again would leave it.
  bool searchedBefore(double ha, double hb) const {
    for (int k = 0; k < count_; ++k) {
      if (brackets_[k].ha == ha && brackets_[k].hb == hb) {
        restoreFractionWordMiss(brackets_[k].miss);
        return true;
      }
    }
    return false;
  }
  // Notes [HA, HB], whose search has just found nothing (the miss it left).
  void add(double ha, double hb) {
    if (count_ < kMostScannedBrackets) brackets_[count_++] = {ha, hb, lastFractionWordMiss()};
  }

 private:
  struct Searched {
    double ha = 0.0, hb = 0.0;
    FractionWordMiss miss;
  };
  std::array<Searched, kMostScannedBrackets> brackets_{};
  int count_ = 0;
};

}  // namespace api_flash
