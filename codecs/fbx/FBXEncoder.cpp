//===- codecs/fbx/FBXEncoder.cpp - The FBX geometry encoder ---------------===//
#include "codecs/fbx/FBXEncoder.h"

#include "util/RuntimeErrorST.h"

namespace fbx {

FBXEncoder::FBXEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<FBXEncoder>(id, options, callbacks) {}

FBXEncoder::~FBXEncoder() = default;

void FBXEncoder::init(vrdx::GenerateContext& /*context*/) {
  throw util::RuntimeErrorST("not implemented: FBXEncoder::init");
}

void FBXEncoder::encode(vrdx::GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  throw util::RuntimeErrorST("not implemented: FBXEncoder::encode");
}

void FBXEncoder::finish(vrdx::GenerateContext& /*context*/) {
  throw util::RuntimeErrorST("not implemented: FBXEncoder::finish");
}

} // namespace fbx
