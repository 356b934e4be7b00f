//===- codecs/alembic/AlembicEncoder.h - The Alembic geometry encoder -----===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICENCODER_H
#define VRD_CODECS_ALEMBIC_ALEMBICENCODER_H

#include "codecs/common/EncoderBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace alembic {

class AlembicEncoderContext;

/// Writes the generated models of one generate call into one Alembic
/// archive. The encoder base keeps its description and the initial shapes'
/// declared attributes; the run's context lives from init to finish.
class AlembicEncoder : public common::EncoderBase<AlembicEncoder> {
public:
  AlembicEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~AlembicEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

  /// The sum of the counts, at most the largest int32.
  static std::int32_t sumPolygonCounts(const std::vector<std::int32_t>& counts);

private:
  bool errorFallback() const;
  void writeStatistics(AlembicEncoderContext& context) const;

  std::unique_ptr<AlembicEncoderContext> mContext;
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICENCODER_H
