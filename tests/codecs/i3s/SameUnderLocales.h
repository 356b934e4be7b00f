//===- tests/codecs/i3s/SameUnderLocales.h - Bytes independent of the locale
#ifndef VRD_TESTS_CODECS_I3S_SAMEUNDERLOCALES_H
#define VRD_TESTS_CODECS_I3S_SAMEUNDERLOCALES_H

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace i3stest {

/// Expects \p render to answer the same bytes under a global locale with
/// digit grouping and under de_DE as under the classic one.
inline void expectSameUnderLocales(const std::function<std::string()>& render) {
  const std::string classic = render();
  {
    const vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    EXPECT_EQ(classic, render());
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(classic, render());
}

} // namespace i3stest

#endif // VRD_TESTS_CODECS_I3S_SAMEUNDERLOCALES_H
