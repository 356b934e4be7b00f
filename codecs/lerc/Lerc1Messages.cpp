//===- codecs/lerc/Lerc1Messages.cpp - Lines the LERC1 writer prints ------===//
#include "codecs/lerc/Lerc1Messages.h"

#include <mutex>
#include <string>

#include <unistd.h>

namespace LercNS {

static std::mutex& lineMutex() {
  static std::mutex m;
  return m;
}

static Lerc1LineWriter& currentLineWriter() {
  static Lerc1LineWriter w;
  return w;
}

void writeLerc1Line(std::string_view line) noexcept {
  try {
    std::lock_guard<std::mutex> lock(lineMutex());
    if (currentLineWriter()) {
      currentLineWriter()(line);
      return;
    }
    std::string text(line);
    text += '\n';
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(STDOUT_FILENO, p, left);
      if (n <= 0)
        return; // nothing sensible to do when stdout is gone
      p += n;
      left -= static_cast<size_t>(n);
    }
  } catch (...) {
    // a diagnostic line must never end the caller's work
  }
}

Lerc1LineWriter setLerc1LineWriter(Lerc1LineWriter writer) {
  std::lock_guard<std::mutex> lock(lineMutex());
  Lerc1LineWriter previous = std::move(currentLineWriter());
  currentLineWriter() = std::move(writer);
  return previous;
}

} // namespace LercNS
