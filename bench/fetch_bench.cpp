// Retrieval speed: 10,000 receipts from the in-process simulator on
// loopback, assembled in packet mode and in fragment mode through each
// protocol. Reports documents per second and round trips per document (the
// requests the simulator received: A7h frames or packets).
//   build/fetch_bench [--benchmark_filter=Packets]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "window/connection_core.h"
#include "link/posix_gateway_link.h"
#include "link/watched_link.h"
#include "window/connection_environment.h"
#include "window/journal_window.h"
#include "retrieval/session_journal_commands.h"
#include "sim/simulator.h"
#include "tests/unit/connection_fakes.h"
#include "tests/unit/retrieval_fakes.h"

namespace {

using namespace ejscope;

constexpr int document_count = 10000;
// The synthetic tape has a Z-report after every nine receipts; the bench asks
// receipts 1 ... document_count, so the tape holds a ninth more documents.
constexpr int tape_documents = document_count + document_count / 9 + 1;

const std::string& tape() {
  // Generated once and shared by all four benchmarks' simulators.
  static const std::string text = sim::make_tape(tape_documents);
  return text;
}

// One simulator and one connected run of the program over it.
struct fetch_run {
  // Members are built in declaration order: the simulator from its config first, then the link,
  // core, commands and request that depend on one another. The body then drives the connection
  // logic the way a user would. It throws unless the simulator ends up connected in the mode asked
  // for.
  explicit fetch_run(sim::register_protocol p, bool packet) : simulator(config(packet)) {
    const sim::ports ports = simulator.start();
    folder = std::filesystem::temp_directory_path() / "ejscope_fetch_bench";
    std::filesystem::create_directories(folder);
    request.set_temp_xml_path(folder / "temp.xml");
    core.logic.set_base_folder(folder);
    core.logic.start();
    core.logic.edit_address("127.0.0.1");
    core.logic.choose_protocol(p == sim::register_protocol::kelvora ? protocol::kelvora : protocol::datecs);
    core.logic.choose_identifier_kind(0);
    core.logic.edit_identifier(simulator.settings().register_identity.dev_id);
    core.logic.set_port_override(ports.of(p));
    core.logic.toggle_connection();
    if (core.logic.state() != connection_state::connected || core.logic.packet_mode() != packet)
      throw std::runtime_error("the simulator was not identified as expected");
  }

  static sim::config config(bool packet) {
    sim::config cfg;
    // Both ports are 0; the constructor reads the ports actually used back from start().
    cfg.datecs_port = 0;
    cfg.kelvora_port = 0;
    cfg.tape_text = tape();
    // Fragment runs give the register a 2015 firmware date, and the constructor then requires
    // packet_mode() to be false.
    if (!packet) cfg.register_identity.set_firmware_date(2015, 11, 1);
    return cfg;
  }

  sim::simulator simulator;
  std::filesystem::path folder;
  testing::recording_view main_view;
  testing::recording_wait_window wait;
  testing::recording_message_box messages;
  posix_gateway_link socket;
  // The watched link holds the socket declared just above, so the socket must be declared first.
  watched_link link{socket};
  connection_core core{link, main_view, wait, messages, timeouts{}};
  session_journal_commands commands{core.session};
  testing::recording_request_view view;
  journal_window request{view, messages, connection_environment(core.logic, core.link, commands, timeouts{})};
};

// Each benchmark builds a fresh run, so connecting and generating the tape stay outside the timed
// loop.
void fetch(benchmark::State& state, sim::register_protocol p, bool packet) {
  fetch_run run(p, packet);
  std::size_t round_trips = 0;
  for (auto _ : state) {
    run.request.empty_model();
    // Clearing the simulator's records makes requests() count only this iteration's round trips.
    run.simulator.clear_records();
    if (packet) {
      run.request.assemble_by_packets(1, document_count, number_kind::receipt);
    } else {
      run.request.assemble_by_fragments(1, document_count, number_kind::receipt);
    }
    round_trips += run.simulator.requests().size();
    // The check expects the model to hold three lines beyond one per document.
    if (run.request.xml_lines().size() != document_count + 3) state.SkipWithError("documents missing");
  }
  // kIsIterationInvariantRate multiplies by the iterations and divides by the elapsed time, giving
  // documents per second.
  state.counters["docs/s"] = benchmark::Counter(document_count, benchmark::Counter::kIsIterationInvariantRate);
  // For example, 30,000 requests over 3 iterations of 10,000 documents gives 1.0 round trips per
  // document.
  state.counters["round_trips/doc"] =
      static_cast<double>(round_trips) / static_cast<double>(state.iterations()) / document_count;
}

void BM_DatecsPackets(benchmark::State& s) { fetch(s, sim::register_protocol::datecs, true); }
void BM_KelvoraPackets(benchmark::State& s) { fetch(s, sim::register_protocol::kelvora, true); }
void BM_DatecsFragments(benchmark::State& s) { fetch(s, sim::register_protocol::datecs, false); }
void BM_KelvoraFragments(benchmark::State& s) { fetch(s, sim::register_protocol::kelvora, false); }

BENCHMARK(BM_DatecsPackets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KelvoraPackets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Fragment mode runs a single iteration.
BENCHMARK(BM_DatecsFragments)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_KelvoraFragments)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
