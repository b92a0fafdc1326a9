// Extracting every entry of a 5 MB ZIP archive through the show's reader, against
// `unzip -p` of the same archive (both to /dev/null, one run each; the ratio is printed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "archive/archive_reader.h"

namespace fs = std::filesystem;

namespace {

// Builds a ZIP archive in a temporary folder, times the reader extracting its files, times `unzip
// -p` on the same archive, and prints the ratio. MakeArchive has to run before the benchmarks: it
// fills EntryNames for the reader's loop and leaves the process in the folder where the relative
// name "bench.zip" resolves. The two seconds variables carry the timings to main. They stay 0 when
// a benchmark is filtered out, and then no ratio is printed.
std::string BenchFolder;
std::vector<std::string> EntryNames;
double ReaderSeconds = 0;
double UnzipSeconds = 0;

// A xorshift generator, so a given seed yields the same bytes in every run. The + 1 matters for
// seed 0: xorshift can never leave a state of zero, and here it starts from 1.
std::vector<uint8_t> Noise(size_t size, uint32_t seed, bool letters) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Letters take 16 values, 'a' to 'p', so each byte holds 4 bits of information and deflate can
    // roughly halve it. Ten pictures of 250000 bytes stay about 2.5 MB and ten scenes of 500000
    // shrink to about 2.5 MB, giving the 5 MB.
    byte = letters ? static_cast<uint8_t>('a' + ((state >> 24) & 0x0F)) : static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// About 5 MB of archive: pictures that do not compress (stored) and text-like data (deflated).
void MakeArchive() {
  char pattern[] = "/tmp/vesper-archive-bench-XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
  if (mkdtemp(pattern) == nullptr) std::abort();
  BenchFolder = pattern;
  fs::create_directories(BenchFolder + "/content/gfx");
  fs::create_directories(BenchFolder + "/content/3d");
  for (uint32_t i = 0; i < 10; ++i) {
    const std::string picture = "gfx/picture" + std::to_string(i) + ".tga";
    const std::string scene = "3d/scene" + std::to_string(i) + ".3ds";
    const std::vector<uint8_t> pictureBytes = Noise(250000, i, false);
    const std::vector<uint8_t> sceneBytes = Noise(500000, 100 + i, true);
    WriteWholeFileOrFail((BenchFolder + "/content/" + picture).c_str(), pictureBytes.data(), pictureBytes.size());
    WriteWholeFileOrFail((BenchFolder + "/content/" + scene).c_str(), sceneBytes.data(), sceneBytes.size());
    EntryNames.push_back(picture);
    EntryNames.push_back(scene);
  }
  // Zipping from inside content makes the entry names start with gfx/ and 3d/, exactly as
  // EntryNames holds them.
  const std::string command = "cd '" + BenchFolder + "/content' && zip -q -r ../bench.zip gfx 3d";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "archive_bench: zip failed\n");
    std::exit(1);
  }
  // The reader looks on disk first: work where only the archive is.
  fs::remove_all(BenchFolder + "/content");
  fs::current_path(BenchFolder);
}

void BM_ReaderExtractsEveryEntry(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ArchiveForgetAll();
    Archive* archive = ArchiveOpen("bench.zip");
    for (const std::string& name : EntryNames) ArchiveExtract(name.c_str(), "/dev/null");
    ArchiveClose(archive);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The benchmark is registered with UseManualTime, so this value is what the library reports.
    state.SetIterationTime(seconds);
    ReaderSeconds = seconds;
  }
  state.counters["archive_MB"] = static_cast<double>(fs::file_size("bench.zip")) / 1e6;
}

void BM_UnzipPipesEveryEntry(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system("unzip -p bench.zip > /dev/null") != 0) state.SkipWithError("unzip -p failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    UnzipSeconds = seconds;
  }
}

BENCHMARK(BM_ReaderExtractsEveryEntry)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnzipPipesEveryEntry)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeArchive();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (ReaderSeconds > 0 && UnzipSeconds > 0) {
    std::printf("our reader / unzip -p: %.2f (%.1f ms against %.1f ms)\n", ReaderSeconds / UnzipSeconds,
                ReaderSeconds * 1e3, UnzipSeconds * 1e3);
  }
  // Steps out of the scratch folder before deleting it.
  fs::current_path("/tmp");
  fs::remove_all(BenchFolder);
  return 0;
}
