//===- codecs/unreal/ds/CallLog.cpp - What the layer was asked to do ------===//
#include "codecs/unreal/ds/CallLog.h"

#include <mutex>

namespace unreal::ds {

namespace {

struct Records {
  std::mutex mutex;
  std::vector<FacadeCall> calls;
  std::vector<std::string> errors;
};

// Made on first use, never in a static constructor; the plug-in's worker may
// record from its own thread while a caller reads.
Records& records() {
  static Records instance;
  return instance;
}

} // namespace

void recordCall(std::string function, std::string arguments) {
  Records& r = records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.calls.push_back({std::move(function), std::move(arguments), std::this_thread::get_id()});
}

std::vector<FacadeCall> recordedCalls() {
  Records& r = records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  return r.calls;
}

void clearRecordedCalls() {
  Records& r = records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.calls.clear();
}

void recordError(std::string text) {
  Records& r = records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.errors.push_back(std::move(text));
}

std::vector<std::string> recordedErrors() {
  Records& r = records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  return r.errors;
}

void clearRecordedErrors() {
  Records& r = records();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.errors.clear();
}

} // namespace unreal::ds
