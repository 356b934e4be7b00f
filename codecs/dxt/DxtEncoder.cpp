//===- codecs/dxt/DxtEncoder.cpp - Textures written as DDS files ----------===//
#include "codecs/dxt/DxtEncoder.h"

#include "codecs/common/TextureExport.h"
#include "codecs/common/TextureOutputSettings.h"
#include "codecs/dxt/DxtCompression.h"

#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

namespace dxt {

namespace {

// Writes textures as DDS files through the callbacks found in the output settings. encode reads
// the settings once, then compresses each texture in memory before it opens the output, so a
// texture that cannot be encoded leaves no opened output behind. A failed write or close is logged
// by reportFailure and ends the run with an exception, leaving the remaining contents unprocessed.
void reportFailure(const char* format, const std::wstring& name, vrd::Status status) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(format) % name % common::getStatusDescription(status);
}

} // namespace

DxtEncoder::DxtEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : vrdx::TextureEncoder(id, options, callbacks) {}

DxtEncoder::~DxtEncoder() = default;

void DxtEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  common::TextureOutputSettings settings;
  if (getOptions() == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "the DXT encoder has no options");
  common::readTextureOutputSettings(settings, getCallbacks(), *getOptions());
  vrd::SimpleOutputCallbacks& callbacks = *settings.callbacks;

  for (const std::shared_ptr<vrdx::Content>& content : contents) {
    // Checked one content at a time: textures ahead of one of another type have already been
    // handled when this throws.
    const auto texture = std::dynamic_pointer_cast<vrdx::Texture>(content);
    if (!texture)
      throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "the DXT encoder writes textures only");
    const std::vector<uint8_t> dds = encodeDxtTexture(*texture, settings.flipH);

    const std::optional<uint64_t> handle =
        common::openTextureOutput(callbacks, getID(), settings.textureName, settings.skipExisting);
    // Without a handle the texture is passed over and the run goes on; it is not counted as a
    // failure.
    if (!handle)
      continue;
    // A short file must not pass for a written one; the output is closed
    // either way.
    const vrd::Status written = callbacks.write(*handle, dds.data(), dds.size());
    const vrd::Status closed = callbacks.close(*handle, nullptr, 0);
    // The write status comes first, so when both calls fail, the write error is the one reported.
    if (written != vrd::STATUS_OK) {
      reportFailure("Could not write texture file at %1%; got error status: %2%", settings.textureName, written);
      throw vrdx::StatusException(vrd::STATUS_FILE_WRITE_FAILED);
    }
    if (closed != vrd::STATUS_OK) {
      reportFailure("Could not close texture file at %1%; got error status: %2%", settings.textureName, closed);
      throw vrdx::StatusException(vrd::STATUS_COULD_NOT_CLOSE_FILE);
    }
  }
}

} // namespace dxt
