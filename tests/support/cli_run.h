#pragma once
// The command line run as a separate process in a test's temporary folder
// (its working directory, so no settings file of the tree is read): its
// exit status, both outputs and how long it took.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ejscope::testing {

struct cli_options {
  std::string input;             // standard input
  bool error_on_pipe = false;    // standard error on a pipe (as a script reads it) rather than a file
  std::string interrupt_after;   // seconds after which the program gets SIGINT (Ctrl-C); empty: never
};

struct cli_outcome {
  int status = -1;  // the exit status; -1 when none was seen
  std::string out, err;
  double seconds = 0;
  // False when a signal ended the program (or it never ran).
  bool ended_by_itself() const { return status >= 0 && status < 128; }
};

inline std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// `args` is a shell command line's words after the program, already quoted where they need it.
inline cli_outcome run_cli_line(const temp_folder& folder, const std::string& args, const cli_options& options = {}) {
  const std::string in = quoted(folder.file("cli-stdin.txt")), out = quoted(folder.file("cli-stdout.txt")),
                    err = quoted(folder.file("cli-stderr.txt")), status = quoted(folder.file("cli-status.txt"));
  folder.put("cli-stdin.txt", options.input);
  std::string body = quoted(EJSCOPE_CLI_PATH) + " " + args + " <" + in +
                     (options.error_on_pipe ? " 2>&1 >" + out : " >" + out + " 2>" + err);
  if (!options.interrupt_after.empty())
    body += " & p=$!; sleep " + options.interrupt_after + "; kill -INT $p; wait $p";
  const std::string command = "cd " + quoted(folder.path().string()) + " && { " + body + "; echo $? >" + status +
                              "; }" + (options.error_on_pipe ? " | cat >" + err : "");
  const auto start = std::chrono::steady_clock::now();
  [[maybe_unused]] const int raw = std::system(command.c_str());  // the status file tells the status
  cli_outcome result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.out = folder.take("cli-stdout.txt");
  result.err = folder.take("cli-stderr.txt");
  const std::string code = folder.take("cli-status.txt");
  if (!code.empty()) result.status = std::atoi(code.c_str());
  return result;
}

// Each argument is quoted for the shell.
inline cli_outcome run_cli(const temp_folder& folder, const std::vector<std::string>& args,
                           const cli_options& options = {}) {
  std::string words;
  for (const auto& arg : args) words += (words.empty() ? "" : " ") + quoted(arg);
  return run_cli_line(folder, words, options);
}

}  // namespace ejscope::testing
