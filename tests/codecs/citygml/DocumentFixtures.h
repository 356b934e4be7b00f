//===- tests/codecs/citygml/DocumentFixtures.h - Documents built in tests ===//
//
// Initial shapes whose footprint geometry holds named meshes, added to a
// real encode preparator and built into a document with identifiers drawn
// from a counter, so that two runs draw the same identifiers.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_CITYGML_DOCUMENTFIXTURES_H
#define VRD_TESTS_CODECS_CITYGML_DOCUMENTFIXTURES_H

#include "codecs/citygml/CityObjectTrees.h"
#include "codecs/citygml/Document.h"
#include "codecs/citygml/Identifiers.h"

#include "support/TestFiles.h"
#include "support/BuildTree.h"
#include "support/TestInitialShapes.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace cgtest {

/// The core started once per test suite over the built plug-ins: the
/// built-in shader, the texture encoders and the rule runtime.
class CoreTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    sHandle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
  }
  static void TearDownTestSuite() {
    if (sHandle != nullptr)
      sHandle->destroy();
    sHandle = nullptr;
  }
  static inline const vrd::Object* sHandle = nullptr;
};

/// Identifiers from a 32-bit counter: the n-th is
/// "a0000000-0000-4000-8000-0000nnnnnnnn" in hex, n from 1.
class CountedIds {
public:
  CountedIds() {
    gml::setIdByteSourceForTesting([this](std::array<uint8_t, 16>& bytes) {
      bytes.fill(0);
      bytes[0] = 0xa0;
      const uint32_t n = ++mDrawn;
      for (int i = 0; i < 4; ++i)
        bytes[15 - i] = static_cast<uint8_t>(n >> (8 * i));
    });
  }
  ~CountedIds() { gml::setIdByteSourceForTesting({}); }
  CountedIds(const CountedIds&) = delete;
  CountedIds& operator=(const CountedIds&) = delete;
  uint32_t drawn() const { return mDrawn; }

private:
  uint32_t mDrawn = 0;
};

/// Generated identifiers (lower-case version-4 UUIDs) replaced by "ID".
inline std::string masked(const std::string& text) {
  static const std::regex uuid("[a-f][0-9a-f]{7}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return std::regex_replace(text, uuid, "ID");
}

/// An initial shape over a geometry of its own.
class GeometryShape : public vrdtest::EmptyInitialShape {
public:
  explicit GeometryShape(std::shared_ptr<vrdx::Geometry> geometry) : mGeometry(std::move(geometry)) {}
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  const wchar_t* getName() const override { return L"lot"; }

private:
  std::shared_ptr<vrdx::Geometry> mGeometry;
};

/// A material with a diffuse colour of its own (not the defaults).
inline std::shared_ptr<vrdx::Material> colour(double r, double g, double b, const std::wstring& name = L"m") {
  vrdx::MaterialBuilder builder;
  builder.setFloatArray(L"diffuseColor", {r, g, b});
  builder.setString(L"name", name);
  return builder.createSharedAndReset();
}

/// A mesh of \p faces unit quads in a row on the ground from x = \p x0,
/// each face with material 0 (\p material, or none).
inline std::shared_ptr<vrdx::Mesh> quads(const std::wstring& name, double x0, uint32_t faces = 1,
                                        const std::shared_ptr<vrdx::Material>& material = nullptr) {
  vrdx::MeshBuilder mesh;
  mesh.setName(name);
  for (uint32_t i = 0; i <= faces; ++i) {
    const double x = x0 + i;
    mesh.addVertexCoords(std::vector<double>{x, 0, 0, x, 0, 1});
  }
  if (material)
    mesh.addMaterial(material);
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t a = 2 * f;
    mesh.addFace(std::vector<uint32_t>{a, a + 1, a + 3, a + 2}, {}, 0, {}, {});
  }
  return mesh.createSharedAndReset();
}

/// \p quads with uv set 0 spanning each face.
inline std::shared_ptr<vrdx::Mesh> texturedQuads(const std::wstring& name, double x0, uint32_t faces,
                                                const std::shared_ptr<vrdx::Material>& material) {
  vrdx::MeshBuilder mesh;
  mesh.setName(name);
  for (uint32_t i = 0; i <= faces; ++i) {
    const double x = x0 + i;
    mesh.addVertexCoords(std::vector<double>{x, 0, 0, x, 0, 1});
    mesh.addUVCoords(0, std::vector<double>{double(i), 0, double(i), 1});
  }
  mesh.addMaterial(material);
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t a = 2 * f;
    const std::vector<uint32_t> corners{a, a + 1, a + 3, a + 2};
    mesh.addFace(corners, {}, 0, {}, {corners});
  }
  return mesh.createSharedAndReset();
}

inline std::shared_ptr<vrdx::Geometry> geometryOf(const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes) {
  vrdx::GeometryBuilder builder;
  builder.addMeshes(meshes);
  return builder.createSharedAndReset();
}

using Options = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

/// The encoder's tree options: vertices merged within 0.001.
inline Options treeOptions() {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setBool(L"mergeVertices", true);
  builder->setFloat(L"vertexPrecision", 0.001);
  return Options(builder->createAttributeMapAndReset());
}

/// A document of LOD \p lod over a real encode preparator; textures are
/// written to \p callbacks.
class DocumentRun {
public:
  explicit DocumentRun(int32_t lod = 4, vrd::SimpleOutputCallbacks* callbacks = nullptr)
      : mMaterials(mNames.newNamespace()), mMeshes(mNames.newNamespace()),
        mPreparator(vrdx::EncodePreparator::create(true, mNames, mMeshes, mMaterials, nullptr)),
        mDocument(lod, *mPreparator, mNames, mNames.newNamespace(), callbacks), mOptions(treeOptions()) {}

  /// Adds the meshes (if any) as initial shape \p index's footprint and
  /// builds its city objects.
  void addShape(uint32_t index, const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                const std::map<std::wstring, std::wstring>& attributes = {},
                gml::ChildSearch childSearch = gml::ChildSearch::Indexed,
                gml::MemberSearch memberSearch = gml::MemberSearch::Indexed) {
    if (!meshes.empty()) {
      GeometryShape shape(geometryOf(meshes));
      mPreparator->add(nullptr, &shape, index);
    }
    vrdx::BoundingBox box;
    mPreparator->getBoundingBox(box);
    const auto envelope = std::make_shared<gml::Envelope>(gml::Envelope{box, L""});
    gml::buildCityObjects(mDocument, attributes, envelope, index, mOptions.get(), childSearch, memberSearch);
  }

  std::string text(int32_t precision = 3) {
    std::ostringstream out;
    gml::writeDocument(mDocument, out, precision);
    return out.str();
  }

  gml::Document& document() { return mDocument; }

private:
  vrdx::DefaultNamePreparator mNames{L"_", L"_"};
  vrdx::NamePreparator::NamespaceInfoPtr mMaterials;
  vrdx::NamePreparator::NamespaceInfoPtr mMeshes;
  std::shared_ptr<vrdx::EncodePreparator> mPreparator;
  gml::Document mDocument;
  Options mOptions;
};

} // namespace cgtest

#endif // VRD_TESTS_CODECS_CITYGML_DOCUMENTFIXTURES_H
