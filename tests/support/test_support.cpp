#include "support/test_support.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace testing_support {

namespace {

// The start of the names of the directories this process makes. A child forked by a death
// test inherits every static TempDir; were it to end through std::exit, its copies'
// destructors would remove the directories the parent goes on working in (a suite's problem,
// the file printed output goes to). The process id in the name keeps them.
std::string ownPrefix() { return "vendrakol-test-" + std::to_string(::getpid()) + "-"; }

}  // namespace

TempDir::TempDir() {
  std::random_device device;
  std::mt19937_64 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate =
        std::filesystem::temp_directory_path() / (ownPrefix() + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  // Only the process that made the directory removes it.
  if (!path_.filename().string().starts_with(ownPrefix())) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view contents) const {
  const auto target = file(name);
  std::ofstream out(target, std::ios::binary);
  out << contents;
  return target;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::filesystem::path dataDir() { return VENDRAKOL_DATA_DIR; }

}  // namespace testing_support
