//===- tests/codecs/obj/ObjHostPath.h - An asset through a host's path -----===//
//
// What a host does with an asset: an initial shape whose geometry is
// resolved from the asset's key (vrd::InitialShapeBuilder::resolveGeometry),
// generated with the example rule and written by the OBJ encoder; and what
// tinyobjloader reads back from that OBJ text.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJHOSTPATH_H
#define VRD_TESTS_CODECS_OBJ_OBJHOSTPATH_H

#include "support/TestFiles.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <string>

namespace objtest {

/// Triangles (n - 2 per face of n corners) and the box of every corner.
struct TriangleExtent {
  uint64_t triangles = 0;
  std::array<double, 6> box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  void add(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (size_t i = 0; i < 3; ++i) {
      box[i] = std::min(box[i], p[i]);
      box[i + 3] = std::max(box[i + 3], p[i]);
    }
  }
};

/// The OBJ text the OBJ encoder writes for one initial shape whose geometry is the asset \p key (mapped to
/// \p uri), generated with the example rule's "Default$Lot"; empty (with a test failure) when a step fails.
inline std::string objOfAssetShape(const std::wstring& key, const std::wstring& uri) {
  const std::string rule = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb");
  EXPECT_FALSE(rule.empty());
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
  const auto ruleURI =
      vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rule.data()), rule.size(), L".srb");
  EXPECT_EQ(vrd::STATUS_OK, mapBuilder->addEntry(L"bin/Example.srb", ruleURI->wstring().c_str(), false));
  EXPECT_EQ(vrd::STATUS_OK, mapBuilder->addEntry(key.c_str(), uri.c_str(), false));
  const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(mapBuilder->createResolveMap());
  const vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache(
      vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes(empty->createAttributeMap());
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> shapeBuilder(vrd::InitialShapeBuilder::create());
  if (shapeBuilder->resolveGeometry(key.c_str(), map.get(), cache.get()) != vrd::STATUS_OK ||
      shapeBuilder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"shape", attributes.get(), map.get()) !=
          vrd::STATUS_OK) {
    ADD_FAILURE() << "the initial shape was not built";
    return std::string();
  }
  const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(shapeBuilder->createInitialShape());
  const wchar_t* encoder = L"com.ostrell.vrd.codecs.OBJEncoder";
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(encoder));
  const vrd::AttributeMap* validated = nullptr;
  if (!shape || !info ||
      info->createValidatedOptionsAndStates(attributes.get(), &validated, nullptr) != vrd::STATUS_OK) {
    ADD_FAILURE() << "no initial shape or OBJ encoder options";
    return std::string();
  }
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(validated);
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
  const vrd::InitialShape* shapes[] = {shape.get()};
  const wchar_t* ids[] = {encoder};
  const vrd::AttributeMap* optionMaps[] = {options.get()};
  EXPECT_EQ(vrd::STATUS_OK, vrd::generate(shapes, 1, nullptr, ids, 1, optionMaps, callbacks.get(), cache.get(),
                                          static_cast<const vrd::OcclusionSet*>(nullptr)));
  std::string obj;
  for (size_t b = 0; b < callbacks->getNumBlocks(); ++b) {
    const std::wstring name = callbacks->getBlockName(b);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L".obj") == 0) {
      size_t size = 0;
      const uint8_t* bytes = callbacks->getBlock(b, &size);
      obj.assign(reinterpret_cast<const char*>(bytes), size);
    }
  }
  EXPECT_FALSE(obj.empty());
  return obj;
}

/// What tinyobjloader reads from \p obj (faces as written, not triangulated).
inline TriangleExtent tinyObjExtent(const std::string& obj) {
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.mtl_search_path = "";
  tinyobj::ObjReader reader;
  TriangleExtent extent;
  if (!reader.ParseFromString(obj, "", config)) {
    ADD_FAILURE() << reader.Error();
    return extent;
  }
  const std::vector<tinyobj::real_t>& v = reader.GetAttrib().vertices;
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    size_t at = 0;
    for (unsigned n : shape.mesh.num_face_vertices) {
      extent.triangles += n - 2;
      for (unsigned c = 0; c < n; ++c) {
        const int i = shape.mesh.indices[at + c].vertex_index;
        extent.add(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
      }
      at += n;
    }
  }
  return extent;
}

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJHOSTPATH_H
