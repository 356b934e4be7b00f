//===- tests/codecs/unreal/ThreadCount.h - Threads of this process --------===//
#ifndef VRD_TESTS_CODECS_UNREAL_THREADCOUNT_H
#define VRD_TESTS_CODECS_UNREAL_THREADCOUNT_H

#include <cstddef>
#include <filesystem>

namespace vrdtest {

/// The number of threads the process has now (/proc/self/task).
inline std::size_t threadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_UNREAL_THREADCOUNT_H
