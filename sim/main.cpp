// ejscope-sim: a remote-access gateway with one register behind it, on
// 127.0.0.1, for trying the program and its tests without a real register.
#include <CLI/CLI.hpp>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "project_version.h"
#include "sim/journal.h"
#include "sim/simulator.h"
#include "text/cp1251.h"

#ifndef EJSCOPE_SOURCE_DIR
// Used when the build gives no source directory, so the fallback tape path is relative to the
// working directory.
#define EJSCOPE_SOURCE_DIR "."
#endif

namespace {

// A tape this large would take the XML parser several times its size in memory.
constexpr std::streamoff max_tape_bytes = 512LL << 20;

// Reads the whole file; false with the reason in `problem` otherwise.
bool read_tape(const std::string& path, std::string& text, std::string& problem) {
  // Opening at the end lets tellg give the file size before anything is read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    problem = "cannot read the tape " + path;
    return false;
  }
  if (in.tellg() > max_tape_bytes) {
    problem = "the tape " + path + " is larger than 512 MiB";
    return false;
  }
  in.seekg(0);
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

// The sample tape installed with the program (share/ejscope beside its bin/),
// or the source tree's when the program runs from the build tree.
std::string default_tape_path() {
  std::error_code error;
  // /proc/self/exe is a Linux path; any failure here leads to the source tree path.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // For a program at /usr/bin/ejscope-sim this is /usr/share/ejscope/tape.xml.
    const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "ejscope" / "tape.xml";
    if (std::filesystem::is_regular_file(installed, error)) return installed.string();
  }
  // Not checked for existence; read_tape reports a missing file.
  return std::string(EJSCOPE_SOURCE_DIR) + "/samples/tape.xml";
}

}  // namespace

// Bad options or a bad tape end with 2 before anything starts, an exception from fault parsing or
// the simulator ends with 1, and a stop by signal ends with 0; CLI11_PARSE returns its own code
// for help, version and parse errors.
int main(int argc, char** argv) {
  using namespace ejscope;
  CLI::App app{"A register behind a remote-access gateway, on 127.0.0.1 (Datecs and Kelvora protocols, packet exchange)"};
  app.set_version_flag("--version", std::string("ejscope-sim ") + project_version);
  sim::config cfg;
  std::string tape_path = default_tape_path();
  int synthetic = 0;
  std::string firmware_date;
  std::vector<std::string> header_lines;
  std::vector<std::string> faults;
  app.add_option("--port-datecs", cfg.datecs_port, "Port of the Datecs register (0 = any free port)")
      ->capture_default_str();
  app.add_option("--port-kelvora", cfg.kelvora_port, "Port of the Kelvora register (0 = any free port)")
      ->capture_default_str();
  app.add_option("--tape", tape_path,
                 "Tape XML file to serve (windows-1251); default: the sample tape installed with the program "
                 "(share/ejscope/tape.xml), or samples/tape.xml of the source tree when run from the build tree");
  app.add_option("--synthetic", synthetic, "Serve a synthetic tape of N documents instead of the file")
      ->check(CLI::Range(1, 10000000));
  app.add_option("--dev-id", cfg.register_identity.dev_id, "Device identifier (9 characters)")->capture_default_str();
  app.add_option("--fiscal", cfg.register_identity.fiscal_number, "Fiscal number")->capture_default_str();
  app.add_option("--password", cfg.register_identity.password, "Access password of the Kelvora commands")
      ->capture_default_str();
  app.add_option("--firmware-date", firmware_date, "Firmware date YYYY-MM-DD (before 2015-12-04: fragment mode)");
  app.add_option("--header", header_lines, "Header lines of the register (repeat the option; UTF-8)");
  app.add_option("--fault", faults,
                 "Fault to inject: kind[,cmd=A7][,proto=datecs|kelvora][,skip=N][,times=N|-1][,p=P[,seed=N]][,param=N]"
                 "[,interval=MS][,text=T][,handshake=1], or random,seed=N,p=0.1[,kinds=a+b]. A rule strikes once "
                 "(times=1, the default), N times, on every matching reply (times=-1), or at random on each matching "
                 "reply with probability P (p=P, still at most `times` times; seed chooses the draws). A Datecs or "
                 "Kelvora frame repeated with the same SEQ, command and data is answered with the last reply and not "
                 "executed again (a print stays one print)");
  app.add_option("--fragment-bytes", cfg.fragment_bytes, "Document bytes per A7h fragment")->capture_default_str();
  app.add_option("--packet-bytes", cfg.packet_bytes, "Document bytes per reply packet")->capture_default_str();
  app.add_option("--record", cfg.record_file, "Append every request received and every print to this file");
  CLI11_PARSE(app, argc, argv);

  if (!firmware_date.empty()) {
    int year = 0, month = 0, day = 0;
    // Only the three numbers and the ranges of month and day are checked: 2015-12-04 gives 2015,
    // 12 and 4.
    if (std::sscanf(firmware_date.c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3 || month < 1 || month > 12 ||
        day < 1 || day > 31) {
      std::cerr << "ejscope-sim: --firmware-date must be YYYY-MM-DD\n";
      return 2;
    }
    cfg.register_identity.set_firmware_date(year, month, day);
  }
  // Counting the option, not the vector, leaves the identity's own header lines in place when
  // --header is absent; given lines replace them, converted to windows-1251 like the tape.
  if (app.count("--header") > 0) {
    cfg.register_identity.header_lines.clear();
    for (const std::string& line : header_lines) cfg.register_identity.header_lines.push_back(text::utf8_to_cp1251(line));
  }
  // --synthetic takes precedence over --tape, whose file is then not read.
  if (synthetic > 0) {
    cfg.tape_text = sim::make_tape(synthetic);
  } else if (std::string problem; !read_tape(tape_path, cfg.tape_text, problem)) {
    std::cerr << "ejscope-sim: " << problem << "\n";
    return 2;
  }
  cfg.keep_requests = false;

  // The signals are taken by sigwait below; every thread started after this inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Without the mask, SIGINT or SIGTERM would end the process by their default action before stop
  // runs.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    sim::simulator simulator(cfg);
    for (const std::string& text : faults) {
      // parse_fault throws on a bad text, caught below with exit code 1; all faults are set before
      // start.
      const sim::parsed_fault fault = sim::parse_fault(text);
      if (fault.rule) simulator.add_fault(*fault.rule);
      if (fault.storm) simulator.set_random_faults(*fault.storm);
    }
    const sim::ports ports = simulator.start();
    // With port 0 the printed ports are the ones start returned, which a client must read to
    // connect.
    std::cout << "datecs port " << ports.datecs << "\nkelvora port " << ports.kelvora << "\n"
              << simulator.tape().size() << " documents" << std::endl;
    int received = 0;
    // Blocks until SIGINT or SIGTERM; which of the two arrived does not change what follows.
    sigwait(&signals, &received);
    simulator.stop();
    std::cout << "stopped" << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "ejscope-sim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
