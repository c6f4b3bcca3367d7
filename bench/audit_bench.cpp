// The audit of a generated tape of 100,000 documents whose sums add up:
// reading the XML and running every rule, in documents per second.
#include <benchmark/benchmark.h>

#include "audit/tape_audit.h"
#include "sim/simulator.h"

namespace {

void audit_generated_tape(benchmark::State& state) {
  const int documents = static_cast<int>(state.range(0));
  const std::string tape = ejscope::sim::make_tape(documents);
  for (auto _ : state) {
    const ejscope::audit::audit_report report = ejscope::audit::audit_tape(tape);
    if (!report.findings.empty()) state.SkipWithError("the generated tape does not audit clean");
    benchmark::DoNotOptimize(report);
  }
  state.SetItemsProcessed(state.iterations() * documents);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tape.size()));
}
BENCHMARK(audit_generated_tape)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
