//===- codecs/shapebuffer/TextureEncoderCache.cpp - Encoded textures, encoded once ===//
#include "codecs/shapebuffer/TextureEncoderCache.h"

#include "codecs/common/TextureExport.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <cstring>
#include <exception>

namespace shapebuffer {

const std::wstring& jpgaEncoderId() {
  return common::textureEncoderIds::jpga();
}

TextureSource::~TextureSource() = default;

TextureEncoderCache::TextureEncoderCache() = default;
TextureEncoderCache::~TextureEncoderCache() = default;

// A lookup also counts as a use. The splice relinks the node without copying it, so the iterators
// held in mIndex stay valid. The pointer refers to the slot itself, and a later insert may
// overwrite that slot.
const EncodedTexture* TextureEncoderCache::find(const std::wstring& key) {
  const auto found = mIndex.find(key);
  if (found == mIndex.end())
    return nullptr;
  mRecency.splice(mRecency.begin(), mRecency, found->second);
  return &found->second->entry;
}

const EncodedTexture& TextureEncoderCache::insert(const std::wstring& key, EncodedTexture entry) {
  const auto found = mIndex.find(key);
  // A known key keeps its slot and its index entry; only the content changes, so a full cache
  // evicts nothing here.
  if (found != mIndex.end()) {
    mRecency.splice(mRecency.begin(), mRecency, found->second);
    found->second->entry = std::move(entry);
    return found->second->entry;
  }
  if (mIndex.size() < CAPACITY) {
    mRecency.push_front(Slot{key, std::move(entry)});
  } else {
    // The least recently used slot takes the new key; its bytes live on in
    // whoever still shares them.
    const auto last = std::prev(mRecency.end());
    // The index entry has to go while the slot still holds its old key; once the key is
    // overwritten below, the old entry could no longer be found through it.
    mIndex.erase(last->key);
    mRecency.splice(mRecency.begin(), mRecency, last);
    mRecency.front().key = key;
    mRecency.front().entry = std::move(entry);
  }
  // In both cases above the new slot is at the front, so begin() is the iterator to index. The key
  // is absent at this point, which lets emplace succeed.
  mIndex.emplace(key, mRecency.begin());
  return mRecency.front().entry;
}

namespace {

using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

void check(vrd::Status status, const char* what) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, what);
}

// Copies exactly 16 bytes, so the blind data must hold at least that many. The digest stays zero
// when the texture has none or the query throws.
std::array<uint8_t, 16> digestOf(const vrdx::Texture& texture) {
  std::array<uint8_t, 16> digest{};
  try {
    if (const void* bytes = texture.getBlindData(L"/core/MD5Hash"))
      std::memcpy(digest.data(), bytes, digest.size());
  } catch (const std::exception&) {
    // A texture without a digest is told apart by its URI alone.
  }
  return digest;
}

MapPtr validateDependentOptions(const vrd::AttributeMap* options) {
  const std::string id = util::toUTF8FromUTF16(jpgaEncoderId());
  vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> info;
  // An exception from the manager is swallowed so that it ends in the same error as a null result,
  // one that names the encoder.
  try {
    info = vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo>(
        vrdx::ExtensionManager::instance().createEncoderInfo(jpgaEncoderId()));
  } catch (const vrdx::StatusException&) {
  }
  if (!info)
    throw vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND,
                                "Could not create EncoderInfo for dependent encoder " + id);

  // Starts as OK because only the copying branch below sets it; with null options the check that
  // follows must pass.
  vrd::Status status = vrd::STATUS_OK;
  // Works on a copy, so the two settings forced below do not reach the caller's options.
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(
      options != nullptr ? vrd::AttributeMapBuilder::createFromAttributeMap(options, &status)
                         : vrd::AttributeMapBuilder::create());
  check(status, "cannot copy the shape-buffer options");
  check(builder->setBool(L"textureFlipH", false), "cannot set textureFlipH");
  check(builder->setBool(L"forceJFIFHeaders", true), "cannot set forceJFIFHeaders");
  const MapPtr given(builder->createAttributeMap(&status));
  check(status, "cannot make the dependent options");
  const vrd::AttributeMap* validated = nullptr;
  status = info->createValidatedOptionsAndStates(given.get(), &validated, nullptr);
  // Takes ownership before the status is checked, so that a result handed out along with an error
  // is still released when check() throws.
  MapPtr result(validated);
  check(status, "cannot validate the dependent encoder's options");
  return result;
}

} // namespace

// Validation runs in the initialiser, so a missing encoder or a rejected option stops the
// construction and no cache exists without usable options.
JPEGEncoderCache::JPEGEncoderCache(const vrd::AttributeMap* options)
    : mDependentOptions(validateDependentOptions(options)) {}

JPEGEncoderCache::~JPEGEncoderCache() = default;

// Looks for a cached entry first, otherwise runs the encoder into memory and stores the outcome.
// If the run throws, nothing is inserted and the next call for the texture tries again.
const EncodedTexture& JPEGEncoderCache::encode(const std::shared_ptr<vrdx::Texture>& texture) {
  const std::wstring key = texture->getURI() ? texture->getURI()->wstring() : std::wstring();
  const std::array<uint8_t, 16> digest = digestOf(*texture);
  // On a digest mismatch the code goes on to encode, and insert() then replaces the outdated entry
  // in its slot under the same key.
  if (const EncodedTexture* hit = find(key))
    if (hit->digest == digest)
      return *hit;

  // Declared before the encoder, which receives it as a raw pointer, so that it is destroyed after
  // it.
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE));
  std::shared_ptr<vrdx::Encoder> encoder;
  try {
    encoder =
        vrdx::ExtensionManager::instance().createEncoder(jpgaEncoderId(), mDependentOptions.get(), callbacks.get());
  } catch (const vrdx::StatusException&) {
  }
  if (!encoder)
    throw vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND,
                                "Could not create dependent Encoder " + util::toUTF8FromUTF16(jpgaEncoderId()));
  encoder->encode(std::vector<std::shared_ptr<vrdx::Content>>{texture});
  // The encoder is released before the output is read, so anything it might still write on
  // destruction comes first.
  encoder.reset();

  EncodedTexture entry;
  entry.digest = digest;
  // Only the first block is taken. Its bytes are copied because the callbacks object that holds
  // them is released on return. With no usable block the entry keeps a null bytes pointer and size
  // 0, which holders must expect.
  if (callbacks->getNumBlocks() > 0) {
    size_t size = 0;
    const uint8_t* bytes = callbacks->getBlock(0, &size);
    if (bytes != nullptr && size > 0) {
      entry.bytes = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
      entry.size = size;
    }
  }
  return insert(key, std::move(entry));
}

} // namespace shapebuffer
