//===- core/massing/FormattedNumber.h - One number in a message -----------===//
#ifndef VRD_CORE_MASSING_FORMATTEDNUMBER_H
#define VRD_CORE_MASSING_FORMATTEDNUMBER_H

#include <cstdio>
#include <string>

namespace massing {

/// \p pattern with its one printf conversion filled by \p value, widened
/// (the patterns are ASCII): the massing rows' messages print numbers as the
/// rule language's own messages do.
inline std::wstring formattedNumber(const char* pattern, double value) {
  char text[512];
  std::snprintf(text, sizeof text, pattern, value);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace massing

#endif // VRD_CORE_MASSING_FORMATTEDNUMBER_H
