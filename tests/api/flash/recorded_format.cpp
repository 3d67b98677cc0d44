// The text form of the recorded answers and the capture of what the calls print.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "recorded_calls.hpp"

namespace recorded {

// The count is kept under the bare key, before the suffix goes on: adding "A" three times gives
// the keys "A", "A #2" and "A #3", so a repeated request never hides an earlier answer.
void Recorder::add(std::string key, std::string value) {
  const int n = ++seen_[key];
  if (n > 1) key += " #" + std::to_string(n);
  entries_.push_back({std::move(key), std::move(value)});
}

std::string hex(double v) {
  char text[40];
  // "%a" need not show which NaN it was given, so the bits are written instead; a NaN from a float
  // shows the bits of its widened double.
  if (std::isnan(v)) {
    std::snprintf(text, sizeof text, "nan:%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
  } else {
    std::snprintf(text, sizeof text, "%a", v);
  }
  return text;
}

namespace {

// Values in exact text, a run of one bit pattern written once with its length ("*n").
template <class Real, class Bits>
std::string runs(std::span<const Real> values) {
  std::string out;
  std::size_t k = 0;
  while (k < values.size()) {
    // Bits are compared, not values: 0.0 and -0.0 stay apart, while equal NaNs, which never
    // compare equal as numbers, join one run.
    const Bits bits = std::bit_cast<Bits>(values[k]);
    std::size_t run = 1;
    while (k + run < values.size() && std::bit_cast<Bits>(values[k + run]) == bits) ++run;
    if (!out.empty()) out += ' ';
    out += hex(static_cast<double>(values[k]));
    // A pair is written out twice, as k moves by one only: 1, 1, 2, 2, 2 gives the text of 1
    // twice, then that of 2 with "*3".
    if (run > 2) {
      out += '*' + std::to_string(run);
      k += run;
    } else {
      ++k;
    }
  }
  return out;
}

}  // namespace

std::string hex(std::span<const double> values) { return runs<double, std::uint64_t>(values); }
std::string hex(std::span<const float> values) { return runs<float, std::uint32_t>(values); }

std::string escaped(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte above 0x7f would be negative, pass for a control character and
    // print with extra leading f digits.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u > 0x7e) {
      char e[8];
      std::snprintf(e, sizeof e, "\\x%02x", u);
      out += e;
    } else {
      out += c;
    }
  }
  return out + '"';
}

PrintedLines::PrintedLines(const std::filesystem::path& file, std::string directory)
    : file_(file), directory_(std::move(directory)) {
  // Text still buffered belongs to the old output and must leave before descriptor 1 changes.
  std::fflush(stdout);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  saved_ = ::dup(1);
  ::dup2(fd, 1);
  ::close(fd);
}

PrintedLines::~PrintedLines() {
  // Flushed while descriptor 1 is still the file, or the last captured text would come out on the
  // restored output.
  std::fflush(stdout);
  ::dup2(saved_, 1);
  ::close(saved_);
}

// Hands over only what was printed since the last call, with the directory's path replaced so that
// the text does not depend on where the test ran.
std::string PrintedLines::text() {
  std::fflush(stdout);
  std::ifstream in(file_, std::ios::binary);
  in.seekg(offset_);
  std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Counted before the replacement below, since the offset is a position in the file and "<dir>"
  // changes the length.
  offset_ += static_cast<long>(lines.size());
  // An empty directory would be found at every position and the loop would not end.
  for (std::size_t at = lines.find(directory_); !directory_.empty() && at != std::string::npos;
       at = lines.find(directory_, at)) {
    lines.replace(at, directory_.size(), "<dir>");
  }
  return lines;
}

namespace {
PrintedLines* current = nullptr;
}

PrintedLines* printedLines() { return current; }
void setPrintedLines(PrintedLines* lines) { current = lines; }

// Reading takes the text away, so this is called once after each recorded call; a call that
// printed nothing adds nothing to its answer.
std::string printedOut() {
  const std::string text = current != nullptr ? current->text() : std::string();
  return text.empty() ? std::string() : " out=" + escaped(text);
}

}  // namespace recorded
