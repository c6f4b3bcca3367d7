// The whole `ejscope render` process on generated tapes of 10,000, 100,000
// and 300,000 documents, beside the anchor: a bare program that reads the
// same file and builds pugixml's DOM of it in place, visiting every element
// and attribute. Both run as child processes of this one, in the same run;
// each figure is the median of the iterations. Counters: documents per
// second of the render, its time as a multiple of the anchor's, its CPU time
// (the render runs on three threads), its peak resident memory and that peak
// as a multiple of the tape's size.
//
//   build/bench/process_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "tests/unit/generated_tape.h"

extern char** environ;

namespace {

struct process_run {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time of all its threads
  double peak_bytes = 0;
};

// Starts the program with its arguments, output to /dev/null, and waits.
process_run run_process(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return {};
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  const auto seconds_of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return {elapsed.count(), seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime),
          static_cast<double>(usage.ru_maxrss) * 1024.0};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The anchor, run as `process_bench --anchor FILE`.
int anchor(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  pugi::xml_document document;
  if (!document.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8)) return 1;
  std::size_t seen = 0;
  for (pugi::xml_node node = document.first_child(); node;) {
    seen += node.type() == pugi::node_element;
    for (pugi::xml_attribute attribute : node.attributes()) seen += attribute.value()[0] != '\0';
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  std::printf("%zu\n", seen);
  return 0;
}

// Generates the tape in a child process and returns its size. A child
// started later reports as its peak at least what its parent held when it
// was started, so the parent never holds the tape.
std::size_t write_generated_tape(const std::string& path, int documents) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string tape = ejscope::testing::generated_tape(documents);
    std::ofstream file(path, std::ios::binary);
    file.write(tape.data(), static_cast<std::streamsize>(tape.size()));
    ::_exit(file ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::size_t>(size);
}

void whole_process_render(benchmark::State& state) {
  const int documents = static_cast<int>(state.range(0));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ejscope-process-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string tape_path = (folder / "tape.xml").string();
  const std::size_t tape_size = write_generated_tape(tape_path, documents);
  if (tape_size == 0) {
    state.SkipWithError("the tape could not be generated");
    return;
  }
  const std::vector<std::string> render = {EJSCOPE_CLI_PATH, "render", tape_path, "--type", "both", "--from", "1",
                                           "--to", "99999999", "-o", (folder / "out.txt").string(),
                                           "--error-log", (folder / "error.log").string()};
  const std::vector<std::string> parse = {self_path(), "--anchor", tape_path};
  std::vector<double> render_s, render_cpu_s, render_peak, anchor_s, anchor_peak;
  for (auto _ : state) {
    const process_run a = run_process(parse);
    const process_run r = run_process(render);
    if (a.seconds == 0 || r.seconds == 0) {
      state.SkipWithError("a child process failed");
      break;
    }
    anchor_s.push_back(a.seconds);
    anchor_peak.push_back(a.peak_bytes);
    render_s.push_back(r.seconds);
    render_cpu_s.push_back(r.cpu_seconds);
    render_peak.push_back(r.peak_bytes);
    state.SetIterationTime(r.seconds);
  }
  std::filesystem::remove_all(folder);
  if (render_s.empty()) return;
  const double mib = 1024.0 * 1024.0;
  state.counters["tape_MiB"] = static_cast<double>(tape_size) / mib;
  state.counters["render_s"] = median(render_s);
  state.counters["render_cpu_s"] = median(render_cpu_s);
  state.counters["anchor_s"] = median(anchor_s);
  state.counters["docs_per_s"] = documents / median(render_s);
  state.counters["x_anchor"] = median(render_s) / median(anchor_s);
  state.counters["peak_MiB"] = median(render_peak) / mib;
  state.counters["anchor_peak_MiB"] = median(anchor_peak) / mib;
  state.counters["peak_x_tape"] = median(render_peak) / static_cast<double>(tape_size);
}

BENCHMARK(whole_process_render)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--anchor") return anchor(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
