//===- support/TestLocales.h - Foreign global locales for number tests ----===//
//
// Number text must not follow the global locale. Tests install either a
// grouping numpunct facet or the German locale generated into the build tree
// (scripts/make-test-locales.sh, found through LOCPATH), and restore the
// previous global locale when the guard goes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_TESTLOCALES_H
#define VRD_TESTS_SUPPORT_TESTLOCALES_H

#include <cstdlib>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>

namespace vrdtest {

/// "," as decimal point, "." between groups of three digits.
class GroupingNumpunct : public std::numpunct<char> {
protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

/// The classic locale with GroupingNumpunct for char.
inline std::locale makeGroupingLocale() {
  return std::locale(std::locale::classic(), new GroupingNumpunct);
}

/// A named locale, or nothing when the system cannot load it.
inline std::optional<std::locale> loadNamedLocale(const char* name) {
  try {
    return std::locale(name);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

/// True when CI=true: missing oracles and locales fail instead of skipping.
inline bool isCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

/// Installs a global locale (also the C library's, when it has a name) and
/// restores the previous one on destruction.
class ScopedGlobalLocale {
public:
  explicit ScopedGlobalLocale(const std::locale& locale) : mPrevious(std::locale::global(locale)) {}
  ~ScopedGlobalLocale() { std::locale::global(mPrevious); }
  ScopedGlobalLocale(const ScopedGlobalLocale&) = delete;
  ScopedGlobalLocale& operator=(const ScopedGlobalLocale&) = delete;

private:
  std::locale mPrevious;
};

} // namespace vrdtest

/// In a test body: loads the locale `name` into the std::optional<std::locale>
/// `var`; when it is missing, fails under CI and skips otherwise.
#define VRD_LOAD_TEST_LOCALE(var, name)                                                                                \
  const std::optional<std::locale> var = vrdtest::loadNamedLocale(name);                                               \
  if (!var) {                                                                                                          \
    const char* locpath_ = std::getenv("LOCPATH");                                                                     \
    const std::string why_ = std::string("locale ") + (name) +                                                         \
                             " not found (LOCPATH=" + (locpath_ ? locpath_ : "unset") +                                \
                             "); run scripts/make-test-locales.sh build/locale and set LOCPATH";                       \
    if (vrdtest::isCI())                                                                                               \
      FAIL() << why_;                                                                                                  \
    GTEST_SKIP() << why_;                                                                                              \
  }

#endif // VRD_TESTS_SUPPORT_TESTLOCALES_H
