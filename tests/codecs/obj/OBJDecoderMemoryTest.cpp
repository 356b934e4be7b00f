//===- tests/codecs/obj/OBJDecoderMemoryTest.cpp - Peak heap of a large OBJ ===//
//
// A file of many triangles made on the fly by a stream buffer (never on
// disk) is decoded by our decoder and by tinyobjloader; the peak of live
// heap bytes, counted by this executable's own operator new and delete,
// is compared. Its own process, no sanitizers (they replace the
// allocator).
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/OBJDecoder.h"

#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <malloc.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <istream>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

namespace {

std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

void* countedAllocation(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    throw std::bad_alloc();
  const size_t live = gLive += malloc_usable_size(block);
  size_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return block;
}

void countedRelease(void* block) {
  if (block == nullptr)
    return;
  gLive -= malloc_usable_size(block);
  std::free(block);
}

} // namespace

void* operator new(size_t size) {
  return countedAllocation(size);
}
void* operator new[](size_t size) {
  return countedAllocation(size);
}
void operator delete(void* block) noexcept {
  countedRelease(block);
}
void operator delete[](void* block) noexcept {
  countedRelease(block);
}
void operator delete(void* block, size_t) noexcept {
  countedRelease(block);
}
void operator delete[](void* block, size_t) noexcept {
  countedRelease(block);
}

namespace {

/// An OBJ text of a square grid of vertices and faces triangles over it,
/// in 16 groups, made a block of lines at a time as it is read. The block
/// is allocated before the measured reads begin; lines are formatted in
/// place, since the ten million lines cost as much to make with a string
/// each as the decoders take to read them.
class GeneratedObj : public std::streambuf {
public:
  explicit GeneratedObj(uint64_t faces) : mFaces(faces), mSide(1), mBlock(kBlockBytes) {
    while ((mSide - 1) * (mSide - 1) * 2 < faces)
      ++mSide;
  }

protected:
  int_type underflow() override {
    char* const begin = mBlock.data();
    char* const roomForOneMore = begin + mBlock.size() - kLongestLine;
    char* end = begin;
    while (end < roomForOneMore && appendLine(end)) {
    }
    if (end == begin)
      return traits_type::eof();
    setg(begin, begin, end);
    return traits_type::to_int_type(*begin);
  }

private:
  static constexpr size_t kBlockBytes = 1 << 16;
  // A face line with three 20-digit indices after a group line.
  static constexpr size_t kLongestLine = 128;

  static void put(char*& at, const char* text) {
    while (*text != 0)
      *at++ = *text++;
  }
  static void put(char*& at, uint64_t value) { at = std::to_chars(at, at + 20, value).ptr; }

  // Writes the next line at \p at and moves past it; false after the last.
  bool appendLine(char*& at) {
    const uint64_t vertices = mSide * mSide;
    if (mVertex < vertices) {
      put(at, "v ");
      put(at, mVertex % mSide);
      put(at, " 0 ");
      put(at, mVertex / mSide);
      put(at, "\n");
      ++mVertex;
      return true;
    }
    if (mFace >= mFaces)
      return false;
    if (mFace % (mFaces / 16 + 1) == 0) {
      put(at, "g part");
      put(at, mFace / (mFaces / 16 + 1));
      put(at, "\n");
    }
    const uint64_t cell = mFace / 2;
    const uint64_t x = cell % (mSide - 1), z = cell / (mSide - 1);
    const uint64_t a = z * mSide + x + 1, b = a + 1, c = a + mSide, d = c + 1;
    const uint64_t corners[2][3] = {{a, c, b}, {b, c, d}};
    put(at, "f");
    for (uint64_t corner : corners[mFace % 2]) {
      put(at, " ");
      put(at, corner);
    }
    put(at, "\n");
    ++mFace;
    return true;
  }

  uint64_t mFaces;
  uint64_t mSide;
  uint64_t mVertex = 0;
  uint64_t mFace = 0;
  std::vector<char> mBlock;
};

uint64_t faceCount() {
  const char* text = std::getenv("VRD_OBJ_MEMORY_FACES");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 10000000ull;
}

// The peak of live heap bytes above the start while \p read reads a
// generated file of \p faces triangles.
size_t peakHeapWhileReading(uint64_t faces, const std::function<void(std::istream&)>& read) {
  GeneratedObj source(faces);
  std::istream stream(&source);
  const size_t before = gLive.load();
  gPeak = before;
  read(stream);
  return gPeak.load() - before;
}

// Test a streamed file of ten million triangles (VRD_OBJ_MEMORY_FACES
// changes the count): it decodes to the face count, and the decoder's peak
// live heap stays within twice tinyobjloader's on the same stream.
TEST(OBJDecoderMemory, PeakHeapWithinTwiceTinyObjLoader) {
  const uint64_t faces = faceCount();
  const vrd::Object* runtime = vrd::init(nullptr, 0, vrd::LOG_ERROR, nullptr);
  ASSERT_NE(nullptr, runtime);

  uint64_t decoded = 0;
  const size_t ours = peakHeapWhileReading(faces, [&decoded](std::istream& stream) {
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    obj::OBJDecoder().decode(results, stream, nullptr, L"generated.obj", nullptr, warnings);
    for (const auto& mesh : std::dynamic_pointer_cast<vrdx::Geometry>(results.at(0))->getMeshes())
      decoded += mesh->getFaceCount();
  });
  EXPECT_EQ(faces, decoded);
  const size_t theirs = peakHeapWhileReading(faces, [](std::istream& stream) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    EXPECT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &stream, nullptr, false)) << err;
  });
  runtime->destroy();
  std::cout << "peak live heap for " << faces << " faces: ours " << ours << " bytes, tinyobjloader " << theirs
            << " bytes, ratio " << double(ours) / double(theirs) << "\n";
  EXPECT_LE(ours, 2 * theirs);
}

} // namespace
