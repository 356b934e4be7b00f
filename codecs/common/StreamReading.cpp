#include "codecs/common/StreamReading.h"

#include <algorithm>
#include <istream>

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

std::vector<uint8_t> readWholeStream(std::istream& stream) {
  std::vector<uint8_t> bytes;
  const uint64_t claimed = reportedRemaining(stream);
  // One byte beyond the claim, so a stream that holds what it says ends in
  // one read and the end is seen without growing.
  bytes.resize(static_cast<size_t>(std::min(claimed, MAX_FIRST_RESERVATION) + 1));
  size_t used = 0;
  for (;;) {
    if (used == bytes.size())
      bytes.resize(std::max(bytes.size() * 2, MIN_CHUNK));
    stream.read(reinterpret_cast<char*>(bytes.data() + used), static_cast<std::streamsize>(bytes.size() - used));
    const std::streamsize got = stream.gcount();
    used += static_cast<size_t>(got);
    if (!stream)
      break;
  }
  bytes.resize(used);
  return bytes;
}

} // namespace common
