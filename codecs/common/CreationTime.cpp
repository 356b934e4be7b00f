//===- codecs/common/CreationTime.cpp - The time encoders write as created ===//
#include "codecs/common/CreationTime.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace common {

// Takes the creation time from the environment when the variable is entirely a non-negative
// decimal number, else from the clock.
std::time_t creationTime() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    int64_t seconds = 0;
    const char* end = epoch + std::char_traits<char>::length(epoch);
    const auto result = std::from_chars(epoch, end, seconds);
    // from_chars skips no blanks and takes no plus sign, so "+5" and "5s" fall through.
    if (result.ec == std::errc() && result.ptr == end && seconds >= 0)
      return static_cast<std::time_t>(seconds);
  }
  return std::time(nullptr);
}

} // namespace common
