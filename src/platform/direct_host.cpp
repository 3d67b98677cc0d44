// The host's direct files: POSIX descriptors, read with pread and written with pwrite, so
// that every write is in the operating system when the call returns. Reads go through a
// small cache of the file's blocks, which the file's own writes keep up to date: the open of
// a problem reads a few hundred short records, and one read of a block serves the records
// that lie in it. A write of bytes that the cache shows the file holding already is not made
// again: the close of a problem writes back every record it read. A write through another
// file of the process drops the cached blocks; a file is not expected to change under an open
// file by another process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/direct_files.hpp"

namespace platform {
namespace {

long hostPwrite(int descriptor, const void* data, std::size_t size, std::uint64_t offset) {
  return ::pwrite(descriptor, data, size, static_cast<off_t>(offset));
}

PositionalWrite positionalWrite = &hostPwrite;

DirectStatus systemError(int error) {
  return {error == ENOENT ? DirectResult::NotFound : DirectResult::Error,
          static_cast<std::int32_t>(error)};
}

// Reads up to BYTES.size() bytes at OFFSET with pread, stopping only at the end of the file.
DirectStatus readAt(int descriptor, std::uint64_t offset, std::span<std::byte> bytes,
                    std::size_t& count) {
  count = 0;
  while (count < bytes.size()) {
    const ssize_t got = ::pread(descriptor, bytes.data() + count, bytes.size() - count,
                                static_cast<off_t>(offset + count));
    if (got < 0) {
      if (errno == EINTR) continue;
      return systemError(errno);
    }
    if (got == 0) break;  // end of file
    count += static_cast<std::size_t>(got);
  }
  return {};
}

// Writes through the host's files of this process, counted: a file's cached blocks are kept
// only while every write since they were read went through that file itself.
std::atomic<std::uint64_t> hostWrites{0};

// The blocks of a file read so far, up to kBlocks of them, the least recently used given up
// first. Each holds the file's bytes from its start up to its length or the end of the file,
// as they were when it was read, with the file's own writes since copied in. A buffer, once
// taken, is kept for the file's next blocks, and a new one is taken only when more blocks
// are held at once than ever before, so that the repeated reads and writes of a warm file
// take no memory.
class BlockCache {
 public:
  static constexpr std::size_t kBlockBytes = 16384;
  static constexpr std::size_t kBlocks = 32;

  // Copies the cached bytes at OFFSET into BYTES as far as its block goes; false when that
  // block is not cached. COUNT = the bytes copied; AT_END = the file ends before BYTES do.
  bool read(std::uint64_t offset, std::span<std::byte> bytes, std::size_t& count, bool& atEnd) {
    count = 0;
    atEnd = false;
    Block* b = find(offset / kBlockBytes);
    if (b == nullptr) return false;
    touch(*b);
    const std::size_t from = offset % kBlockBytes;
    if (from < b->valid) {
      count = std::min(bytes.size(), b->valid - from);
      std::memcpy(bytes.data(), b->bytes.get() + from, count);
    }
    atEnd = count < bytes.size() && b->valid < kBlockBytes;
    return true;
  }

  // Reads block INDEX of the file into the cache.
  DirectStatus fill(int descriptor, std::uint64_t index) {
    // A free buffer first; a new one while there are fewer than kBlocks; else the least
    // recently used block's.
    Block* b = nullptr;
    for (Block& k : blocks_) {
      if (!k.held) {
        b = &k;
        break;
      }
    }
    if (b == nullptr && blocks_.size() < kBlocks) {
      if (blocks_.empty()) blocks_.reserve(kBlocks);
      b = &blocks_.emplace_back();
      b->bytes = std::make_unique_for_overwrite<std::byte[]>(kBlockBytes);
    }
    if (b == nullptr) {
      b = &*std::min_element(blocks_.begin(), blocks_.end(),
                             [](const Block& x, const Block& y) { return x.used < y.used; });
    }
    b->held = false;
    std::size_t got = 0;
    const DirectStatus status =
        readAt(descriptor, index * kBlockBytes, std::span(b->bytes.get(), kBlockBytes), got);
    if (!status.ok()) return status;
    b->held = true;
    b->index = index;
    b->valid = got;
    touch(*b);
    return {};
  }

  // Copies the bytes written at OFFSET into the blocks that hold that place. A block whose
  // bytes end before the write begins would gain a gap it cannot tell from the end of the
  // file: it is given up.
  void wrote(std::uint64_t offset, std::span<const std::byte> bytes) {
    const std::uint64_t end = offset + bytes.size();
    for (Block& b : blocks_) {
      if (!b.held) continue;
      const std::uint64_t start = b.index * kBlockBytes;
      const std::uint64_t known = start + b.valid;
      if (end <= start) continue;
      if (offset > known) {
        // Beyond the file's end as the block knows it (or past a block it ends in).
        if (b.valid < kBlockBytes) b.held = false;
        continue;
      }
      if (offset >= start + kBlockBytes) continue;
      const std::uint64_t lo = std::max(offset, start);
      const std::uint64_t hi = std::min<std::uint64_t>(end, start + kBlockBytes);
      std::memcpy(b.bytes.get() + (lo - start), bytes.data() + (lo - offset), hi - lo);
      b.valid = std::max<std::size_t>(b.valid, hi - start);
    }
  }

  // Whether the cached blocks hold every byte of the place OFFSET.. and hold BYTES there.
  bool holds(std::uint64_t offset, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::uint64_t at = offset + done;
      const Block* b = find(at / kBlockBytes);
      const std::size_t from = at % kBlockBytes;
      if (b == nullptr || from >= b->valid) return false;
      const std::size_t n = std::min(bytes.size() - done, b->valid - from);
      if (std::memcmp(b->bytes.get() + from, bytes.data() + done, n) != 0) return false;
      done += n;
    }
    return true;
  }

  void clear() {
    for (Block& b : blocks_) b.held = false;
  }

 private:
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    bool held = false;
    std::uint64_t index = 0;
    std::size_t valid = 0;
    std::uint64_t used = 0;
  };

  Block* find(std::uint64_t index) {
    for (Block& b : blocks_) {
      if (b.held && b.index == index) return &b;
    }
    return nullptr;
  }
  void touch(Block& b) { b.used = ++clock_; }

  std::vector<Block> blocks_;
  std::uint64_t clock_ = 0;
};

class HostFile final : public DirectFile {
 public:
  HostFile(int descriptor, std::string name, bool writable = true)
      : descriptor_(descriptor), name_(std::move(name)), writable_(writable) {}
  ~HostFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  DirectStatus read(std::uint64_t offset, std::span<std::byte> bytes, std::size_t& count) override {
    // Another file of this process wrote since the blocks were read: it may be this one.
    if (seen_ != hostWrites.load()) {
      cache_.clear();
      seen_ = hostWrites.load();
    }
    count = 0;
    while (count < bytes.size()) {
      std::size_t got = 0;
      bool atEnd = false;
      const std::uint64_t at = offset + count;
      if (!cache_.read(at, bytes.subspan(count), got, atEnd)) {
        if (const DirectStatus status = cache_.fill(descriptor_, at / BlockCache::kBlockBytes);
            !status.ok()) {
          cache_.clear();
          return readAt(descriptor_, offset, bytes, count);
        }
        continue;
      }
      count += got;
      if (atEnd) break;
    }
    return {};
  }

  DirectStatus write(std::uint64_t offset, std::span<const std::byte> bytes) override {
    const bool current = seen_ == hostWrites.load();
    // Bytes the file is known to hold already at that place are not written again.
    if (current && cache_.holds(offset, bytes)) return {};
    seen_ = ++hostWrites;
    if (!current) cache_.clear();
    std::size_t done = 0;
    while (done < bytes.size()) {
      const long put =
          positionalWrite(descriptor_, bytes.data() + done, bytes.size() - done, offset + done);
      if (put < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        cache_.clear();
        return systemError(error);
      }
      // A write that writes nothing and reports no error would be tried for ever.
      if (put == 0) {
        cache_.clear();
        return systemError(EIO);
      }
      done += static_cast<std::size_t>(put);
    }
    cache_.wrote(offset, bytes);
    return {};
  }

  bool writable() const override { return writable_; }

  DirectStatus close(bool keep) override {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    int error = 0;
    if (::close(descriptor) != 0) error = errno;
    // A scratch file has no name: it was unlinked when it was made.
    if (!keep && !name_.empty() && ::unlink(name_.c_str()) != 0 && error == 0) error = errno;
    return error == 0 ? DirectStatus{} : systemError(error);
  }

 private:
  int descriptor_;
  std::string name_;
  bool writable_;
  BlockCache cache_;
  std::uint64_t seen_ = hostWrites.load();
};

// A new file in the temporary directory, unlinked at once so that it goes when closed,
// even when the run stops without closing it.
DirectStatus openScratch(std::unique_ptr<DirectFile>& file) {
  std::error_code ignored;
  std::filesystem::path directory = std::filesystem::temp_directory_path(ignored);
  if (directory.empty()) directory = "/tmp";
  std::string pattern = (directory / "vendrakol-scratch-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int descriptor = ::mkstemp(buffer.data());
  if (descriptor < 0) return systemError(errno);
  ::unlink(buffer.data());
  file = std::make_unique<HostFile>(descriptor, std::string());
  return {};
}

class HostFileSystem final : public DirectFileSystem {
 public:
  DirectStatus open(std::string_view name, DirectOpen how,
                    std::unique_ptr<DirectFile>& file) override {
    if (how == DirectOpen::Scratch) return openScratch(file);
    const std::string path(name);
    const int create = how == DirectOpen::Unknown ? O_CREAT : 0;
    int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | create, 0666);
    bool writable = true;
    // A file the run may not write is still opened for reading (a read-only database).
    if (descriptor < 0 && (errno == EACCES || errno == EROFS)) {
      descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      writable = false;
    }
    if (descriptor < 0) return systemError(errno);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
      const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
      ::close(descriptor);
      return systemError(error);
    }
    file = std::make_unique<HostFile>(descriptor, path, writable);
    return {};
  }
};

}  // namespace

PositionalWrite setHostPositionalWrite(PositionalWrite write) {
  const PositionalWrite previous = positionalWrite;
  positionalWrite = write != nullptr ? write : &hostPwrite;
  return previous;
}

DirectFileSystem& hostFileSystem() {
  static HostFileSystem system;
  return system;
}

}  // namespace platform
