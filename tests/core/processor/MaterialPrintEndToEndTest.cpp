//===- tests/core/processor/MaterialPrintEndToEndTest.cpp - Material queries from the host call ===//
#include "core/databackend/BackendFakes.h"
#include "core/rules/SRBFixtures.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Locals of this type run ObjectDestroyer when they leave scope, so a failed ASSERT, which returns
// from the test at once, still releases everything created before it.
template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;

/// Decodes anything into a unit square whose one mesh carries a red
/// material made by the material builder.
class RedSquareDecoder final : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  // Neither the stream nor the cache is read: every key gives the same square, and the key only
  // becomes the URI of the geometry. That is why the test can serve an empty file.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream&, vrd::Cache*, const std::wstring& key,
              const vrdx::ResolveMap*, std::wstring&) override {
    // Twelve doubles form four xyz corners, (0,0,0), (1,0,0), (1,0,1) and (0,0,1), all at y = 0.
    // The indices count corners, not doubles, so they run from 0 to 3.
    static const double kSquare[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    static const uint32_t kIndices[] = {0, 1, 2, 3};
    vrdx::MaterialBuilder material;
    // The only value set on this material; whatever else the rule prints about it has to come from
    // the defaults.
    material.setFloatArray(L"diffuseColor", {1.0, 0.0, 0.0});
    vrdx::MeshBuilder mesh;
    mesh.addMaterial(material.createShared());
    mesh.addVertexCoords(kSquare, 12);
    mesh.addFace(kIndices, 4, nullptr, 0, 0, nullptr, 0, {}, {});
    vrdx::GeometryBuilder geometry;
    geometry.setURI(vrdx::URI::create(key));
    geometry.addMesh(mesh.createSharedAndReset());
    results.push_back(geometry.createShared());
  }
};

// Test a compiled rule that prints material queries, run by vrd::generate
// over an initial shape whose geometry is red: the values come from the
// geometry's material, the rest from the built-in defaults.
TEST(MaterialPrintEndToEndTest, RulePrintsTheGeometryMaterial) {
  // Declared first and therefore destroyed last, after all the Owned objects below.
  vrdtest::RunningRuntime runtime;
  auto* factory =
      new vrdtest::FakeFactory(L"test.redsquare.decoder", vrdx::Extension::ET_DECODER, vrd::CT_GEOMETRY, 100.0f);
  // The extension is the sole criterion, so the name served below must end in .redsquare for this
  // decoder to be chosen.
  factory->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".redsquare"; };
  factory->makeExtension = [] { return new RedSquareDecoder(); };
  vrdx::ExtensionManager::instance().addFactory(factory);
  // The fake world is shared through get(), so it is reset before the file is added, not after.
  vrdtest::FakeWorld::get().reset();
  vrdtest::FakeWorld::get().serve(L"lot.redsquare", "");

  const std::string bytes = testsrb::fixtureBytes("MaterialPrint");
  Owned<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
  const auto uri =
      vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), L".srb");
  // This key must be spelled exactly like the rule file given to setAttributes, which finds the
  // compiled bytes through the resolve map.
  ASSERT_EQ(mapBuilder->addEntry(L"bin/MaterialPrint.srb", uri->wstring().c_str(), false), vrd::STATUS_OK);
  Owned<const vrd::ResolveMap> resolveMap(mapBuilder->createResolveMap());
  Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
  Owned<const vrd::AttributeMap> noAttributes(attributes->createAttributeMap());

  Owned<vrd::InitialShapeBuilder> shapeBuilder(vrd::InitialShapeBuilder::create());
  ASSERT_EQ(shapeBuilder->resolveGeometry(L"fake:lot.redsquare"), vrd::STATUS_OK);
  ASSERT_EQ(shapeBuilder->setAttributes(L"bin/MaterialPrint.srb", L"Default$Lot", 0, L"lot", noAttributes.get(),
                                        resolveMap.get()),
            vrd::STATUS_OK);
  Owned<const vrd::InitialShape> shape(shapeBuilder->createInitialShape());
  ASSERT_NE(shape, nullptr);

  const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"};
  // Here validated owns the option maps while options holds plain pointers to them in the order of
  // ids. Both live outside the loop because generate reads the pointers later.
  std::vector<Owned<const vrd::AttributeMap>> validated;
  std::vector<const vrd::AttributeMap*> options;
  for (const wchar_t* id : ids) {
    Owned<vrd::EncoderInfo> info(vrdx::ExtensionManager::instance().createEncoderInfo(id));
    const vrd::AttributeMap* map = nullptr;
    ASSERT_EQ(info->createValidatedOptionsAndStates(noAttributes.get(), &map), vrd::STATUS_OK);
    validated.emplace_back(map);
    options.push_back(map);
  }
  Owned<vrd::MemoryOutputCallbacks> callbacks(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
  const vrd::InitialShape* shapes[] = {shape.get()};
  // The counts 1 and 2 are the lengths of shapes and ids; options needs one entry for each encoder
  // id.
  ASSERT_EQ(
      vrd::generate(shapes, 1, nullptr, ids, 2, options.data(), callbacks.get(), nullptr, nullptr, nullptr, nullptr),
      vrd::STATUS_OK);
  std::map<std::wstring, std::string> blocks;
  for (size_t i = 0; i < callbacks->getNumBlocks(); ++i) {
    // The block length comes back through size, so the text is built from pointer and length and
    // needs no terminator.
    size_t size = 0;
    const uint8_t* data = callbacks->getBlock(i, &size);
    blocks[callbacks->getBlockName(i)] = std::string(reinterpret_cast<const char*>(data), size);
  }
  // Red 1.0 gives 1 × 255 = 255, hence ff, and the zero channels give 00. The last three lines
  // equal the defaults for shader, doubleSided and opacity cutoff. Each line ends in CR LF, the
  // final one included.
  EXPECT_EQ(blocks[L"SRLPrint.txt"], "1\r\n0\r\n#ff0000\r\nPlenwickShader\r\ntrue\r\n0.5\r\n");
  // Indexing the map with an absent name yields an empty string, so a missing block and an empty
  // one compare alike.
  EXPECT_EQ(blocks[L"SRLError.txt"], "") << "no rule errors";
}

} // namespace
