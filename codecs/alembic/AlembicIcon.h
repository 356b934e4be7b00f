//===- codecs/alembic/AlembicIcon.h - The plug-in's icon ------------------===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICICON_H
#define VRD_CODECS_ALEMBIC_ALEMBICICON_H

namespace alembic {

/// A 64 x 64 RGBA PNG image as base64 text, for the encoder's description.
const char* pluginIcon();

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICICON_H
