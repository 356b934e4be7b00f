//===- codecs/alembic/AlembicEncoder.h - The Alembic geometry encoder -----===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICENCODER_H
#define VRD_CODECS_ALEMBIC_ALEMBICENCODER_H

#include "codecs/common/EncoderBase.h"

#include <cstddef>
#include <string>

namespace alembic {

/// Writes the generated models into one Alembic archive. The encoder base
/// keeps its description and the initial shapes' declared attributes. Not
/// implemented yet: init, encode and finish throw.
class AlembicEncoder : public common::EncoderBase<AlembicEncoder> {
public:
  AlembicEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~AlembicEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICENCODER_H
