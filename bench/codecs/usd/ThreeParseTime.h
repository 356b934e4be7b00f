//===- bench/codecs/usd/ThreeParseTime.h - three.js parsing as a peer -----===//
//
// The peer rows of the USD read benchmarks: three.js parses \p bytes written
// to a temporary file, in a node process that reports its own parse time
// (tools/oracles/usd-parse-time.mjs), so process start-up is not counted.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_CODECS_USD_THREEPARSETIME_H
#define VRD_BENCH_CODECS_USD_THREEPARSETIME_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace usdbench {

inline void timeThreeParse(benchmark::State& state, const std::string& fileName, const std::string& bytes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / fileName;
  std::ofstream(file, std::ios::binary) << bytes;
  const std::string command =
      std::string(VRD_BENCH_NODE) + " '" + VRD_BENCH_USD_PARSE_SCRIPT + "' '" + file.string() + "' 1";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    char line[64] = {};
    const bool read = pipe != nullptr && std::fgets(line, sizeof(line), pipe) != nullptr;
    if (pipe != nullptr)
      pclose(pipe);
    if (!read) {
      state.SkipWithError("node or three.js is missing");
      break;
    }
    state.SetIterationTime(std::strtod(line, nullptr) / 1e3);
  }
  std::filesystem::remove(file);
}

} // namespace usdbench

#endif // VRD_BENCH_CODECS_USD_THREEPARSETIME_H
