//===- codecs/unreal/ds/SceneXml.h - The scene file's XML -----------------===//
//
// The layer's own scene document (docs/datasmith-scene.md): UTF-8 XML with
// every element of a scene. No engine reads it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_DS_SCENEXML_H
#define VRD_CODECS_UNREAL_DS_SCENEXML_H

#include <filesystem>
#include <string>
#include <string_view>

namespace unreal::ds {

class IDatasmithScene;

/// The document of \p scene: textures, materials, meshes, actors (children
/// nested), metadata and level variant sets, each in adding order. Throws
/// std::invalid_argument when an actor is its own ancestor. Every name, label, path and value is escaped, so the document is
/// well-formed whatever the texts hold; characters XML cannot carry
/// (control characters other than tab, line feed and carriage return,
/// U+FFFE, U+FFFF) are written as U+FFFD.
std::string writeSceneXml(const IDatasmithScene& scene);

/// Writes writeSceneXml(scene) to \p path, replacing a file there. Answers
/// the empty text on success, else the reason (an actor cycle writes
/// nothing); a partly written file is removed.
std::string writeSceneFile(const std::filesystem::path& path, const IDatasmithScene& scene);

/// \p text as UTF-8 fit for an XML attribute value or character data.
std::string escapeXml(std::wstring_view text);

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_SCENEXML_H
