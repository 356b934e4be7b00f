//===- tests/codecs/materialfile/SRLMatGenerateTest.cpp - The encoder inside vrd::generate ===//
#include "MaterialFileTesting.h"

#include "vrd/AttributeMap.h"
#include "vrd/CacheObject.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"

#include <gmock/gmock.h>

#include <map>

using namespace mftest;

namespace {

using ShapePtr = vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>;

// SetUp fills the temporary folder and then builds the resolve map; texturedLot() resolves its
// texture and rule file through that map, and generate() runs the encoder over the finished shapes
// into memory. Textures go through one cache for the whole test, so a texture used by several lots
// is one object.
class SRLMatGenerate : public MaterialFileTest {
protected:
  void SetUp() override {
    MaterialFileTest::SetUp();
    // The red values 11 and 22 make the two textures differ in their pixels as well as in their
    // keys.
    writePng(colourTexture(L"/a.png", 11), L"maps/a.png");
    writePng(colourTexture(L"/b.png", 22), L"maps/b.png");
    std::filesystem::create_directories(path("bin"));
    std::filesystem::copy_file(std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb",
                               path("bin/Example.srb"));
    // The map lists the files present at the time of this call, so it has to follow the writes and
    // the copy above.
    mMap = folderMap();
  }

  /// A unit square on the ground whose face shows the texture \p key;
  /// Example$Lot hands it to one leaf unchanged.
  ShapePtr texturedLot(const wchar_t* key) {
    // Four x, y, z corners with y = 0, in an order that turns the face's normal to +y.
    // setGeometry() takes the count of doubles, 12, not of corners.
    const double vertices[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t faceCounts[] = {4};
    // Each u, v pair repeats its corner's x and z, so the corner indices and face counts serve for
    // the UVs too.
    const double uvs[] = {0, 0, 0, 1, 1, 1, 1, 0};
    const uint32_t faceTextures[] = {0};
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(vertices, 12, indices, 4, faceCounts, 1, nullptr, 0));
    EXPECT_EQ(vrd::STATUS_OK, builder->setUVs(uvs, 8, indices, 4, faceCounts, 1, 0));
    EXPECT_EQ(vrd::STATUS_OK, builder->resolveTextures(&key, 1, faceTextures, 1, mMap.get(), mCache.get()));
    EXPECT_EQ(vrd::STATUS_OK,
              builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"lot", mNoAttributes.get(), mMap.get()));
    return ShapePtr(builder->createInitialShape());
  }

  /// The blocks of a generate call over \p shapes with the base name "out".
  std::map<std::wstring, std::string> generate(const std::vector<ShapePtr>& shapes) {
    // These raw pointers only borrow the shapes; the caller's ShapePtr objects keep them alive
    // during the call.
    std::vector<const vrd::InitialShape*> pointers;
    for (const ShapePtr& shape : shapes)
      pointers.push_back(shape.get());
    const vrdtest::OptionMap options = validatedOptions(ENCODER_ID, [](auto& b) { b.setString(L"baseName", L"out"); });
    const wchar_t* ids[] = {ENCODER_ID};
    const vrd::AttributeMap* optionMaps[] = {options.get()};
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
    EXPECT_EQ(vrd::STATUS_OK, vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, optionMaps, memory.get(),
                                            nullptr, static_cast<const vrd::OcclusionSet*>(nullptr)));
    std::map<std::wstring, std::string> blocks;
    for (size_t i = 0; i < memory->getNumBlocks(); ++i) {
      size_t size = 0;
      const uint8_t* bytes = memory->getBlock(i, &size);
      std::string text(reinterpret_cast<const char*>(bytes), size);
      // After the CR is erased, the same index holds the LF, so the search goes on from there
      // without skipping a pair.
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
      blocks[memory->getBlockName(i)] = text;
    }
    return blocks;
  }

  ResolveMapPtr mMap;
  // Shared, so that lots of one texture share its texture object.
  vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> mCache{vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT)};
  vrdtest::OptionMap mNoAttributes = vrdtest::makeOptionMap({});
};

// Test the encoder over generated leaves: leaves drawn with equal materials
// give one file, another texture another file, each file naming the
// texture written beside it.
TEST_F(SRLMatGenerate, OneFilePerDistinctLeafMaterial) {
  const auto blocks = generate({texturedLot(L"maps/a.png"), texturedLot(L"maps/a.png"), texturedLot(L"maps/b.png")});
  std::vector<std::wstring> files;
  std::vector<std::string> references;
  for (const auto& [name, text] : blocks) {
    // The size test comes first because size() - 7 would wrap around for a shorter name.
    if (name.size() < 7 || name.compare(name.size() - 7, 7, L".srlmat") != 0)
      continue;
    files.push_back(name);
    const size_t line = text.find("colormap,");
    ASSERT_NE(std::string::npos, line) << text;
    // "colormap," has 9 characters: in "name,x\ncolormap,a.png\n" line is 7, the value starts at
    // 16 and the newline is at 21, which leaves 5 characters, "a.png".
    const std::string reference = text.substr(line + 9, text.find('\n', line) - line - 9);
    references.push_back(reference);
    // The + 1 keeps the slash: "out/x/x.srlmat" gives "out/x/", to which the bare reference is
    // appended.
    const std::wstring folder = name.substr(0, name.rfind(L'/') + 1);
    EXPECT_EQ(1u, blocks.count(folder + util::toUTF16FromUTF8(reference))) << reference;
  }
  EXPECT_EQ(2u, files.size());
  // Blocks come sorted by name, and the folder names derive from the materials, so the order of
  // the references is left open.
  EXPECT_THAT(references, ::testing::UnorderedElementsAre("a.png", "b.png"));
}

} // namespace
