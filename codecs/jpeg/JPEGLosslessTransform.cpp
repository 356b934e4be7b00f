//===- codecs/jpeg/JPEGLosslessTransform.cpp - Flips without recompression ===//
//
// The library's lossless transformation support is not exported by the
// packaged libjpeg-turbo, so the transform runs through TurboJPEG, which
// reads the coefficients, copies all markers and refuses imperfect
// transforms the same way. Forcing the JFIF header is then a rewrite of the
// few marker segments at the start of the result.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGLosslessTransform.h"

#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace jpeg {

namespace {

constexpr uint8_t MARKER = 0xFF;
constexpr uint8_t SOI = 0xD8;
constexpr uint8_t APP0 = 0xE0;
constexpr uint8_t APP1 = 0xE1;
constexpr uint8_t APP15 = 0xEF;
constexpr uint8_t COM = 0xFE;

// What the library writes as its JFIF header when nothing is copied from a
// source: version 1.01, density unit 0, density 1 x 1, no thumbnail.
constexpr uint8_t JFIF_SEGMENT[] = {MARKER, APP0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                                    0x01,   0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

void releaseTurboJPEG(void* bytes) {
  tjFree(static_cast<unsigned char*>(bytes));
}

bool isHeaderMarker(uint8_t code) {
  return (code >= APP0 && code <= APP15) || code == COM;
}

struct Segment {
  size_t offset;
  size_t length;
  uint8_t code;
};

/// The application and comment segments right after SOI, in order.
std::vector<Segment> leadingSegments(const uint8_t* data, size_t size) {
  std::vector<Segment> segments;
  size_t at = 2;
  while (at + 4 <= size && data[at] == MARKER && isHeaderMarker(data[at + 1])) {
    const size_t length = 2 + ((static_cast<size_t>(data[at + 2]) << 8) | data[at + 3]);
    if (length < 4 || at + length > size)
      break;
    segments.push_back({at, length, data[at + 1]});
    at += length;
  }
  return segments;
}

} // namespace

std::vector<uint8_t> forceJFIFHeader(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 2 || data[0] != MARKER || data[1] != SOI)
    return {};
  const std::vector<Segment> segments = leadingSegments(data, size);
  const Segment* removed = nullptr;
  for (const Segment& segment : segments)
    if (segment.code == APP1) {
      removed = &segment;
      break;
    }
  // The segments are contiguous from SOI on, so the first one left leads.
  const Segment* first = nullptr;
  for (const Segment& segment : segments)
    if (&segment != removed) {
      first = &segment;
      break;
    }
  const bool app0Leads = first != nullptr && first->code == APP0;

  std::vector<uint8_t> result;
  result.reserve(size + sizeof(JFIF_SEGMENT));
  result.insert(result.end(), data, data + 2);
  if (!app0Leads)
    result.insert(result.end(), std::begin(JFIF_SEGMENT), std::end(JFIF_SEGMENT));
  if (removed == nullptr) {
    result.insert(result.end(), data + 2, data + size);
  } else {
    result.insert(result.end(), data + 2, data + removed->offset);
    result.insert(result.end(), data + removed->offset + removed->length, data + size);
  }
  return result;
}

util::FreeingSizedData transformJPEGLossless(const uint8_t* data, size_t size, int transform, bool forceJFIF) {
  if (data == nullptr || size == 0 || transform < TRANSFORM_NONE || transform > TRANSFORM_ROTATE_270 ||
      size > std::numeric_limits<unsigned long>::max())
    return {};
  tjhandle handle = tjInitTransform();
  if (handle == nullptr)
    return {};
  tjtransform options;
  std::memset(&options, 0, sizeof(options));
  options.op = transform; // our codes are TurboJPEG's operation codes
  options.options = TJXOPT_PERFECT;
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  const int status = tjTransform(handle, data, static_cast<unsigned long>(size), 1, &output, &outputSize, &options, 0);
  tjDestroy(handle);
  util::FreeingSizedData result(output, 0, &releaseTurboJPEG);
  if (status != 0 || output == nullptr || outputSize == 0 || outputSize > std::numeric_limits<uint32_t>::max())
    return {};
  result.size = static_cast<uint32_t>(outputSize);
  if (!forceJFIF)
    return result;

  const std::vector<uint8_t> rewritten = forceJFIFHeader(result.data, result.size);
  if (rewritten.empty() || rewritten.size() > std::numeric_limits<uint32_t>::max())
    return {};
  auto* bytes = static_cast<uint8_t*>(std::malloc(rewritten.size()));
  if (bytes == nullptr)
    return {};
  std::memcpy(bytes, rewritten.data(), rewritten.size());
  return util::FreeingSizedData(bytes, static_cast<uint32_t>(rewritten.size()), &std::free);
}

} // namespace jpeg
