//===- codecs/alembic/AlembicEncoderInfo.h - The Alembic encoder's description ===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICENCODERINFO_H
#define VRD_CODECS_ALEMBIC_ALEMBICENCODERINFO_H

#include <string>

namespace vrd {
class EncoderInfo;
}

namespace alembic {

/// The encoder's id, "com.ostrell.vrd.codecs.AlembicEncoder".
const std::wstring& encoderId();

/// The description: id, texts, ".abc", icon, the fifteen default options
/// with their annotations, the validator and the initial-shape attribute
/// "/enc/objectID". Owned by the caller (the factory).
const vrd::EncoderInfo* buildAlembicEncoderInfo();

/// Test hook: when set, runs at the start of every description build (a
/// throwing hook makes the factory's creation fail).
using EncoderInfoBuildHook = void (*)();
void setEncoderInfoBuildHook(EncoderInfoBuildHook hook);

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICENCODERINFO_H
