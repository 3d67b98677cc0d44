// The flash calls of the recorded answers and the problems they run on: VFLASH of every type,
// VPROPS of both phases and UFLSH of every type, on several feeds in the method sets of the
// fixture problems, at states that are two-phase, single-phase, near a phase boundary or
// refused.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/example_plant.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/reactor_units.hpp"
#include "fixtures/unit_blocks.hpp"
#include "flash/column_problem.hpp"
#include "recorded_calls.hpp"
#include "support/fluid_systems.hpp"
#include "vendrakol.h"

namespace recorded {
namespace {

namespace fs = std::filesystem;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A feed of the flash table: its name and its amounts.
struct Feed {
  const char* name;
  std::vector<double> z;
};

// A state: temperature in K, pressure in kPa.
struct State {
  double t, p;
};

// One VFLASH call in the host's units (K; pressure, enthalpy and entropy at 1000 times kPa,
// kJ/kmol and kJ/(kmol K)).
struct Vflash : exports_test::VflashCallOf<Vflash> {
  Vflash() {
    t = 300.0;
    p = 5.0e6;
  }
  // The call with its phase vectors at Z's length and every result at -9 first.
  void run() {
    const std::size_t n = z.size();
    y.assign(n, -9.0);
    x.assign(n, -9.0);
    w.assign(n, -9.0);
    tOut = pOut = hv = hl = hw = sv = sl = sw = fv = fl = fw = -9.0;
    VflashCallOf<Vflash>::run();
  }
  std::string answer() const {
    return "ierr=" + std::to_string(ierr) + " | " + hex(results()) + " | y " + hex(y) + " | x " +
           hex(x) + " | w " + hex(w) + " | z " + hex(z) + printedOut();
  }
};

class FlashTable {
 public:
  FlashTable(std::string problem, Recorder& recorder)
      : problem_(std::move(problem)), r_(recorder) {}

  // Records CALL under a key of its inputs.
  Vflash& record(Vflash& call, const std::string& what) {
    call.run();
    r_.add(problem_ + " VFLASH " + call.stream + " " + what + " type " + std::to_string(call.type),
           call.answer());
    return call;
  }

  Vflash make(const std::string& stream, const Feed& feed, std::int32_t type, double t,
              double p) const {
    Vflash c;
    c.stream = stream;
    c.type = type;
    c.t = t;
    c.p = p * 1000.0;
    c.z = feed.z;
    c.ncomp = static_cast<std::int32_t>(feed.z.size());
    return c;
  }

  // Every flash type on FEED in the set of STREAM: fixed-state flashes at every state of
  // STATES; from those that split or not, the flashes of the other types at their
  // enthalpy and entropy; dew and bubble points at the states' temperatures and pressures.
  void everyType(const std::string& stream, const Feed& feed, const std::vector<State>& states,
                 bool secondary) {
    const std::string at = std::string(feed.name) + " ";
    for (std::size_t k = 0; k < states.size(); ++k) {
      const State& s = states[k];
      const std::string where = at + num(s.t) + " K " + num(s.p) + " kPa";
      Vflash tp = make(stream, feed, 1, s.t, s.p);
      record(tp, where);
      if (tp.ierr != 0 || (secondary && k % 2 == 1)) continue;
      const double h = tp.enthalpy(), e = tp.entropy();
      // The state found again from its enthalpy or entropy, the search starting off it.
      for (const std::int32_t type : {2, 3, 8, 9}) {
        Vflash c = make(stream, feed, type, s.t + 7.0, s.p * 1.1);
        if (type == 2 || type == 8) c.t = s.t;
        if (type == 3 || type == 9) c.p = s.p * 1000.0;
        c.h = h;
        c.s = e;
        record(c, where);
      }
      // Saturation points beside the state.
      for (const std::int32_t type : {4, 5, 6, 7, 10, 11}) {
        Vflash c = make(stream, feed, type, s.t, s.p);
        record(c, where);
      }
      // A vapour fraction at the pressure, the limits searched and given.
      for (const double vfrac : {0.0, 0.3, 1.0}) {
        Vflash c = make(stream, feed, 12, s.t, s.p);
        c.vfrac = vfrac;
        record(c, where + " vfrac " + num(vfrac));
        if (vfrac == 0.3 && !secondary) {
          Vflash given = make(stream, feed, 12, s.t, s.p);
          given.vfrac = vfrac;
          given.iesti = 1;
          given.hmin = h - 20000.0 * 1000.0;
          given.hmax = h + 20000.0 * 1000.0;
          record(given, where + " vfrac 0.3 limits given");
        }
      }
    }
  }

  // The inputs each type refuses, and those where the search cannot start.
  void refusals(const std::string& stream, const Feed& feed) {
    struct Bad {
      const char* what;
      std::int32_t type;
      double t, p;
    };
    const Bad bad[] = {
        {"T 0", 1, 0.0, 5000.0},
        {"T below 0", 1, -5.0, 5000.0},
        {"T above range", 1, 5000.0, 5000.0},
        {"P 0", 1, 300.0, 0.0},
        {"P NaN", 1, 300.0, kNaN},
        {"T NaN", 3, kNaN, 5000.0},
        {"start T 0", 5, 0.0, 5000.0},
        {"start P 0", 4, 250.0, 0.0},
        {"start T 0", 11, 0.0, 5000.0},
        {"type 0", 0, 300.0, 5000.0},
        {"type 13", 13, 300.0, 5000.0},
        {"P above range", 1, 300.0, 1e12},
    };
    for (const Bad& b : bad) {
      Vflash c = make(stream, feed, b.type, b.t, b.p);
      record(c, std::string(feed.name) + " " + b.what);
    }
    Vflash unknown = make("NO-SUCH", feed, 1, 300.0, 5000.0);
    record(unknown, std::string(feed.name) + " unknown stream");
    Vflash shortCount = make(stream, feed, 1, 300.0, 5000.0);
    shortCount.ncomp -= 1;
    record(shortCount, std::string(feed.name) + " NCOMP one short");
    Vflash zero = make(stream, feed, 1, 300.0, 5000.0);
    zero.z.assign(zero.z.size(), 0.0);
    record(zero, std::string(feed.name) + " no amounts");
    Vflash negative = make(stream, feed, 1, 300.0, 5000.0);
    negative.z[0] = -0.01;
    record(negative, std::string(feed.name) + " negative amount");
    Vflash entropy = make(stream, feed, 9, 300.0, 5000.0);
    entropy.s = 1e30;
    record(entropy, std::string(feed.name) + " entropy beyond single precision");
  }

  // VPROPS of FEED taken whole as either phase (and as an unknown phase 3).
  void properties(const std::string& stream, const Feed& feed, const std::vector<State>& states) {
    for (const State& s : states) {
      for (const std::int32_t phase : {1, 2}) {
        props(stream, feed, s, phase);
      }
    }
    props(stream, feed, {300.0, 5000.0}, 3);
    props(stream, feed, {0.0, 5000.0}, 1);
  }

  void props(const std::string& stream, const Feed& feed, const State& s, std::int32_t phase) {
    std::vector<double> z = feed.z;
    const std::int32_t debug = 0, nprop = 9, ncomp = static_cast<std::int32_t>(z.size());
    const double t = s.t, p = s.p * 1000.0;
    std::array<double, 9> out;
    out.fill(-9.0);
    std::int32_t ierr = -999;
    VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, z.data(),
           &phase, &ncomp, &nprop, out.data(), &ierr);
    r_.add(problem_ + " VPROPS " + stream + " " + feed.name + " " + num(s.t) + " K " + num(s.p) +
               " kPa phase " + std::to_string(phase),
           "ierr=" + std::to_string(ierr) + " | " + hex(out) + " | z " + hex(z) + printedOut());
  }

  // UFLSH of every type on FEED in the current method set: stream vectors of one lb-mol/h
  // at T (F) and P (psia), the enthalpy of types 2 and 3 from the type-1 answer.
  void streamVectors(const Feed& feed, double tF, double pPsia, const std::string& what) {
    const std::size_t n = feed.z.size();
    std::vector<float> in(10 + n, 0.0F);
    in[0] = 1.0F;
    in[1] = static_cast<float>(tF);
    in[2] = static_cast<float>(pPsia);
    for (std::size_t i = 0; i < n; ++i) in[10 + i] = static_cast<float>(feed.z[i]);
    float enthalpy = 0.0F;
    for (std::int32_t type = 0; type <= 12; ++type) {
      std::vector<float> vap(10 + n, -9.0F), liq(10 + n, -9.0F), wat(10 + n, -9.0F), k(n, -9.0F);
      if (type == 2 || type == 3) in[3] = enthalpy;
      std::int32_t ierr = -999;
      UFLSH(in.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &ierr);
      if (type == 1 && ierr == 0) enthalpy = vap[3] + liq[3] + wat[3];
      r_.add(problem_ + " UFLSH " + feed.name + " " + what + " type " + std::to_string(type),
             "ierr=" + std::to_string(ierr) + " | in " + hex(in) + " | v " + hex(vap) + " | l " +
                 hex(liq) + " | w " + hex(wat) + " | k " + hex(k) + printedOut());
    }
  }

 private:
  std::string problem_;
  Recorder& r_;
};

// The natural-gas plant's components: nitrogen, carbon dioxide, hydrogen sulfide, methane
// to n-hexane, water.
const Feed kWetGas{"wet-gas",
                   {0.010, 0.020, 0.005, 0.800, 0.080, 0.040, 0.020, 0.010, 0.005, 0.010}};
const Feed kDryGas{"dry-gas", {0.010, 0.020, 0.005, 0.800, 0.080, 0.040, 0.020, 0.010, 0.005, 0.0}};
const Feed kCondensate{"condensate",
                       {0.002, 0.010, 0.0, 0.250, 0.080, 0.120, 0.150, 0.180, 0.200, 0.008}};
const Feed kWaterRich{"water-rich",
                      {0.005, 0.010, 0.002, 0.080, 0.010, 0.010, 0.005, 0.004, 0.004, 0.870}};
const Feed kAcidGas{"acid-gas",
                    {0.010, 0.300, 0.250, 0.400, 0.020, 0.010, 0.005, 0.003, 0.002, 0.0}};

// Two-phase, single-phase gas and liquid, dense, low-pressure states.
const std::vector<State> kStates = {{233.15, 5000.0}, {260.0, 5000.0}, {300.0, 5000.0},
                                    {350.0, 2000.0},  {200.0, 1000.0}, {300.0, 101.325},
                                    {150.0, 300.0},   {450.0, 30000.0}};
const std::vector<State> kFewStates = {
    {233.15, 5000.0}, {300.0, 5000.0}, {200.0, 1000.0}, {400.0, 8000.0}};

// A problem built in its own directory under ROOT and opened; closed when left.
class OpenProblem {
 public:
  OpenProblem(const fs::path& root, const fixtures::ProblemDescription& d, Recorder& recorder)
      : name_(d.name) {
    const fs::path dir = root / d.name;
    fs::create_directories(dir);
    fixtures::buildProblem(dir, d);
    const std::string base = (dir / d.name).string();
    const std::string dir2 = dir.string() + "/";
    std::int32_t iout = 0, ierr = -999;
    PAOPEN(base.data(), static_cast<std::int32_t>(base.size()), dir2.data(),
           static_cast<std::int32_t>(dir2.size()), &iout, &ierr);
    std::int32_t ncomp = -1, nstrm = -1, nunit = -1, status = -999;
    PAMISC(&ncomp, &nstrm, &nunit, &status);
    std::int32_t solved = -1, n1 = -1, n2 = -1, n3 = -1;
    DBMISC(&solved, &n1, &n2, &n3);
    recorder.add(name_ + " PAOPEN PAMISC DBMISC",
                 "ierr=" + std::to_string(ierr) + " iout=" + std::to_string(iout) + " | " +
                     std::to_string(status) + " " + std::to_string(ncomp) + " " +
                     std::to_string(nstrm) + " " + std::to_string(nunit) + " | " +
                     std::to_string(solved) + " " + std::to_string(n1) + " " + std::to_string(n2) +
                     " " + std::to_string(n3) + printedOut());
  }
  ~OpenProblem() { PACLOS(); }
  OpenProblem(const OpenProblem&) = delete;
  OpenProblem& operator=(const OpenProblem&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

void naturalGasPlant(const fs::path& root, Recorder& recorder) {
  const OpenProblem open(root, fixtures::naturalGasPlant(), recorder);
  recordDataRequests(open.name(), false, recorder);
  FlashTable table(open.name(), recorder);
  for (const Feed* feed : {&kWetGas, &kCondensate, &kWaterRich}) {
    table.everyType("FEED", *feed, kStates, false);
    table.properties("FEED", *feed, kFewStates);
  }
  for (const Feed* feed : {&kDryGas, &kAcidGas}) {
    table.everyType("FEED", *feed, kFewStates, true);
    table.properties("FEED", *feed, kFewStates);
  }
  for (const char* stream : {"SRK-FEED", "IDEAL-FEED"}) {
    for (const Feed* feed : {&kWetGas, &kCondensate, &kWaterRich}) {
      table.everyType(stream, *feed, kFewStates, true);
      table.properties(stream, *feed, kFewStates);
    }
  }
  table.refusals("FEED", kWetGas);
  table.streamVectors(kWaterRich, 100.0, 300.0, "100 F");
  // Stream vectors in the set the last call made current, then in each set.
  for (const char* stream : {"FEED", "SRK-FEED", "IDEAL-FEED"}) {
    table.props(stream, kWetGas, {300.0, 5000.0}, 1);
    for (const Feed* feed : {&kWetGas, &kCondensate}) {
      table.streamVectors(*feed, -40.0, 725.0, std::string("after ") + stream + " -40 F");
    }
  }
}

// The same plant whose Peng-Robinson set decants free water, with the free-water flash.
void freeWaterPlant(const fs::path& root, Recorder& recorder) {
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.name = "freewater";
  fixtures::decantPlantFreeWater(d);
  d.gdp[100 + 41 - 1] = 2;
  const OpenProblem open(root, d, recorder);
  recordDataRequests(open.name(), false, recorder);
  FlashTable table(open.name(), recorder);
  for (const Feed* feed : {&kWetGas, &kCondensate, &kWaterRich}) {
    table.everyType("FEED", *feed, kStates, false);
    table.properties("FEED", *feed, kFewStates);
    table.streamVectors(*feed, 60.0, 725.0, "60 F");
  }
}

// Methane, n-hexane and water in a Peng-Robinson set with the three-phase flash.
void threePhaseProblem(const fs::path& root, Recorder& recorder) {
  fixtures::ProblemDescription d;
  d.name = "vlle";
  d.components = fluid_systems::methaneHexaneWater().components;
  const std::vector<double> kij = fluid_systems::methaneHexaneWater().kij;
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("PR-VLLE", 102);
  set.options[0] = 2;
  set.options[9] = set.options[10] = 3;
  set.parameterBlocks.at(0) = [kij](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, c, kij);
  };
  set.codes[1] = 102;
  set.slotBlock[1] = set.slotBlock[0];
  d.methodSets = {set};
  d.correlationSets = {fixtures::idealGasEnthalpySet(d.components)};
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = 350.0;
  feed.pressure = 5000.0;
  feed.rate = 1.0;
  feed.composition = {0.3, 0.3, 0.4};
  d.streams = {feed};
  d.gdp[140] = 2;
  const OpenProblem open(root, d, recorder);
  recordDataRequests(open.name(), false, recorder);
  FlashTable table(open.name(), recorder);
  const Feed threePhase{"vlle", {0.3, 0.3, 0.4}};
  const Feed hydrocarbon{"hydrocarbon", {0.5, 0.5, 0.0}};
  const Feed wet{"wet-liquid", {0.05, 0.55, 0.4}};
  const std::vector<State> states = {
      {350.0, 5000.0}, {300.0, 1000.0}, {450.0, 5000.0}, {300.0, 20000.0}};
  for (const Feed* f : {&threePhase, &hydrocarbon, &wet}) {
    table.everyType("FEED", *f, states, false);
    table.properties("FEED", *f, states);
    table.streamVectors(*f, 170.0, 725.0, "170 F");
  }
}

// The example plant: each stream's own composition flashed at its stored state.
void examplePlant(const fs::path& root, Recorder& recorder) {
  const OpenProblem open(root, fixtures::examplePlant(), recorder);
  recordDataRequests(open.name(), true, recorder);
  FlashTable table(open.name(), recorder);
  const Feed dry{"dry-gas", kDryGas.z};
  table.everyType("SEP-LIQ", dry, {{260.0, 5000.0}, {300.0, 1500.0}}, false);
}

// The six-component plant of the benchmarks, which holds no enthalpy correlations for a
// flash.
void benchmarkPlant(const fs::path& root, Recorder& recorder) {
  const OpenProblem open(root, fixtures::gasPlant(3, 2), recorder);
  recordDataRequests(open.name(), false, recorder, false);
}

// Problems read only: the columns of the column readers, the units and equipment of the readers,
// the reactors.
void readerProblems(const fs::path& root, Recorder& recorder) {
  const fixtures::ProblemDescription problems[] = {
      column_problem::readersProblem("columns", 1), fixtures::unitsProblem("units"),
      fixtures::equipmentProblem("equipment"), fixtures::reactorsProblem("reactors")};
  for (const fixtures::ProblemDescription& d : problems) {
    const OpenProblem open(root, d, recorder);
    recordDataRequests(open.name(), false, recorder);
  }
}

}  // namespace

void runAllCalls(const fs::path& root, Recorder& recorder) {
  PrintedLines lines(root / "printed.txt", root.string());
  setPrintedLines(&lines);
  examplePlant(root, recorder);
  naturalGasPlant(root, recorder);
  freeWaterPlant(root, recorder);
  threePhaseProblem(root, recorder);
  benchmarkPlant(root, recorder);
  readerProblems(root, recorder);
  setPrintedLines(nullptr);
}

}  // namespace recorded
