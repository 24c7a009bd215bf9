/*
 * Builds a child's argument and environment vectors as owned strings, plus null-terminated pointer
 * arrays into those strings. The environment starts from the parent's `environ`, parsed into a map
 * sorted by name. Each ProcessSpec::env entry then sets its variable or, when it has no value,
 * removes it.
 */
#include "exec_args.hpp"

#include <map>
#include <string_view>

extern char** environ;

namespace torvanel::test_support {
namespace {

std::vector<std::string> child_environment(const ProcessSpec& spec) {
  std::map<std::string, std::string> vars;
  // Entries without '=' are dropped, and for a name that appears twice the later value wins.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    vars[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
  }
  for (const auto& [name, value] : spec.env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> env;
  for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
  return env;
}

// The pointers point into the strings' own buffers, so `texts` must not change after this call.
// The trailing nullptr ends the array as execve requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ExecArgs::ExecArgs(const ProcessSpec& spec) : env_(child_environment(spec)) {
  args_.push_back(spec.program.string());
  args_.insert(args_.end(), spec.args.begin(), spec.args.end());
  // Both string vectors are complete before any pointers are taken, so no later push_back can move
  // the buffers the pointers refer to.
  argv_ = pointers(args_);
  envp_ = pointers(env_);
}

}  // namespace torvanel::test_support
