//===- codecs/registration/EntryPoints.cpp - The plug-in's four functions -===//
//
// Compiled into each codecs plug-in (and test executable) together with the
// list of its areas, CodecAreas.def, which CMake generates per target
// (vrd_link_codec_areas).
//
//===----------------------------------------------------------------------===//
#include "codecs/registration/EntryPoints.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/Registration.h"

#define VRD_CODEC_AREA(function) void function(codecs::FactoryRows& rows);
#include "CodecAreas.def"
#undef VRD_CODEC_AREA

void codecs::bindCodecAreas(FactoryRows& rows) {
  (void)rows; // a plug-in without areas binds nothing
#define VRD_CODEC_AREA(function) function(rows);
#include "CodecAreas.def"
#undef VRD_CODEC_AREA
}

extern "C" {

void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  if (manager != nullptr)
    codecs::registerFactoryRows(*manager, &codecs::bindCodecAreas);
}

void unregisterExtensionFactories(vrdx::ExtensionManager* /*manager*/) {
  codecs::releaseFactoryRows(&codecs::bindCodecAreas);
}

// One body for both version numbers: the core accepts the plug-in only when
// both equal its own.
static int getVersion() {
  return 3;
}

int getVersionMajor() {
  return getVersion();
}

int getVersionMinor() {
  return getVersion();
}
}
