//===- codecs/jpeg/JPEGSourcePassThrough.cpp - JPEG sources written as they are ===//
#include "codecs/jpeg/JPEGSourcePassThrough.h"

#include "codecs/common/AlphaMaskOffset.h"
#include "codecs/common/MaterialTextures.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/TextureExport.h"
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/common/TextureOptionReaders.h"
#include "codecs/gdal/GDALEncoder.h"
#include "codecs/jpeg/CheckedTextureWrite.h"
#include "codecs/jpeg/JPEGHeaderProbe.h"
#include "codecs/jpeg/JPEGLosslessTransform.h"
#include "codecs/jpeg/JPGEncoder.h"
#include "codecs/registration/FactoryTable.h"

#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <memory>
#include <vector>

namespace jpeg {

namespace {

/// The bytes of the texture's URI; of a JPGA blob only its JPEG part. Null
/// when they cannot be had.
std::shared_ptr<std::vector<uint8_t>> readTextureSourceBytes(const vrdx::Texture& texture) {
  // A texture without a URI was not read from a file, so there is nothing to pass through.
  const std::shared_ptr<vrdx::URI> uri = texture.getURI();
  if (!uri)
    return nullptr;
  try {
    std::shared_ptr<std::vector<uint8_t>> bytes =
        vrdx::DataBackend::resolveBinaryData(nullptr, uri->wstring(), nullptr, nullptr);
    // The offset is the byte count of the JPEG part: with an offset of 1000 in a blob of 1500
    // bytes, bytes 0 to 999 are kept. An offset at or past the end leaves the buffer whole.
    const std::optional<uint64_t> offset = common::getAlphaMaskOffset(*uri);
    if (bytes && offset && *offset < bytes->size())
      bytes = std::make_shared<std::vector<uint8_t>>(bytes->begin(), bytes->begin() + static_cast<long>(*offset));
    return bytes;
  } catch (const std::exception&) {
    // An unreadable source only means the pixels are compressed instead.
    return nullptr;
  }
}

// Guards the plain copy at the end of tryWriteJPEGSource, where the bytes go out untouched and so
// must already be what the options ask for.
bool canCopyJPEGSource(const vrdx::Texture& texture, const vrd::AttributeMap& options) {
  const std::shared_ptr<vrdx::URI> uri = texture.getURI();
  if (!uri || !GDAL::isTextureUnchanged(texture, options))
    return false;
  // Exact comparison: "x.JPG" is compressed again.
  static const vrdx::FileExtensions extensions = codecs::factoryTableRow(JPGEncoder::POSITION).fileExtensions();
  const std::wstring& extension = uri->getExtension();
  // A .jpga source qualifies as well, because readTextureSourceBytes cuts the blob down to its
  // JPEG part when the URI gives the offset.
  return extensions.contains(extension) || extension == L".jpga";
}

const std::wstring& jpgEncoderId() {
  return codecs::factoryTableRow(JPGEncoder::POSITION).id;
}

/// Writes \p size bytes as the texture's output; false when there are none
/// or the existing target is to be kept.
bool writeEncodedBytes(const uint8_t* bytes, size_t size, const vrd::AttributeMap& options,
                       vrd::Callbacks* callbacks) {
  // A refused transform arrives here as an empty result. Returning before the entity is opened
  // leaves the output untouched, so the caller can still compress the pixels.
  if (bytes == nullptr || size == 0)
    return false;
  vrd::SimpleOutputCallbacks& output = common::toSimpleOutputCallbacks(callbacks);
  const std::wstring name = common::readTextureName(options, common::getTextureNameDefaultJPG());
  // The entity supplies the handle that the write goes to, so it has to be open first.
  const common::ScopedTextureEntity entity(&output, jpgEncoderId(), name, &options);
  if (!entity.isOpen())
    return false;
  writeTextureBytesOrThrow(output, entity.getHandle(), name, bytes, size);
  return true;
}

bool writeTransformed(const std::vector<uint8_t>& source, int transform, bool forceJFIF,
                      const vrd::AttributeMap& options, vrd::Callbacks* callbacks) {
  // The result owns the transformed bytes and must outlive the write, which only gets a raw
  // pointer to them.
  const util::FreeingSizedData transformed = transformJPEGLossless(source.data(), source.size(), transform, forceJFIF);
  return writeEncodedBytes(transformed.data, transformed.size, options, callbacks);
}

} // namespace

bool needsNoResampling(const vrd::AttributeMap& options) {
  // The factor is compared exactly, so 0.999 already counts as resampling.
  return !common::readTextureBase64(options) && !common::readTextureFixedDimensions(options) &&
         common::readTextureScalingFactor(options) == 1.0 && common::readTextureMaxDimension(options) == 0;
}

// Tries the flip, then the JFIF rewrite, then the plain copy. The flip comes first because its
// transform takes forceJFIF along, so one pass does both.
bool tryWriteJPEGSource(const vrdx::Texture& texture, const vrd::AttributeMap& options, vrd::Callbacks* callbacks) {
  const std::shared_ptr<std::vector<uint8_t>> source = readTextureSourceBytes(texture);
  if (needsNoResampling(options)) {
    if (!source)
      return false;
    if (isReadableJPEG(source->data(), source->size())) {
      const bool wantFlip = common::readTextureFlipH(options);
      const bool isFlipped = common::isFlipHRequested(texture.getURI());
      const bool forceJFIF = common::readForceJFIFHeaders(options);
      // Rows are reversed only when the option and the source URI disagree; true with true, or
      // false with false, leaves the scanlines alone. A refused flip returns false at once, since
      // the plain copy below would have its rows in the wrong order.
      if (wantFlip != isFlipped)
        return writeTransformed(*source, TRANSFORM_FLIP_VERTICAL, forceJFIF, options, callbacks);
      // A stream that starts with APP0 and has no APP1 already has the wanted form and can go on
      // to the plain copy.
      if (forceJFIF && (!startsWithAPP0Marker(source->data(), source->size()) ||
                        hasAPP1Marker(source->data(), source->size())))
        return writeTransformed(*source, TRANSFORM_NONE, true, options, callbacks);
    }
  }
  // Also reached when the options fail needsNoResampling; the GDAL check inside canCopyJPEGSource
  // then decides whether the texture counts as unchanged.
  if (source && canCopyJPEGSource(texture, options))
    return writeEncodedBytes(source->data(), source->size(), options, callbacks);
  return false;
}

} // namespace jpeg
