//===- tests/codecs/gltf/GltfTextureExportHarness.h - Texture export in tests ===//
//
// What the materials of one file need to export their images, outside an
// encoder run: recording output callbacks (with the string statistics the
// mismatch warnings hand over), the run's name preparator and texture names,
// and the per-file texture lookup.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_GLTF_GLTFTEXTUREEXPORTHARNESS_H
#define VRD_TESTS_CODECS_GLTF_GLTFTEXTUREEXPORTHARNESS_H

#include "codecs/gltf/GLTFMaterials.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrdx/DefaultNamePreparator.h"

#include <string>
#include <vector>

namespace gltftest {

/// LoggingOutputCallbacks that also keep the bytes written per output name
/// and the string values of statistics ("key=value" per record).
class ImageRecordingCallbacks : public objtest::LoggingOutputCallbacks {
public:
  std::map<std::wstring, std::string> written;
  std::vector<std::wstring> stringStats;

  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name, StringEncoding encoding,
                OpenMode openMode, vrd::Status* stat) override {
    const uint64_t handle = LoggingOutputCallbacks::open(encoderId, contentType, name, encoding, openMode, stat);
    mHandles[handle] = name;
    return handle;
  }
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    written[mHandles[handle]].append(reinterpret_cast<const char*>(data), size);
    return LoggingOutputCallbacks::write(handle, data, size);
  }
  using LoggingOutputCallbacks::write;
  vrd::Status logStats(uint64_t handle, const uint64_t* isIndices, size_t isIndicesCount, vrd::ContentType contentType,
                       const vrd::AttributeMap* map) override {
    size_t count = 0;
    const wchar_t* const* keys = map->getKeys(&count);
    for (size_t k = 0; k < count; ++k)
      if (map->getType(keys[k]) == vrd::Attributable::PT_STRING)
        stringStats.push_back(std::to_wstring(handle) + L" " + std::to_wstring(isIndicesCount) + L" " +
                              std::to_wstring(contentType) + L" " + keys[k] + L"=" + map->getString(keys[k]));
    return LoggingOutputCallbacks::logStats(handle, isIndices, isIndicesCount, contentType, map);
  }

private:
  std::map<uint64_t, std::wstring> mHandles;
};

/// One run's texture export into \p callbacks, GLB or JSON placement.
struct TextureExportHarness {
  explicit TextureExportHarness(bool glb = true) : glb(glb) {}

  ImageRecordingCallbacks callbacks;
  std::vector<size_t> initialShapes = {0};
  std::wstring encoderId = L"com.ostrell.vrd.codecs.GLTFEncoder";
  gltf::OutputTarget target{callbacks, encoderId, vrd::SimpleOutputCallbacks::REPLACE, initialShapes};
  bool glb;
  vrdx::DefaultNamePreparator namePreparator{L"_", L"_"};
  vrdx::NamePreparator::NamespaceInfoPtr textureNamespace = namePreparator.newNamespace();
  std::wstring baseName = L"base_name";
  gltf::TextureExport exporter{target, glb, namePreparator, textureNamespace, baseName};
  gltf::TextureIndices textureIndices;
};

} // namespace gltftest

#endif // VRD_TESTS_CODECS_GLTF_GLTFTEXTUREEXPORTHARNESS_H
