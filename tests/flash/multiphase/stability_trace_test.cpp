// The trace lines of the stability test and the Gibbs flash: a print unit of 0 (or a debug
// level of 0) writes nothing, a positive one lists the steps of each routine, and the Gibbs
// energies SOLMIN lists at its iterations never rise and end at the reference's value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/stability.hpp"
#include "multiphase_test_support.hpp"
#include "platform/platform.hpp"
#include "services/run_options.hpp"
#include "support/test_support.hpp"

namespace {
namespace stability_trace_cases {

using namespace stability_test;
constexpr std::int32_t kN = 3;
constexpr int kUnit = 78;

class StabilityTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    multiphase::installSlots();
    flash_test::useSet(kSoaveSet);
  }
  // The lines written while FN runs with a unit connected to a fresh file: those on that
  // unit, then those on the standard output unit (redirected meanwhile).
  std::vector<std::string> written(const std::function<void(std::int32_t)>& fn) {
    const std::string name = (dir_.path() / "trace.txt").string();
    const std::string console = (dir_.path() / "console.txt").string();
    EXPECT_EQ(platform::openSequential(kUnit, name, platform::FileStatus::Unknown,
                                       platform::FileAccess::Write),
              platform::IoResult::Ok);
    EXPECT_EQ(platform::redirectStandardUnit(platform::kStdoutUnit, console),
              platform::IoResult::Ok);
    fn(kUnit);
    platform::restoreStandardUnit(platform::kStdoutUnit);
    platform::closeUnit(kUnit, true);
    std::vector<std::string> lines;
    for (const std::string& file : {name, console}) {
      std::ifstream in(file);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  StabilityProblem problem_{dir_};
};

bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

// Values after a label in a trace line.
double after(const std::string& line, const std::string& label) {
  return std::stod(line.substr(line.find(label) + label.size()));
}

// The example's feed through STABL: with print unit 0 nothing is written, neither on a
// connected unit nor on the standard output; with the unit, the start line, the substitution
// steps and the split are listed.
TEST_F(StabilityTrace, StablListsItsStepsOnlyOnAPositiveUnit) {
  const std::vector<double> z{0.5, 0.5, 0.0};
  for (const bool print : {false, true}) {
    SCOPED_TRACE(print);
    std::int32_t isplit = -1, ierr = -1;
    const std::vector<std::string> lines = written([&](std::int32_t unit) {
      std::vector<double> lnk{std::log(10.0), std::log(0.3), 0.0}, x(3), y(3);
      double frac = 0.5;
      multiphase::STABL(kN, kExampleT, kExampleP, lnk, z, x, y, frac, isplit, print ? unit : 0,
                        ierr);
    });
    EXPECT_EQ(isplit, 1);
    EXPECT_EQ(ierr, 0);
    if (!print) {
      EXPECT_TRUE(lines.empty()) << lines.front();
      continue;
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].rfind(" NEW CALC. STARTED, T = ", 0), 0u) << lines[1];
    for (const char* text :
         {" DIRSUB AFTER CLSOLV - FRAC=", " LEAVING DIRSUB - TPDY=", " LEAVING DIRSUB - TPDX=",
          " STABL - AFTER 1100 AFTER CLSOLV - FRAC="}) {
      EXPECT_TRUE(has(lines, text)) << text;
    }
  }
}

// A stable feed (hydrogen sulphide with a little methane and propane, a single liquid) goes
// through the tangent-plane analysis: its heading between blank lines, then the steps of the
// trials; no split is listed.
TEST_F(StabilityTrace, StableFeedListsTheTangentPlaneAnalysis) {
  const std::vector<double> z{0.02, 0.95, 0.03};
  std::int32_t isplit = -1, ierr = -1;
  const std::vector<std::string> lines = written([&](std::int32_t unit) {
    std::vector<double> lnk{std::log(3.0), std::log(0.3), std::log(0.1)}, x(3), y(3);
    double frac = 0.5;
    multiphase::STABL(kN, kExampleT, kExampleP, lnk, z, x, y, frac, isplit, unit, ierr);
  });
  EXPECT_EQ(isplit, 0);
  EXPECT_EQ(ierr, 0);
  std::size_t heading = 0;
  for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
    if (lines[k] == " INSTABILITY NOT VERIFIED, STARTING TANGENT PLANE ANALYSIS") heading = k;
  }
  ASSERT_GT(heading, 0u);
  EXPECT_EQ(lines[heading - 1], "");
  EXPECT_EQ(lines[heading + 1], "");
  bool trialStep = false;
  for (std::size_t k = heading; k < lines.size(); ++k) {
    trialStep = trialStep || lines[k].rfind(" DIST ", 0) == 0 || lines[k].rfind(" HVAL = ", 0) == 0;
  }
  EXPECT_TRUE(trialStep);
  EXPECT_FALSE(has(lines, " STABL - AFTER 1100"));
}

// The Gibbs flash with debug levels 0, 1 and 2 on its report unit: 0 writes nothing there or
// on the standard output, 1 its own entry, result and exit lines, 2 the test's lines as well.
// (The set names a liquid-liquid method, in which the example's two liquids are an answer.)
TEST_F(StabilityTrace, GibbsFlashTracesFollowTheDebugLevel) {
  flash_test::useSet(kSoaveLiquidsSet);
  for (const std::int32_t level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    flash_test::Flash f({0.5, 0.5, 0.0}, kExampleT, kExampleP);
    const std::vector<std::string> lines = written([&](std::int32_t unit) {
      f.a.IOUT = unit;
      f.a.IDEBUG = level;
      multiphase::FLASGB(f.a);
    });
    EXPECT_EQ(f.a.IFFAIL, 0);
    if (level == 0) {
      EXPECT_TRUE(lines.empty()) << lines.front();
      continue;
    }
    EXPECT_TRUE(has(lines, "ENTERING FLASGB T="));
    EXPECT_TRUE(has(lines, " FLASGB - ICODE =   0  ISB=  1"));
    EXPECT_TRUE(has(lines, " LEAVING FLASGB - IFFAIL=  0"));
    EXPECT_EQ(has(lines, " NEW CALC. STARTED"), level >= 2);
  }
}

// The Gibbs flash's own account of its work: at a flash print level above 2 (switch 28) its
// leaving line gives the K-value calls it made, with T, P and the liquid fraction; a feed it
// finds stable lists, at a debug level of 1, the pseudo-critical temperature and pressure
// that decide its single phase: the mole-fraction averages of the components' published
// constants (no water in these feeds). (The set names a liquid-liquid method, in which the
// example's two liquids are an answer.)
TEST_F(StabilityTrace, GibbsFlashCountsItsKValueCallsAndListsAStableFeedsPseudoCriticals) {
  flash_test::useSet(kSoaveLiquidsSet);
  struct Case {
    std::vector<double> z;
    double t, p;
    bool stable;
  };
  const std::vector<fixtures::ComponentSpec> constants = flash_test::components(componentNames());
  for (const Case& c :
       {Case{{0.5, 0.5, 0.0}, kExampleT, kExampleP, false},
        Case{{0.9, 0.0, 0.1}, 300.0, 2000.0, true}, Case{{0.05, 0.0, 0.95}, 250.0, 3000.0, true}}) {
    for (const std::int32_t printLevel : {2, 3}) {
      SCOPED_TRACE(testing::Message() << c.z[0] << " " << c.t << " K, print level " << printLevel);
      const testing_support::ScopedValue<std::int32_t> printSwitch(services::GDPOPT.words(128),
                                                                   printLevel);
      flash_test::Flash f(c.z, c.t, c.p);
      std::int64_t calls = -1;
      const std::vector<std::string> lines = written([&](std::int32_t unit) {
        f.a.IOUT = unit;
        f.a.IDEBUG = 1;
        const std::int64_t before = flash::kvalueCalls();
        multiphase::FLASGB(f.a);
        calls = flash::kvalueCalls() - before;
      });
      ASSERT_EQ(f.a.IFFAIL, 0);
      EXPECT_GE(calls, 1) << "the start K-values are asked for";

      const std::string* leave = nullptr;
      const std::string* pseudo = nullptr;
      for (const std::string& l : lines) {
        if (l.rfind("   LEAVE FLASGB- KCALCS", 0) == 0) leave = &l;
        if (l.rfind(" FLASVL - TCT=", 0) == 0) pseudo = &l;
      }
      ASSERT_EQ(leave != nullptr, printLevel > 2);
      if (leave != nullptr) {
        long long listed = -1;
        double t = 0.0, p = 0.0, liquid = -1.0;
        ASSERT_EQ(std::sscanf(leave->c_str(), "   LEAVE FLASGB- KCALCS%lld T%lf P%lf HC/F%lf",
                              &listed, &t, &p, &liquid),
                  4)
            << *leave;
        EXPECT_EQ(listed, calls);
        EXPECT_NEAR(t, c.t, 1e-3);
        EXPECT_NEAR(p, c.p, 1e-3);
        EXPECT_NEAR(liquid, f.a.state->FLIQHC, 1e-6);
      }
      ASSERT_EQ(pseudo != nullptr, c.stable);
      if (pseudo == nullptr) continue;
      double tc = 0.0, pc = 0.0;
      for (std::size_t i = 0; i < constants.size(); ++i) {
        tc += c.z[i] * constants[i].criticalTemperature;
        pc += c.z[i] * constants[i].criticalPressure;
      }
      EXPECT_NEAR(after(*pseudo, "TCT="), tc, 1e-6 * tc);
      EXPECT_NEAR(after(*pseudo, "PCT="), pc, 1e-6 * pc);
    }
  }
}

// A phase evaluation lists itself on the report unit only while the flash print level
// (switch 28) or the general flash's debug level (switch 36) is above 2: its root, its
// compositions and ln(phi), and the root it uses.
TEST_F(StabilityTrace, PhaseEvaluationListsOnlyAboveLevelTwo) {
  const std::vector<double> x{0.2, 0.8, 0.0};
  const testing_support::ScopedValue<std::int32_t> report(services::IOUNIT.report,
                                                          services::IOUNIT.report);
  for (const auto& [word, level] : {std::pair{128, 0}, std::pair{128, 2}, std::pair{128, 3},
                                    std::pair{136, 2}, std::pair{136, 3}}) {
    SCOPED_TRACE(testing::Message() << "word " << word << " level " << level);
    const testing_support::ScopedValue<std::int32_t> levelSwitch(services::GDPOPT.words(word),
                                                                 level);
    multiphase::THMISC.phaseCalls = 0;
    std::vector<double> lnphi(3);
    double z = 0.0;
    const std::vector<std::string> lines = written([&](std::int32_t unit) {
      services::IOUNIT.report = unit;
      std::int32_t ist = 0;
      multiphase::STPHSG(kN, 2, multiphase::kLowerGibbs, ist, kExampleT, kExampleP, z, x, lnphi,
                         nullptr);
    });
    if (level <= 2) {
      EXPECT_TRUE(lines.empty()) << lines.front();
      continue;
    }
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], " *** EOS        1***   MTYP=  0");
    std::string derivatives(40, ' ');
    derivatives += "CALC DERIVATIVES";
    EXPECT_EQ(lines[1], derivatives);
    EXPECT_EQ(lines[2], "  J            X(J)                  FG(J)");
    EXPECT_NEAR(std::stod(lines[4].substr(4, 24)), 0.8, 1e-14);
    EXPECT_NEAR(std::stod(lines[4].substr(28)), lnphi[1], 1e-13);
    EXPECT_TRUE(has(lines, " -- USE LIQUID --")) << "the example's liquid";
    EXPECT_NEAR(after(lines[lines.size() - 2], "ZFACT="), z, 1e-6 * z);
    EXPECT_EQ(lines.back(), " ***********");
  }
}

// SOLMIN from a strongly perturbed Peng-Robinson methane / propane split: the Gibbs energy
// listed at each iteration never rises, every trial step that raised it by more than 1e-10
// was rejected, and the first and last values are those of the reference equation of state.
TEST_F(StabilityTrace, SolminListsAGibbsEnergyThatNeverRises) {
  flash_test::useSet(kPengSet);
  constexpr double t = 250.0, p = 3000.0;
  const pr_reference::Cubic eos = referenceCubic(false, t, p, 0.0);
  const MethanePropaneSplit split(t, p);
  ASSERT_EQ(split.isplit, 1);
  const std::vector<double>& z = split.z;
  std::vector<double> l, v;
  split.amounts(l, v);
  const double shift = 0.6 * l[0];
  l[0] -= shift;
  v[0] += shift;
  const long double g0 = eos.gibbs(widen(l)) + eos.gibbs(widen(v));
  std::int32_t serr = 0;
  const std::vector<std::string> lines = written([&](std::int32_t unit) {
    double zl = 0.0, zv = 0.0;
    multiphase::SOLMIN(kN, t, p, l, v, z, zl, zv, 0.0, serr, unit);
  });
  EXPECT_EQ(serr, 0);
  std::vector<double> iterations;
  double obfo = 0.0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.rfind(" SOLMIN ITER=", 0) == 0 && line.find("OBFO=") != std::string::npos) {
      iterations.push_back(after(line, "OBFO="));
    }
    if (line.rfind(" SOLMIN -OBFO=", 0) == 0) {
      obfo = after(line, "OBFO=");
      const double obnew = after(line, "OBNEW=");
      const bool rejected = k + 1 < lines.size() && lines[k + 1].rfind(" SOLMIN - SIZE=", 0) == 0;
      EXPECT_EQ(rejected, obnew > obfo + 1e-10) << line;
    }
  }
  ASSERT_GE(iterations.size(), 3u) << "a perturbation that takes several steps";
  for (std::size_t k = 1; k < iterations.size(); ++k) {
    EXPECT_LE(iterations[k], iterations[k - 1] + 1e-10) << "iteration " << k + 1;
  }
  // Values printed with 10 significant digits.
  EXPECT_NEAR(iterations.front(), static_cast<double>(g0), 1e-8);
  const long double g1 = eos.gibbs(widen(l)) + eos.gibbs(widen(v));
  EXPECT_NEAR(iterations.back(), static_cast<double>(g1), 1e-8);
  const std::string& last = lines.back();
  ASSERT_EQ(last.rfind(" SOLMIN ITER=", 0), 0u) << last;
  EXPECT_LT(after(last, "GMAX="), 1e-7);
}

}  // namespace stability_trace_cases
}  // namespace
