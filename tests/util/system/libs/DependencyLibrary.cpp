//===- tests/util/system/libs/DependencyLibrary.cpp - A dependency --------===//
//
// Appends "dependency" to the file named by VRD_TEST_MARKER_FILE when loaded.
//
//===----------------------------------------------------------------------===//
#include "AppendMarker.h"

namespace {
struct DependencyMarkerWriter {
  DependencyMarkerWriter() { appendMarker("dependency"); }
};
DependencyMarkerWriter writer;
} // namespace

extern "C" TEST_EXPORT int vrdTestDependencyValue() {
  return 5;
}
