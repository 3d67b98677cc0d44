// The flash calls on a problem with a damaged stored constant: the properties they form are
// checked before they are returned, so that a damaged value never comes back as a success.
//
// The damages, each found by its pristine contents:
// - the ideal-gas heat-capacity record of the first component (nitrogen) keeps its
//   temperature limits as missing values; zeroed (as a zeroed block of the third problem
//   file leaves them), the entropy integral runs from 0 K and the entropies are no numbers.
//   The limits lie six and seven reals before nitrogen's first heat-capacity coefficient,
//   31.15 kJ/(kmol K);
// - the critical temperatures of the component table, shrunk to a thirtieth of themselves:
//   4 to 22 K, no lower than real substances' (helium's), yet far from these components'.
// - the factor of the vector set's molar-enthalpy unit in the unit table, made a million
//   times larger after the open.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "api/flash/phase_properties_call.hpp"
#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"

namespace {
namespace damaged_results_cases {
namespace {

namespace fs = std::filesystem;

const std::vector<double>& kGas = fixtures::kGasPlantFeed;

std::vector<char> realBytes(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::vector<char> bytes(8);
  for (int b = 0; b < 8; ++b)
    bytes[static_cast<std::size_t>(b)] = static_cast<char>(bits >> (8 * b));
  return bytes;
}

// Reads FILE, lets DAMAGE change its bytes (a bool (std::vector<char>&)) and writes them
// back; DAMAGE's answer, false when it found nothing to damage.
template <class Damage>
bool rewrite(const fs::path& file, Damage damage) {
  std::vector<char> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!damage(bytes)) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

// Zeroes the temperature limits of nitrogen's ideal-gas heat capacity in BYTES; false when
// the record is not where its coefficient says.
bool zeroHeatCapacityLimits(std::vector<char>& bytes) {
  const std::vector<char> coefficient = realBytes(31.15), missing = realBytes(services::RMISS);
  const auto at = std::search(bytes.begin(), bytes.end(), coefficient.begin(), coefficient.end());
  if (at == bytes.end() || at - bytes.begin() < 7 * 8) return false;
  for (const std::ptrdiff_t back : {7, 6}) {
    const auto limit = at - back * 8;
    if (!std::equal(missing.begin(), missing.end(), limit)) return false;
    std::fill_n(limit, 8, '\0');
  }
  return true;
}

// Every stored critical temperature of the plant's components in BYTES made a thirtieth of
// itself; false when none was found.
bool shrinkCriticalTemperatures(std::vector<char>& bytes) {
  bool found = false;
  for (const double tc :
       {126.20, 304.12, 373.40, 190.56, 305.32, 369.83, 425.12, 469.70, 507.60, 647.14}) {
    const std::vector<char> from = realBytes(tc), to = realBytes(tc * 0.03);
    for (auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
         at != bytes.end(); at = std::search(at, bytes.end(), from.begin(), from.end())) {
      at = std::copy(to.begin(), to.end(), at);
      found = true;
    }
  }
  return found;
}

// The natural-gas plant, damaged in the problem file of extension EXTENSION by DAMAGE,
// opened for the flash calls.
template <bool (*Damage)(std::vector<char>&), const char* Extension>
class DamagedPlant : public ::testing::Test {
 protected:
  void SetUp() override {
    const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    fixtures::buildProblem(dir.path(), d);
    ASSERT_TRUE(rewrite(dir.file(d.name + Extension), Damage));
    std::int32_t iout = 0;
    methods::PAINIT(dir.file(d.name).string(), dir.path().string(), iout, 0);
  }
  void TearDown() override {
    methods::PAEND();
    storage::FIINIT();
  }

  testing_support::StopThrows stop;
  testing_support::TempDir dir;
};

// VFLASH type 1 of the plant's feed at 233.15 K and 5000 kPa: its results and status.
struct FeedFlash {
  FeedFlash() {
    std::vector<double> comp = kGas;
    api_flash::FlashRequest in;
    in.tempin = 233.15;
    in.presin = 5000.0 * 1000.0;
    in.iftype = 1;
    in.ncomp = 10;
    out.compV = y;
    out.compL = x;
    out.compW = w;
    api_flash::VFLASH(0, "FEED", in, comp, out, ierr);
  }
  FeedFlash(const FeedFlash&) = delete;
  FeedFlash& operator=(const FeedFlash&) = delete;

  std::vector<double> y = std::vector<double>(10), x = std::vector<double>(10),
                      w = std::vector<double>(10);
  api_flash::FlashResults out;
  std::int32_t ierr = 99;
};

constexpr char kThirdFile[] = ".zn3";
constexpr char kSecondFile[] = ".zn2";
using DamagedProblemFlash = DamagedPlant<zeroHeatCapacityLimits, kThirdFile>;

// VFLASH forms the phase entropies after the flash: entropies that are no numbers are the
// entropy's failure (-(200 + 3), the driver's status), with every output finite. VPROPS
// likewise fails its entropy step (-33) and returns nothing that is not a number. (Before,
// both reported success with NaN entropies.)
TEST_F(DamagedProblemFlash, EntropiesThatAreNoNumbersAreTheEntropyStatus) {
  const FeedFlash f;
  const api_flash::FlashResults& out = f.out;
  EXPECT_EQ(f.ierr, api_flash::kFlashVapourEntropy - 3);
  for (double v : {out.tempot, out.presot, out.enthv, out.enthl, out.enthw, out.entrv, out.entrl,
                   out.entrw, out.fracv, out.fracl, out.fracw}) {
    EXPECT_TRUE(std::isfinite(v));
  }
  for (const auto* c : {&f.y, &f.x, &f.w}) {
    for (double v : *c) EXPECT_TRUE(std::isfinite(v));
  }

  std::vector<double> props(9, -7.0), comp = kGas;
  std::int32_t ierr = 99;
  api_flash::VPROPS(0, "FEED", 300.0, 2000.0 * 1000.0, comp, 1, 10, 9, props, ierr);
  EXPECT_EQ(ierr, api_flash::kPropsEntropy);
  for (double v : props) EXPECT_TRUE(std::isfinite(v));
}

// The same plant with every component's stored critical temperature a thirtieth of itself
// (a record copied over the table leaves words of this kind): the constants lie within what
// real substances have, so that the flash takes them, and the transport drivers form a
// vapour conductivity no fluid has.
using TinyCriticalTemperatures = DamagedPlant<shrinkCriticalTemperatures, kSecondFile>;

// A conductivity or a viscosity beyond any fluid's is the transport step's failure (-13),
// with the properties cleared. (Before: a vapour conductivity of some 1e4 W/(m K) with
// status 0.)
TEST_F(TinyCriticalTemperatures, TransportBeyondAnyFluidIsTheTransportStatus) {
  std::vector<double> props(9, -7.0), comp = kGas;
  std::int32_t ierr = 99;
  api_flash::VPROPS(0, "FEED", 300.0, 2000.0 * 1000.0, comp, 1, 10, 9, props, ierr);
  EXPECT_EQ(ierr, api_flash::kPropsTransport);
  for (double v : props) EXPECT_EQ(v, 0.0);
}

}  // namespace

// The plant with the factor of its vector set's molar-enthalpy unit (class 28, set 5) a
// million times its stored value, as a damaged word of the problem's unit table leaves it:
// the flashed vectors are sound (their enthalpies go by the total-enthalpy class), but the
// phase enthalpies VFLASH converts for the host come out a million times too large.
class DamagedUnitFactor : public ::testing::Test {
 protected:
  void SetUp() override {
    const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    fixtures::buildProblem(dir.path(), d);
    std::int32_t iout = 0;
    methods::PAINIT(dir.file(d.name).string(), dir.path().string(), iout, 0);
    services::UOMTAB.factor(kMolarEnthalpyClass, services::UOMTAB.defaultUnit(
                                                     kMolarEnthalpyClass, kVectorSet)) *= 1.0e6F;
  }
  void TearDown() override {
    methods::PAEND();
    storage::FIINIT();
  }

  static constexpr std::int32_t kMolarEnthalpyClass = 28;
  static constexpr std::int32_t kVectorSet = 5;
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
};

// A phase enthalpy beyond 1e9 J/kg times the phase's molar mass (some 1e12 J/kmol here,
// against 4e6 undamaged) is the flash's failure (-101), with every output cleared. (Before:
// status 0.)
TEST_F(DamagedUnitFactor, PhaseEnthalpiesNoFluidHasAreTheFlashFailure) {
  const FeedFlash f;
  const api_flash::FlashResults& out = f.out;
  const std::int32_t ierr = f.ierr;
  EXPECT_EQ(ierr, api_flash::kFlashBase - 1);
  for (double v : {out.tempot, out.presot, out.enthv, out.enthl, out.enthw, out.fracv, out.fracl}) {
    EXPECT_EQ(v, 0.0);
  }
  for (const auto* c : {&f.y, &f.x, &f.w}) {
    for (double v : *c) EXPECT_EQ(v, 0.0);
  }
}

}  // namespace damaged_results_cases
}  // namespace
