//===- util/console/StandardError.cpp - Lines the system writes to stderr -===//
#include "util/console/StandardError.h"

#include <mutex>
#include <string>

#include <unistd.h>

namespace util {

static std::mutex& writerMutex() {
  static std::mutex m;
  return m;
}

static StandardErrorWriter& currentWriter() {
  static StandardErrorWriter w;
  return w;
}

void writeStandardErrorLine(std::string_view line) noexcept {
  try {
    std::lock_guard<std::mutex> lock(writerMutex());
    if (currentWriter()) {
      currentWriter()(line);
      return;
    }
    std::string text(line);
    text += '\n';
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      ssize_t n = ::write(STDERR_FILENO, p, left);
      if (n <= 0)
        return; // nothing sensible to do when stderr is gone
      p += n;
      left -= static_cast<size_t>(n);
    }
  } catch (...) {
    // a diagnostic line must never end the caller's work
  }
}

StandardErrorWriter setStandardErrorWriter(StandardErrorWriter writer) {
  std::lock_guard<std::mutex> lock(writerMutex());
  StandardErrorWriter previous = std::move(currentWriter());
  currentWriter() = std::move(writer);
  return previous;
}

} // namespace util
