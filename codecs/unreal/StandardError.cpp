//===- codecs/unreal/StandardError.cpp - The plug-in's lines on stderr ----===//
#include "codecs/unreal/StandardError.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace unreal {

void writeStandardErrorLine(std::string_view line) noexcept {
  try {
    std::string text(line);
    text += '\n';
    const char* data = text.data();
    std::size_t left = text.size();
    // One write normally; the loop only finishes a write a signal cut short.
    while (left > 0) {
      const ssize_t written = ::write(STDERR_FILENO, data, left);
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        return;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  } catch (...) {
    // Out of memory for the line: nothing can be written.
  }
}

} // namespace unreal
