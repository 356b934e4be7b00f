//===- codecs/gdal/PNGEncoder.cpp - Textures written as PNG files ---------===//
#include "codecs/gdal/PNGEncoder.h"

#include "codecs/registration/FactoryTable.h"

namespace GDAL {

// Binds the texture encoding shared through the base class to PNG, supplying the format constant,
// the MIME type and the file extensions.
PNGEncoder::PNGEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : GDALEncoder(id, options, callbacks) {}

PNGEncoder::~PNGEncoder() = default;

void PNGEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  encodeTextures(contents, getID(), GDALEncoderFormat::PNG, "image/png");
}

bool PNGEncoder::canWriteSourceUnchanged(const vrdx::Texture& texture) const {
  // The extensions come from the factory row at POSITION, so that constant must match this
  // encoder's place in the table.
  return isUnchangedSourceOf(texture, codecs::factoryTableRow(POSITION).extensions);
}

} // namespace GDAL
