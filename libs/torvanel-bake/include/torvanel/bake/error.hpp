#pragma once

#include <expected>
#include <string>
#include <system_error>
#include <vector>

#include "torvanel/common/io_error.hpp"
#include "torvanel/common/reader.hpp"
#include "torvanel/common/try.hpp"
#include "torvanel/dat/error.hpp"

namespace torvanel::bake {

// A fatal error of the tools: a chain of messages, outermost first. Each
// layer that adds context puts its short lower-case message in front and
// keeps what it received beneath it as causes. Never empty.
class Error {
 public:
  // A single message without causes.
  static Error msg(std::string text);

  // A data-layer error: its own text, then the text of its cause if it
  // carries one.
  Error(const dat::DatError& error);
  // A record that does not decode, as the data layer reports it.
  Error(const common::BinReadError& error);
  // A system error, as its one-line description (e.g. "No such file or
  // directory").
  Error(const common::IoError& error);
  Error(std::error_code code);

  // `text` becomes the outermost message; the current chain its causes.
  Error context(std::string text) &&;

  const std::vector<std::string>& chain() const { return chain_; }

  // The top-level print, ending with a newline:
  //
  //   Error: <outermost>
  //
  //   Caused by:
  //       0: <cause>
  //       1: <cause>
  //
  // A single cause is indented by four spaces and not numbered; without
  // causes only the first line is printed. Further lines of a multi-line
  // cause line up under its first line's text.
  std::string report() const;

 private:
  explicit Error(std::vector<std::string> chain) : chain_(std::move(chain)) {}

  std::vector<std::string> chain_;
};

template <class T>
using Result = std::expected<T, Error>;

}  // namespace torvanel::bake

// Early returns that add context: like TV_TRY and TV_CHECK, but a failure
// is returned as a bake::Error (converted from the expression's error) with
// `context_text`, a std::string expression evaluated only on failure, as
// its outermost message.
//
//   TV_TRY_CONTEXT(auto db, dat::DatDatabase::open(path),
//                  fmt::format("open {}", common::path_text(path)));
//   TV_CHECK_CONTEXT(write_all(fd, text), fmt::format("write {}", name));

#define TV_TRY_CONTEXT_IMPL(tmp, lhs, expr, context_text)                                    \
  auto tmp = (expr);                                                                       \
  if (!tmp) {                                                                              \
    return std::unexpected(                                                                \
        ::torvanel::bake::Error(std::move(tmp).error()).context(context_text));            \
  }                                                                                        \
  lhs = std::move(*tmp)

#define TV_TRY_CONTEXT(lhs, expr, context_text) \
  TV_TRY_CONTEXT_IMPL(TV_CONCAT(tv_try_context_, __LINE__), lhs, expr, context_text)

#define TV_CHECK_CONTEXT_IMPL(tmp, expr, context_text)                                     \
  if (auto tmp = (expr); !tmp) {                                                           \
    return std::unexpected(                                                                \
        ::torvanel::bake::Error(std::move(tmp).error()).context(context_text));            \
  }

#define TV_CHECK_CONTEXT(expr, context_text) \
  TV_CHECK_CONTEXT_IMPL(TV_CONCAT(tv_check_context_, __LINE__), expr, context_text)
