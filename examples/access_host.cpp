// A host program of the problem-access calls: it builds the small solved gas plant of the
// fixtures into a directory (once; a second run reopens the same files), opens it through
// libvendrakol.so, prints the counts, the components with their molecular weights, the
// units with their types and one result of each, every stream's state, then flashes the
// feed's composition at the feed's own temperature and pressure in the feed's method set and
// prints the split, the phase compositions and enthalpies beside what the feed stores, and
// closes the problem. Every value is printed in unit set 4 with the label PAUOM1 gives it.
//
//   access_host [DIRECTORY]     (default: vendrakol-example under the temporary directory)
//   access_host --write-problem [DIRECTORY]
//                               only builds the problem (when missing) and prints its path
//                               without extension: the Python example host opens it
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fixtures/example_plant.hpp"
#include "vendrakol.h"

namespace {

// A text argument: its address and its length.
struct Text {
  std::string text;
  const char* data() const { return text.data(); }
  int32_t length() const { return static_cast<int32_t>(text.size()); }
};

// The result printed for a unit of each class.
struct UnitResult {
  const char* cls;
  const char* attr;
};
constexpr UnitResult kUnitResults[] = {
    {"Flash", "TempCalc"},      {"Valve", "TempCalc"},    {"Compressor", "TempCalc"},
    {"Expander", "TempCalc"},   {"Pump", "PresCalc"},     {"Pipe", "OutletTemp"},
    {"Hx", "DutyCalc"},         {"HxRig", "ExchHtDuty"},  {"LngHx", "OverallDuty"},
    {"Short", "MinimumReflux"}, {"Calc", "ResultVector"}, {"User", "HeatVector"},
    {"HCurve", "Temperatures"},
};

// The unit set of every value printed; the flash calls take and give set 4 (pressures at
// 1000 times, enthalpies at 1000 times their set-1 value).
constexpr int32_t kHostSet = 4;
constexpr int32_t kInternalSet = 1;
constexpr int32_t kMolarEnthalpyCode = 100028;  // class 28 per mole

// The label PAUOM1 gives CODE in SET, blank when it has none.
std::string label(int32_t code, int32_t set) {
  char text[31] = {};
  int32_t status = 0;
  PAUOM1(&code, &set, &status, text, 30);
  if (status != 0) return "";
  std::string s(text, 30);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The most reals one data request writes (a vector result of a unit holds several).
constexpr std::size_t kMaxReals = 20000;

// The first real of class CLS, attribute ATTR of ID in set 4, with its label.
struct Value {
  float value = 0.0f;
  int32_t status = 0;
  std::string label;
};
Value readReal(const char* cls, const char* attr, const char* id) {
  const Text c{cls}, a{attr}, i{id};
  std::vector<float> values(kMaxReals);
  Value v;
  int32_t set = kHostSet, code = 0, n = 0;
  PADATR(c.data(), c.length(), a.data(), a.length(), i.data(), i.length(), values.data(), &n, &set,
         &code, &v.status);
  v.value = values.front();
  v.label = label(code, set);
  return v;
}

// Builds the example's problem in DIRECTORY unless it is there already; true when this run
// built it. Runs started at once on one directory take turns (a lock on the directory), and
// the problem is written aside, in a directory of its own inside DIRECTORY, then moved into
// place file by file with its first file (NAME.zn1, the one a run looks for) last: a host
// that finds that file finds the whole problem, never one still being written, whether it
// takes the lock or not.
bool placeProblem(const std::filesystem::path& directory,
                  const fixtures::ProblemDescription& description) {
  namespace fs = std::filesystem;
  fs::create_directories(directory);
  const int lock = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    std::fprintf(stderr, "cannot lock the directory %s: %s\n", directory.c_str(),
                 std::strerror(errno));
    std::exit(1);
  }
  const fs::path first = directory / (description.name + ".zn1");
  const bool build = !fs::exists(first);
  if (build) {
    // A run that stopped while building left its aside directory: it is built again.
    const fs::path aside = directory / ".vendrakol-example-building";
    fs::remove_all(aside);
    fixtures::buildProblem(aside, description);
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(aside)) {
      if (entry.path().filename() != first.filename()) files.push_back(entry.path());
    }
    files.push_back(aside / first.filename());
    for (const fs::path& file : files) fs::rename(file, directory / file.filename());
    fs::remove(aside);
  }
  ::close(lock);  // and with it the lock
  return build;
}

}  // namespace

int main(int argc, char** argv) {
  const bool writeOnly = argc > 1 && std::string_view(argv[1]) == "--write-problem";
  const int directoryArgument = writeOnly ? 2 : 1;
  const std::filesystem::path directory =
      argc > directoryArgument ? std::filesystem::path(argv[directoryArgument])
                               : std::filesystem::temp_directory_path() / "vendrakol-example";
  const fixtures::ProblemDescription description = fixtures::examplePlant();
  const std::filesystem::path problem = directory / description.name;
  // A directory the host cannot create, lock or write in ends the run with its reason.
  bool built = false;
  try {
    built = placeProblem(directory, description);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cannot use the directory %s: %s\n", directory.string().c_str(),
                 error.what());
    return 1;
  }
  // Which run built the problem is said on standard error: every run prints the same lines.
  std::fprintf(stderr, "%s the problem %s in %s\n", built ? "built" : "reopening",
               description.title.c_str(), directory.string().c_str());
  if (writeOnly) {
    std::printf("%s\n", problem.string().c_str());
    return 0;
  }

  const Text name{problem.string()};
  const Text dir2{directory.string() + "/"};
  int32_t iout = 0;
  int32_t ierr = 0;
  PAOPEN(name.data(), name.length(), dir2.data(), dir2.length(), &iout, &ierr);
  std::printf("PAOPEN  status %d, report listing on unit %d\n", ierr, iout);
  if (ierr != 0) return 1;

  int32_t ncomp = 0;
  int32_t nstrm = 0;
  int32_t nunit = 0;
  PAMISC(&ncomp, &nstrm, &nunit, &ierr);
  std::printf("PAMISC  status %d: %d components, %d streams, %d units\n", ierr, ncomp, nstrm,
              nunit);

  // The components: identifiers of 16 characters and molecular weights.
  std::vector<char> ids(static_cast<std::size_t>(ncomp > 0 ? ncomp : 1) * 16);
  std::vector<float> weights(static_cast<std::size_t>(ncomp > 0 ? ncomp : 1));
  const Text comps{"COMPS"};
  const Text idsAttr{"IDS"};
  const Text weight{"MolWeight"};
  const Text none{""};
  int32_t elen = 0;
  int32_t count = 0;
  PADATC(comps.data(), comps.length(), idsAttr.data(), idsAttr.length(), none.data(), none.length(),
         ids.data(), 16, &elen, &count, &ierr);
  int32_t unitSet = 1;
  int32_t unitClass = 0;
  int32_t weightCount = 0;
  int32_t weightStatus = 0;
  PADATR(comps.data(), comps.length(), weight.data(), weight.length(), none.data(), none.length(),
         weights.data(), &weightCount, &unitSet, &unitClass, &weightStatus);
  std::printf("COMPS   status %d and %d: %d components\n", ierr, weightStatus, count);
  for (int32_t j = 0; j < count && j < weightCount; ++j) {
    std::printf("        %.16s  molecular weight %8.3f\n", &ids[static_cast<std::size_t>(j) * 16],
                weights[static_cast<std::size_t>(j)]);
  }

  // The units: identifiers of 12 characters, each unit's type.
  std::vector<char> units(static_cast<std::size_t>(nunit > 0 ? nunit : 1) * 12);
  const Text unitClassName{"UNIT"};
  const Text type{"TYPE"};
  const Text classAttr{"CLASS"};
  PADATC(unitClassName.data(), unitClassName.length(), idsAttr.data(), idsAttr.length(),
         none.data(), none.length(), units.data(), 12, &elen, &count, &ierr);
  std::printf("UNIT    status %d: %d units\n", ierr, count);
  for (int32_t m = 0; m < count; ++m) {
    const char* id = &units[static_cast<std::size_t>(m) * 12];
    char typeName[16];
    int32_t typeCount = 0;
    int32_t typeStatus = 0;
    PADATC(unitClassName.data(), unitClassName.length(), type.data(), type.length(), id, 12,
           typeName, 16, &elen, &typeCount, &typeStatus);
    std::printf("        %.12s  type %.16s\n", id, typeStatus == 0 ? typeName : "?");
    // One result of the unit, by its class, in set 4 with its unit label.
    char className[16];
    int32_t classCount = 0;
    int32_t classStatus = 0;
    PADATC(unitClassName.data(), unitClassName.length(), classAttr.data(), classAttr.length(), id,
           12, className, 16, &elen, &classCount, &classStatus);
    const std::string cls = classStatus == 0 ? std::string(className, 16) : std::string();
    const Text readerClass{cls.substr(0, cls.find_last_not_of(' ') + 1)};
    for (const UnitResult& r : kUnitResults) {
      if (readerClass.text != r.cls) continue;
      const std::string unitId(id, 12);
      const Value v = readReal(r.cls, r.attr, unitId.c_str());
      std::printf("        %-10s %-14s %12.4f %s (status %d)\n", r.cls, r.attr,
                  static_cast<double>(v.value), v.label.c_str(), v.status);
    }
  }

  // Every stream in set 4: temperature, pressure, rate, vapour fraction and molar enthalpy.
  std::vector<char> streams(static_cast<std::size_t>(nstrm > 0 ? nstrm : 1) * 12);
  const Text stream{"STREAM"};
  PADATC(stream.data(), stream.length(), idsAttr.data(), idsAttr.length(), none.data(),
         none.length(), streams.data(), 12, &elen, &count, &ierr);
  const char* columns[] = {"Temperature", "Pressure", "TotalMolarRate", "VaporFraction",
                           "TotalMolarEnthalpy"};
  std::printf("STREAM  status %d: %d streams, in unit set %d\n        %-12s", ierr, count, kHostSet,
              "");
  for (const char* attr : columns) {
    const std::string unit = readReal("STREAM", attr, "FEED").label;
    std::printf(" %14s", unit.empty() ? "-" : unit.c_str());
  }
  std::printf("\n");
  for (int32_t s = 0; s < count && s < nstrm; ++s) {
    const std::string id(&streams[static_cast<std::size_t>(s) * 12], 12);
    std::printf("        %.12s", id.c_str());
    for (const char* attr : columns) {
      std::printf(" %14.4f", static_cast<double>(readReal("STREAM", attr, id.c_str()).value));
    }
    std::printf("\n");
  }

  // The feed's stored state and composition.
  const Text feedId{"FEED"};
  const Value feedT = readReal("STREAM", "Temperature", "FEED");
  const Value feedP = readReal("STREAM", "Pressure", "FEED");
  const Value feedV = readReal("STREAM", "VaporFraction", "FEED");
  const Value feedH = readReal("STREAM", "TotalMolarEnthalpy", "FEED");
  std::vector<float> fractions(static_cast<std::size_t>(ncomp > 0 ? ncomp : 1));
  std::vector<float> storedY(fractions.size()), storedX(fractions.size());
  int32_t fractionCount = 0;
  for (auto [attr, values] :
       {std::pair{"TotalComposition", &fractions}, std::pair{"VaporComposition", &storedY},
        std::pair{"LiquidComposition", &storedX}}) {
    const Text a{attr};
    int32_t set = kHostSet, code = 0, status = 0;
    PADATR(stream.data(), stream.length(), a.data(), a.length(), feedId.data(), feedId.length(),
           values->data(), &fractionCount, &set, &code, &status);
  }

  // The feed's composition flashed at the feed's own temperature and pressure (type 1) in
  // the feed's method set: what the feed stores. The flash takes the temperature in set 4
  // and the pressure at 1000 times its set-4 value, and gives the molar enthalpies at 1000
  // times their set-1 value.
  {
    std::vector<double> z(fractions.begin(), fractions.end());
    std::vector<double> y(z.size()), x(z.size()), w(z.size());
    const int32_t debug = 0, flashType = 1, iesti = 0, maxit = 0;
    const double t = feedT.value, p = 1000.0 * feedP.value, zero = 0.0;
    double tOut = 0, pOut = 0, hv = 0, hl = 0, hw = 0, sv = 0, sl = 0, sw = 0, fv = 0, fl = 0,
           fw = 0;
    int32_t status = 0;
    VFLASH(&debug, feedId.data(), feedId.length(), &t, &p, &zero, &zero, &zero, z.data(),
           &flashType, &ncomp, &iesti, &zero, &zero, &maxit, &zero, &tOut, &pOut, &hv, &hl, &hw,
           &sv, &sl, &sw, &fv, &fl, &fw, y.data(), x.data(), w.data(), &status);
    const std::string hLabel = label(kMolarEnthalpyCode, kInternalSet);
    std::printf("VFLASH  FEED's composition at %.2f %s and %.1f %s: status %d\n", tOut,
                feedT.label.c_str(), pOut / 1000.0, feedP.label.c_str(), status);
    std::printf("        %-22s %12s %12s\n", "", "flashed", "stored");
    std::printf("        %-22s %12.5f %12.5f\n", "vapour fraction", fv,
                static_cast<double>(feedV.value));
    std::printf("        %-22s %12.5f\n", "liquid fraction", fl);
    std::printf("        %-22s %12.5f\n", "free-water fraction", fw);
    std::printf("        %-22s %12.3f %12.3f %s\n", "molar enthalpy",
                (fv * hv + fl * hl + fw * hw) / 1000.0, static_cast<double>(feedH.value),
                feedH.label.c_str());
    std::printf("        %-22s %12.3f %12s %s\n", "vapour molar enthalpy", hv / 1000.0, "",
                hLabel.c_str());
    std::printf("        %-22s %12.3f %12s %s\n", "liquid molar enthalpy", hl / 1000.0, "",
                hLabel.c_str());
    std::printf("        %-16s %10s %10s %10s %10s\n", "component", "vapour y", "stored y",
                "liquid x", "stored x");
    for (int32_t j = 0; j < ncomp && j < fractionCount; ++j) {
      const auto k = static_cast<std::size_t>(j);
      std::printf("        %.16s %10.5f %10.5f %10.5f %10.5f\n", &ids[k * 16], y[k],
                  static_cast<double>(storedY[k]), x[k], static_cast<double>(storedX[k]));
    }
  }

  int32_t solved = 0;
  DBMISC(&solved, &nstrm, &ncomp, &nunit);
  std::printf("DBMISC  solved %d: %d streams, %d components, %d units\n", solved, nstrm, ncomp,
              nunit);

  PACLOS();
  std::printf(
      "PACLOS  done; the report listing %s.zqw holds what the engine reported (nothing "
      "when it reported nothing)\n",
      problem.string().c_str());
  return 0;
}
