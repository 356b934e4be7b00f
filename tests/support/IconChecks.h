//===- support/IconChecks.h - Plug-in icons read by an independent decoder ===//
#ifndef VRD_TESTS_SUPPORT_ICONCHECKS_H
#define VRD_TESTS_SUPPORT_ICONCHECKS_H

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

namespace vrdtest {

/// PIL decodes the base64 text \p icon as a 64 x 64 PNG image. Without PIL
/// the check is skipped, except in CI, where that is a failure.
inline void expectPngIcon64(const char* icon) {
  if (!hasPythonModule("PIL")) {
    if (isCI())
      ADD_FAILURE() << "python module PIL is missing (Debian package python3-pil)";
    return;
  }
  EXPECT_EQ("PNG 64 64\n", runPython("import base64, io, sys\nfrom PIL import Image\n"
                                     "im = Image.open(io.BytesIO(base64.b64decode(sys.stdin.read())))\n"
                                     "print(im.format, *im.size)\n",
                                     icon));
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_ICONCHECKS_H
