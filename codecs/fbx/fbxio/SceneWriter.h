//===- codecs/fbx/fbxio/SceneWriter.h - From an FBX scene to records -------===//
#ifndef VRD_CODECS_FBX_FBXIO_SCENEWRITER_H
#define VRD_CODECS_FBX_FBXIO_SCENEWRITER_H

#include "codecs/fbx/fbxio/Document.h"
#include "codecs/fbx/fbxio/IOSettings.h"
#include "codecs/fbx/fbxio/Scene.h"

#include <cstdint>
#include <functional>

namespace fbxio {

/// Seconds since 1970 for the file id and creation time.
using Clock = std::function<int64_t()>;

/// The default clock: SOURCE_DATE_EPOCH when it holds a number of seconds
/// (reproducible output), else now.
int64_t sourceDateClock();

/// The records of a scene: FBXHeaderExtension with SceneInfo, FileId,
/// CreationTime, Creator, GlobalSettings (axes and UnitScaleFactor always
/// written), Documents, References, Definitions with counts and templates,
/// Objects, Connections and Takes. The settings leave out materials
/// (Material false), textures and videos (Texture false) and animation
/// stacks (Animation false); Video content is written only with EMBEDDED.
/// Object names are written "name\x00\x01Class"; the ASCII writer turns
/// them into "Class::name".
Document writeScene(const Scene& scene, const IOSettings& settings, const Clock& clock = sourceDateClock);

} // namespace fbxio

#endif
