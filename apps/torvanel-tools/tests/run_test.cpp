/*
 * Checks distribution_summary, which gives the minimum, upper median, maximum, total and nonzero
 * count of a list of counts; it leaves the caller's vector as it was and gives nullopt for an
 * empty list.
 */
#include "run.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace torvanel::tools {
namespace {

TEST(DistributionSummary, SortedCountsGiveMinUpperMedianMaxTotalAndNonzero) {
  struct Case {
    std::vector<uint64_t> counts;
    DistributionSummary summary;
  };
  // For {5, 0, 9, 2}, sorted to 0 2 5 9: the minimum is 0, the upper middle is 5, the maximum is
  // 9, the sum is 16 and 3 counts are nonzero.
  const Case cases[] = {
      {{5, 0, 9, 2}, {0, 5, 9, 16, 3}}, {{7}, {7, 7, 7, 7, 1}},
      {{1, 2}, {1, 2, 2, 3, 2}},  // even n: the upper of the middle two
      {{3, 1, 2}, {1, 2, 3, 6, 3}},     {{0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint64_t> counts = c.counts;
    EXPECT_EQ(distribution_summary(counts), c.summary) << ::testing::PrintToString(c.counts);
    EXPECT_EQ(counts, c.counts) << "the counts are left as they were";
  }
  EXPECT_EQ(distribution_summary({}), std::nullopt);
}

}  // namespace
}  // namespace torvanel::tools
