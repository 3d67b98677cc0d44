// Whole-file damage of the natural-gas plant (the kinds tools/damage_run lays over it: a zeroed
// run of bytes, two records swapped, a few bits flipped) met by a host's session through the
// exported calls: the open, the counts, every stream's requests, the flashes of the feed and
// its properties, the close. Each row is damage that ended the process in the abort report
// (exit status 15) in a call of such a session. Now no call ends it: the call that meets the
// damage returns its status with the damage line and drops the problem unwritten, and the same
// process opens the problem again once its files are whole.
//
// The program links the exports on the layers' archives (vendrakol_static): the test builds the
// problem before the first exported call.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "access_test_support.hpp"
#include "api/flash/exports_test_support.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/example_plant.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "platform/direct_files.hpp"
#include "platform/platform.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using access_tests::printed;

std::string readAll(const std::string& file) { return testing_support::readFile(file); }

void writeAll(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The record length in bytes of problem file FILE (1 to 3), from the header record of file 1.
std::size_t recordBytes(const std::string& first, std::int32_t file) {
  const std::string bytes = readAll(first);
  storage::ControlRecord image;
  const std::size_t n = std::min(bytes.size(), image.size() * platform::kWordBytes);
  platform::bytesToWords(std::as_bytes(std::span<const char>(bytes.data(), n)), image.span());
  const storage::GroupHeader header = storage::decodeGroupHeader(image, "TEST");
  return platform::kWordBytes * static_cast<std::size_t>(header.recordSizes(file));
}

// What RUN printed, run on damaged files: the process is not ended (a stop fails the test and
// drops the problem the stopped call left open, and nothing printed is returned).
std::string printedNotEnded(const std::function<void()>& run) {
  try {
    return printed(run);
  } catch (const platform::RunStopped&) {
    api_access::forgetProblem();
    ADD_FAILURE() << "the process was ended";
    return "";
  }
}

// With problem file FILE put back to PRISTINE, the same process opens the problem NAME again.
void expectOpensWhole(const testing_support::TempDir& dir, const std::string& name,
                      const std::string& file, const std::string& pristine) {
  writeAll(file, pristine);
  EXPECT_EQ(exports_test::openThroughExport(dir, name), 0);
  PACLOS();
}

// A host's session: every call through the exports. Returns what it printed.
std::string hostSession(const testing_support::TempDir& dir, const std::string& name,
                        std::int32_t& openStatus) {
  return printedNotEnded([&] {
    openStatus = exports_test::openThroughExport(dir, name);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    const auto request = [](const std::string& cls, const std::string& attr,
                            const std::string& id) {
      std::vector<float> values(20000);
      std::int32_t count = 0, set = 5, ucls = 0, status = 0;
      PADATR(cls.data(), static_cast<std::int32_t>(cls.size()), attr.data(),
             static_cast<std::int32_t>(attr.size()), id.data(), static_cast<std::int32_t>(id.size()),
             values.data(), &count, &set, &ucls, &status);
    };
    for (const char* attr : {"MolWeight", "NormBoilPt", "CritTemp", "CritPres", "AcenFactor"}) {
      request("COMPS", attr, "");
    }
    std::string ids(12 * 50, ' ');
    std::int32_t elen = 0, count = 0, status = 0;
    PADATC("STREAM", 6, "IDS", 3, "", 0, ids.data(), 12, &elen, &count, &status);
    for (std::int32_t s = 0; s < count && s < 50; ++s) {
      const std::string id = ids.substr(static_cast<std::size_t>(s) * 12, 12);
      for (const char* attr : {"Temperature", "Pressure", "TotalMolarRate", "VaporFraction",
                               "LiquidFraction", "TotalMolarEnthalpy", "TotalMolarEntropy",
                               "BulkMolecularWeight", "TotalComposition", "VapMolarEnthalpy",
                               "LiqMolarEnthalpy"}) {
        request("STREAM", attr, id);
      }
    }
    const exports_test::VflashCall first =
        exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed);
    exports_test::VflashCall adiabatic;
    adiabatic.type = 3;
    adiabatic.t = 300.0;
    adiabatic.p = 5000.0e3;
    adiabatic.h = first.enthalpy();
    adiabatic.z = fixtures::kGasPlantFeed;
    adiabatic.ncomp = static_cast<std::int32_t>(adiabatic.z.size());
    adiabatic.run();
    std::vector<double> z = fixtures::kGasPlantFeed;
    std::array<double, 9> props{};
    std::int32_t debug = 0, vapour = 1, nc = static_cast<std::int32_t>(z.size()), nprop = 9;
    const double t = 300.0, p = 5000.0e3;
    VPROPS(&debug, "FEED", 4, &t, &p, z.data(), &vapour, &nc, &nprop, props.data(), &status);
    PACLOS();
  });
}

enum class Kind { ZeroBytes, SwapRecords, FlipBits };

struct Row {
  const char* what;
  std::int32_t file;  // problem file 1 to 3
  Kind kind;
  std::vector<std::size_t> where;  // the bytes' range; the two records (1-based); byte.bit pairs
};

TEST(DamagedWholeFiles, DamageThatEndedTheProcessIsRefusedWithAStatus) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  fixtures::buildProblem(dir.path(), d);
  std::array<std::string, 3> files;
  for (std::size_t k = 0; k < files.size(); ++k) {
    files[k] = dir.file(d.name + ".zn" + std::to_string(k + 1)).string();
  }
  std::array<std::string, 3> pristine;
  for (std::size_t k = 0; k < files.size(); ++k) pristine[k] = readAll(files[k]);

  const std::vector<Row> rows{
      // A stream's record whose sectors no longer match the layout of its kind ("STREAM
      // RECORD DOES NOT MATCH ITS LAYOUT", SRLAYO).
      {"zeroed block of problem file 1", 1, Kind::ZeroBytes, {33036, 33164}},
      // A method block's stored length no block has ("METHOD BLOCK LENGTH INVALID", MDLODC).
      {"records 4 and 24 of problem file 2 swapped", 2, Kind::SwapRecords, {4, 24}},
      // A correlation set's block of inconsistent words ("CORRELATION SET BLOCK INVALID").
      {"bits flipped in problem file 3", 3, Kind::FlipBits,
       {4250, 6, 56855, 2, 33432, 0, 299, 1, 41994, 2, 6750, 5, 45302, 6, 46743, 5}},
      // A header of file 2 that leaves the component table without its critical constants,
      // which the flash read from past the core store ("CORE INDEX OUT OF RANGE").
      {"zeroed bytes 36 to 52 of problem file 2", 2, Kind::ZeroBytes, {36, 52}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto k = static_cast<std::size_t>(row.file - 1);
    std::string bytes = pristine[k];
    switch (row.kind) {
      case Kind::ZeroBytes:
        for (std::size_t at = row.where[0]; at < row.where[1] && at < bytes.size(); ++at) {
          bytes[at] = '\0';
        }
        break;
      case Kind::SwapRecords: {
        const std::size_t length = recordBytes(files[0], row.file);
        for (std::size_t b = 0; b < length; ++b) {
          std::swap(bytes[(row.where[0] - 1) * length + b], bytes[(row.where[1] - 1) * length + b]);
        }
        break;
      }
      case Kind::FlipBits:
        for (std::size_t j = 0; j + 1 < row.where.size(); j += 2) {
          bytes[row.where[j]] = static_cast<char>(bytes[row.where[j]] ^ (1 << row.where[j + 1]));
        }
        break;
    }
    writeAll(files[k], bytes);

    std::int32_t opened = -9;
    const std::string out = hostSession(dir, d.name, opened);
    // The damage was met, by the open or a later call, which said so.
    EXPECT_NE(out.find(" DATABASE DAMAGED: "), std::string::npos) << out;


    // The files whole again, the same process opens the problem and flashes.
    writeAll(files[k], pristine[k]);
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    EXPECT_EQ(exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed).ierr, 0);
    PACLOS();
    for (std::size_t j = 0; j < files.size(); ++j) writeAll(files[j], pristine[j]);
  }
}

// The problem with a unit of every class, a run of file 1 zeroed: a unit record without its
// integer sector, which the unit's solution flag read from past the core store ("CORE INDEX
// OUT OF RANGE", the end of the process). The request is refused with the damage line.
TEST(DamagedWholeFiles, AUnitRecordWithoutItsIntegerSectorIsRefused) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::everyClassProblem("everycls");
  fixtures::buildProblem(dir.path(), d);
  const std::string first = dir.file(d.name + ".zn1").string();
  const std::string pristine = readAll(first);
  std::string bytes = pristine;
  for (std::size_t at = 68036; at < 68052 && at < bytes.size(); ++at) bytes[at] = '\0';
  writeAll(first, bytes);

  std::int32_t status = -9;
  const std::string out = printedNotEnded([&] {
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    std::vector<std::int32_t> flags(20000, -9);
    std::int32_t count = 0;
    PADATI("UNIT", 4, "UnitSolutionFlags", 17, "", 0, flags.data(), &count, &status);
    PACLOS();
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" DATABASE DAMAGED: UNIT RECORD HAS NO INTEGER SECTOR (UNSOLS)"),
            std::string::npos)
      << out;
  expectOpensWhole(dir, d.name, first, pristine);
}

// The example plant with records 10 and 22 of file 1 swapped: the stream's method set names a
// correlation set the problem does not hold, and the heat capacity of the feed's vapour ended
// the process (" NO CORRELATION SET OF TYPE 110 IS DEFINED FOR THE CURRENT METHOD SET", exit
// status 15). The request is refused with the damage line; the next open is answered.
TEST(DamagedWholeFiles, ACorrelationSetTheProblemLacksIsRefused) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::examplePlant();
  fixtures::buildProblem(dir.path(), d);
  // The files as a host's session leaves them (the close writes back what the session read).
  const auto session = [&](std::int32_t& asked) {
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    float value = -9.0F;
    std::int32_t count = 1, set = 5, ucls = 0;
    PADATR("STREAM", 6, "VapCV", 5, "FEED", 4, &value, &count, &set, &ucls, &asked);
    PACLOS();
  };
  std::int32_t sound = -9;
  printed([&] { session(sound); });
  ASSERT_EQ(sound, 0);
  const std::string first = dir.file(d.name + ".zn1").string();
  const std::string pristine = readAll(first);
  std::string bytes = pristine;
  const std::size_t length = recordBytes(first, 1);
  for (std::size_t b = 0; b < length; ++b) {
    std::swap(bytes[9 * length + b], bytes[21 * length + b]);
  }
  writeAll(first, bytes);

  std::int32_t status = -9;
  const std::string out = printedNotEnded([&] { session(status); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" DATABASE DAMAGED: NO CORRELATION SET OF TYPE 110 IS DEFINED FOR THE CURRENT"),
            std::string::npos)
      << out;
  expectOpensWhole(dir, d.name, first, pristine);
}

// The multiphase plant with one word of file 2 (bytes 27316 to 27319) set to 2: the stored
// length of the special-property store of SRK-FEED's method set, which no store has. A request
// of a stream of the other set first, then one of SRK-FEED: the second was refused as damage
// (" DISK BLOCK LENGTHS INVALID"), but the store's copy it had begun was left half made, and
// the first set, put back on the way out, released that copy (" BAD STARTING ADDRESS
// POINTER", the end of the process). Now the request is refused with the damage line and
// nothing else; the process goes on, and the next open's request answers.
TEST(DamagedWholeFiles, ADamagedStoreLengthOfAnotherMethodSetIsRefused) {
  const testing_support::StopThrows stop;
  // Every stop of the run counted, also one on the way out of a refused call, where the scope
  // that puts the method set back swallows what the hook throws (a host's process ends there).
  static int stops = 0;
  stops = 0;
  const platform::StopHook quiet = platform::setStopHook([](int status) {
    ++stops;
    platform::throwingStopHook(status);
  });
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::multiphaseGasPlant();
  fixtures::buildProblem(dir.path(), d);
  const std::string second = dir.file(d.name + ".zn2").string();
  const std::string pristine = readAll(second);
  std::string bytes = pristine;
  constexpr std::size_t kDamagedWord = 27316;
  ASSERT_GE(bytes.size(), kDamagedWord + platform::kWordBytes);
  const std::int32_t two = 2;
  platform::wordsToBytes(std::span<const std::int32_t>(&two, 1),
                         std::as_writable_bytes(std::span<char>(bytes.data() + kDamagedWord,
                                                                platform::kWordBytes)));
  writeAll(second, bytes);

  const auto method = [](const char* stream, std::int32_t& status) {
    std::int32_t set = -9, count = 0;
    PADATI("STREAM", 6, "StreamThermoMethod", 18, stream,
           static_cast<std::int32_t>(std::string_view(stream).size()), &set, &count, &status);
    return set;
  };
  const auto cetane = [](std::int32_t& status) {
    float value = -9.0F;
    std::int32_t count = 1, set = 5, ucls = 0;
    PADATR("STREAM", 6, "CetanIndex", 10, "SRK-FEED", 8, &value, &count, &set, &ucls, &status);
  };
  std::int32_t first = -9, refused = -9, third = -9;
  std::string out = printedNotEnded([&] {
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    method("COMP-OUT", first);
    cetane(refused);
    PACLOS();
  });
  EXPECT_EQ(stops, 0) << "the process was ended on the way out of the refused call";
  EXPECT_EQ(first, 0) << out;
  EXPECT_EQ(refused, 1) << out;
  EXPECT_NE(out.find(" DATABASE DAMAGED: DISK BLOCK LENGTHS INVALID (SBCHKP)"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("BAD STARTING ADDRESS"), std::string::npos) << out;

  // The same process opens the problem again and answers a request of the set the refused one
  // left current.
  std::int32_t set = -9;
  out = printed([&] {
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    set = method("COMP-OUT", third);
    PACLOS();
  });
  EXPECT_EQ(third, 0) << out;
  EXPECT_EQ(set, 1) << out;
  EXPECT_EQ(stops, 0);
  platform::setStopHook(quiet);
  writeAll(second, pristine);
}

}  // namespace
