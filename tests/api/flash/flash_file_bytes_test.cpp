// What a session of composition flashes leaves in the problem files: the temporary stream of
// each flash lives and dies in core, so the files hold after the close exactly the bytes
// they held before this library's bookkeeping of those streams was made cheaper.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "api/flash/phase_properties_call.hpp"
#include "flash_support.hpp"
#include "problem/problem.hpp"

namespace {

using api_flash::FlashRequest;
using api_flash::FlashResults;

// FNV-1a, 64 bits, of a whole file.
std::uint64_t fileHash(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

struct FileState {
  std::uintmax_t size = 0;
  std::uint64_t hash = 0;
};

// A fixed session on the natural-gas plant: type-1, type-3 and vapour-fraction flashes of a
// few compositions, one flash that fails after its temporary stream was made, and a property
// call; then the close, which writes the problem back. Returns the three files' states and
// the automatic-name counter of the stream table before the close.
std::array<FileState, 3> session(const std::vector<double>& scale, std::int32_t& counter) {
  const testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  {
    const flash_test::OpenProblem open(dir, d);
    const std::vector<double> gas = {0.010, 0.020, 0.005, 0.800, 0.080,
                                     0.040, 0.020, 0.010, 0.005, 0.010};
    std::array<std::vector<double>, 3> phases;
    for (auto& p : phases) p.assign(gas.size(), 0.0);
    FlashResults out;
    out.compV = phases[0];
    out.compL = phases[1];
    out.compW = phases[2];
    for (const double f : scale) {
      std::vector<double> comp = gas;
      comp[3] *= f;
      std::int32_t ierr = 0;
      FlashRequest tp;
      tp.tempin = 233.15;
      tp.presin = 5000.0 * 1000.0;
      tp.iftype = 1;
      tp.ncomp = 10;
      api_flash::VFLASH(0, "FEED", tp, comp, out, ierr);
      EXPECT_EQ(ierr, 0);
      FlashRequest ph = tp;
      ph.iftype = 3;
      ph.enthin = out.fracv * out.enthv + out.fracl * out.enthl;
      api_flash::VFLASH(0, "FEED", ph, comp, out, ierr);
      EXPECT_EQ(ierr, 0);
      FlashRequest frac = tp;
      frac.iftype = 12;
      frac.vfrac = 0.5;
      frac.maxit = 60;
      frac.tol = 1e-6;
      api_flash::VFLASH(0, "FEED", frac, comp, out, ierr);
      EXPECT_EQ(ierr, 0);
      // A dew point at a temperature above the gas's highest: the flash runs and fails.
      FlashRequest dew = tp;
      dew.iftype = 4;
      dew.tempin = 600.0;
      api_flash::VFLASH(0, "FEED", dew, comp, out, ierr);
      EXPECT_NE(ierr, 0);
      std::vector<double> props(9);
      api_flash::VPROPS(0, "FEED", 300.0, 5e6, comp, 1, 10, 9, props, ierr);
      EXPECT_EQ(ierr, 0);
    }
    counter = problem::SLOTC2.sr.srtabi(problem::srtabi::kNameCounter);
  }
  std::array<FileState, 3> files;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::filesystem::path path = dir.file(d.name + ".zn" + std::to_string(k + 1));
    files[k] = {std::filesystem::file_size(path), fileHash(path)};
  }
  return files;
}

TEST(CompositionFlashFiles, SessionLeavesTheFilesItAlwaysLeft) {
  const testing_support::StopThrows stop;
  std::int32_t counter = 0;
  const std::array<FileState, 3> files = session({1.0, 0.9, 1.1}, counter);
  // Regression values: the sizes and hashes of the files the same session left before the
  // temporary stream's bookkeeping was cut down, but for the stream table's name counter in
  // the first file, which counts one flash fewer per property call since that call takes the
  // entropy of its own flash's phase, and three more per vapour-fraction call since its answer
  // is checked against the fixed-state flashes beside it and its trial taken again.
  const std::array<FileState, 3> recorded = {{{44500, 0x6db0c562353e538eULL},
                                              {64000, 0x0348a1c5b2f44f50ULL},
                                              {116000, 0xd4fb5d07503e7efcULL}}};
  for (std::size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(files[k].size, recorded[k].size);
    EXPECT_EQ(files[k].hash, recorded[k].hash) << std::hex << files[k].hash;
  }
  // Each call's temporary streams take automatic names from the stream table's counter (the
  // property call's, one flash, since it takes the entropy of that flash's phase; the
  // vapour-fraction call's, its trials and the three flashes that check its answer).
  EXPECT_EQ(counter, 63);
}

TEST(CompositionFlashFiles, FilesDoNotDependOnTheFlashedAmounts) {
  // The flashes' results never reach the files, so other amounts leave the same bytes: the
  // recorded values above hold in every build, whatever its rounding.
  const testing_support::StopThrows stop;
  std::int32_t first = 0, second = 0;
  const std::array<FileState, 3> a = session({1.0, 0.9, 1.1}, first);
  const std::array<FileState, 3> b = session({0.7, 1.3, 0.95}, second);
  for (std::size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(a[k].size, b[k].size);
    EXPECT_EQ(a[k].hash, b[k].hash);
  }
  EXPECT_EQ(first, second);
}

}  // namespace
