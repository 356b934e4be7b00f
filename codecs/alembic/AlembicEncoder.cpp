//===- codecs/alembic/AlembicEncoder.cpp - The Alembic geometry encoder ---===//
#include "codecs/alembic/AlembicEncoder.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

namespace alembic {

AlembicEncoder::AlembicEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<AlembicEncoder>(id, options, callbacks) {}

AlembicEncoder::~AlembicEncoder() = default;

void AlembicEncoder::init(vrdx::GenerateContext& /*context*/) {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: AlembicEncoder::init");
}

void AlembicEncoder::encode(vrdx::GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: AlembicEncoder::encode");
}

void AlembicEncoder::finish(vrdx::GenerateContext& /*context*/) {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: AlembicEncoder::finish");
}

} // namespace alembic
