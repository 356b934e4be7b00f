//===- bench/processor/InterpreterBench.cpp - Interpreter against the JVM ---===//
//
// Runs the loops of tests/data/srb/Spin.srb (double locals, a dcmpg loop
// exit, an if/else per round; spinCall adds one builtin call per round) in
// the interpreter, and the same bytes in the JVM through a small harness
// that defines the class from them: "java -Xint" is the peer (an
// interpreter as well), "java" with its compiler is shown for information.
// Each reports seconds per executed bytecode ("s/bytecode" counter, or the
// manual time per bytecode for the peers; all in wall time, so that a loaded
// machine slows both sides alike). Results must be equal bit for bit.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/rules/SRB.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr double kRounds = 1e7;

std::unique_ptr<SRB> loadSpin() {
  std::ifstream file(VRD_SPIN_SRB, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto model = std::make_unique<SRB>();
  std::istringstream in(bytes);
  model->link(in, nullptr);
  return model;
}

/// The bytecodes one call executes, counted along the loop's paths: 4 to
/// set up, per round 4 (exit test) + 4 (if test) + then 7 or else 6 (7 with
/// the builtin call) + 5 (increment and goto_w), and 4 + 4 at the end.
double executedBytecodes(double n, bool withCall) {
  double count = 8 + 4, x = 1.0;
  for (double i = 0.0; i < n; i = i + 1.0) {
    if (x > 1000.0) {
      x = x * 0.5 - 3.0;
      count += 13 + 7;
    } else {
      x = x * 1.5 + 1.0;
      count += 13 + (withCall ? 7 : 6);
    }
  }
  return count;
}

uint64_t bitsOf(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

void runInterpreter(benchmark::State& state, const wchar_t* key, bool withCall) {
  const std::unique_ptr<SRB> model = loadSpin();
  const SRB::Method* method = model->findMethod(key);
  Processor processor(std::make_shared<DerivationContext>(), false, false, nullptr);
  auto instance = std::make_shared<Object>(model.get());
  double result = 0;
  for (auto _ : state) {
    processor.mOperandStack.pushObject(instance);
    processor.mOperandStack.pushDouble(kRounds);
    processor.callMethod(*method);
    processor.interpret();
    result = processor.mOperandStack.popDouble();
  }
  benchmark::DoNotOptimize(result);
  state.counters["s/bytecode"] = benchmark::Counter(executedBytecodes(kRounds, withCall),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  state.SetLabel("result bits " + std::to_string(bitsOf(result)));
}

void BM_InterpreterSpin(benchmark::State& state) { runInterpreter(state, L"spin(D)D", false); }
void BM_InterpreterSpinCall(benchmark::State& state) { runInterpreter(state, L"spinCall(D)D", true); }

/// Runs the harness once per iteration and takes its own timing of \p name.
void runJava(benchmark::State& state, const char* flags, const std::string& name, bool withCall) {
  const std::string java = VRD_JAVA;
  if (java.empty()) {
    state.SkipWithError("no java: peer skipped");
    return;
  }
  const std::string command = java + " " + flags + " -cp " + VRD_SPIN_HARNESS_DIR + " SpinHarness " + VRD_SPIN_SRB +
                              " " + std::to_string(static_cast<int64_t>(kRounds));
  std::string label;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("java did not start");
      return;
    }
    char line[256];
    double nanoseconds = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      char method[64], bits[32];
      long long ns = 0;
      if (std::sscanf(line, "%63s %31s %lld", method, bits, &ns) == 3 && name == method) {
        nanoseconds = static_cast<double>(ns);
        label = std::string("result bits ") + std::to_string(std::stoull(bits, nullptr, 16));
      }
    }
    if (pclose(pipe) != 0 || nanoseconds < 0) {
      state.SkipWithError("the java harness failed");
      return;
    }
    state.SetIterationTime(nanoseconds * 1e-9);
  }
  state.counters["s/bytecode"] = benchmark::Counter(executedBytecodes(kRounds, withCall),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  state.SetLabel(label);
}

void BM_JavaXintSpin(benchmark::State& state) { runJava(state, "-Xint", "spin", false); }
void BM_JavaXintSpinCall(benchmark::State& state) { runJava(state, "-Xint", "spinCall", true); }
void BM_JavaJitSpin(benchmark::State& state) { runJava(state, "", "spin", false); }
void BM_JavaJitSpinCall(benchmark::State& state) { runJava(state, "", "spinCall", true); }

} // namespace

BENCHMARK(BM_InterpreterSpin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_JavaXintSpin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InterpreterSpinCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_JavaXintSpinCall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_JavaJitSpin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_JavaJitSpinCall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
