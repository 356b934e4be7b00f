//===- codecs/gdal/TIFFEncoder.cpp - Textures written as TIFF files --------===//
#include "codecs/gdal/TIFFEncoder.h"

#include "codecs/registration/FactoryTable.h"

namespace GDAL {

// Binds the texture encoding shared through the base class to TIFF, supplying the format constant,
// the MIME type and the file extensions.
TIFFEncoder::TIFFEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : GDALEncoder(id, options, callbacks) {}

TIFFEncoder::~TIFFEncoder() = default;

void TIFFEncoder::encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) {
  encodeTextures(contents, getID(), GDALEncoderFormat::TIFF, "image/tiff");
}

bool TIFFEncoder::canWriteSourceUnchanged(const vrdx::Texture& texture) const {
  // The extensions come from the factory row at POSITION, so that constant must match this
  // encoder's place in the table.
  return isUnchangedSourceOf(texture, codecs::factoryTableRow(POSITION).extensions);
}

} // namespace GDAL
