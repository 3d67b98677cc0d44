// The unit-class codes that include/vendrakol.h names: each is a code PAUOM1 labels, with the
// labels the header's table gives it in sets 1, 4 and 5 of the shipped unit table.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "access_test_support.hpp"

namespace {
namespace header_units_cases {

struct Row {
  std::int32_t code;
  std::string labels[3];  // sets 1, 4, 5
};

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string header() {
  std::ifstream in(VENDRAKOL_PUBLIC_HEADER);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string label(std::int32_t code, std::int32_t set) {
  std::string text(30, '#');
  std::int32_t istat = -1;
  access_tests::printed([&] { api_access::PAUOM1(code, set, istat, text); });
  EXPECT_EQ(istat, 0) << "code " << code << " set " << set;
  return trim(text);
}

using HeaderUnits = access_tests::UnitsProblem;

TEST_F(HeaderUnits, EveryCodeTheHeaderNamesHasTheLabelsItsTableStates) {
  const std::string text = header();
  ASSERT_FALSE(text.empty()) << VENDRAKOL_PUBLIC_HEADER;
  // Table rows: " *   code | quantity | set 1 | set 4 | set 5".
  const std::regex rowPattern(R"( \*\s+(\d+)\s*\|[^|]*\|([^|]*)\|([^|]*)\|([^|]*))");
  std::vector<Row> rows;
  std::set<std::int32_t> tabled;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, rowPattern)) continue;
    Row row{std::stoi(m[1]), {trim(m[2]), trim(m[3]), trim(m[4])}};
    rows.push_back(row);
    tabled.insert(row.code);
  }
  ASSERT_GE(rows.size(), 10U) << "the header's table of unit classes was not found";
  const std::int32_t sets[] = {1, 4, 5};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(label(row.code, sets[k]), row.labels[k]);
  }
  // Every "code N" of the prose is one of the table's.
  const std::regex mention(R"(code (\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mention);
       it != std::sregex_iterator(); ++it) {
    const std::int32_t code = std::stoi((*it)[1]);
    EXPECT_TRUE(tabled.count(code) == 1 || code == 28) << "code " << code << " is not tabled";
  }
  // The worked example: the molar enthalpy per mole, not per mass.
  EXPECT_EQ(label(100028, 1), "KJ/KG-MOL");
  EXPECT_EQ(label(28, 1), "KJ/KG");
}

}  // namespace header_units_cases
}  // namespace
