// Damaged stored values: a word of the problem files that holds a constant, a state or an
// identifier is overwritten with what no such quantity can be (zero, a negative, NaN, an
// infinity, an absurd size, blanks), and the request that reads it must not answer it as a
// success. The words are found by their pristine contents, as the storage corruption tests
// find theirs: the 8-byte real (two 32-bit words, either order) or the packed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/stream_evaluation.hpp"
#include "fixtures/example_plant.hpp"
#include "fixtures/problem_builder.hpp"
#include "services/services.hpp"

namespace {

using access_tests::realRequest;
using access_tests::textRequest;
namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// R, the answer of ATTR, is the missing value 0.0 alone with the warning status and the
// warning line.
void expectMissingWithWarning(const access_tests::Reals& r, const std::string& attr) {
  EXPECT_EQ(r.ierr, api_access::kZeroRateWarning) << r.out;
  EXPECT_EQ(r.values, std::vector<float>{0.0F});
  EXPECT_NE(r.out.find(" WARNING: IMPLAUSIBLE VALUE OF " + attr), std::string::npos) << r.out;
}

std::vector<char> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The two 4-byte halves of a stored real, in the order of the words in the store.
std::vector<char> realBytes(double value, bool lowWordFirst) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto low = static_cast<std::uint32_t>(bits), high = static_cast<std::uint32_t>(bits >> 32);
  std::vector<char> bytes(8);
  const std::uint32_t words[2] = {lowWordFirst ? low : high, lowWordFirst ? high : low};
  for (int w = 0; w < 2; ++w) {
    for (int b = 0; b < 4; ++b)
      bytes[static_cast<std::size_t>(4 * w + b)] = static_cast<char>(words[w] >> (8 * b));
  }
  return bytes;
}

// Replaces every occurrence of FROM in BYTES by TO; returns how many.
int replaceAll(std::vector<char>& bytes, const std::vector<char>& from,
               const std::vector<char>& to) {
  int n = 0;
  for (auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
       at != bytes.end(); at = std::search(at + 1, bytes.end(), from.begin(), from.end())) {
    std::copy(to.begin(), to.end(), at);
    ++n;
  }
  return n;
}

// A problem built once by DESCRIBE; each test works on a fresh copy of its files.
template <fixtures::ProblemDescription (*Describe)()>
class DamagedProblem : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pristine = std::make_unique<testing_support::TempDir>();
    const fixtures::ProblemDescription d = Describe();
    name = d.name;
    fixtures::buildProblem(pristine->path(), d);
  }
  static void TearDownTestSuite() { pristine.reset(); }

  void SetUp() override { fresh(); }
  void TearDown() override { api_access::PACLOS(); }

  // The problem closed and its files pristine again.
  void fresh() {
    api_access::PACLOS();
    for (const auto& entry : fs::directory_iterator(pristine->path())) {
      fs::copy(entry.path(), work.path() / entry.path().filename(),
               fs::copy_options::overwrite_existing);
    }
  }

  // Overwrites every stored real equal to FROM in the problem files with TO; the count.
  int damageReal(double from, double to) {
    int n = 0;
    for (const char* extension : {".zn1", ".zn2", ".zn3"}) {
      const fs::path file = work.file(name + extension);
      std::vector<char> bytes = readBytes(file);
      for (bool lowFirst : {true, false}) {
        n += replaceAll(bytes, realBytes(from, lowFirst), realBytes(to, lowFirst));
      }
      writeBytes(file, bytes);
    }
    return n;
  }

  // Overwrites every occurrence of the bytes of TEXT in the problem files with blanks.
  int blankText(const std::string& text) {
    int n = 0;
    for (const char* extension : {".zn1", ".zn2", ".zn3"}) {
      const fs::path file = work.file(name + extension);
      std::vector<char> bytes = readBytes(file);
      n += replaceAll(bytes, {text.begin(), text.end()}, std::vector<char>(text.size(), ' '));
      writeBytes(file, bytes);
    }
    return n;
  }

  void open() { ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(work, name)); }

  static inline std::unique_ptr<testing_support::TempDir> pristine;
  static inline std::string name;
  testing_support::TempDir work;
  testing_support::StopThrows stop;
};

fixtures::ProblemDescription damagedUnitsProblem() { return fixtures::unitsProblem("units"); }
fixtures::ProblemDescription damagedEquipmentProblem() {
  return fixtures::equipmentProblem("equipment");
}
using DamagedStoredValues = DamagedProblem<&damagedUnitsProblem>;
using DamagedEquipmentValues = DamagedProblem<&damagedEquipmentProblem>;

// A stored constant, state or unit result that its quantity does not allow comes back as the
// missing value 0.0 with the warning status and the warning line, in every unit set; the
// other components' values are untouched. (Before, they came back as stored: zero, negative
// or tiny molecular weights, infinite or tiny critical temperatures, a flash temperature of
// 5.5e21 K with status 0.)
TEST_F(DamagedStoredValues, ImplausibleValuesAreMissingWithTheWarning) {
  struct Case {
    const char* label;
    std::string cls, attr, id;
    double stored, damaged;
    std::size_t element;  // 0-based element of the answer that holds the damaged value
  };
  // The components answer as METHANE, ETHANE, PROPANE, WATER: PROPANE is element 2.
  const std::vector<Case> cases = {
      {"zero molecular weight", "COMPS", "MolWeight", "", 44.097, 0.0, 2},
      {"negative molecular weight", "COMPS", "MolWeight", "", 44.097, -44.097, 2},
      {"NaN critical temperature", "COMPS", "CritTemp", "", 369.83, kNaN, 2},
      {"infinite critical temperature", "COMPS", "CritTemp", "", 369.83, kInf, 2},
      // Tiny positive words pass a sign check and come back as 0 K or as no weight at all.
      {"critical temperature of 1e-30 K", "COMPS", "CritTemp", "", 369.83, 1.0e-30, 2},
      {"critical temperature of 0.5 K", "COMPS", "CritTemp", "", 369.83, 0.5, 2},
      {"boiling point of 1e-30 K", "COMPS", "NormBoilPt", "", 231.02, 1.0e-30, 2},
      {"molecular weight of 8e-23", "COMPS", "MolWeight", "", 44.097, 8.0e-23, 2},
      // Every component has a molecular weight: one stored as missing is no 0.0 with status 0.
      {"molecular weight stored as missing", "COMPS", "MolWeight", "", 44.097, -1.0e35, 2},
      // Nor has any a missing critical constant, acentric factor or boiling point (before: 0.0
      // with status 0); a word just above the marker, as a damaged record leaves one, is missing
      // too (before: -9.99999645e34 with status 0).
      {"critical temperature stored as missing", "COMPS", "CritTemp", "", 369.83, -1.0e35, 2},
      {"acentric factor stored as missing", "COMPS", "AcenFactor", "",
       fixtures::publishedComponent("PROPANE").acentricFactor, -1.0e35, 2},
      {"critical volume stored as missing", "COMPS", "CritVol", "",
       fixtures::publishedComponent("PROPANE").criticalVolume, -1.0e35, 2},
      {"boiling point just above the missing marker", "COMPS", "NormBoilPt", "", 231.02,
       -9.99999645e34, 2},
      {"molecular weight just above the missing marker", "COMPS", "MolWeight", "", 44.097,
       -9.99999645e34, 2},
      // Beyond any substance's, as the flash calls hold them (before: status 0).
      {"critical pressure of 4.9e30 kPa", "COMPS", "CritPres", "",
       fixtures::publishedComponent("PROPANE").criticalPressure, 4.9e30, 2},
      {"critical temperature of 1e6 K", "COMPS", "CritTemp", "", 369.83, 1.0e6, 2},
      {"flash temperature of 5.5e21 K", "Flash", "TempCalc", "FLASH-1", 310.0, 5.5e21, 0},
      {"negative flash pressure", "Flash", "PresCalc", "FLASH-1", 4000.0, -4000.0, 0},
      {"NaN flash duty", "Flash", "DutyCalc", "FLASH-1", -1500.0, kNaN, 0},
  };
  for (const Case& c : cases) {
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(std::string(c.label) + " in set " + std::to_string(set));
      fresh();
      ASSERT_GE(damageReal(c.stored, c.damaged), 1) << "the stored value was not found";
      ASSERT_NO_FATAL_FAILURE(open());
      const auto r = realRequest(c.cls, c.attr, c.id, set);
      EXPECT_EQ(r.ierr, api_access::kZeroRateWarning);
      ASSERT_GT(r.values.size(), c.element);
      EXPECT_EQ(r.values[c.element], 0.0F);
      for (float v : r.values) EXPECT_TRUE(std::isfinite(v));
      EXPECT_NE(r.out.find(" WARNING: IMPLAUSIBLE VALUE OF " + c.attr), std::string::npos) << r.out;
      if (c.cls == "COMPS") {
        // The other components keep their constants.
        EXPECT_NE(r.values[0], 0.0F);
      }
    }
  }
}

// A stream's molecular weight is a mean of its components': with every stored weight a
// tiny positive word (as a record copied over the table leaves them), the mean is no
// stream's either and comes back missing with the warning. (Before: 1e-22 with status 0.)
TEST_F(DamagedStoredValues, TinyMolecularWeightsGiveNoStreamWeight) {
  for (const double mw : {16.043, 30.070, 44.097, 18.015}) {
    ASSERT_GE(damageReal(mw, mw * 1.0e-24), 1) << mw;
  }
  ASSERT_NO_FATAL_FAILURE(open());
  const auto r = realRequest("STREAM", "BulkMolecularWeight", "FEED", 1);
  EXPECT_EQ(r.ierr, api_access::kZeroRateWarning) << r.out;
  ASSERT_EQ(r.values.size(), 1U);
  EXPECT_EQ(r.values[0], 0.0F);
  EXPECT_NE(r.out.find(" WARNING: IMPLAUSIBLE VALUE OF BulkMolecularWeight"), std::string::npos)
      << r.out;
}

// The pseudo-critical constants a stream's evaluation forms from its components' are no
// substance's when every component's is not: missing with the warning. (Before: a stream
// critical temperature of 1.5 K and a critical pressure of 1e9 kPa with status 0.)
TEST_F(DamagedStoredValues, EvaluatedConstantsNoSubstanceHasAreMissing) {
  struct Case {
    const char* attr;
    double (*stored)(const fixtures::ComponentSpec&);
    double damaged;
  };
  const Case cases[] = {
      {"CritTemp", [](const fixtures::ComponentSpec& c) { return c.criticalTemperature; }, 1.5},
      {"CritPres", [](const fixtures::ComponentSpec& c) { return c.criticalPressure; }, 1.0e9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    fresh();
    for (const char* component : {"PROPANE", "METHANE", "ETHANE", "WATER"}) {
      ASSERT_GE(damageReal(c.stored(fixtures::publishedComponent(component)), c.damaged), 1)
          << component;
    }
    ASSERT_NO_FATAL_FAILURE(open());
    expectMissingWithWarning(realRequest("STREAM", c.attr, "FEED", 1), c.attr);
  }
}

// A unit reader that reads a stream's stored state, or a result of its own, holds it to the
// bounds of its quantity as the stream reader does: a zeroed inlet temperature is missing
// (0.0 in every set, never 0 K converted to -459.67 F), and so is a pipe pressure drop of
// 2.2e36 kPa. (Before: both with status 0.)
TEST_F(DamagedEquipmentValues, UnitValuesOutsideTheirQuantityAreMissing) {
  struct Case {
    const char* label;
    std::string cls, attr, id;
    double stored, damaged;
  };
  const Case cases[] = {
      {"inlet stream at 0 K", "Compressor", "TempInletCalc", "COMP-1", 300.0, 0.0},
      {"pressure drop of 2.2e36 kPa", "Pipe", "LineDeltaPres", "PIPE-1", 880.0, 2.2e36},
  };
  for (const Case& c : cases) {
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(std::string(c.label) + " in set " + std::to_string(set));
      fresh();
      ASSERT_GE(damageReal(c.stored, c.damaged), 1);
      ASSERT_NO_FATAL_FAILURE(open());
      expectMissingWithWarning(realRequest(c.cls, c.attr, c.id, set), c.attr);
    }
  }
  // The stream reader answers the zeroed stream's temperature the same way.
  fresh();
  ASSERT_GE(damageReal(300.0, 0.0), 1);
  ASSERT_NO_FATAL_FAILURE(open());
  const auto t = realRequest("STREAM", "Temperature", "FEED", 5);
  EXPECT_EQ(t.ierr, api_access::kZeroRateWarning);
  EXPECT_EQ(t.values, std::vector<float>{0.0F});
}

fixtures::ProblemDescription damagedExamplePlant() { return fixtures::examplePlant(); }
using DamagedPlantValues = DamagedProblem<&damagedExamplePlant>;

// The properties a stream's evaluation forms from its stored state are no answer when the
// reader refuses that state: with LET-LIQ's stored temperature one no stream has (its valve's
// outlet temperature with it), the temperature is refused, and so is every property of the
// liquid taken at it, whatever the damage leaves: 0 K, a tiny positive word (the high word of
// the stored real zeroed) or 1 K, colder than any plant's stream. (Before: with the tiny word
// or 1 K, a liquid viscosity of 7.49e9 Pa s, the conductivity, the surface tension, the
// compressibility factor and the densities with status 0, and at 1 K the temperature too.) The
// properties of the composition alone, and the other streams, answer as before.
TEST_F(DamagedPlantValues, PropertiesOfARefusedStateAreRefused) {
  struct Case {
    const char* label;
    double stored;
  };
  const Case cases[] = {
      {"0 K", 0.0},
      {"the high word zeroed", std::bit_cast<double>(std::bit_cast<std::uint64_t>(241.859368) &
                                                     0xffffffffULL)},
      {"1 K", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fresh();
    ASSERT_GE(damageReal(241.859368, c.stored), 1);
    ASSERT_NO_FATAL_FAILURE(open());
    for (const char* attr : {"Temperature", "LiqViscosity", "LiqThermalCond", "LiqSurfTension",
                             "LiqZDensity", "LiqDensityAct", "VapDensityAct", "VapViscosity"}) {
      SCOPED_TRACE(attr);
      expectMissingWithWarning(realRequest("STREAM", attr, "LET-LIQ", 1), attr);
      const auto other = realRequest("STREAM", attr, "FEED", 1);
      EXPECT_EQ(other.ierr, 0) << other.out;
      ASSERT_EQ(other.values.size(), 1U);
      EXPECT_GT(other.values[0], 0.0F);
    }
    const auto mw = realRequest("STREAM", "LiqMolecularWeight", "LET-LIQ", 1);
    EXPECT_EQ(mw.ierr, 0) << mw.out;
    ASSERT_EQ(mw.values.size(), 1U);
    EXPECT_GT(mw.values[0], 0.0F);
  }
}

// The component constants a stream's evaluation forms its properties from: with one of a
// component's constants refused by the component reader (status -1), every property of a
// phase holding that component evaluated from them is refused too. (Before: the vapour
// viscosity from a damaged critical temperature, 3.19e-6 for 1.23e-5 Pa s, with status 0.)
// The stored state, and the streams without the component, answer as before.
TEST_F(DamagedPlantValues, PropertiesOfRefusedConstantsAreRefused) {
  struct Case {
    const char* attr;
    double (*stored)(const fixtures::ComponentSpec&);
    double damaged;
  };
  const Case cases[] = {
      {"CritTemp", [](const fixtures::ComponentSpec& c) { return c.criticalTemperature; }, 0.5},
      {"CritPres", [](const fixtures::ComponentSpec& c) { return c.criticalPressure; }, 4.9e30},
      {"MolWeight", [](const fixtures::ComponentSpec& c) { return c.molecularWeight; }, 8.0e-23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    fresh();
    ASSERT_GE(damageReal(c.stored(fixtures::publishedComponent("PROPANE")), c.damaged), 1);
    ASSERT_NO_FATAL_FAILURE(open());
    const auto constant = realRequest("COMPS", c.attr, "", 1);
    ASSERT_EQ(constant.ierr, api_access::kZeroRateWarning) << constant.out;
    for (const char* attr : {"VapViscosity", "VapThermalCond", "VapDensityAct", "VapZDensity",
                             "LiqViscosity", "LiqDensityAct"}) {
      SCOPED_TRACE(attr);
      expectMissingWithWarning(realRequest("STREAM", attr, "FEED", 1), attr);
    }
    for (const char* attr : {"Temperature", "Pressure", "TotalMolarRate"}) {
      SCOPED_TRACE(attr);
      EXPECT_EQ(realRequest("STREAM", attr, "FEED", 1).ierr, 0);
    }
  }
}

// A phase's molecular weight that an earlier session evaluated and wrote back is read as stored
// by the next. Stored as 1e-24 (no mixture is lighter than hydrogen's atom), it is refused
// with the warning status and line, of a phase the stream holds and of one it no longer holds
// (FEED's phase fractions damaged to all vapour, as a record copied over another leaves them),
// and the stream's stored state still answers. (Before: a gas's liquid molecular weight of
// 1.9e-24 with status 0.)
TEST_F(DamagedPlantValues, StoredPhaseMolecularWeightBelowOneIsRefused) {
  constexpr double kFeedVapourFraction = 0.9233963490;  // the example plant's FEED
  struct Case {
    const char* attr;
    std::int32_t phase;  // of the evaluation's property vectors
    bool allVapour;      // FEED's stored fractions then damaged to all vapour
  };
  const Case cases[] = {{"LiqMolecularWeight", 2, false},
                        {"LiqMolecularWeight", 2, true},
                        {"VapMolecularWeight", 1, false},
                        {"BulkMolecularWeight", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attr) + (c.allVapour ? ", all vapour" : ""));
    fresh();
    ASSERT_NO_FATAL_FAILURE(open());
    const auto first = realRequest("STREAM", c.attr, "FEED", 1);
    ASSERT_EQ(first.ierr, 0) << first.out;
    // The evaluated value, as the session writes it back at the close.
    const double evaluated =
        api_access::phaseProperty(c.phase, api_access::phaseprop::kMolecularWeight);
    ASSERT_EQ(static_cast<float>(evaluated), first.values.at(0));
    api_access::PACLOS();
    ASSERT_GE(damageReal(evaluated, 1e-24), 1);
    if (c.allVapour) {
      ASSERT_GE(damageReal(kFeedVapourFraction, 1.0), 1);
      ASSERT_GE(damageReal(1.0 - kFeedVapourFraction, 0.0), 1);
    }
    ASSERT_NO_FATAL_FAILURE(open());
    expectMissingWithWarning(realRequest("STREAM", c.attr, "FEED", 1), c.attr);
    EXPECT_EQ(realRequest("STREAM", "Temperature", "FEED", 1).ierr, 0);
  }
}

// The example plant with a vapour-enthalpy code the library does not know (1,000,000) in its
// method set: the drivers would take it for the ideal gas. The properties the set's methods
// evaluate for a phase the stream holds are refused with the warning, as the flash calls
// refuse the set; the stored state and what the composition alone gives are answered.
fixtures::ProblemDescription unknownCodePlant() {
  fixtures::ProblemDescription d = fixtures::examplePlant();
  constexpr std::size_t kVapourEnthalpySlot = 6;  // 0-based
  for (fixtures::MethodSetSpec& set : d.methodSets) set.codes[kVapourEnthalpySlot] = 1000000;
  return d;
}
using UnknownCodePlant = DamagedProblem<&unknownCodePlant>;

TEST_F(UnknownCodePlant, PropertiesTheSetEvaluatesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(open());
  for (const char* attr : {"VapZDensity", "VapDensityAct", "VapMolarEntropy", "LiqZDensity"}) {
    SCOPED_TRACE(attr);
    expectMissingWithWarning(realRequest("STREAM", attr, "FEED", 1), attr);
  }
  for (const char* attr : {"Temperature", "VapMolarEnthalpy", "LiqMolecularWeight"}) {
    SCOPED_TRACE(attr);
    const auto r = realRequest("STREAM", attr, "FEED", 1);
    EXPECT_EQ(r.ierr, 0) << r.out;
    ASSERT_EQ(r.values.size(), 1U);
    EXPECT_NE(r.values[0], 0.0F);
  }
}

// A blank identifier in the component list is answered with the warning status; the list
// keeps its count and its other names.
TEST_F(DamagedStoredValues, BlankIdentifierGivesTheWarning) {
  ASSERT_GE(blankText("ETHANE"), 1);
  ASSERT_NO_FATAL_FAILURE(open());
  const auto r = textRequest("COMPS", "IDS", "");
  EXPECT_EQ(r.ierr, api_access::kZeroRateWarning) << r.out;
  EXPECT_EQ(r.count, 4);
  EXPECT_NE(r.out.find(" WARNING: BLANK IDENTIFIER NUMBER"), std::string::npos) << r.out;
}

// Every unit of a class has a label: a label that a damaged label table leaves blank is no
// label, answered with ISTAT 1 as the label of no unit is. (Before: blanks with ISTAT 0.)
TEST_F(DamagedStoredValues, BlankUnitLabelIsNoLabel) {
  constexpr std::int32_t kMolarRateClass = 31;
  ASSERT_GE(blankText("LB-MOL/HR"), 1);
  ASSERT_NO_FATAL_FAILURE(open());
  std::array<char, 30> label{};
  std::int32_t istat = -9;
  api_access::PAUOM1(kMolarRateClass, 5, istat, label);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(std::string(label.begin(), label.end()), std::string(30, ' '));
  // The temperature's label, untouched, is answered.
  api_access::PAUOM1(services::kTemperatureClass, 5, istat, label);
  EXPECT_EQ(istat, 0);
  EXPECT_NE(std::string(label.begin(), label.end()), std::string(30, ' '));
}

// A unit factor of the support database that no unit can have (every value converted
// through it would come back a plausible-looking number of another size: an enthalpy of
// 1e-13 for 4e6) makes the open refuse the problem (status 1 and a line naming the damage),
// before anything is read through it. It ended the process in the abort report.
TEST_F(DamagedStoredValues, ImplausibleUnitFactorRefusesTheOpen) {
  // The factor of the kilowatt-hour, 3600000 kJ, stored in single precision.
  const auto bits = std::bit_cast<std::uint32_t>(3600000.0F);
  const auto damaged = std::bit_cast<std::uint32_t>(1.0e-20F);
  std::vector<char> from(4), to(4);
  for (int b = 0; b < 4; ++b) {
    from[static_cast<std::size_t>(b)] = static_cast<char>(bits >> (8 * b));
    to[static_cast<std::size_t>(b)] = static_cast<char>(damaged >> (8 * b));
  }
  std::vector<char> support = readBytes(work.file("veltra.sp1"));
  ASSERT_GE(replaceAll(support, from, to), 1);
  writeBytes(work.file("veltra.sp1"), support);
  std::int32_t iout = 0, ierr = -1;
  const std::string said = access_tests::printed([&] {
    api_access::PAOPEN(work.file("units").string(), work.path().string() + "/", iout, ierr);
  });
  EXPECT_EQ(ierr, api_access::kFileMissing);
  EXPECT_FALSE(api_access::problemOpen());
  EXPECT_NE(said.find(" DATABASE DAMAGED: UNIT FACTOR OUT OF RANGE"), std::string::npos) << said;
}

// A unit set whose unit of a class is no unit code, or a code without a factor in the class,
// makes the open refuse the problem (status 1 and a line; it ended the process in the abort
// report): every value asked for in that set would come back unconverted, in the internal unit. (Before: entropies of 99.1 kJ/(kmol K) answered as
// 23.7 Btu/(lbmol F), rates in kmol/h as lbmol/h, with status 0.) The word is found in the
// support database by the eight words of the table that start with it.
TEST(DamagedUnitSets, UnitWithoutFactorRefusesTheOpen) {
  constexpr std::int32_t kEntropyClass = 29;
  constexpr std::int32_t kFieldSet = 5;
  const fixtures::UnitsTable table = fixtures::shippedUnitsTable();
  const std::int32_t unit = table.defaultUnit(kEntropyClass, kFieldSet);
  // The tables' layouts: the factor of code u in class c at 50 (u - 10) + c - 1; the unit
  // of class c in set s at 600 + 50 s + c - 1.
  const auto factorAt = static_cast<std::size_t>(
      services::kUnitClasses * (unit - services::kFirstUnitCode) + kEntropyClass - 1);
  const std::size_t unitAt = services::kCarriedUnitWords +
                             static_cast<std::size_t>(services::kUnitClasses * kFieldSet) +
                             kEntropyClass - 1;
  const auto window = [](const auto& words, std::size_t at) {
    std::vector<char> bytes;
    for (std::size_t k = at; k < at + 8; ++k) {
      const auto word = words.at(k);
      const auto* b = reinterpret_cast<const char*>(&word);
      bytes.insert(bytes.end(), b, b + sizeof word);
    }
    return bytes;
  };
  struct Case {
    const char* label;
    std::vector<char> from;
    std::vector<char> first;  // the damaged first word
  };
  const float noFactor = 0.0F;
  const std::int32_t blanks = 0x20202020;
  std::vector<char> zero(4), blank(4);
  std::memcpy(zero.data(), &noFactor, 4);
  std::memcpy(blank.data(), &blanks, 4);
  const Case cases[] = {
      {"a unit without a factor in its class", window(table.factors, factorAt), zero},
      {"a unit word of blanks", window(table.unitWords, unitAt), blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::TempDir dir;
    testing_support::StopThrows stop;
    const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    const fixtures::BuiltProblem built = fixtures::buildProblem(dir.path(), d);
    const fs::path support = built.supportBase.string() + "1";
    std::vector<char> bytes = readBytes(support);
    std::vector<char> to = c.from;
    std::copy(c.first.begin(), c.first.end(), to.begin());
    ASSERT_GE(replaceAll(bytes, c.from, to), 1) << "the table's words were not found";
    writeBytes(support, bytes);
    std::int32_t iout = 0, ierr = -1;
    const std::string said = access_tests::printed([&] {
      api_access::PAOPEN(dir.file(d.name).string(), dir.path().string() + "/", iout, ierr);
    });
    EXPECT_EQ(ierr, api_access::kFileMissing);
    EXPECT_FALSE(api_access::problemOpen());
    EXPECT_NE(said.find(" DATABASE DAMAGED: UNIT FACTOR OUT OF RANGE"), std::string::npos)
        << said;
    api_access::PACLOS();
  }
}

// The natural-gas plant with the liquid fraction of SEP-GAS zero, as a block of zeros over
// its record leaves it: its vapour, liquid and free-water fractions no longer sum to 1.
fixtures::ProblemDescription withBrokenFractions() {
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.name = "fractions";
  for (fixtures::StreamSpec& s : d.streams) {
    if (s.name == "SEP-GAS") s.liquidFraction = 0.0;
  }
  return d;
}

using BrokenFractions = access_tests::OpenedProblem<&withBrokenFractions>;

// A stream record whose phase fractions do not sum to 1 is not the stream's: every real read
// from it, the fractions, its state and its composition, is the missing value with the
// warning status. (Before: a liquid fraction of 0 and the rest of the record with status 0.)
// The streams whose records add up answer as before.
TEST_F(BrokenFractions, RecordWhoseFractionsDoNotAddUpGivesNoAnswer) {
  for (const char* attr :
       {"LiquidFraction", "VaporFraction", "Temperature", "TotalMolarRate", "TotalComposition"}) {
    SCOPED_TRACE(attr);
    const auto r = realRequest("STREAM", attr, "SEP-GAS", 1);
    EXPECT_EQ(r.ierr, api_access::kZeroRateWarning) << r.out;
    ASSERT_FALSE(r.values.empty());
    for (float v : r.values) EXPECT_EQ(v, 0.0F);
    EXPECT_NE(r.out.find(" WARNING: IMPLAUSIBLE VALUE OF " + std::string(attr)), std::string::npos)
        << r.out;
    const auto whole = realRequest("STREAM", attr, "FEED", 1);
    EXPECT_EQ(whole.ierr, 0) << whole.out;
    ASSERT_FALSE(whole.values.empty());
    EXPECT_NE(whole.values[0], 0.0F);
  }
}

// The delivery of reals: a value beyond the single range, not a number or infinite is never
// delivered as such; it is 0.0 and the request's success becomes the warning.
TEST(RealDelivery, NonFiniteValuesAreZeroWithTheWarning) {
  static api_access::ValueBuffers buffers;
  for (const double bad : {1.0e300, -1.0e300, kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    buffers.clear();
    api_access::Request request;
    request.attr = "Temperature";
    request.id = "FEED";
    request.values = &buffers;
    request.count = 3;
    request.setReal(1, 1.5);
    request.setReal(2, bad);
    request.setReal(3, 2.5);
    std::vector<float> rval(3, -1.0F);
    const std::string out =
        access_tests::printed([&] { api_access::deliverReals(request, true, rval); });
    EXPECT_EQ(rval, (std::vector<float>{1.5F, 0.0F, 2.5F}));
    EXPECT_EQ(request.ierr, api_access::kZeroRateWarning);
    EXPECT_EQ(out,
              " WARNING: IMPLAUSIBLE VALUE OF Temperature          FOR FEED         RETURNED AS "
              "ZERO\n");
  }
}

}  // namespace
