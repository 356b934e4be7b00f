//===- codecs/lerc/RLE.cpp - Run-length coding of LERC mask bytes ---------===//
#include "codecs/lerc/RLE.h"

#include "codecs/lerc/LercBytes.h"

#include <cstring>
#include <new>

namespace LercNS {

namespace {

// Codes bytes as segments of a signed 16-bit count with its payload, and expands them again. One
// scanner drives either a counting or a writing sink, so compress() can allocate exactly what a
// first pass counted and fill it in a second. The two readers walk the counts, checking each
// against the bytes left before moving on, until the end marker.
constexpr int kMaxCount = 32767;
// Runs are capped at 32767, so no run count can equal this value.
constexpr int16_t kEndMarker = -32768;

// Counting and writing take the same decisions; only the sink differs.
struct CountSink {
  size_t numBytes = 0;
  void literal(const Byte*, int n) { numBytes += 2 + static_cast<size_t>(n); }
  void run(int, Byte) { numBytes += 3; }
  void end() { numBytes += 2; }
};

struct WriteSink {
  Byte* ptr;
  void literal(const Byte* bytes, int n) {
    writeValue<int16_t>(ptr, static_cast<int16_t>(n));
    std::memcpy(ptr, bytes, n);
    ptr += n;
  }
  void run(int n, Byte value) {
    writeValue<int16_t>(ptr, static_cast<int16_t>(-n));
    *ptr++ = value;
  }
  void end() { writeValue<int16_t>(ptr, kEndMarker); }
};

// Needs n of at least 1. While a run is open, r counts equal neighbour pairs, so the run holds r +
// 1 bytes. With minNumEven 5, the bytes 7 7 7 7 7 7 9 give a run of 6, a literal of 1 and the
// marker: 3 + 3 + 2 = 8 bytes.
template <typename Sink> void runLengthCode(const Byte* a, size_t n, size_t minNumEven, Sink& sink) {
  bool inRun = false;
  size_t litStart = 0;
  int litLen = 0;
  int r = 0;
  auto appendLiteral = [&](size_t i) {
    if (litLen == 0)
      litStart = i;
    ++litLen;
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    if (a[i] != a[i + 1]) {
      if (!inRun) {
        appendLiteral(i);
      } else {
        sink.run(r + 1, a[i]);
        inRun = false;
        litLen = 0;
      }
    } else if (inRun) {
      ++r;
    } else {
      // Besides the equal bytes, one more byte must follow them. Five equal bytes at the very end
      // of the input therefore stay literal.
      bool startRun = i + minNumEven < n;
      for (size_t k = 1; startRun && k < minNumEven; ++k)
        startRun = a[i + k] == a[i];
      if (startRun) {
        // Pending literals go out first, or the segments would expand in the wrong order.
        if (litLen > 0)
          sink.literal(a + litStart, litLen);
        litLen = 0;
        inRun = true;
        r = 1;
      } else {
        appendLiteral(i);
      }
    }
    if (!inRun && litLen == kMaxCount) {
      sink.literal(a + litStart, litLen);
      litLen = 0;
    }
    // The 32767 bytes written end at i. Byte i + 1 is still owed, and r = 0 in a run that stays
    // open stands for just that one byte.
    if (inRun && r == kMaxCount) {
      sink.run(kMaxCount, a[i]);
      r = 0;
    }
  }
  // The loop stops one short of the end because it compares neighbours, so the last byte is added
  // here.
  if (!inRun) {
    appendLiteral(n - 1);
    sink.literal(a + litStart, litLen);
  } else {
    sink.run(r + 1, a[n - 1]);
  }
  sink.end();
}

} // namespace

RLE::~RLE() = default;

size_t RLE::computeNumBytes(const Byte* arr, size_t numBytes) const {
  if (arr == nullptr || numBytes == 0)
    return 0;
  CountSink sink;
  runLengthCode(arr, numBytes, static_cast<size_t>(mMinNumEven), sink);
  return sink.numBytes;
}

bool RLE::compress(const Byte* arr, size_t numBytes, std::unique_ptr<Byte[]>& stream, size_t& streamLength) const {
  if (arr == nullptr || numBytes == 0)
    return false;
  streamLength = computeNumBytes(arr, numBytes);
  stream.reset(new (std::nothrow) Byte[streamLength]);
  if (!stream)
    return false;
  WriteSink sink{stream.get()};
  runLengthCode(arr, numBytes, static_cast<size_t>(mMinNumEven), sink);
  return true;
}

bool RLE::decompress(const Byte* stream, size_t streamLength, Byte* out, size_t outLength) const {
  if (stream == nullptr || out == nullptr)
    return false;
  size_t produced = 0;
  for (;;) {
    int16_t count = 0;
    if (!readValue(stream, streamLength, count))
      return false;
    // Tested before the sign, since the marker is negative and would otherwise pass for a run of
    // 32768. Bytes after the marker are ignored.
    if (count == kEndMarker)
      return produced == outLength;
    if (count > 0) {
      const size_t n = static_cast<size_t>(count);
      // produced never exceeds outLength, so the subtraction cannot wrap.
      if (n > streamLength || n > outLength - produced)
        return false;
      std::memcpy(out + produced, stream, n);
      stream += n;
      streamLength -= n;
      produced += n;
    } else if (count < 0) {
      const size_t n = static_cast<size_t>(-count);
      if (streamLength < 1 || n > outLength - produced)
        return false;
      std::memset(out + produced, *stream, n);
      ++stream;
      --streamLength;
      produced += n;
    } else {
      return false; // a count of 0 is no segment any writer makes
    }
  }
}

bool RLE::expandedLength(const Byte* stream, size_t streamLength, size_t& length) {
  if (stream == nullptr)
    return false;
  length = 0;
  for (;;) {
    int16_t count = 0;
    if (!readValue(stream, streamLength, count))
      return false;
    if (count == kEndMarker)
      return true;
    if (count == 0)
      return false;
    // A literal segment carries its bytes, a run one byte.
    const size_t stored = count > 0 ? static_cast<size_t>(count) : 1;
    // Only the stored bytes are skipped: a run of 100 advances by 1 but adds 100 to length. On
    // failure, length keeps the sum so far.
    if (stored > streamLength)
      return false;
    stream += stored;
    streamLength -= stored;
    length += count > 0 ? static_cast<size_t>(count) : static_cast<size_t>(-count);
  }
}

} // namespace LercNS
