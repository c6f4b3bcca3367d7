// The archive with 100,000 documents of a generated tape: storing them (the
// reading of each text included, as a fetch stores), listing, rendering all
// receipts from the archive and exporting every document's sale lines as CSV;
// documents per second, and the archive file's size against the XML's.
//
//   build/bench/archive_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_document.h"
#include "archive/archived_tape.h"
#include "archive/export_format.h"
#include "archive/export_rows.h"
#include "archive/tape_archive.h"
#include "render/render_pass.h"
#include "render/tape_rendering.h"

#include "tests/unit/generated_tape.h"

namespace {

// This count sizes the generated tape, serves as the default count for the rate counters, and is
// the upper end of the number range requested in Render and Export.
constexpr int documents = 100000;

// The generated tape's documents, one text each, as a request's lines hold them.
std::vector<std::string> document_texts() {
  const std::string tape = ejscope::testing::generated_tape(documents);
  std::vector<std::string> texts;
  // Each text runs from "<DAT" up to, but not including, the next CRLF. If a last document has no
  // CRLF, end is npos, so substr takes the rest of the tape, and the following find from npos ends
  // the loop.
  for (std::size_t at = tape.find("<DAT"); at != std::string::npos;) {
    const std::size_t end = tape.find("\r\n", at);
    texts.push_back(tape.substr(at, end - at));
    at = tape.find("<DAT", end);
  }
  return texts;
}

std::filesystem::path archive_file() {
  // Adding the process id keeps concurrent runs from sharing one database file.
  return std::filesystem::temp_directory_path() / ("archive_bench_" + std::to_string(::getpid()) + ".db");
}

void remove_archive(const std::filesystem::path& path) {
  // The database's "-wal" and "-shm" companions are removed along with it; a file that does not
  // exist is simply skipped.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

// One archive filled once, shared by the reading benchmarks.
const std::filesystem::path& filled_archive() {
  // This static lambda runs only on the first call, so List, Render, Export and main all share one
  // archive, and its filling is never timed.
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = archive_file();
    remove_archive(p);
    ejscope::archive_reader reader;
    std::vector<ejscope::archive_document> records;
    // The read result's document is dereferenced without a check, so every generated text must
    // read to a document.
    for (const std::string& text : document_texts()) records.push_back(*reader.read(text).document);
    // The archive handle is a temporary destroyed at the end of this statement, which closes the
    // archive before its path is handed out.
    ejscope::tape_archive::open(p, ejscope::tape_archive::access::read_write)->store(records);
    return p;
  }();
  return path;
}

// kIsRate divides count × iterations by the elapsed time: 100,000 documents over 2 iterations in 4
// s gives 50,000 documents/s.
void per_document(benchmark::State& state, std::size_t count = documents) {
  state.counters["documents/s"] = benchmark::Counter(
      static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Store(benchmark::State& state) {
  const std::vector<std::string> texts = document_texts();
  std::size_t xml_bytes = 0;
  // xml_bytes counts only the document texts, without line ends or the enclosing request.
  for (const std::string& t : texts) xml_bytes += t.size();
  // The ".store" suffix keeps this file apart from the shared archive, which may already exist.
  const std::filesystem::path path = archive_file().string() + ".store";
  double size_ratio = 0;
  for (auto _ : state) {
    // Deleting the previous iteration's file outside the timing makes every timed store start from
    // an empty archive.
    state.PauseTiming();
    remove_archive(path);
    state.ResumeTiming();
    ejscope::archive_reader reader;
    std::vector<ejscope::archive_document> records;
    records.reserve(texts.size());
    // Reading each text is timed together with the store, as a fetch performs both.
    for (const std::string& text : texts) records.push_back(*reader.read(text).document);
    auto archive = ejscope::tape_archive::open(path, ejscope::tape_archive::access::read_write);
    benchmark::DoNotOptimize(archive->store(records));
    state.PauseTiming();
    // Closing checkpoints the WAL into the file, which is then measured.
    archive.reset();
    // Only the last iteration's ratio is kept. For example, a 30 MB file against 60 MB of XML
    // reports 0.5.
    size_ratio = static_cast<double>(std::filesystem::file_size(path)) / static_cast<double>(xml_bytes);
    state.ResumeTiming();
  }
  remove_archive(path);
  per_document(state);
  state.counters["archive/xml"] = size_ratio;
}

void List(benchmark::State& state) {
  // The archive is opened before the loop, so the one-time fill and the open are both outside the
  // measurement.
  const auto archive = ejscope::tape_archive::open(filled_archive(), ejscope::tape_archive::access::read_only);
  for (auto _ : state) benchmark::DoNotOptimize(archive->summaries());
  per_document(state);
}

void Render(benchmark::State& state) {
  const auto archive = ejscope::tape_archive::open(filled_archive(), ejscope::tape_archive::access::read_only);
  ejscope::render_settings settings;
  settings.document_type = ejscope::document_types::check_and_z;
  ejscope::display_lines display;
  std::size_t rendered = 0;
  for (auto _ : state) {
    // Each iteration requests receipts and Z-reports numbered 1 through documents under this
    // fiscal number.
    const ejscope::archived_request request = ejscope::archived_by_numbers(
        *archive, {"3000012345", ""}, settings.document_type, 1, documents);
    // The display is reused, so it is cleared to keep lines from piling up across iterations.
    display.clear();
    ejscope::render_tape(ejscope::archived_tape_text(request.documents), settings, "1", std::to_string(documents),
                         display, request.sort);
    benchmark::DoNotOptimize(display.size());
    // The rate uses the number of documents the request actually returned, not the constant.
    rendered = request.documents.size();
  }
  per_document(state, rendered);
}

void Export(benchmark::State& state) {
  const auto archive = ejscope::tape_archive::open(filled_archive(), ejscope::tape_archive::access::read_only);
  // The CSV columns depend only on the export kind, so they are computed once, outside the timing.
  const std::vector<std::string> columns = ejscope::export_columns(ejscope::export_what::lines);
  std::size_t exported = 0;
  for (auto _ : state) {
    // Writing to /dev/null measures formatting and stream writes without disk cost.
    std::ofstream out("/dev/null", std::ios::binary);
    std::vector<std::vector<ejscope::export_field>> rows;
    const std::vector<ejscope::archive_document> receipts =
        archive->documents({"3000012345", ""}, ejscope::number_kind::receipt, 1, documents);
    exported = receipts.size();
    for (const ejscope::archive_document& doc : receipts) {
      // Clearing the rows before each call leaves them holding only the current document's rows.
      rows.clear();
      ejscope::append_export_rows(doc, ejscope::export_what::lines, rows);
      for (const auto& row : rows) ejscope::write_export_row(columns, row, ejscope::export_format::csv, out);
    }
  }
  per_document(state, exported);
}

}  // namespace

// With fixed iteration counts and real time, the rate counters divide by wall time.
BENCHMARK(Store)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(List)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Render)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The shared archive and its WAL files are deleted once all benchmarks have finished.
  remove_archive(filled_archive());
  return 0;
}
