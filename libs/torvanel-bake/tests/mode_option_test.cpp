/*
 * parse_mode accepts exactly "ace-compat", "acecompat" and "strict", with case counting. Any other
 * text, the empty string included, gives a one-entry error chain that quotes the input and names
 * the two accepted spellings.
 */
#include "torvanel/bake/mode_option.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvanel::bake {
namespace {

TEST(ParseMode, TakesTheEngineSpellingsAndOtherwiseSaysWhy) {
  EXPECT_EQ(parse_mode("ace-compat"), brambolt::BakeMode::AceCompat);
  EXPECT_EQ(parse_mode("acecompat"), brambolt::BakeMode::AceCompat);
  EXPECT_EQ(parse_mode("strict"), brambolt::BakeMode::Strict);
  for (std::string text : {"bogus", "Strict", ""}) {
    auto mode = parse_mode(text);
    ASSERT_FALSE(mode.has_value()) << text;
    EXPECT_EQ(mode.error().chain(),
              std::vector<std::string>{"--mode parse error: unknown BakeMode `" + text +
                                       "` (expected `ace-compat` or `strict`)"})
        << text;
  }
}

}  // namespace
}  // namespace torvanel::bake
