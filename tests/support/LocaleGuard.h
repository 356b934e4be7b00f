//===- tests/support/LocaleGuard.h - Foreign global locales for tests -----===//
#ifndef VRD_TESTS_SUPPORT_LOCALEGUARD_H
#define VRD_TESTS_SUPPORT_LOCALEGUARD_H

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>

namespace testsupport {

/// Decimal comma and grouping by three, as a German host would set.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};
struct WideCommaNumpunct : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  std::string do_grouping() const override { return "\3"; }
};

/// Sets a global C++ locale (and, for named locales, the C locale) for its
/// lifetime and restores both afterwards.
class GlobalLocaleGuard {
public:
  explicit GlobalLocaleGuard(const std::locale& loc)
      : mPrevious(std::locale::global(loc)), mPreviousC(std::setlocale(LC_ALL, nullptr)) {}
  ~GlobalLocaleGuard() {
    std::locale::global(mPrevious);
    std::setlocale(LC_ALL, mPreviousC.c_str());
  }
  GlobalLocaleGuard(const GlobalLocaleGuard&) = delete;
  GlobalLocaleGuard& operator=(const GlobalLocaleGuard&) = delete;

private:
  std::locale mPrevious;
  std::string mPreviousC;
};

/// The classic locale with a decimal comma for char and wchar_t streams.
inline std::locale commaLocale() {
  return std::locale(std::locale(std::locale::classic(), new CommaNumpunct), new WideCommaNumpunct);
}

/// de_DE.UTF-8 (generated into the build tree, found through LOCPATH), or
/// none when it is not available.
inline std::optional<std::locale> germanLocale() {
  try {
    return std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

/// Whether a missing oracle must fail the test rather than skip it.
inline bool onCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

} // namespace testsupport

#endif // VRD_TESTS_SUPPORT_LOCALEGUARD_H
