//===- tests/codecs/shapebuffer/ImportMemoryTest.cpp - Hostile counts and ranges stay small ===//
//
// Replaces the global operator new to watch the live heap, so it is an
// executable of its own. Buffers of about 1 KB that declare a billion points
// or parts, and a "shp" URI asking for 2 GB of a 1 KB buffer, are refused
// without the heap growing beyond a small multiple of the buffer.
//
//===----------------------------------------------------------------------===//
#include "codecs/shapebuffer/ShapeBufferAdaptor.h"
#include "codecs/shapebuffer/ShapeBufferDecoder.h"

#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <sstream>

namespace {
std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};
} // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr)
    throw std::bad_alloc();
  const size_t now = gLive += malloc_usable_size(p);
  size_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void operator delete(void* p) noexcept {
  if (p == nullptr)
    return;
  gLive -= malloc_usable_size(p);
  std::free(p);
}

void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}

namespace {

constexpr size_t BUFFER_SIZE = 1024;
// Room for the library's own bookkeeping (log records, URIs, the stream).
constexpr size_t ALLOWED_GROWTH = 64 * BUFFER_SIZE;

template <typename T> void put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A MultiPatch header declaring \p parts parts and \p points points,
// padded with zeros to 1 KB.
std::string hostileBuffer(int32_t parts, int32_t points) {
  std::string out;
  put<uint32_t>(out, 0x80000036u);
  for (int i = 0; i < 4; ++i)
    put<double>(out, 0.0);
  put(out, parts);
  put(out, points);
  out.resize(BUFFER_SIZE, '\0');
  return out;
}

// The heap's growth above its level at the start of \p run, and the status
// it threw (-1: none).
template <typename F> std::pair<size_t, int> peakGrowth(F run) {
  const size_t base = gLive.load();
  gPeak = base;
  int status = -1;
  try {
    run();
  } catch (const vrdx::StatusException& e) {
    status = e.getStatus();
  }
  return {gPeak.load() - base, status};
}

// Test declared counts of 2^30 in a 1 KB buffer: status 11, small heap.
TEST(ShapeBufferImportMemory, HugeCountsInSmallBuffers) {
  for (const auto& [parts, points] : {std::pair{1, 1 << 30}, std::pair{1 << 30, 3}, std::pair{1 << 28, 1 << 28}}) {
    SCOPED_TRACE(std::to_string(parts) + " parts, " + std::to_string(points) + " points");
    const std::string bytes = hostileBuffer(parts, points);
    const auto [growth, status] = peakGrowth([&] {
      std::istringstream stream(bytes);
      std::vector<std::shared_ptr<vrdx::Content>> results;
      std::wstring warnings;
      shapebuffer::ShapeBufferDecoder().decode(results, stream, nullptr, L"builtin:b.shapebuffer", nullptr, warnings);
    });
    EXPECT_EQ(11, status);
    EXPECT_LT(growth, ALLOWED_GROWTH);
  }
}

// Test a "shp" range of 2000000000 bytes in a 1 KB buffer in memory: the
// short read (11) comes before anything of that size is allocated.
TEST(ShapeBufferImportMemory, HugeRangeInSmallBuffer) {
  vrd::Status initStatus = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_FATAL, &initStatus);
  ASSERT_EQ(vrd::STATUS_OK, initStatus);
  static const std::string buffer(BUFFER_SIZE, 'x');
  const auto nested = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size(),
                                                      L".shapebuffer");
  const auto uri = vrdx::URIUtils::createCompositeURI(nested, L"shp", L"/16/2000000000/x.jpg", L"", L"");
  const auto [growth, status] = peakGrowth([&] { shapebuffer::ShapeBufferAdaptor().createStream(uri); });
  EXPECT_EQ(11, status);
  EXPECT_LT(growth, ALLOWED_GROWTH);
  handle->destroy();
}

} // namespace
