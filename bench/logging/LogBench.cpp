//===- bench/logging/LogBench.cpp - Cost of a log record ------------------===//
//
// Baseline: a bare boost::wformat of the same text, which every delivered
// record pays at least once.
//
//===----------------------------------------------------------------------===//
#include "vrd/Log.h"
#include "vrd/LogHandler.h"
#include "vrdx/LogFormatter.h"

#include <benchmark/benchmark.h>
#include <boost/format.hpp>

#include <locale>
#include <string>

namespace {

class NoOpHandler : public vrd::LogHandler {
public:
  void handleLogEvent(const wchar_t* msg, vrd::LogLevel) override { benchmark::DoNotOptimize(msg); }
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = vrd::LogHandler::ALL_COUNT;
    return vrd::LogHandler::ALL;
  }
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = true;
    *level = true;
  }
};

// A host handler that takes fatal records only.
class FatalOnlyHandler : public NoOpHandler {
public:
  const vrd::LogLevel* getLevels(size_t* count) override {
    static const vrd::LogLevel kFatal[] = {vrd::LOG_FATAL};
    *count = 1;
    return kFatal;
  }
};

const std::string kName = "building.obj";

// Formats and emits the benchmark's record at recordLevel under
// globalLevel, with one host handler of the given kind registered.
template <typename Handler = NoOpHandler>
void runRecords(benchmark::State& state, vrd::LogLevel globalLevel, vrd::LogLevel recordLevel) {
  Handler handler;
  (void)vrd::addLogHandler(&handler);
  vrd::setLogLevel(globalLevel);
  for (auto _ : state)
    vrdx::LogFormatter(recordLevel, std::string("Encoder '%s' : failed to open file/block '%s' (%d).")) % "obj" %
        kName % 42;
  (void)vrd::removeLogHandler(&handler);
}

// A record below the global level: no handler can take it.
void BM_RecordBelowGlobalLevel(benchmark::State& state) {
  runRecords(state, vrd::LOG_ERROR, vrd::LOG_DEBUG);
}
BENCHMARK(BM_RecordBelowGlobalLevel)->ThreadRange(1, 8);

// A record the global level lets through that no handler takes.
void BM_RecordWantedByNoHandler(benchmark::State& state) {
  runRecords<FatalOnlyHandler>(state, vrd::LOG_TRACE, vrd::LOG_ERROR);
}
BENCHMARK(BM_RecordWantedByNoHandler)->ThreadRange(1, 8);

// A record delivered to a host handler that does nothing with it.
void BM_RecordToNoOpHandler(benchmark::State& state) {
  runRecords(state, vrd::LOG_TRACE, vrd::LOG_ERROR);
}
BENCHMARK(BM_RecordToNoOpHandler)->ThreadRange(1, 8);

// The reference: the same text with a bare boost::wformat.
void BM_BareWformat(benchmark::State& state) {
  const std::wstring name(kName.begin(), kName.end());
  for (auto _ : state) {
    std::wstring text =
        (boost::wformat(L"Encoder '%s' : failed to open file/block '%s' (%d).", std::locale::classic()) % L"obj" %
         name % 42)
            .str();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BareWformat)->ThreadRange(1, 8);

} // namespace
