//===- tests/core/rules/ClassInfoAllocationTest.cpp - Huge lengths --------===//
//
// Replaces the global operator new, so it is an executable of its own.
//
//===----------------------------------------------------------------------===//
#include "core/rules/ClassInfo.h"

#include "ClassFileBytes.h"

#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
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

using testsrb::Bytes;

namespace {

// Peak of live heap bytes above the level at the start, while \p bytes is read.
size_t peakWhileReading(const std::string& bytes, bool& failedAsMalformed) {
  std::istringstream in(bytes);
  const size_t base = gLive.load();
  gPeak = base;
  failedAsMalformed = false;
  try {
    ClassInfo ci(in);
  } catch (const vrdx::StatusException& e) {
    failedAsMalformed = e.getStatus() == vrd::STATUS_SRB_ERROR;
  } catch (...) {
  }
  return gPeak.load() - base;
}

// Test that lengths declared far beyond a short file fail as malformed without allocating for them.
TEST(ClassInfoAllocation, HugeDeclaredLengthsAllocateLittle) {
  Bytes unicode;
  unicode.u1(2).u4(0x7FFFFFF0).raw(std::string(80, 'u'));
  Bytes names;
  names.utf8("x").utf8("Code");
  Bytes unknownAttr;
  unknownAttr.u2(0).u2(0).u2(1).u2(1).u4(0x7FFFFFF0).raw(std::string(80, 'a'));
  Bytes codeAttr;
  codeAttr.u2(0).u2(0).u2(1).u2(2).u4(100).u2(1).u2(1).u4(0x7FFFFFF0).raw(std::string(70, 'c'));
  const std::string files[] = {
      testsrb::classFile(2, unicode, 1),
      testsrb::classFile(3, names, 1, unknownAttr.data),
      testsrb::classFile(3, names, 1, codeAttr.data),
  };
  for (const std::string& f : files) {
    ASSERT_LT(f.size(), 140u);
    bool malformed = false;
    const size_t peak = peakWhileReading(f, malformed);
    EXPECT_TRUE(malformed);
    // the model's own objects plus the bytes that really arrived
    EXPECT_LT(peak, 8 * f.size()) << "file of " << f.size() << " bytes";
  }
}

} // namespace
