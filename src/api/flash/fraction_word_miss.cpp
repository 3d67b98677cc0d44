// The miss of a vapour-fraction search that no temperature word can meet, kept for its line.
#include "api/flash/fraction_word_miss.hpp"

#include <cstdio>

namespace api_flash {
namespace {

FractionWordMiss lastMiss;

// A fraction as the line gives it: enough places to show a step of 1e-8.
std::string fractionText(double f) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9f", f);
  return text;
}

}  // namespace

FractionWordMiss lastFractionWordMiss() { return lastMiss; }

void restoreFractionWordMiss(const FractionWordMiss& miss) { lastMiss = miss; }

void forgetFractionWordMiss() { lastMiss = {}; }

void noteFractionWordMiss(double below, double above, bool neighbours) {
  lastMiss = {true, neighbours, below, above};
}

std::string fractionWordMissLine() {
  if (!lastMiss.noted) return {};
  const std::string head = "THE SEARCH CLOSED ON VFRAC WHERE NO TEMPERATURE WORD MEETS IT TO TOL: ";
  if (lastMiss.neighbours) {
    return head + "THE FRACTION STEPS FROM " + fractionText(lastMiss.below) + " TO " +
           fractionText(lastMiss.above) + " BETWEEN NEIGHBOURING TEMPERATURE WORDS";
  }
  return head + "THE NEAREST FRACTION THERE IS " + fractionText(lastMiss.below);
}

}  // namespace api_flash
