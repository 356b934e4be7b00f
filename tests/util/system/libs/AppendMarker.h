//===- tests/util/system/libs/AppendMarker.h - Proof that code ran --------===//
#ifndef VRD_TESTS_UTIL_SYSTEM_LIBS_APPENDMARKER_H
#define VRD_TESTS_UTIL_SYSTEM_LIBS_APPENDMARKER_H

#include <cstdio>
#include <cstdlib>

#define TEST_EXPORT __attribute__((visibility("default")))

/// Appends \p line and a line break to the file named by VRD_TEST_MARKER_FILE.
inline void appendMarker(const char* line) {
  const char* path = std::getenv("VRD_TEST_MARKER_FILE");
  if (path == nullptr)
    return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line);
    std::fclose(file);
  }
}

#endif // VRD_TESTS_UTIL_SYSTEM_LIBS_APPENDMARKER_H
