//===- codecs/gdal/RAWEncoder.cpp - Textures written as raw pixel blobs ---===//
#include "codecs/gdal/RAWEncoder.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

namespace GDAL {

RAWEncoder::RAWEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : GDALEncoder(id, options, callbacks) {}

RAWEncoder::~RAWEncoder() = default;

void RAWEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  for (const std::shared_ptr<vrdx::Content>& content : contents) {
    // Textures of the core's own scaling and atlases may live without a file
    // URI, so only pixels are required here.
    const auto texture = std::dynamic_pointer_cast<vrdx::Texture>(content);
    if (!texture || texture->getBuffer() == nullptr)
      throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE, "the RAW encoder needs textures with pixels");
    encodeTexture(*texture, getID(), GDALEncoderFormat::RAW, "image/RAW");
  }
}

bool RAWEncoder::canWriteSourceUnchanged(const vrdx::Texture& /*texture*/) const {
  return false;
}

} // namespace GDAL
