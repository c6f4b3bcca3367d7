#pragma once
// The program run as a separate process, its status and both outputs caught.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "unit/render_support.h"

namespace ejscope::cli_testing {

struct outcome {
  int status = -1;
  std::string out, err;
};

inline std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the program with the arguments in `folder` as the working directory.
inline outcome run(const render_testing::scratch_folder& folder, const std::vector<std::string>& args) {
  std::string command = "cd " + quoted(folder.path().string()) + " && " + quoted(EJSCOPE_CLI_PATH);
  for (const auto& arg : args) command += " " + quoted(arg);
  command += " >" + quoted(folder.file("stdout")) + " 2>" + quoted(folder.file("stderr"));
  const int raw = std::system(command.c_str());
  outcome result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = render_testing::file_bytes(folder.file("stdout"));
  result.err = render_testing::file_bytes(folder.file("stderr"));
  return result;
}

}  // namespace ejscope::cli_testing
