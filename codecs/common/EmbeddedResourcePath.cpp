//===- codecs/common/EmbeddedResourcePath.cpp - "/offset/size/name" resource paths ===//
#include "codecs/common/EmbeddedResourcePath.h"

#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <stdexcept>
#include <vector>

namespace common {

namespace {

// Turns a resource path into an offset and a size, or refuses it. The parser drops the first
// character, cuts the rest at slashes and converts the first two of exactly three pieces; every
// refusal ends here, in a log line and a throw.
[[noreturn]] void refusePath(const char* format, const std::wstring& path) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(format) % path;
  throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
}

// Empty pieces are kept, so n slashes give n + 1 pieces: "12/34/" yields "12", "34" and "", which
// still counts as three.
std::vector<std::wstring> splitAtSlashes(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find(L'/', start);
    // Without a further slash the count is npos - start, which substr clips to the rest of the
    // text.
    pieces.push_back(text.substr(start, slash - start));
    if (slash == std::wstring::npos)
      return pieces;
    start = slash + 1;
  }
}

} // namespace

EmbeddedResourceRange parseEmbeddedResourcePath(const std::wstring& path) {
  if (path.size() < 2)
    refusePath("Resource path is too short: %1%", path);
  const std::vector<std::wstring> pieces = splitAtSlashes(path.substr(1));
  if (pieces.size() != 3)
    refusePath("Resource path does not follow offset/size/name syntax: %1%", path);
  EmbeddedResourceRange range;
  try {
    range.offset = std::stoi(pieces[0]);
    range.size = std::stoi(pieces[1]);
  } catch (const std::logic_error&) {
    refusePath("Could not extract offset/size of embedded resource from %1%", path);
  }
  // A negative range would seek before the container or size a buffer from
  // a sign-widened count.
  if (range.offset < 0 || range.size < 0)
    refusePath("Could not extract offset/size of embedded resource from %1%", path);
  return range;
}

} // namespace common
