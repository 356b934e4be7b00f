//===- codecs/lerc/LercEncoder.cpp - Textures written as LERC blobs -------===//
#include "codecs/lerc/LercEncoder.h"

#include "codecs/common/TextureExport.h"
#include "codecs/common/TextureOutputSettings.h"
#include "codecs/lerc/LercConverters.h"
#include "codecs/lerc/LercEncoderOptions.h"

#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

namespace lerc {

// Converts each texture to a complete blob in memory, then opens an output through the callbacks,
// writes the blob and closes it. The options are read once per encode call, so all textures of a
// call share the same name, error bound and LERC version. The first content that is not a texture,
// or the first failed write or close, ends the call with an exception; outputs already written
// remain.
LercEncoder::LercEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : vrdx::TextureEncoder(id, options, callbacks) {}

LercEncoder::~LercEncoder() = default;

void LercEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  const LercEncoderOptions options = readLercEncoderOptions(getOptions(), getCallbacks());
  vrd::SimpleOutputCallbacks& callbacks = *options.callbacks;
  for (const std::shared_ptr<vrdx::Content>& content : contents) {
    const auto texture = std::dynamic_pointer_cast<vrdx::Texture>(content);
    if (!texture)
      throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "the LERC encoder writes textures only");
    // Conversion comes before opening, so a texture that cannot be encoded throws without an
    // output having been opened for it.
    const std::vector<uint8_t> blob = createConverter(options.useLerc2)->convert(*texture, options);

    const std::optional<uint64_t> opened =
        common::openTextureOutput(callbacks, getID(), options.textureName, options.skipExisting);
    if (!opened)
      continue;
    const uint64_t handle = *opened;
    // A refused write or close leaves a broken file: report it, do not go on.
    const vrd::Status written = callbacks.write(handle, blob.data(), blob.size());
    // Close runs even after a failed write, so the handle is not left open. If both fail, the
    // write's status is the one reported.
    const vrd::Status closed = callbacks.close(handle, nullptr, 0);
    const vrd::Status failed = written != vrd::STATUS_OK ? written : closed;
    if (failed != vrd::STATUS_OK) {
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
          "Could not write texture file at %1%; got error status: %2%") %
          options.textureName % common::getStatusDescription(failed);
      throw vrdx::StatusException(failed);
    }
  }
}

} // namespace lerc
