//===- codecs/citygml/Identifiers.cpp - Identifiers the encoder makes up --===//
#include "codecs/citygml/Identifiers.h"

#include <boost/uuid/detail/random_provider.hpp>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace gml {

namespace {

// Guards the generator and the test source only; no other lock is taken
// while it is held.
std::mutex gIdMutex;
// The operating system's random source that Boost.Uuid's random generator
// draws from, made on first use: an exception from a static initialiser of
// a loaded library would end the host.
std::unique_ptr<boost::uuids::detail::random_provider> gGenerator;
// One system call per 64 draws instead of one per draw: a document of 10^6
// faces needs 2 * 10^6 identifiers of 16/6 draws each.
constexpr size_t BLOCK_BYTES = 1024;
std::array<uint8_t, BLOCK_BYTES> gBlock;
size_t gBlockUsed = BLOCK_BYTES;
IdByteSource gTestSource;
std::atomic<size_t> gConstructions{0};

void draw(std::array<uint8_t, 16>& bytes) {
  if (gTestSource) {
    gTestSource(bytes);
    return;
  }
  if (!gGenerator) {
    gGenerator = std::make_unique<boost::uuids::detail::random_provider>();
    gConstructions.fetch_add(1, std::memory_order_relaxed);
  }
  if (gBlockUsed == BLOCK_BYTES) {
    gGenerator->get_random_bytes(gBlock.data(), gBlock.size());
    gBlockUsed = 0;
  }
  std::memcpy(bytes.data(), gBlock.data() + gBlockUsed, bytes.size());
  // Bytes handed out once are never handed out again.
  std::memset(gBlock.data() + gBlockUsed, 0, bytes.size());
  gBlockUsed += bytes.size();
}

std::wstring format(const std::array<uint8_t, 16>& bytes) {
  static constexpr wchar_t HEX[] = L"0123456789abcdef";
  std::wstring text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += L'-';
    text += HEX[bytes[i] >> 4];
    text += HEX[bytes[i] & 0xF];
  }
  return text;
}

} // namespace

std::wstring generateId() {
  std::lock_guard<std::mutex> lock(gIdMutex);
  std::array<uint8_t, 16> bytes{};
  std::wstring id;
  while (id.empty() || !(id[0] >= L'a' && id[0] <= L'f')) {
    draw(bytes);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    id = format(bytes);
  }
  return id;
}

void setIdByteSourceForTesting(IdByteSource source) {
  std::lock_guard<std::mutex> lock(gIdMutex);
  gTestSource = std::move(source);
}

size_t idGeneratorConstructionCount() {
  return gConstructions.load(std::memory_order_relaxed);
}

} // namespace gml
