// Helpers of the data-request tests: built problems opened through the access layer, request calls
// and their answers, the equipment and stream fixtures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/unit_blocks.hpp"
#include "platform/platform.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"

// The data-request tests: a problem built once for its suite and opened and counted for
// each test (the units problem of fixtures::unitsProblem among them), and the requests with
// what they print.
namespace access_tests {

// What CALL prints on standard output. Standard output is connected again on leaving, also
// when CALL stops the run (a stop throws in the tests), so that the next test can redirect it.
inline std::string printed(const std::function<void()>& call) {
  static testing_support::TempDir scratch;
  const std::string file = scratch.file("stdout.txt").string();
  EXPECT_EQ(platform::redirectStandardUnit(6, file), platform::IoResult::Ok);
  {
    struct Restore {
      ~Restore() { platform::restoreStandardUnit(6); }
    } restore;
    call();
  }
  return testing_support::readFile(file);
}

// SAID with each line a long line went on in (one that begins with five blanks) joined to the
// line before it: a line as whole as the library forms it.
inline std::string joined(std::string said) {
  for (std::size_t at = said.find("\n     "); at != std::string::npos;
       at = said.find("\n     ", at)) {
    said.erase(at, 6);
  }
  return said;
}

// The names the reader of class CLS compares an unknown attribute with for the unit or
// stream ID, in its order, trailing blanks removed: the attributes it serves.
inline std::vector<std::string> namesComparedBy(const std::string& cls, const std::string& id) {
  static api_access::ValueBuffers buffers;
  std::vector<std::string> names;
  api_access::Request request{"NoSuchAttribute", id};
  request.values = &buffers;
  request.comparedNames = &names;
  printed([&] { api_access::PADATX(cls, request); });
  for (std::string& name : names) name = name.substr(0, name.find_last_not_of(' ') + 1);
  return names;
}

struct Texts {
  std::vector<std::string> values;  // trailing blanks removed
  std::int32_t elen = 0, count = 0, ierr = 0;
  std::string out;
};
struct Integers {
  std::vector<std::int32_t> values;
  std::int32_t count = 0, ierr = 0;
  std::string out;
};
struct Reals {
  std::vector<float> values;
  std::int32_t count = 0, iunset = 0, iucls = 0, ierr = 0;
  std::string out;
};

// The requests, with arrays of ELEMENTS elements of WIDTH characters (texts); the values
// delivered are the first COUNT (at most the array).
inline Texts textRequest(const std::string& cls, const std::string& attr, const std::string& id,
                         std::int32_t width = 16, std::size_t elements = 600) {
  Texts r;
  std::string cval(elements * static_cast<std::size_t>(width), '#');
  r.out = printed([&] { api_access::PADATC(cls, attr, id, cval, width, r.elen, r.count, r.ierr); });
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(r.count, 0)), elements);
  for (std::size_t k = 0; k < n; ++k) {
    std::string e =
        cval.substr(k * static_cast<std::size_t>(width), static_cast<std::size_t>(width));
    r.values.push_back(e.substr(0, e.find_last_not_of(' ') + 1));
  }
  return r;
}

inline Integers integerRequest(const std::string& cls, const std::string& attr,
                               const std::string& id) {
  Integers r;
  std::vector<std::int32_t> ival(600, -7);
  r.out = printed([&] { api_access::PADATI(cls, attr, id, ival, r.count, r.ierr); });
  ival.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max(r.count, 0)), ival.size()));
  r.values = ival;
  return r;
}

inline Reals realRequest(const std::string& cls, const std::string& attr, const std::string& id,
                         std::int32_t iunset = 1) {
  Reals r;
  r.iunset = iunset;
  std::vector<float> rval(600, -7.0f);
  r.out =
      printed([&] { api_access::PADATR(cls, attr, id, rval, r.count, r.iunset, r.iucls, r.ierr); });
  rval.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max(r.count, 0)), rval.size()));
  r.values = rval;
  return r;
}

// The counts PAMISC gives of an open problem.
struct ProblemCounts {
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0;
};

// Opens problem NAME of DIR and counts it, as a host does before its requests; a failure
// of either call fails the test (wrap the call in ASSERT_NO_FATAL_FAILURE to stop there).
inline ProblemCounts openProblem(const testing_support::TempDir& dir, const std::string& name) {
  ProblemCounts counts;
  std::int32_t iout = 0;
  std::int32_t ierr = -1;
  api_access::PAOPEN(dir.file(name).string(), dir.path().string() + "/", iout, ierr);
  EXPECT_EQ(ierr, 0);
  if (ierr != 0) return counts;
  printed([&] { api_access::PAMISC(counts.ncomp, counts.nstrm, counts.nunit, ierr); });
  EXPECT_EQ(ierr, 0);
  return counts;
}

// A problem built by DESCRIBE once for the suite, in a directory of its own, and opened and
// counted for each test.
template <fixtures::ProblemDescription (*Describe)()>
class OpenedProblem : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<testing_support::TempDir>();
    const fixtures::ProblemDescription description = Describe();
    problemName = description.name;
    fixtures::buildProblem(dir->path(), description);
  }
  static void TearDownTestSuite() { dir.reset(); }

  void SetUp() override { ASSERT_NO_FATAL_FAILURE(counts = openProblem(*dir, problemName)); }
  void TearDown() override { api_access::PACLOS(); }

  static inline std::unique_ptr<testing_support::TempDir> dir;
  static inline std::string problemName;
  testing_support::StopThrows stop;
  ProblemCounts counts;
};

inline fixtures::ProblemDescription unitsDescription() { return fixtures::unitsProblem("units"); }

// The units problem of fixtures::unitsProblem.
using UnitsProblem = OpenedProblem<&unitsDescription>;

// The words of the core store's free blocks: the lengths over the free tree below block B,
// and over the whole tree.
inline std::int64_t freeWords(std::int32_t b) {
  using namespace storage::block;
  if (b <= 0 || b == storage::kTreeHead) return 0;
  return storage::CORSTO[b + kH2] + freeWords(storage::CORSTO[b + kSmaller]) +
         freeWords(storage::CORSTO[b + kLarger]);
}
inline std::int64_t coreFreeWords() {
  return freeWords(storage::CORSTO[storage::kTreeHead + storage::block::kLarger]);
}

// Three rounds of ROUND settle the slots it uses; then ROUNDS more: the first of them
// allocates nothing, and the core store has as many free words after them as before.
template <typename Round>
void expectSteady(Round round, int rounds) {
  printed([&] {
    for (int k = 0; k < 3; ++k) round();
  });
  const std::int64_t before = coreFreeWords();
  std::size_t allocations = 0;
  printed([&] {
    const std::size_t start = testing_support::allocationCount();
    round();
    allocations = testing_support::allocationCount() - start;
    for (int k = 1; k < rounds; ++k) round();
  });
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(coreFreeWords(), before);
}

}  // namespace access_tests

// The equipment-reader tests: the equipment problem opened for each test, one request
// through the dispatcher with everything the reader set (type, count, element length, unit
// class, status, values, what it printed), and the unit factors of unit set 5 formed here.
namespace equipment_tests {

inline fixtures::ProblemDescription equipmentDescription() {
  return fixtures::equipmentProblem("equipment");
}
using EquipmentProblem = access_tests::OpenedProblem<&equipmentDescription>;

// What a reader answered.
struct Answer {
  std::int32_t type = -1, count = 0, elen = 0, iucls = 0, ierr = 0;
  std::vector<double> reals;
  std::vector<std::int32_t> integers;
  std::vector<std::string> texts;  // trailing blanks removed
  std::string out;
};

// One request of class CLS in unit set SET, through PADATX.
inline Answer ask(const std::string& cls, const std::string& attr, const std::string& id,
                  std::int32_t set = 1) {
  static api_access::ValueBuffers buffers;
  buffers.written = api_access::kMostValues;
  buffers.clear();
  api_access::Request request{attr, id};
  request.values = &buffers;
  request.iunset = set;
  Answer a;
  a.out = access_tests::printed([&] { api_access::PADATX(cls, request); });
  a.type = request.type;
  a.count = request.count;
  a.elen = request.elen;
  a.iucls = request.iucls;
  a.ierr = request.ierr;
  const std::int32_t n = std::clamp(request.count, 0, api_access::kMostValues);
  for (std::int32_t k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    a.reals.push_back(buffers.reals[i]);
    a.integers.push_back(buffers.integers[i]);
    std::string t(buffers.texts[i].view());
    a.texts.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
  }
  return a;
}

// Exact unit definitions, NIST Special Publication 811 (2008), Appendix B: foot 0.3048 m,
// inch 0.0254 m, pound 0.45359237 kg, standard gravity 9.80665 m/s2, Btu_IT 1.05505585262
// kJ, horsepower 550 ft lbf/s; the Fahrenheit scale F = 1.8 K - 459.67. Each factor is the
// size of the set-5 unit in the internal unit of its class.
constexpr double kFoot = 0.3048;
constexpr double kInch = 0.0254;
constexpr double kPound = 0.45359237;
constexpr double kGravity = 9.80665;
constexpr double kBtu = 1.05505585262;
constexpr double kPsi = kPound * kGravity / (kInch * kInch) / 1000.0;    // kPa
constexpr double kMillionBtuPerHour = 1.0e6 * kBtu;                      // kJ/h
constexpr double kHorsepower = 550.0 * kFoot * kPound * kGravity * 3.6;  // kJ/h
constexpr double kRankine = 5.0 / 9.0;                                   // K
inline double fahrenheit(double kelvin) { return 1.8 * kelvin - 459.67; }

// An internal value of unit class CLS in unit set 5 (the shipped table's field units: F,
// psia, psi, lb, ft, in, ft2, ft/s, lb/ft3, hp, M BTU/HR, BTU/HR-FT-F, BTU/HR-FT2-F,
// HR-FT2-F/BTU, BTU/HR-F).
inline double set5(std::int32_t cls, double v) {
  constexpr double kFoot3 = kFoot * kFoot * kFoot;
  switch (cls) {
    case 1:
      return fahrenheit(v);
    case 2:
      return v / kRankine;
    case 4:
    case 5:
      return v / kPsi;
    case 7:
      return v / kPound;
    case 9:
      return v / kFoot;
    case 10:
      return v / kInch;
    case 12:
      return v / (kFoot * kFoot);
    case 14:
      return v / kFoot;
    case 19:
      return v / (kPound / kFoot3);
    case 25:
      return v / kHorsepower;
    case 26:
      return v / kMillionBtuPerHour;
    case 35:
      return v / (kBtu * 1000.0 / 3600.0 / kFoot / kRankine);
    case 36:
      return v / (kBtu / (kFoot * kFoot) / kRankine);
    case 37:
      return v / (kFoot * kFoot * kRankine / kBtu);
    case 38:
      return v / (kBtu / kRankine);
    default:
      return v;
  }
}

// A row of a stored value V of class CLS.
struct Row;
Row stored(const std::string& attr, const std::string& id, std::int32_t cls, double v);

// One row of a reader's attribute table: the value in sets 1 and 5, its type, count, element
// length, unit class and status.
struct Row {
  std::string attr, id;
  double set1, set5;
  std::int32_t iucls = 0;
  std::int32_t type = 0;
  std::int32_t ierr = 0;
  std::int32_t count = 1;
  std::int32_t elen = 4;
};

inline Row stored(const std::string& attr, const std::string& id, std::int32_t cls, double v) {
  return Row{attr, id, v, set5(cls, v), cls};
}

// Runs every row in both sets; single values compared to 1e-12 relative (the values stay in
// double precision through the dispatcher; the unit table's factors are floats, 6e-8).
inline void expectRows(const std::string& cls, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(cls + " " + row.attr + " " + row.id + " in set " + std::to_string(set));
      const Answer a = ask(cls, row.attr, row.id, set);
      EXPECT_EQ(a.type, row.type);
      EXPECT_EQ(a.count, row.count);
      EXPECT_EQ(a.elen, row.elen);
      EXPECT_EQ(a.iucls, row.iucls);
      EXPECT_EQ(a.ierr, row.ierr);
      // A refusal prints the line that says why; nothing else prints one.
      EXPECT_EQ(a.out.empty(), row.ierr != api_access::kRefused) << a.out;
      if (a.count < 1) continue;
      const double expected = set == 1 ? row.set1 : row.set5;
      const double got = row.type == 1 ? a.integers[0] : a.reals[0];
      EXPECT_NEAR(got, expected,
                  1e-7 * std::max(1.0, std::abs(expected)) + 1e-4 * (row.iucls == 1));
    }
  }
}

}  // namespace equipment_tests

// The stream-reader tests: the four components of their problems, the exact unit factors
// their expected values are converted with, and the two-phase stream with free water that
// each problem holds.
namespace stream_tests {

// Exact unit definitions, NIST Special Publication 811 (2008), Appendix B.
inline constexpr double kPound = 0.45359237;                                  // kg
inline constexpr double kPsi = 4.4482216152605 / (0.0254 * 0.0254) / 1000.0;  // kPa
inline constexpr double kBtu = 1.05505585262;                                 // kJ
inline double fahrenheit(double kelvin) { return 1.8 * kelvin - 459.67; }
// kJ/kmol to Btu/lb-mol.
inline double perPoundMole(double v) { return v * kPound / kBtu; }

// Stored order = component number: 1 METHANE, 2 PROPANE, 3 N-HEXANE, 4 WATER.
inline const std::vector<std::string> kNames{"METHANE", "PROPANE", "N-HEXANE", "WATER"};

// The two-phase stream with free water: state (K, kPa, kmol/h), phase fractions, enthalpies
// (kJ/kmol), compositions, and the values a problem may store with it: heat capacities,
// entropies and the vapour Cv (kJ/(kmol K)), compressibility factors.
struct MixedStream {
  double t = 320.0, p = 1500.0, rate = 50.0;
  double water = 0.05, vapour = 0.55, hydrocarbon = 0.40;
  double h = -12000.0, hWater = -40000.0, hVapour = -9000.0, hLiquid = -14000.0;
  double cpWater = 75.4, cpVapour = 45.0, cpLiquid = 190.0;
  double s = 120.0, sVapour = 150.0, sLiquid = 90.0, cv = 37.0;
  double zVapour = 0.93, zLiquid = 0.06;
  std::vector<double> z{0.40, 0.25, 0.30, 0.05};
  std::vector<double> y{0.70, 0.25, 0.05, 0.0};
  std::vector<double> x{0.05, 0.25, 0.70, 0.0};
};
inline const MixedStream kMixed;

// Stream MIXED of kMixed in method set 1; each problem adds the stored values it reads.
inline fixtures::StreamSpec mixedStream() {
  fixtures::StreamSpec mixed;
  mixed.name = "MIXED";
  mixed.temperature = kMixed.t;
  mixed.pressure = kMixed.p;
  mixed.rate = kMixed.rate;
  mixed.enthalpy = kMixed.h;
  mixed.waterFraction = kMixed.water;
  mixed.waterEnthalpy = kMixed.hWater;
  mixed.vapourFraction = kMixed.vapour;
  mixed.vapourEnthalpy = kMixed.hVapour;
  mixed.liquidFraction = kMixed.hydrocarbon;
  mixed.liquidEnthalpy = kMixed.hLiquid;
  mixed.composition = kMixed.z;
  mixed.vapour = kMixed.y;
  mixed.liquid = kMixed.x;
  mixed.integerWords = {{20, 1}};
  return mixed;
}

// Liquid n-hexane NAME at 300 K and 200 kPa, 10 kmol/h, with its liquid composition and its
// phase flag in method set 1.
inline fixtures::StreamSpec hexaneLiquid(const std::string& name) {
  fixtures::StreamSpec hexane;
  hexane.name = name;
  hexane.temperature = 300.0;
  hexane.pressure = 200.0;
  hexane.rate = 10.0;
  hexane.waterFraction = 0.0;
  hexane.vapourFraction = 0.0;
  hexane.liquidFraction = 1.0;
  hexane.composition = {0.0, 0.0, 1.0, 0.0};
  hexane.liquid = {0.0, 0.0, 1.0, 0.0};
  hexane.integerWords = {{20, 1}};
  return hexane;
}

// Methane gas NAME at 300 K and P kPa, 20 kmol/h, with its vapour composition and its phase
// flag in method set 1.
inline fixtures::StreamSpec methaneGas(const std::string& name, double p) {
  fixtures::StreamSpec gas;
  gas.name = name;
  gas.temperature = 300.0;
  gas.pressure = p;
  gas.rate = 20.0;
  gas.waterFraction = 0.0;
  gas.vapourFraction = 1.0;
  gas.liquidFraction = 0.0;
  gas.composition = {1.0, 0.0, 0.0, 0.0};
  gas.vapour = {1.0, 0.0, 0.0, 0.0};
  gas.integerWords = {{20, 1}};
  return gas;
}

// Each value of GOT within RELATIVE of EXPECTED (at least 1.0 taken as the scale), plus
// the 5e-5 of the single precision the requests deliver in.
inline void expectNear(const std::vector<float>& got, const std::vector<double>& expected,
                       double relative = 2e-6) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k], expected[k], relative * std::max(1.0, std::abs(expected[k])) + 5e-5) << k;
  }
}

// An attribute of the zero-rate stream EMPTY with the count and unit class it answers in.
struct EmptyStreamRow {
  std::string attr;
  std::int32_t count, iucls;
};

// Each request of ROWS warns that the stream has zero rate (status -1, the warning on the
// report unit) and answers its count of zeros in its unit class.
inline void expectZeroRateAnswers(const std::vector<EmptyStreamRow>& rows, std::int32_t set) {
  const std::string warning =
      " *** WARNING *** STREAM EMPTY        HAS ZERO RATE SO ALL RETURNED\n"
      "                 PROPERTY VALUES ARE ZERO.\n";
  for (const EmptyStreamRow& row : rows) {
    SCOPED_TRACE(row.attr);
    const auto r = access_tests::realRequest("STREAM", row.attr, "EMPTY", set);
    EXPECT_EQ(r.ierr, -1);
    EXPECT_EQ(r.out, warning);
    EXPECT_EQ(r.count, row.count);
    EXPECT_EQ(r.iucls, row.iucls);
    EXPECT_EQ(r.values, std::vector<float>(static_cast<std::size_t>(row.count), 0.0f));
  }
}

}  // namespace stream_tests
