// What the fuzz targets share: the quiet start of the library, the temporary directory of the
// fixture problem, its files held in memory and damaged by patches, opening it through the
// export, the texts passed with abused lengths, the report of a finding and the core store's
// check after an input.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/direct_files.hpp"
#include "platform/platform.hpp"
#include "storage/core_store_checker.hpp"
#include "vendrakol.h"

namespace fuzz_support {

namespace fs = std::filesystem;

// Reports a finding on the standard error and aborts: libFuzzer keeps the input.
[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "==== %s\n", what);
  std::abort();
}

// The abort reports of a run, tallied (VENDRAKOL_FUZZ_ABORTS=PATH set): every input that ends
// in the report appends one line to PATH.PID, its message and the routine it failed in
// ("FAILED IN ...") after the call it ended, so that `sort | uniq -c` over the files groups a run's stops by kind.
struct AbortTally {
  std::string path;         // empty: no tally
  std::string message;      // the report's first line
  std::string failedIn;     // the routine named in its heading
  bool inReport = false;
};

inline AbortTally& abortTally() {
  static AbortTally tally;
  return tally;
}

// The diagnostic lines of the tally: the first line of a report and its heading are kept.
inline void tallyLine(std::string_view line) {
  AbortTally& t = abortTally();
  if (line.starts_with("*** ABORT ***")) {
    t.message = std::string(line.substr(std::min<std::size_t>(15, line.size())));
    t.failedIn.clear();
    t.inReport = true;
    return;
  }
  if (!t.inReport) return;
  if (const std::size_t at = line.find("FAILED IN "); at != std::string_view::npos) {
    std::string_view routine = line.substr(at + 10);
    routine = routine.substr(0, routine.find(' '));
    t.failedIn = std::string(routine);
  }
}

// Whether the run tallies the abort reports (VENDRAKOL_FUZZ_ABORTS set) rather than taking
// one as a finding.
inline bool tallyingAborts() { return !abortTally().path.empty(); }

// Called where an input's run stopped in the call CALL: the tally gets its line, and the
// report is forgotten.
inline void noteAbort(std::string_view call) {
  AbortTally& t = abortTally();
  if (t.path.empty()) return;
  const std::string file = t.path + "." + std::to_string(::getpid());
  if (std::FILE* out = std::fopen(file.c_str(), "a")) {
    std::fprintf(out, "%.*s | %s | %s\n", static_cast<int>(call.size()), call.data(),
                 t.inReport ? t.message.c_str() : "(no report)", t.failedIn.c_str());
    std::fclose(out);
  }
  t.message.clear();
  t.failedIn.clear();
  t.inReport = false;
}

// A fatal error throws instead of ending the process, the library's messages and listings
// on the standard unit go nowhere (VENDRAKOL_FUZZ_SHOW set keeps the messages;
// VENDRAKOL_FUZZ_ABORTS=PATH tallies the abort reports, see AbortTally).
inline void startQuietly() {
  platform::setStopHook(&platform::throwingStopHook);
  if (const char* path = std::getenv("VENDRAKOL_FUZZ_ABORTS"); path != nullptr && *path != 0) {
    abortTally().path = path;
    platform::setDiagnosticSink(&tallyLine);
  } else if (std::getenv("VENDRAKOL_FUZZ_SHOW") == nullptr) {
    platform::setDiagnosticSink([](std::string_view) {});
  }
  platform::redirectStandardUnit(platform::kStdoutUnit, "/dev/null");
}

// A new directory under the temporary directory, removed when the object goes.
struct TemporaryDirectory {
  fs::path path;
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "vendrakol-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    path = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
};

inline std::vector<char> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) finding("a problem file could not be restored");
}

// A file system over another that notes every byte range written to a named file, so that
// the files can be put back by rewriting those ranges alone. Files are named by number (the
// order in which their names were first opened), so that a write costs no copy of a name.
class WriteLog final : public platform::DirectFileSystem {
 public:
  static constexpr std::size_t kGone = SIZE_MAX;  // the length of a range: the file was deleted
  struct Range {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    std::size_t length = 0;
  };
  explicit WriteLog(platform::DirectFileSystem& inner) : inner_(inner) {}

  platform::DirectStatus open(std::string_view name, platform::DirectOpen how,
                              std::unique_ptr<platform::DirectFile>& file) override {
    std::unique_ptr<platform::DirectFile> opened;
    const platform::DirectStatus status = inner_.open(name, how, opened);
    if (!status.ok()) return status;
    if (how == platform::DirectOpen::Scratch) {
      file = std::move(opened);
    } else {
      file = std::make_unique<LoggedFile>(std::move(opened), number(name), ranges_);
    }
    return status;
  }
  // The number of the file NAME.
  std::size_t number(std::string_view name) {
    const auto at = std::find(names_.begin(), names_.end(), name);
    if (at != names_.end()) return static_cast<std::size_t>(at - names_.begin());
    names_.emplace_back(name);
    return names_.size() - 1;
  }
  std::vector<Range>& ranges() { return ranges_; }

 private:
  class LoggedFile final : public platform::DirectFile {
   public:
    LoggedFile(std::unique_ptr<platform::DirectFile> inner, std::size_t file,
               std::vector<Range>& ranges)
        : inner_(std::move(inner)), file_(file), ranges_(ranges) {}
    platform::DirectStatus read(std::uint64_t offset, std::span<std::byte> bytes,
                                std::size_t& count) override {
      return inner_->read(offset, bytes, count);
    }
    platform::DirectStatus write(std::uint64_t offset, std::span<const std::byte> bytes) override {
      ranges_.push_back({file_, offset, bytes.size()});
      return inner_->write(offset, bytes);
    }
    platform::DirectStatus close(bool keep) override {
      if (!keep) ranges_.push_back({file_, 0, kGone});
      return inner_->close(keep);
    }
    bool writable() const override { return inner_->writable(); }

   private:
    std::unique_ptr<platform::DirectFile> inner_;
    std::size_t file_;
    std::vector<Range>& ranges_;
  };

  platform::DirectFileSystem& inner_;
  std::vector<std::string> names_;
  std::vector<Range> ranges_;
};

// The problem's database files held in memory: once use() was called, the library opens,
// reads and writes them there through the in-memory file seam, so that an input costs no
// disk transfer. The files stay on the disk as well (the open looks for them there first);
// their bytes on the disk are never read again. The seam stays installed for the life of
// the process. Every range the library writes and every patch an input lays is noted, so
// that putting the images back rewrites those ranges alone (a copy of the files per input
// would cost more than the input).
class FilesInMemory {
 public:
  FilesInMemory() = default;
  FilesInMemory(const FilesInMemory&) = delete;
  FilesInMemory& operator=(const FilesInMemory&) = delete;

  // Takes the file PATH from the disk as it is now; returns its number.
  std::size_t add(const fs::path& path) {
    names_.push_back(platform::hostFileName(path.string()));
    const std::vector<char> bytes = readBytes(path);
    images_.emplace_back(reinterpret_cast<const std::byte*>(bytes.data()),
                         reinterpret_cast<const std::byte*>(bytes.data()) + bytes.size());
    memory_.setContents(names_.back(), images_.back());
    return names_.size() - 1;
  }
  // From now on the library's direct files are those held here; with READONLY every named
  // file opens for reading only, as files the run may not write.
  void use(bool readOnly = false) {
    platform::setDirectFileSystem(readOnly ? &readOnly_ : &counted_);
  }
  // The files' present bytes become the ones restore() puts back.
  void keepAsImages() {
    for (std::size_t k = 0; k < names_.size(); ++k) images_[k] = memory_.contents(names_[k]);
    settled();
  }
  // Every file back to its image: the ranges written or patched since the last restore are
  // rewritten from it; a file that grew or went is copied whole.
  void restore() {
    if (!written() && !damaged_) return;
    for (std::size_t k = 0; k < names_.size(); ++k) {
      // The ranges of file K, merged, rewritten through one handle.
      const std::size_t number = log_.number(names_[k]);
      spans_.clear();
      bool whole = !memory_.exists(names_[k]);
      for (const WriteLog::Range& r : log_.ranges()) {
        if (r.file != number) continue;
        if (r.offset > images_[k].size() || r.length > images_[k].size() - r.offset) {
          whole = true;  // the file grew or went
          break;
        }
        spans_.push_back({r.offset, r.offset + r.length});
      }
      if (!whole && !spans_.empty()) whole = !rewrite(k);
      if (whole) memory_.setContents(names_[k], copyOf(images_[k]));
    }
    settled();
  }
  // Lays BYTES over file K from OFFSET (cut where the file ends) until the next restore().
  void patch(std::size_t k, std::size_t offset, std::span<const std::byte> bytes) {
    if (offset >= images_[k].size()) return;
    bytes = bytes.first(std::min(bytes.size(), images_[k].size() - offset));
    std::unique_ptr<platform::DirectFile> file;
    if (!memory_.open(names_[k], platform::DirectOpen::Old, file).ok() ||
        !file->write(offset, bytes).ok()) {
      finding("a problem file could not be patched");
    }
    file->close(true);
    log_.ranges().push_back({log_.number(names_[k]), offset, bytes.size()});
    damaged_ = true;
  }
  std::size_t size() const { return names_.size(); }
  const std::vector<std::byte>& image(std::size_t k) const { return images_[k]; }
  std::vector<std::byte> contents(std::size_t k) const { return memory_.contents(names_[k]); }
  // The present length of file K in bytes (without a copy of the file when it is that of
  // its image).
  std::size_t length(std::size_t k) {
    const std::size_t size = images_[k].size();
    std::unique_ptr<platform::DirectFile> file;
    if (size > 0 && memory_.open(names_[k], platform::DirectOpen::Old, file).ok()) {
      std::array<std::byte, 1> probe{};
      std::size_t last = 0, beyond = 0;
      const bool same = file->read(size - 1, probe, last).ok() && last == 1 &&
                        file->read(size, probe, beyond).ok() && beyond == 0;
      file->close(true);
      if (same) return size;
    }
    return memory_.contents(names_[k]).size();
  }
  // Whether the files hold their images apart from the bytes [OFFSET, OFFSET + LENGTH) of
  // file K, which are put back from the image first (as the next restore() would).
  bool unchangedApartFrom(std::size_t k, std::uint64_t offset, std::size_t length) {
    if (!written() && !damaged_) return true;
    if (offset <= images_[k].size() && length <= images_[k].size() - offset) {
      std::unique_ptr<platform::DirectFile> file;
      if (memory_.open(names_[k], platform::DirectOpen::Old, file).ok()) {
        const bool put = file->write(offset, std::span(images_[k]).subspan(offset, length)).ok();
        file->close(true);
        if (!put) return false;
      }
    }
    return unchanged();
  }
  // Whether the files hold their images (compared only when something was written).
  bool unchanged() const {
    if (!written() && !damaged_) return true;
    for (std::size_t k = 0; k < names_.size(); ++k) {
      if (!memory_.holds(names_[k], images_[k])) return false;
    }
    return true;
  }
  // A copy of BYTES made by memcpy (a vector's own copy goes through the sanitizer's slow
  // memmove).
  static std::vector<std::byte> copyOf(const std::vector<std::byte>& bytes) {
    std::vector<std::byte> copy(bytes.size());
    if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
  }

 private:
  bool written() const { return counted_.writes() != writesSettled_; }
  void settled() {
    writesSettled_ = counted_.writes();
    damaged_ = false;
    log_.ranges().clear();
  }
  // The byte ranges of spans_ of file K back from its image, each once; false when the file
  // cannot be written.
  bool rewrite(std::size_t k) {
    std::sort(spans_.begin(), spans_.end());
    std::unique_ptr<platform::DirectFile> file;
    if (!memory_.open(names_[k], platform::DirectOpen::Old, file).ok()) return false;
    const std::span<const std::byte> image(images_[k]);
    bool ok = true;
    for (std::size_t a = 0; a < spans_.size();) {
      std::uint64_t end = spans_[a].second;
      std::size_t b = a + 1;
      while (b < spans_.size() && spans_[b].first <= end) end = std::max(end, spans_[b++].second);
      const std::uint64_t first = spans_[a].first;
      ok = ok && file->write(first, image.subspan(first, end - first)).ok();
      a = b;
    }
    file->close(true);
    return ok;
  }

  platform::MemoryFileSystem memory_;
  WriteLog log_{memory_};
  platform::FaultyFileSystem counted_{log_};
  platform::FaultyFileSystem readOnly_{log_, platform::DirectFaults{.readOnly = true}};
  std::vector<std::string> names_;
  std::vector<std::vector<std::byte>> images_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans_;  // restore()'s scratch
  int writesSettled_ = 0;
  bool damaged_ = false;
};

// Patches laid over the files, as the problem-open target reads them from its input: each
// a file byte (modulo the file count), three bytes of offset (little-endian, modulo the
// file's length), a length byte N and N bytes laid from the offset, cut where the file
// ends. Reads COUNT patches from DATA (fewer when it ends) and returns the bytes used.
inline std::size_t applyPatches(FilesInMemory& files, const std::uint8_t* data, std::size_t size,
                                std::size_t count) {
  constexpr std::size_t kHead = 5;
  std::size_t at = 0;
  for (std::size_t p = 0; p < count && size - at >= kHead; ++p) {
    const std::size_t file = data[at] % files.size();
    const std::size_t length = files.image(file).size();
    if (length == 0) break;
    const std::size_t offset =
        (data[at + 1] | (data[at + 2] << 8) | (std::size_t{data[at + 3]} << 16)) % length;
    const std::size_t n = std::min<std::size_t>(data[at + 4], size - at - kHead);
    at += kHead;
    files.patch(file, offset, std::as_bytes(std::span(data + at, n)));
    at += n;
  }
  return at;
}

// Opens the problem NAME (the database name without its ".zn") with the directory DIR2
// (ending in '/') through PAOPEN and counts it with PAMISC, as a host does first. Returns
// false when PAOPEN refuses.
inline bool openProblem(const std::string& name, const std::string& dir2) {
  std::int32_t iout = 0;
  std::int32_t ierr = -1;
  ::PAOPEN(name.data(), static_cast<std::int32_t>(name.size()), dir2.data(),
           static_cast<std::int32_t>(dir2.size()), &iout, &ierr);
  if (ierr != 0) return false;
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0;
  ::PAMISC(&ncomp, &nstrm, &nunit, &ierr);
  return true;
}

// A text as the input says to pass it: its address and the length given.
struct PassedText {
  std::string bytes;  // the text with a NUL after it
  std::int32_t length = 0;
};

// HOW (modulo 5): the text's own length, 0, -1, the largest integer (the text ends in a
// NUL), one short.
inline PassedText passed(std::string_view text, std::uint8_t how) {
  PassedText t{std::string(text) + '\0', static_cast<std::int32_t>(text.size())};
  switch (how % 5) {
    case 1:
      t.length = 0;
      break;
    case 2:
      t.length = -1;
      break;
    case 3:
      t.length = INT32_MAX;
      break;
    case 4:
      t.length = t.length > 0 ? t.length - 1 : 0;
      break;
    default:
      break;
  }
  return t;
}

template <std::size_t N>
std::string_view pick(const std::string_view (&list)[N], std::uint8_t byte) {
  return list[byte % N];
}

// The core store's consistency check of the storage tests, after an input.
inline void checkCoreStore() {
  std::string fault;
  try {
    fault = storage_testing::checkCoreStore();
  } catch (const platform::RunStopped&) {
    fault = "a tag or tree word leads outside the store";
  }
  if (!fault.empty()) finding(("core store damaged after the input: " + fault).c_str());
}

}  // namespace fuzz_support
