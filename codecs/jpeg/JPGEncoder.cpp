//===- codecs/jpeg/JPGEncoder.cpp - Textures written as JPEG files --------===//
#include "codecs/jpeg/JPGEncoder.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/TextureOptionReaders.h"
#include "codecs/jpeg/JPEGCompression.h"
#include "codecs/jpeg/JPEGSourcePassThrough.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

namespace jpeg {

// Writes textures as JPEG, reusing the bytes of a JPEG source where possible. For each content,
// encode first calls tryWriteJPEGSource; true means the output is settled, and false sends the
// texture to encodeAndWriteJPEG, which compresses the pixels.
JPGEncoder::JPGEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : GDALEncoder(id, options, callbacks) {}

JPGEncoder::~JPGEncoder() = default;

void JPGEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  for (const std::shared_ptr<vrdx::Content>& content : contents) {
    const auto texture = std::dynamic_pointer_cast<vrdx::Texture>(content);
    if (!texture || !texture->isValid())
      throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
    if (!tryWriteJPEGSource(*texture, options(), getCallbacks()))
      encodeAndWriteJPEG(*texture);
  }
}

bool JPGEncoder::canWriteSourceUnchanged(const vrdx::Texture& /*texture*/) const {
  return false;
}

void JPGEncoder::encodeAndWriteJPEG(const vrdx::Texture& texture) {
  // Called only for its exception: callbacks of the wrong type are rejected before time is spent
  // on compression.
  common::toSimpleOutputCallbacks(getCallbacks());
  const bool base64 = common::readTextureBase64(options());
  const util::FreeingSizedData bytes = encodeTextureToJPEG(texture, options());
  // An empty result writes nothing and raises no error here.
  if (!bytes.empty())
    writeTextureBytes(bytes.data, bytes.size, getID(), "image/jpeg", base64);
}

} // namespace jpeg
