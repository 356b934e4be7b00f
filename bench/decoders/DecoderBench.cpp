//===- bench/decoders/DecoderBench.cpp - Decoding a 20 MB CSV file --------===//
//
// Baseline: reading the same bytes from the stream into a string (the I/O
// floor every decoder pays before it looks at a byte). Peer: Python's csv
// module reading the same file into a list of rows, timed by Python itself
// (CPU time of the parse only, in a child process). The file is made by
// Python: 10 columns of numbers, words, non-ASCII words and some quoted cells
// holding the delimiter.
//
// Page faults are very slow on the shared build machine (a fresh 20 MB buffer
// costs more than decoding it), so every variant keeps freed memory in the
// heap for reuse; that measures the work of the code rather than of the
// kernel.
//
//===----------------------------------------------------------------------===//
#include "core/decoders/CSVDecoder.h"
#include "core/decoders/TextDecoder.h"
#include "vrdx/Table.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

const char* const kGenerator = R"(
import random, sys
random.seed(20261216)
words = ['alpha', 'beta', 'gamma', 'delta', 'fa\u00e7ade', 'stra\u00dfe', '\u4e2d\u6587']
out, size = [], 0
while size < 20 * 1024 * 1024:
    cells = []
    for c in range(10):
        k = c % 4
        if k == 0:
            cells.append('%.3f' % random.uniform(-1000, 1000))
        elif k == 1:
            cells.append(str(random.randint(0, 100000)))
        elif k == 2:
            cells.append(random.choice(words))
        else:
            cells.append('"%s, %s"' % (random.choice(words), random.choice(words)) if random.random() < 0.2 else random.choice(words))
    line = ','.join(cells) + '\n'
    out.append(line)
    size += len(line.encode('utf-8'))
sys.stdout.write(''.join(out))
)";

const std::string& csvBytes() {
  static const std::string bytes = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    char scriptPath[] = "/tmp/vrd-csv-generator-XXXXXX";
    const int fd = mkstemp(scriptPath);
    if (fd < 0)
      throw std::runtime_error("cannot create the generator script");
    const std::string script = kGenerator;
    const bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(fd);
    const std::string command = std::string("/usr/bin/python3 ") + scriptPath;
    FILE* pipe = written ? popen(command.c_str(), "r") : nullptr;
    std::string data;
    char chunk[1 << 16];
    for (std::size_t n; pipe != nullptr && (n = fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
      data.append(chunk, n);
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    unlink(scriptPath);
    if (status != 0 || data.empty())
      throw std::runtime_error("the CSV generator failed");
    return data;
  }();
  return bytes;
}

void BM_ReadBytesFloor(benchmark::State& state) {
  const std::string& bytes = csvBytes();
  for (auto _ : state) {
    std::istringstream stream(bytes);
    std::string read;
    char chunk[1 << 16];
    for (std::streamsize n; (n = stream.rdbuf()->sgetn(chunk, sizeof(chunk))) > 0;)
      read.append(chunk, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(read.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

template <typename Decoder> void decodeOnce(const std::string& bytes, bool numbers) {
  Decoder decoder;
  std::istringstream stream(bytes);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  decoder.decode(results, stream, nullptr, L"bench.csv", nullptr, warnings);
  if (numbers)
    benchmark::DoNotOptimize(std::static_pointer_cast<vrdx::Table>(results[0])->getFloatCells());
  benchmark::DoNotOptimize(results.data());
}

void BM_TextDecoder(benchmark::State& state) {
  const std::string& bytes = csvBytes();
  for (auto _ : state)
    decodeOnce<vrdx::TextDecoder>(bytes, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_CSVDecoder(benchmark::State& state) {
  const std::string& bytes = csvBytes();
  for (auto _ : state)
    decodeOnce<vrdx::CSVDecoder>(bytes, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_CSVDecoderWithFloatCells(benchmark::State& state) {
  const std::string& bytes = csvBytes();
  for (auto _ : state)
    decodeOnce<vrdx::CSVDecoder>(bytes, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Times one parse of the file named by the argument, every row kept as the
// table keeps every cell, and prints the CPU seconds it took.
const char* const kPythonCsv = R"(
import csv, io, resource, sys
def cpu():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime
data = open(sys.argv[1], 'rb').read()
start = cpu()
rows = list(csv.reader(io.StringIO(data.decode('utf-8'), newline='')))
print(cpu() - start)
)";

void BM_PythonCsvModule(benchmark::State& state) {
  const std::string& bytes = csvBytes();
  char dataPath[] = "/tmp/vrd-csv-table-XXXXXX";
  char scriptPath[] = "/tmp/vrd-csv-python-XXXXXX";
  const int dataFile = mkstemp(dataPath);
  const int scriptFile = mkstemp(scriptPath);
  const std::string script = kPythonCsv;
  bool written = dataFile >= 0 && scriptFile >= 0 &&
                 write(dataFile, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                 write(scriptFile, script.data(), script.size()) == static_cast<ssize_t>(script.size());
  for (int fd : {dataFile, scriptFile})
    if (fd >= 0)
      close(fd);
  const std::string command = std::string("/usr/bin/python3 ") + scriptPath + " " + dataPath;
  for (auto _ : state) {
    FILE* pipe = written ? popen(command.c_str(), "r") : nullptr;
    char line[64] = {};
    const bool read = pipe != nullptr && fgets(line, sizeof(line), pipe) != nullptr;
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    double seconds = 0;
    if (!read || status != 0 || std::from_chars(line, line + sizeof(line), seconds).ec != std::errc()) {
      state.SkipWithError("the python csv run failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  unlink(dataPath);
  unlink(scriptPath);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(BM_ReadBytesFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSVDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSVDecoderWithFloatCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonCsvModule)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
