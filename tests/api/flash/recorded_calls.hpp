// The recorded answers: a fixed table of calls through the exported symbols on the fixture
// problems, each answer written as text with every real in its exact bits, so that two runs
// of the library can be compared bit for bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recorded {

// One call and its answer: KEY names the call (problem, routine, arguments), VALUE holds
// every output (statuses, reals as hexadecimal floating point, texts quoted) and the lines
// the call printed.
struct Entry {
  std::string key;
  std::string value;
};

// The answers in the order of the calls. A key met twice gets " #2", " #3" ... appended.
class Recorder {
 public:
  void add(std::string key, std::string value);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::map<std::string, int> seen_;
};

// Exact texts of reals: hexadecimal floating point ("%a"), a NaN as its bit pattern; in a
// list, a run of more than two equal bit patterns is written once with its length ("*n").
std::string hex(double v);
std::string hex(std::span<const double> values);
std::string hex(std::span<const float> values);
// A text quoted, with '"', '\\' and every character outside the printable ASCII range
// escaped.
std::string escaped(std::string_view text);

// Runs the whole table of calls, each problem built in a directory of its own under ROOT,
// and records every answer.
void runAllCalls(const std::filesystem::path& root, Recorder& recorder);

// Every data request the attribute reference lists, on the open problem (PAMISC first): the
// title, the components, every attribute of every stream, and every attribute of each
// unit's class; keys begin with PROBLEM. With SECONDSET the stream reals are asked in unit
// set 5 as well; without UNITS no unit is asked (a problem whose units hold no data blocks,
// which the readers refuse with an abort).
void recordDataRequests(std::string_view problem, bool secondSet, Recorder& recorder,
                        bool units = true);

// Standard output sent to a file while the calls run; text() gives what was printed since the
// last call of text(), with the temporary directory's path replaced by "<dir>".
class PrintedLines {
 public:
  PrintedLines(const std::filesystem::path& file, std::string directory);
  ~PrintedLines();
  PrintedLines(const PrintedLines&) = delete;
  PrintedLines& operator=(const PrintedLines&) = delete;
  std::string text();

 private:
  std::filesystem::path file_;
  std::string directory_;
  int saved_ = -1;
  long offset_ = 0;
};

// The printed lines of the current calls (null outside runAllCalls).
PrintedLines* printedLines();
void setPrintedLines(PrintedLines* lines);

// What the last call printed, as the field " out=..." of its answer; empty when it printed
// nothing.
std::string printedOut();

}  // namespace recorded
