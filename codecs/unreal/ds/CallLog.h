//===- codecs/unreal/ds/CallLog.h - What the layer was asked to do --------===//
//
// The layer records its process-level and exporting calls (which function,
// with which arguments, on which thread) and the reasons of the failures it
// answers with empty results, so that tests can check on which thread the
// plug-in ran what, and callers can tell why an export gave nothing.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_DS_CALLLOG_H
#define VRD_CODECS_UNREAL_DS_CALLLOG_H

#include <string>
#include <thread>
#include <vector>

namespace unreal::ds {

/// One recorded call.
struct FacadeCall {
  std::string function;  ///< such as "FDatasmithExporterManager::Initialize"
  std::string arguments; ///< UTF-8, the arguments joined by ", "
  std::thread::id thread;
};

/// Appends a call made on the calling thread. Thread-safe.
void recordCall(std::string function, std::string arguments = {});
/// A copy of the calls recorded so far, oldest first. Thread-safe.
std::vector<FacadeCall> recordedCalls();
/// Forgets the recorded calls. Thread-safe.
void clearRecordedCalls();

/// Appends the reason of a failure (UTF-8). Thread-safe.
void recordError(std::string text);
/// A copy of the recorded failures, oldest first. Thread-safe.
std::vector<std::string> recordedErrors();
/// Forgets the recorded failures. Thread-safe.
void clearRecordedErrors();

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_CALLLOG_H
