// Extraction of one 50 MB compressed item to a file, beside its floor: zlib
// inflating the same stream from memory into memory in one call.
//
// Peak memory: run each benchmark alone in its own process and read the
// maximum resident set size, e.g.
//   /usr/bin/time -v bench/lf_bench --benchmark_filter=BM_ExtractItem50MB
//   /usr/bin/time -v bench/lf_bench --benchmark_filter=BM_ZlibUncompress50MB
// The fixture file is written by streaming, so setting it up does not raise
// the peak either; on Linux the counter peak_rss_MB reports the same figure.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "payload/extract.h"
#include "payload/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kItemSize = 50 * 1000 * 1000;

// A file holding one zlib stream of 50 MB of photo-like (hardly compressible)
// bytes, made once per process.
struct Fixture {
  lf::TempFolder folder;
  fs::path source = folder / "item.scr";
  fs::path target = folder / "SSIMG.JPG";
  int64_t stored_size = 0;

  Fixture() {
    std::ofstream out(source, std::ios::binary);
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<uint8_t> in(1 << 20), buf(1 << 20);
    uint64_t x = 88172645463325252ull;
    for (int64_t done = 0; done < kItemSize;) {
      const auto n = static_cast<size_t>(std::min<int64_t>(kItemSize - done, static_cast<int64_t>(in.size())));
      for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Mostly noise with some repeats, as in a JPEG's entropy-coded data.
        in[i] = (i % 16 < 2) ? 0 : static_cast<uint8_t>(x);
      }
      done += static_cast<int64_t>(n);
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
      const int flush = done == kItemSize ? Z_FINISH : Z_NO_FLUSH;
      do {
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        deflate(&z, flush);
        out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() - z.avail_out));
      } while (z.avail_out == 0);
    }
    stored_size = static_cast<int64_t>(z.total_out);
    deflateEnd(&z);
    if (!out) throw std::runtime_error("cannot write the benchmark's item");
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void ReportPeak(benchmark::State& state) {
#if defined(__linux__)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
  (void)state;
#endif
}

void BM_ExtractItem50MB(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) lf::ExtractItem(f.source, f.target, true, 0, f.stored_size, kItemSize);
  state.SetBytesProcessed(state.iterations() * kItemSize);
  state.counters["stored_MB"] = static_cast<double>(f.stored_size) / 1e6;
  ReportPeak(state);
}
BENCHMARK(BM_ExtractItem50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibUncompress50MB(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::vector<uint8_t> stream(static_cast<size_t>(f.stored_size));
  std::ifstream(f.source, std::ios::binary).read(reinterpret_cast<char*>(stream.data()), f.stored_size);
  std::vector<uint8_t> out(static_cast<size_t>(kItemSize));
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kItemSize);
  ReportPeak(state);
}
BENCHMARK(BM_ZlibUncompress50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
