#include "codecs/common/StreamReading.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <streambuf>

namespace common {

namespace {

// A first reservation larger than this waits for the bytes to arrive.
constexpr uint64_t MAX_FIRST_RESERVATION = uint64_t(64) << 20;
constexpr size_t MIN_CHUNK = 64 * 1024;

// The bytes left from the current position as the stream reports them, or 0
// when it cannot say. The position is restored.
uint64_t reportedRemaining(std::istream& stream) {
  const std::streampos start = stream.tellg();
  if (start == std::streampos(-1)) {
    stream.clear();
    return 0;
  }
  stream.seekg(0, std::ios::end);
  const std::streampos end = stream.tellg();
  stream.clear();
  stream.seekg(start);
  stream.clear();
  if (end == std::streampos(-1) || end < start)
    return 0;
  return static_cast<uint64_t>(end - start);
}

} // namespace

// Reads the protected get-area pointers of any stream buffer: a member
// pointer formed through a derived class names the base's member.
struct GetArea : std::streambuf {
  static const char* next(std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
  static const char* end(std::streambuf& buffer) { return (buffer.*&GetArea::egptr)(); }
};

std::vector<uint8_t> readWholeStream(std::istream& stream) {
  std::vector<uint8_t> bytes;
  const uint64_t claimed = reportedRemaining(stream);
  // Reserved, never zero-filled: the bytes arrive through a small chunk that
  // stays in cache. One byte beyond the claim, so a stream that holds what it
  // says ends without growing.
  bytes.reserve(static_cast<size_t>(std::min(claimed, MAX_FIRST_RESERVATION) + 1));
  std::unique_ptr<char[]> chunk(new char[MIN_CHUNK]);
  for (;;) {
    stream.read(chunk.get(), static_cast<std::streamsize>(MIN_CHUNK));
    const auto got = static_cast<size_t>(stream.gcount());
    bytes.insert(bytes.end(), chunk.get(), chunk.get() + got);
    if (!stream)
      break;
  }
  return bytes;
}

StreamBytes viewBufferedStream(std::istream& stream) {
  std::streambuf* buffer = stream.rdbuf();
  if (buffer == nullptr || !stream.good())
    return {};
  const uint64_t remaining = reportedRemaining(stream);
  const char* next = GetArea::next(*buffer);
  const char* end = GetArea::end(*buffer);
  if (remaining == 0 || next == nullptr || end < next || static_cast<uint64_t>(end - next) != remaining)
    return {};
  return {reinterpret_cast<const uint8_t*>(next), static_cast<size_t>(remaining)};
}

} // namespace common
