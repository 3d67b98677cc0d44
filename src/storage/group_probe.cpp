// Whether a file group can be attached and holds a master block, told before the attach.
#include "storage/group_probe.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/direct_files.hpp"
#include "platform/platform.hpp"
#include "services/services.hpp"
#include "storage/files.hpp"

namespace storage {
namespace {

using platform::DirectFile;
using platform::kWordBytes;

// Whether FILE holds COUNT bytes at OFFSET.
bool holdsBytes(DirectFile& file, std::uint64_t offset, std::size_t count) {
  std::vector<std::byte> bytes(count);
  std::size_t read = 0;
  return file.read(offset, bytes, read).ok() && read == count;
}

// Opens NAME for reading through the current file seam.
std::unique_ptr<DirectFile> openForReading(const std::string& name) {
  std::unique_ptr<DirectFile> file;
  if (!platform::directFileSystem().open(name, platform::DirectOpen::Old, file).ok()) {
    return nullptr;
  }
  return file;
}

GroupProbe refused(GroupProbeState state, std::string file) { return {state, std::move(file)}; }

// The first file of the group FILES (file k at k - 1; null where it does not exist) that ends
// before the records its blocks use: each free run the free-space record IMAGE gives a file up
// to its last record starts where that file's used records end. 0 when every file holds them,
// and for a free-space record of impossible values (the attach's to report).
std::int32_t fileCutShort(const std::vector<std::unique_ptr<DirectFile>>& files,
                          const ControlRecord& header, const ControlRecord& image) {
  using namespace free_space_word;
  const std::int32_t count = image(kCount);
  if (count < 0 || count > kFreeEntries) return 0;
  const std::int32_t firstCode = fileCode(header(header_word::kGroup), 0);
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t length = image(kLength + static_cast<std::size_t>(i));
    const std::int32_t address = image(kAddress + static_cast<std::size_t>(i));
    const std::int32_t file = fileCodeOf(address) - firstCode;
    const std::int32_t first = recordOf(address);
    if (length <= 0 || file < 1 || file > static_cast<std::int32_t>(files.size()) ||
        first < 2 || std::int64_t{first} + length - 1 != kLastRecord) {
      continue;
    }
    const std::int32_t words = header(header_word::kRecordSize + static_cast<std::size_t>(file));
    DirectFile* unit = files[static_cast<std::size_t>(file) - 1].get();
    if (unit == nullptr || !isRecordSize(words)) continue;
    const std::uint64_t end = static_cast<std::uint64_t>(first - 1) *
                              static_cast<std::uint64_t>(words) * kWordBytes;
    if (!holdsBytes(*unit, end - kWordBytes, kWordBytes)) return file;
  }
  return 0;
}

}  // namespace

GroupProbe probeGroup(std::string_view base, std::int32_t group, std::int32_t sizeCode) {
  const std::string stem = platform::hostFileName(services::trimRight(base));
  std::vector<std::unique_ptr<DirectFile>> files;
  const std::string first = stem + "1";
  files.push_back(openForReading(first));
  if (files.front() == nullptr) return refused(GroupProbeState::Unreadable, first);

  // The header record. A file that ends before it is being written, or was cut.
  std::array<std::byte, kControlRecordWords * kWordBytes> bytes{};
  std::size_t read = 0;
  if (!files.front()->read(0, bytes, read).ok() || read != bytes.size()) {
    return refused(GroupProbeState::NoMasterBlock, first);
  }
  ControlRecord image;
  platform::bytesToWords(bytes, image.span());
  using namespace header_word;
  // Another group, another byte order or an impossible file count: the attach itself says
  // which, with its own error.
  const std::int32_t fileCount = image(kFileCount);
  if (image(kGroup) != group || image(kRecordSize + 1) != recordWords(sizeCode) ||
      fileCount < 1 || fileCount > kMaxGroupFiles) {
    return {};
  }
  // The other files the header says exist, each opened for reading.
  for (std::int32_t k = 2; k <= fileCount; ++k) {
    const std::string name = stem + std::to_string(k);
    if (image(kExists + static_cast<std::size_t>(k)) != 1) {
      files.push_back(nullptr);
      continue;
    }
    files.push_back(openForReading(name));
    if (files.back() == nullptr) return refused(GroupProbeState::Unreadable, name);
  }

  // The master block: recorded in the header, and its records written.
  const std::int32_t length = image(kMasterLength);
  const std::int32_t address = image(kMasterAddress);
  if (address == services::NODISK || length <= 0) {
    return refused(GroupProbeState::NoMasterBlock, first);
  }
  const std::int32_t file = fileCodeOf(address) - fileCode(group, 0);
  const std::int32_t record = recordOf(address);
  if (file < 1 || file > fileCount || record < 1) return {};  // the attach's to report
  const auto k = static_cast<std::size_t>(file);
  const std::int32_t words = image(kRecordSize + k);
  if (files[k - 1] == nullptr || !isRecordSize(words)) return {};
  const auto records = static_cast<std::uint64_t>((length + words - 1) / words);
  const std::uint64_t end =
      (static_cast<std::uint64_t>(record) - 1 + records) * static_cast<std::uint64_t>(words) *
      kWordBytes;
  if (!holdsBytes(*files[k - 1], end - kWordBytes, kWordBytes)) {
    return refused(GroupProbeState::NoMasterBlock, stem + std::to_string(file));
  }

  // The records the blocks use: a file cut after its master block (a copy broken off, a disk
  // that filled) would end the attach or a later read in the abort report.
  const auto freeSpaceOffset = static_cast<std::uint64_t>(image(kRecordSize + 1)) * kWordBytes;
  ControlRecord space;
  if (!files.front()->read(freeSpaceOffset, bytes, read).ok() || read != bytes.size()) {
    return refused(GroupProbeState::CutShort, first);
  }
  platform::bytesToWords(bytes, space.span());
  if (const std::int32_t cut = fileCutShort(files, image, space); cut != 0) {
    return refused(GroupProbeState::CutShort, stem + std::to_string(cut));
  }
  return {};
}

}  // namespace storage
