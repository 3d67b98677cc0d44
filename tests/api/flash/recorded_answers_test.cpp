// The recorded answers: the table of calls of recorded_flashes.cpp and recorded_requests.cpp
// run again and compared bit for bit with recorded_answers.txt, the regression values the
// library gave when the file was written. A change of any status, text or bit of a real is
// reported with the call that answered it.
//
// To write the file again from the library as it stands, run this test with
// VENDRAKOL_RECORD_ANSWERS=1 in the environment (the target recorded_answers_test).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "recorded_calls.hpp"
#include "support/test_support.hpp"

namespace {

constexpr const char* kFile = VENDRAKOL_RECORDED_ANSWERS_FILE;
constexpr std::size_t kShown = 12;

const char* kHeader =
    "# Recorded answers: regression values produced by the library itself (its sources at the\n"
    "# commit below), not reference data. Each line is a call of tests/api/flash/recorded_*.cpp, "
    "a\n"
    "# tab, and its answer: statuses, reals as hexadecimal floating point (single-precision\n"
    "# runs as value*count), texts quoted, and the lines the call printed (out=).\n"
    "# Written by running recorded_answers_test with VENDRAKOL_RECORD_ANSWERS=1.\n";

// Where two answers first differ: the word's position and both words.
std::string firstDifference(const std::string& then, const std::string& now) {
  std::istringstream a(then), b(now);
  std::string x, y;
  for (int word = 1;; ++word) {
    const bool moreThen = static_cast<bool>(a >> x), moreNow = static_cast<bool>(b >> y);
    if (!moreThen && !moreNow) return "";
    if (!moreThen || !moreNow || x != y) {
      return "  first at word " + std::to_string(word) + ": recorded " + (moreThen ? x : "(end)") +
             ", now " + (moreNow ? y : "(end)") + "\n";
    }
  }
}

std::vector<recorded::Entry> readRecord(std::string& commit) {
  std::ifstream in(kFile);
  std::vector<recorded::Entry> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# Commit: ", 0) == 0) commit = line.substr(10);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    out.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return out;
}

// What a shell command prints, its trailing blanks and newlines removed.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r"); pipe != nullptr) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The commit checked out, and whether the library's sources (src/, include/) hold changes
// not committed.
std::string commitOfSource() {
  const std::string git = "git -C '" + std::filesystem::path(kFile).parent_path().string() + "' ";
  std::string commit = output(git + "rev-parse --short HEAD 2>/dev/null");
  if (commit.empty()) return "(unknown)";
  if (!output(git + "status --porcelain -- :/src :/include 2>/dev/null").empty()) {
    commit += " with changes not committed";
  }
  return commit;
}

TEST(RecordedAnswers, ReproduceBitForBit) {
  testing_support::TempDir dir;
  recorded::Recorder recorder;
  recorded::runAllCalls(dir.path(), recorder);
  const std::vector<recorded::Entry>& now = recorder.entries();
  ASSERT_FALSE(now.empty());

  const char* record = std::getenv("VENDRAKOL_RECORD_ANSWERS");
  if (record != nullptr && std::string(record) == "1") {
    std::ofstream out(kFile, std::ios::trunc);
    out << kHeader << "# Commit: " << commitOfSource() << "\n";
    for (const recorded::Entry& e : now) out << e.key << '\t' << e.value << '\n';
    ASSERT_TRUE(out.good()) << kFile;
    std::printf("wrote %zu answers to %s\n", now.size(), kFile);
    return;
  }

  std::string commit;
  const std::vector<recorded::Entry> then = readRecord(commit);
  ASSERT_FALSE(then.empty()) << "no recorded answers in " << kFile;
  std::map<std::string, const std::string*> current;
  for (const recorded::Entry& e : now) current[e.key] = &e.value;
  std::map<std::string, bool> recordedKeys;
  std::size_t differing = 0;
  std::ostringstream report;
  const auto show = [&](const std::string& text) {
    if (++differing <= kShown) report << text << "\n";
  };
  for (const recorded::Entry& e : then) {
    recordedKeys[e.key] = true;
    const auto it = current.find(e.key);
    if (it == current.end()) {
      show("call no longer made: " + e.key);
    } else if (*it->second != e.value) {
      show("call: " + e.key + "\n" + firstDifference(e.value, *it->second) +
           "  recorded: " + e.value + "\n  now:      " + *it->second);
    }
  }
  for (const recorded::Entry& e : now) {
    if (!recordedKeys.count(e.key)) show("call not recorded: " + e.key);
  }
  EXPECT_EQ(differing, 0U) << differing << " of " << then.size()
                           << " recorded answers differ from those of the library recorded at "
                           << commit << "; the first of them:\n"
                           << report.str();
}

}  // namespace
