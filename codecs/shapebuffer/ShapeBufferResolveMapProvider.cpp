//===- codecs/shapebuffer/ShapeBufferResolveMapProvider.cpp - Embedded textures as resolve-map entries ===//
#include "codecs/shapebuffer/ShapeBufferResolveMapProvider.h"

#include "codecs/common/MultiPatchRecord.h"
#include "codecs/common/OutputStreams.h"

#include "vrd/LogLevel.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <map>
#include <stdexcept>
#include <string>

namespace shapebuffer {

namespace {

using common::mpr::MaterialProperty;
using common::mpr::MaterialPropertyTexture;

// Must stay equal to the scheme ShapeBufferAdaptorFactory::canHandleURI() tests, or the created
// URIs would find no adaptor there.
constexpr wchar_t EMBEDDED_SCHEME[] = L"shp";

bool isCompressed(const MaterialPropertyTexture& texture) {
  return texture.tcType == 3 || texture.tcType == 4;
}

bool isRaw(const MaterialPropertyTexture& texture) {
  return texture.tcType == 1 || texture.tcType == 2;
}

// An alpha offset inside the data marks a texture with an alpha part. With size 1000, offset 800
// gives ".jpga" and offset 1000 gives ".jpg". Types that are neither raw nor compressed also end
// in ".raw", but get no query.
std::wstring extensionOf(const MaterialPropertyTexture& texture) {
  if (!isCompressed(texture))
    return L".raw";
  return texture.alphaOffset < texture.size ? L".jpga" : L".jpg";
}

std::map<std::wstring, std::wstring> queryOf(const MaterialPropertyTexture& texture) {
  std::map<std::wstring, std::wstring> items;
  if (isRaw(texture)) {
    // The exception is caught in addEmbeddedTextures(), so only this texture is lost.
    if (texture.bpp < 1 || texture.bpp > 4)
      throw std::invalid_argument("Unsupported number of bytes per pixel: " + std::to_string(texture.bpp));
    // Bytes per pixel 1-4 are also the pixel format numbers GREY8 to RGBA8.
    items[vrdx::URI::QUERY_TEXTURE_WIDTH] = std::to_wstring(texture.width);
    items[vrdx::URI::QUERY_TEXTURE_HEIGHT] = std::to_wstring(texture.height);
    items[vrdx::URI::QUERY_TEXTURE_FORMAT] = std::to_wstring(texture.bpp);
  } else if (isCompressed(texture)) {
    items[L"flipH"] = L"false";
    // The same test as in extensionOf(), so ".jpga" and the mask offset go together.
    if (texture.alphaOffset < texture.size)
      items[L"alphaMaskOffset"] = std::to_wstring(texture.alphaOffset);
  }
  return items;
}

// The path carries the byte range: offset 120, size 1000, base "roof" and number 2 give
// "/120/1000/roof_2.jpg". It is encoded because a file's base name may hold characters reserved in
// URIs.
std::shared_ptr<vrdx::URI> embeddedTextureURI(const std::shared_ptr<vrdx::URI>& bufferURI,
                                              const MaterialPropertyTexture& texture, uint32_t number) {
  const std::wstring base = bufferURI->isFilePath() ? bufferURI->getBaseName() : L"img";
  const std::wstring path = L"/" + std::to_wstring(texture.dataOffset) + L"/" + std::to_wstring(texture.size) + L"/" +
                            base + L"_" + std::to_wstring(number) + extensionOf(texture);
  const std::map<std::wstring, std::wstring> query = queryOf(texture);
  auto uri = vrdx::URIUtils::createCompositeURI(bufferURI, EMBEDDED_SCHEME, vrdx::URIUtils::percentEncode(path), L"",
                                                L"");
  return query.empty() ? uri : vrdx::URIUtils::addQuery(uri, query);
}

} // namespace

ShapeBufferResolveMapProvider::~ShapeBufferResolveMapProvider() = default;

// Numbers run on across all blocks, so keys are unique within the record.
void ShapeBufferResolveMapProvider::addEmbeddedTextures(vrd::ResolveMapBuilder& builder,
                                                        const std::shared_ptr<vrdx::URI>& bufferURI,
                                                        const common::mpr::MultiPatchRecord& record) {
  uint32_t number = 0;
  for (const auto& block : record.blocks) {
    if (!block)
      continue;
    for (const auto& property : block->properties) {
      // This test must precede the static_cast below, which does no check of its own.
      if (property->getType() != MaterialProperty::TEXTURE)
        continue;
      const std::wstring key = L"img" + std::to_wstring(number);
      // The try block sits inside the loop so that one bad texture costs a warning and not the
      // remaining entries.
      try {
        const auto& texture = static_cast<const MaterialPropertyTexture&>(*property);
        const std::wstring value = embeddedTextureURI(bufferURI, texture, number)->wstring();
        const vrd::Status status = builder.addEntry(key.c_str(), value.c_str(), true);
        if (status != vrd::STATUS_OK)
          throw std::runtime_error(vrd::getStatusDescription(status));
      } catch (const std::exception& e) {
        vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
            "Unable to create resolve map entry %1% for shape buffer at %2%: %3%") %
            key % bufferURI->string() % e.what();
      }
      // Counted even after a failure, so a key keeps matching the texture's position: when "img1"
      // fails, the next is still "img2".
      ++number;
    }
  }
}

const vrd::ResolveMap* ShapeBufferResolveMapProvider::createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const {
  common::AdaptorStream buffer(uri);
  const vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  // Peeking leaves the byte in the stream, since the record parser has to read it again. Any other
  // first byte, or an empty stream, gives an empty map and no error. Errors from parsing the
  // record are not caught here and reach the caller.
  const auto first = buffer.stream().peek();
  if (first == 32 || first == 54) {
    const common::mpr::MultiPatchRecord record(buffer.stream());
    if (record.numMaterials > 0)
      addEmbeddedTextures(*builder, uri, record);
  }
  vrd::Status status = vrd::STATUS_OK;
  const vrd::ResolveMap* map = builder->createResolveMap(&status);
  // A failed creation throws, so the caller never receives null.
  if (map == nullptr)
    throw std::runtime_error(vrd::getStatusDescription(status));
  return map;
}

} // namespace shapebuffer
