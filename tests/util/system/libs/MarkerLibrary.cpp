//===- tests/util/system/libs/MarkerLibrary.cpp - Shows when its code runs ===//
//
// Its static constructor appends "marker" to the file named by
// VRD_TEST_MARKER_FILE, so a test sees whether opening it ran any code. Its
// exports cover each kind of symbol a probe must tell apart.
//
//===----------------------------------------------------------------------===//
#include "AppendMarker.h"

namespace {
struct MarkerWriter {
  MarkerWriter() { appendMarker("marker"); }
};
MarkerWriter writer;
} // namespace

extern "C" {
TEST_EXPORT int vrdTestAnswer() {
  return 42;
}
TEST_EXPORT __attribute__((weak)) int vrdTestWeak() {
  return 7;
}
__attribute__((visibility("protected"))) int vrdTestProtected() {
  return 1;
}
int vrdTestHidden() {
  return 2;
}
TEST_EXPORT int vrdTestData = 3;
}
