// The pressure search of the flash Reid vapour pressure: the state the search keeps between
// its flashes at 100 F and the steps it takes from one to the next. The flashes, the
// volumes and the traces are the caller's.
#pragma once

#include <array>
#include <cstdint>

namespace streamprops {

inline constexpr double kPsi = 0.1450373;           // psi per kPa
inline constexpr double kHighestStart = 69000.0;    // kPa, the highest pressure to start from
inline constexpr double kBracketedError = 0.00999;  // the volume error of a closed bracket

// The state of the hot-volume pressure search. After each flash at P with VDIF (the volume
// beyond the hot volume) the caller calls, in this order: noteBracket; firstStep on the
// first pass; then collect until the points are distinct; then extrapolate.
struct HotSearch {
  enum class Step { Next, Bracketed, TooSmall };

  // After the first flash, at P: every point of the history is that flash; returns the
  // next pressure (from TVP, kPa, when the start was the highest).
  double firstStep(double p, double vdif, double tvp);
  // The tightest bracket around the hot volume the flashes have shown; VL is the flash's
  // wet liquid volume.
  void noteBracket(double p, double vdif, double vl);
  // Before extrapolating: VDIF at P joins the points; true when they are distinct enough for
  // XEXTRP, else P has taken a fixed step.
  bool collect(double vdif, double& p);
  // The XEXTRP step from P, kept inside the bracket (its middle when the step would leave
  // it). Bracketed, with VERR set, when the bracket is narrower than the smallest step or a
  // small step crosses a bracketing history; TooSmall after too many small steps without a
  // bracket; else P has taken the step.
  Step extrapolate(double vdif, double& p, double& verr);

  std::int32_t iter = 1, smallSteps = 0, bounded = 0;
  bool extrapolating = false;
  std::array<double, 3> gs{}, ps{};  // the points XEXTRP keeps: volume errors, pressures
  double p1 = 0.0, previous = 0.0;   // the first pressure, the last one flashed
  double step = 0.0;                 // the last step XEXTRP gave, kPa
  bool smallStep = false;            // the last extrapolation counted a small step
  // The wet liquid volume of the latest flash with liquid, for the air's space.
  double hotLiquid = 0.0;
  bool onBracket = false;
  // The tightest pair of pressures around the hot volume that the flashes have shown: the
  // highest with too much volume and the lowest with too little. The volume falls as the
  // pressure rises, so the root lies between them while low < high.
  double low = 0.0, high = 0.0, highLiquid = 0.0;
  bool seenLow = false, seenHigh = false;
};

}  // namespace streamprops
