// Entropy requests on a problem whose method set takes its entropies from correlation sets
// the problem does not hold, or whose stream records lack a phase's composition: the answer
// is the missing value, and the process goes on. Likewise every stream request on a problem
// whose streams' set names a user-added K-value method with no routine behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "fixtures/problem_builder.hpp"

namespace {

using access_tests::realRequest;

// The natural-gas plant with correlation entropies (option digit 2) in both entropy slots:
// the vapour then needs correlation types 216 and 903, which the plant does not hold (it has
// the ideal-gas enthalpies only); the liquid's ideal entropy needs only those.
fixtures::ProblemDescription withoutEntropySets() {
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.name = "noentropy";
  for (fixtures::MethodSetSpec& set : d.methodSets) set.options[9] = set.options[10] = 2;
  return d;
}

using WithoutEntropySets = access_tests::OpenedProblem<&withoutEntropySets>;

// The vapour's entropy, and so the stream's, is the missing value 0.0 with the warning status,
// asked once or again; the liquid's, which has its data, is answered; the problem stays open.
TEST_F(WithoutEntropySets, EntropyRequestGivesTheMissingValueInsteadOfStopping) {
  for (const char* stream : {"FEED", "SEP-GAS"}) {
    for (int pass = 1; pass <= 2; ++pass) {
      for (const char* attr : {"VapMolarEntropy", "TotalMolarEntropy"}) {
        SCOPED_TRACE(std::string(attr) + " of " + stream + ", pass " + std::to_string(pass));
        const auto r = realRequest("STREAM", attr, stream, 1);
        EXPECT_EQ(r.ierr, -1);
        EXPECT_EQ(r.values, std::vector<float>{0.0f});
      }
    }
    SCOPED_TRACE(stream);
    const auto liquid = realRequest("STREAM", "LiqMolarEntropy", stream, 1);
    EXPECT_EQ(liquid.ierr, 0);
    ASSERT_EQ(liquid.values.size(), 1u);
    EXPECT_NE(liquid.values[0], 0.0f);
  }
  const auto t = realRequest("STREAM", "Temperature", "FEED", 1);
  EXPECT_EQ(t.ierr, 0);
  ASSERT_EQ(t.values.size(), 1u);
  EXPECT_NEAR(t.values[0], 300.0f, 1e-3f);
}

// The natural-gas plant with the vapour composition of SEP-GAS all zero, as a block of zeros
// written over its record leaves it, while the stream keeps its vapour fraction.
fixtures::ProblemDescription withEmptyVapour() {
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.name = "novapour";
  for (fixtures::StreamSpec& s : d.streams) {
    if (s.name == "SEP-GAS") std::fill(s.vapour.begin(), s.vapour.end(), 0.0);
  }
  return d;
}

using WithEmptyVapour = access_tests::OpenedProblem<&withEmptyVapour>;

// The vapour's entropy driver answers such a vapour with the missing marker and no failure:
// the stream's entropy is then the missing value with the warning status, never a success.
// (Before: 0.0 with status 0, the marker summed into the total.) The other streams, whose
// records are whole, keep theirs.
TEST_F(WithEmptyVapour, EntropyOfAnEmptyVapourIsMissingWithTheWarning) {
  for (const char* attr : {"VapMolarEntropy", "TotalMolarEntropy"}) {
    SCOPED_TRACE(attr);
    const auto r = realRequest("STREAM", attr, "SEP-GAS", 1);
    EXPECT_EQ(r.ierr, -1);
    EXPECT_EQ(r.values, std::vector<float>{0.0f});
  }
  const auto whole = realRequest("STREAM", "TotalMolarEntropy", "FEED", 1);
  EXPECT_EQ(whole.ierr, 0);
  ASSERT_EQ(whole.values.size(), 1u);
  EXPECT_GT(whole.values[0], 0.0f);
}

// The natural-gas plant with the streams' set taking its K-values from user-added method 901,
// whose linked routine (the liquid-density sample) has no user data there, so no signature.
fixtures::ProblemDescription withUserKValues() {
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.name = "userk";
  d.methodSets[0].codes[0] = 901;
  d.methodSets[0].slotBlock[0] = 0;
  return d;
}

using WithUserKValues = access_tests::OpenedProblem<&withUserKValues>;

// The open and every attribute of every stream return, where the open's set-up query ended
// the process.
TEST_F(WithUserKValues, EveryStreamRequestReturns) {
  for (const char* stream : {"FEED", "SEP-GAS", "SEP-LIQ"}) {
    for (const std::string& attr : access_tests::namesComparedBy("STREAM", stream)) {
      SCOPED_TRACE(attr + " of " + stream);
      ASSERT_NO_THROW(realRequest("STREAM", attr, stream, 1));
    }
  }
}

}  // namespace
