//===- core/decoders/RawTextureDecoder.cpp - Raw pixel buffers to textures ===//
#include "core/decoders/RawTextureDecoder.h"

#include "core/vrdx/NotImplemented.h"

namespace vrdx {

namespace {

const std::wstring kRawTextureDecoderID = L"com.ostrell.vrd.core.RawTextureDecoder";
const std::wstring kRawTextureDecoderName = L"Raw Image Decoder";
const std::wstring kRawTextureDecoderDescription = L"Reads raw (uncompressed) images into textures.";
const FileExtensions kRawTextureDecoderExtensions(L".raw");

} // namespace

RawTextureDecoder::~RawTextureDecoder() = default;

void RawTextureDecoder::decode(std::vector<std::shared_ptr<Content>>& /*results*/, std::istream& /*stream*/,
                               vrd::Cache* /*cache*/, const std::wstring& /*key*/, const ResolveMap* /*resolveMap*/,
                               std::wstring& /*warnings*/) {
  throwNotImplemented("raw texture decoding");
}

RawTextureDecoderFactory::RawTextureDecoderFactory()
    : BuiltinDecoderFactory(vrd::CT_TEXTURE, kRawTextureDecoderID, kRawTextureDecoderName,
                            kRawTextureDecoderDescription, kRawTextureDecoderExtensions) {}

RawTextureDecoderFactory::~RawTextureDecoderFactory() = default;

Extension* RawTextureDecoderFactory::create() const {
  return new RawTextureDecoder();
}

} // namespace vrdx
