//===- util/Version.h - A (major, minor) version pair ---------------------===//
#ifndef UTIL_VERSION_H
#define UTIL_VERSION_H

#include <cstdint>

namespace util {

/// A version as a (major, minor) pair, such as the rule compiler version that
/// a compiled rule file records. Ordered by major, then minor.
struct Version {
  uint32_t major = 0;
  uint32_t minor = 0;

  friend bool operator==(const Version& a, const Version& b) { return a.major == b.major && a.minor == b.minor; }
  friend bool operator!=(const Version& a, const Version& b) { return !(a == b); }
  friend bool operator<(const Version& a, const Version& b) {
    return a.major < b.major || (a.major == b.major && a.minor < b.minor);
  }
};

} // namespace util

#endif // UTIL_VERSION_H
