// The offline rendering of generated tapes of 1,000, 10,000 and 100,000
// documents in the process, its lines held whole in the display as the
// desktop holds them: documents per second of wall time (the render runs on
// three threads), and the peak of heap memory beside the tape text
// (counted through operator new and pugixml's allocator), as a multiple of
// the tape's size.
//
//   build/bench/render_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "tape/tape_walker.h"
#include "render/render_pass.h"
#include "render/tape_rendering.h"

#include "tests/unit/generated_tape.h"

// The replaced operator new/delete pair with malloc/free on purpose; GCC
// sees the inlined free() behind operator delete and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long long> heap_now{0};
std::atomic<long long> heap_peak{0};

void* counted_alloc(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) {
    const long long now = heap_now += static_cast<long long>(malloc_usable_size(p));
    long long peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
  }
  return p;
}

void counted_free(void* p) {
  if (p == nullptr) return;
  heap_now -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

void walk_sort_render(benchmark::State& state) {
  const int documents = static_cast<int>(state.range(0));
  const std::string tape = ejscope::testing::generated_tape(documents);
  ejscope::render_settings settings;
  settings.document_type = ejscope::document_types::check_and_z;
  settings.error_log_path = "/dev/null";
  long long lines = 0;
  long long peak_extra = 0;
  if (tape.size() > ejscope::max_tape_bytes) {
    state.SkipWithError("the generated tape is larger than a tape may be");
    return;
  }
  for (auto _ : state) {
    // The render takes its tape over: a copy made outside the timing and
    // counted as the tape the peak is beside.
    state.PauseTiming();
    std::string copy = tape;
    state.ResumeTiming();
    const long long before = heap_now.load();
    heap_peak = before;
    {
      ejscope::display_lines display;
      ejscope::render_tape(std::move(copy), settings, "1", "2147483647", display);
      lines = static_cast<long long>(display.size());
      benchmark::DoNotOptimize(display.saved_bytes().data());
    }
    peak_extra = std::max(peak_extra, heap_peak.load() - before);
  }
  state.counters["docs_per_s"] =
      benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["tape_MB"] = static_cast<double>(tape.size()) / 1e6;
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["peak_MB"] = static_cast<double>(peak_extra) / 1e6;
  state.counters["peak_x_tape"] = static_cast<double>(peak_extra) / static_cast<double>(tape.size());
}

BENCHMARK(walk_sort_render)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

// Every allocation of the process is counted; pugixml's DOM goes through the same count.
void* operator new(std::size_t size) {
  if (void* p = counted_alloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

int main(int argc, char** argv) {
  pugi::set_memory_management_functions(counted_alloc, counted_free);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
