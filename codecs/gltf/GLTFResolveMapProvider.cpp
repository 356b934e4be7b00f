//===- codecs/gltf/GLTFResolveMapProvider.cpp - Buffer images as entries --===//
#include "codecs/gltf/GLTFResolveMapProvider.h"

#include "codecs/gltf/GLTFUris.h"
#include "codecs/gltf/gltfio/DocumentReader.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include "codecs/common/OutputStreams.h"
#include "codecs/common/StreamReading.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gltf {

namespace {

// Maps the images that a glTF asset keeps in buffer views to composite URIs naming their byte
// ranges. createResolveMap picks the reader by extension, parses the document and then asks
// imageEntry about each image. An image that yields nothing is skipped, while an unreadable
// document or an entry the builder refuses throws. For a GLB only the header and JSON are read;
// the JSON length tells where the binary chunk's data begins, and that start is added to each
// view's offset.
constexpr wchar_t GLTF_SCHEME[] = L"gltf";

void warnImage(const char* text) {
  vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter> record(text);
}

// The URI is passed as the argument for %1% and not joined into the format text, because it may
// hold percent signs of its own.
void warnInvalidUri(const std::string& uri) {
  vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
      "gltf ResolveMapProvider: Invalid image.uri or buffer.uri value %1%") %
      uri;
}

/// Up to \p count bytes of \p in, the buffer growing as they arrive.
std::string readUpTo(std::istream& in, uint64_t count) {
  // The count can come from the file's own header, so no memory is reserved for it: a declared 4
  // GB over a short file costs only the bytes that arrive. A stream that ends early gives a
  // shorter string and no error, so callers must compare the size.
  std::string bytes;
  char piece[65536];
  while (bytes.size() < count) {
    const uint64_t wanted = std::min<uint64_t>(sizeof piece, count - bytes.size());
    in.read(piece, static_cast<std::streamsize>(wanted));
    bytes.append(piece, static_cast<size_t>(in.gcount()));
    if (static_cast<uint64_t>(in.gcount()) < wanted)
      break;
  }
  return bytes;
}

struct ProviderDocument {
  gltfio::Document document;
  /// Where the binary chunk's data starts in a GLB.
  uint64_t binaryDataOffset = 0;
};

/// The header and JSON chunk of a GLB, without its binary chunk.
ProviderDocument readGlbJson(std::istream& in) {
  ProviderDocument result;
  std::string json;
  try {
    const std::string header = readUpTo(in, gltfio::glb::HEADER_SIZE + gltfio::glb::CHUNK_HEADER_SIZE);
    if (header.size() < gltfio::glb::HEADER_SIZE + gltfio::glb::CHUNK_HEADER_SIZE)
      throw std::runtime_error("Invalid GLB header");
    // Both lengths are widened to 64 bits so that adding the header sizes to a JSON length near 4
    // GiB cannot wrap in the check below.
    const uint64_t totalLength = gltfio::glb::readU32(header, 8);
    const uint64_t jsonLength = gltfio::glb::readU32(header, 12);
    if (gltfio::glb::readU32(header, 0) != gltfio::glb::MAGIC ||
        gltfio::glb::readU32(header, 16) != gltfio::glb::CHUNK_JSON ||
        totalLength < jsonLength + gltfio::glb::HEADER_SIZE + gltfio::glb::CHUNK_HEADER_SIZE)
      throw std::runtime_error("Invalid GLB header");
    json = readUpTo(in, jsonLength);
    if (json.size() != jsonLength)
      throw std::runtime_error("GLB shorter than its JSON chunk");
    // The data starts after the file header, the JSON chunk with its header, and the binary
    // chunk's header. With 12 and 8 byte headers and 1000 bytes of JSON that is 12 + 2 * 8 + 1000
    // = 1028.
    result.binaryDataOffset = gltfio::glb::HEADER_SIZE + 2 * gltfio::glb::CHUNK_HEADER_SIZE + jsonLength;
  } catch (...) {
    // Every failure in the container gets the same outer text, with its cause nested inside. The
    // JSON is parsed after this block, so the parser's exceptions pass on unwrapped.
    std::throw_with_nested(std::runtime_error(gltfio::INVALID_DOCUMENT_TEXT));
  }
  std::string_view text(json);
  // NUL padding at the end of the chunk is cut off because it is not JSON whitespace.
  while (!text.empty() && text.back() == '\0')
    text.remove_suffix(1);
  result.document = gltfio::readJsonDocument(text);
  return result;
}

/// The entry value of image \p i, or nothing after one warning.
std::optional<std::wstring> imageEntry(const std::shared_ptr<vrdx::URI>& asset, const ProviderDocument& read,
                                       bool binary, size_t i) {
  const gltfio::Document& document = read.document;
  const gltfio::Image& image = document.images[i];
  // An image with a uri never gets an entry, as it is not in a buffer view. Inline data and an
  // unacceptable uri are logged; a contained relative uri is skipped without a record.
  if (!image.uri.empty()) {
    if (isEmbeddedImageUri(image.uri))
      warnImage("glTF ResolveMapProvider: Base64-encoded images are not handled");
    else if (!containedRelativeUri(image.uri))
      warnInvalidUri(image.uri);
    return std::nullopt;
  }
  if (image.bufferView < 0 || image.mimeType.empty()) {
    warnImage("glTF ResolveMapProvider: Image could not be interpreted");
    return std::nullopt;
  }
  if (image.mimeType != "image/png" && image.mimeType != "image/jpeg") {
    warnImage("glTF ResolveMapProvider: BufferView image MIME type is not recognized");
    return std::nullopt;
  }
  const gltfio::BufferView& view = document.bufferViews[static_cast<size_t>(image.bufferView)];
  const gltfio::Buffer& buffer = document.buffers[static_cast<size_t>(view.buffer)];
  const bool inlineBuffer = embeddedBufferPrefix(buffer.uri) != nullptr;
  const std::optional<std::string> bufferFile = containedRelativeUri(buffer.uri);
  // An empty uri passes this test: it stands for the GLB's binary chunk and is settled further
  // down.
  if (!buffer.uri.empty() && !inlineBuffer && !bufferFile) {
    warnInvalidUri(buffer.uri);
    return std::nullopt;
  }
  // The index keeps names apart within one asset: image 3 of an asset with the base name duck
  // becomes duck_3.
  const std::wstring name = asset->getBaseName() + L"_" + std::to_wstring(i);
  std::shared_ptr<vrdx::URI> nested;
  uint64_t baseOffset = 0;
  if (inlineBuffer) {
    warnImage("glTF ResolveMapProvider: BufferView image with base64-encoded buffer is not handled");
    return std::nullopt;
  }
  // A buffer file holds the buffer from its first byte, so the base offset stays 0. In a GLB the
  // asset itself is the container, and the start of the binary data has to be added.
  if (bufferFile) {
    nested = vrdx::URIUtils::replaceFilename(asset, util::toUTF16FromUTF8(*bufferFile));
  } else {
    if (!binary) {
      warnImage("glTF ResolveMapProvider: Buffer could not be is not interpreted");
      return std::nullopt;
    }
    nested = asset;
    baseOffset = read.binaryDataOffset;
  }
  const std::wstring path = GLTFResolveMapProvider::makeResourcePath(view, baseOffset, image.mimeType, name);
  return vrdx::URIUtils::createCompositeURI(nested, GLTF_SCHEME, vrdx::URIUtils::percentEncode(path), L"", L"")
      ->wstring();
}

} // namespace

GLTFResolveMapProvider::~GLTFResolveMapProvider() = default;

std::wstring GLTFResolveMapProvider::makeResourcePath(const gltfio::BufferView& view, uint64_t baseOffset,
                                                      const std::string& mimeType, const std::wstring& name) {
  // imageEntry lets only PNG and JPEG through, so whatever is not PNG takes ".jpg". Base offset
  // 1028, view offset 200, length 5000 and the name duck_3 as PNG give "/1228/5000/duck_3.png".
  const wchar_t* extension = mimeType == "image/png" ? L".png" : L".jpg";
  return L"/" + std::to_wstring(baseOffset + view.byteOffset) + L"/" + std::to_wstring(view.byteLength) + L"/" + name +
         extension;
}

const vrd::ResolveMap* GLTFResolveMapProvider::createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const {
  const std::wstring& extension = uri->getExtension();
  const bool binary = extension == L".glb";
  if (!binary && extension != L".gltf")
    throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR);
  ProviderDocument read;
  {
    common::AdaptorStream asset(uri);
    if (binary) {
      read = readGlbJson(asset.stream());
    } else {
      const std::vector<uint8_t> bytes = common::readWholeStream(asset.stream());
      read.document =
          gltfio::readJsonDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  }
  const vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  for (size_t i = 0; i < read.document.images.size(); ++i) {
    const std::optional<std::wstring> value = imageEntry(uri, read, binary, i);
    if (!value)
      continue;
    // The key carries the image's index in the document, not a running number: if image 1 is
    // skipped, the keys are img0 and img2.
    const std::wstring key = L"img" + std::to_wstring(i);
    const vrd::Status status = builder->addEntry(key.c_str(), value->c_str(), true);
    if (status != vrd::STATUS_OK)
      throw vrdx::StatusException(status);
  }
  vrd::Status status = vrd::STATUS_OK;
  const vrd::ResolveMap* map = builder->createResolveMap(&status);
  if (map == nullptr)
    throw vrdx::StatusException(status);
  return map;
}

} // namespace gltf
