//===- core/materials/PlenwickShader.cpp - The built-in material shader ---===//
#include "core/materials/PlenwickShader.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFwd.h"

#include <atomic>

namespace vrd {

namespace {

std::atomic<size_t> gDefineCalls{0};

} // namespace

void definePlenwickShader() {
  ++gDefineCalls;
  vrdx::LogFwd<1, LOG_WARNING, vrdx::LogFormatter>("definePlenwickShader: not implemented");
}

size_t getDefinePlenwickShaderCallCount() {
  return gDefineCalls.load();
}

} // namespace vrd
