//===- tests/codecs/materialfile/SRLMatEncoderTest.cpp - Material files written per material ===//
#include "MaterialFileTesting.h"
#include "codecs/common/RecordingOutputCallbacks.h"
#include "support/NullCallbacks.h"

#include "codecs/materialfile/SRLMatEncoder.h"

#include "vrdx/GeometryBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/StatusException.h"

#include <gmock/gmock.h>

#include <map>

using namespace mftest;
using ::testing::ElementsAre;

namespace {

using Blocks = std::map<std::wstring, std::string>;

// The blocks of memory callbacks by name; text blocks with the callbacks'
// CR LF read back as LF.
Blocks blocksByName(const vrd::MemoryOutputCallbacks& callbacks) {
  Blocks blocks;
  for (size_t i = 0; i < callbacks.getNumBlocks(); ++i) {
    size_t size = 0;
    const uint8_t* bytes = callbacks.getBlock(i, &size);
    const std::wstring name = callbacks.getBlockName(i);
    std::string text(reinterpret_cast<const char*>(bytes), size);
    if (name.size() > 7 && name.compare(name.size() - 7, 7, L".srlmat") == 0)
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    blocks[name] = text;
  }
  return blocks;
}

std::vector<std::wstring> namesOf(const Blocks& blocks) {
  std::vector<std::wstring> names;
  for (const auto& [name, text] : blocks)
    names.push_back(name);
  return names;
}

// Recording callbacks whose texture outputs (".png") do not open.
class RefusingTextureOutputs : public vrdtest::RecordingOutputCallbacks {
public:
  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name, StringEncoding encoding,
                OpenMode openMode, vrd::Status* stat) override {
    const uint64_t handle =
        vrdtest::RecordingOutputCallbacks::open(encoderId, contentType, name, encoding, openMode, stat);
    const std::wstring text = name;
    if (text.size() < 4 || text.compare(text.size() - 4, 4, L".png") != 0)
      return handle;
    if (stat != nullptr)
      *stat = vrd::STATUS_COULD_NOT_OPEN_FILE;
    return 0;
  }
};

class SRLMatEncoder : public MaterialFileTest {
protected:
  /// An encoder of this test's own copy of the codec on the validated
  /// options with \p fill's values and \p callbacks.
  std::unique_ptr<materialfile::SRLMatEncoder> makeEncoder(const vrdtest::OptionFill& fill, vrd::Callbacks* callbacks) {
    mOptions = validatedOptions(ENCODER_ID, fill);
    return std::make_unique<materialfile::SRLMatEncoder>(ENCODER_ID, mOptions.get(), callbacks);
  }

  /// Writes \p materials with the base name "out" into memory; the blocks
  /// by name.
  Blocks write(const std::vector<MaterialPtr>& materials) {
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
    auto encoder = makeEncoder([](auto& b) { b.setString(L"baseName", L"out"); }, memory.get());
    for (const MaterialPtr& material : materials)
      encoder->collect(material);
    encoder->writeMaterials(memory.get());
    return blocksByName(*memory);
  }

  vrdtest::OptionMap mOptions;
};

// Test one folder per material with its file and its textures beside it:
// lines in the fixed group order with the rule language's number text,
// bare texture references, a texture used by two attributes written once
// and a texture shared by two materials written into both folders.
TEST_F(SRLMatEncoder, OneFolderPerMaterialWithItsTextures) {
  const TexturePtr wall = colourTexture(L"/maps/wall.png", 10);
  const TexturePtr glassy = colourTexture(L"/maps/glassy.png", 99);
  const MaterialPtr brick = makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.name(L"brick");
    b.diffuseColor({1, 0.5, 1.0 / 3});
    b.opacity(0.75);
    b.doubleSided(true);
    b.bumpMap({wall}, {L"maps/wall.png"});
    b.diffuseMap({wall}, {L"maps/wall.png"});
  });
  const MaterialPtr glass = makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.name(L"glass");
    b.opacity(0.25);
    b.diffuseMap({glassy}, {L"maps/glassy.png"});
    b.specularMap({wall}, {L"maps/wall.png"});
  });
  const Blocks blocks = write({brick, glass});
  EXPECT_THAT(namesOf(blocks), ElementsAre(L"out/brick/brick.srlmat", L"out/brick/wall.png", L"out/glass/glass.srlmat",
                                           L"out/glass/glassy.png", L"out/glass/wall.png"));
  EXPECT_EQ("opacity,0.75\n"
            "color.b,0.333333333333333\n"
            "color.g,0.5\n"
            "color.r,1\n"
            "doubleSided,true\n"
            "name,brick\n"
            "bumpmap,wall.png\n"
            "colormap,wall.png\n"
            "dirtmap,\n",
            blocks.at(L"out/brick/brick.srlmat"));
  EXPECT_EQ("opacity,0.25\n"
            "name,glass\n"
            "colormap,glassy.png\n"
            "dirtmap,\n"
            "specularmap,wall.png\n",
            blocks.at(L"out/glass/glass.srlmat"));
  EXPECT_EQ(blocks.at(L"out/brick/wall.png"), blocks.at(L"out/glass/wall.png"));
  EXPECT_EQ(0, blocks.at(L"out/brick/wall.png").compare(1, 3, "PNG"));
}

// Test names: equal materials give one file, a material without explicit
// attributes an empty file named after its default name, names that are no
// legal file names are legalized for folder and file, and two materials of
// one name get unique folders.
TEST_F(SRLMatEncoder, NamesAndEqualMaterials) {
  const auto named = [](const std::wstring& name, double red) {
    return makeMaterial([&](vrdx::MaterialBuilder& b) {
      b.name(name);
      b.diffuseColor({red, 0, 0});
    });
  };
  {
    const Blocks blocks = write({named(L"brick", 1), named(L"brick", 1)});
    EXPECT_THAT(namesOf(blocks), ElementsAre(L"out/brick/brick.srlmat"));
  }
  {
    const MaterialPtr blank = makeMaterial([](auto&) {});
    const std::wstring name = blank->name();
    const Blocks blocks = write({blank});
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(L"out/" + name + L"/" + name + L".srlmat", blocks.begin()->first);
    EXPECT_EQ("", blocks.begin()->second);
  }
  {
    const Blocks blocks = write({named(L"a/b:c", 1)});
    EXPECT_THAT(namesOf(blocks), ElementsAre(L"out/a_b_c/a_b_c.srlmat"));
    EXPECT_NE(std::string::npos, blocks.begin()->second.find("name,a/b:c\n"));
  }
  {
    const Blocks blocks = write({named(L"brick", 1), named(L"brick", 0.5)});
    EXPECT_THAT(namesOf(blocks), ElementsAre(L"out/brick/brick.srlmat", L"out/brick_1/brick_1.srlmat"));
  }
}

// Test the material a leaf is drawn with: its own set values over its
// first mesh's first material, and its own alone without geometry. (The
// core builds no geometry without mesh and no mesh without material; the
// encoder still draws such leaves with their own material.)
TEST_F(SRLMatEncoder, LeafMaterial) {
  const MaterialPtr own = makeMaterial([](vrdx::MaterialBuilder& b) {
    b.name(L"own");
    b.setFloat(L"color.r", 0.75);
  });
  const MaterialPtr meshMaterial = makeMaterial([](vrdx::MaterialBuilder& b) {
    b.name(L"mesh");
    b.setFloat(L"color.r", 0.125);
    b.setFloat(L"opacity", 0.5);
  });
  const auto geometryOf = [](const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes) {
    vrdx::GeometryBuilder builder;
    builder.addMeshes(meshes);
    return builder.createSharedAndReset();
  };
  vrdx::MeshBuilder triangle;
  triangle.addVertexCoords(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, 1});
  triangle.addFace({0, 1, 2}, {}, 0, {}, {});
  triangle.addMaterial(meshMaterial);
  const std::shared_ptr<vrdx::Mesh> withMaterial = triangle.createSharedAndReset();

  using Leaf = materialfile::SRLMatEncoder;
  EXPECT_EQ(own, Leaf::leafMaterial(own, nullptr));
  const MaterialPtr combined = Leaf::leafMaterial(own, geometryOf({withMaterial}));
  ASSERT_TRUE(combined);
  EXPECT_EQ(L"own", combined->name());
  EXPECT_EQ(0.75, combined->color_r());
  EXPECT_EQ(0.5, combined->opacity());
}

// Test the failures: an output that does not open is logged with the
// status text and ends the write with status 8; callbacks of another kind
// end it with status 27 before anything is written.
TEST_F(SRLMatEncoder, Failures) {
  const MaterialPtr brick = makeMaterial([](vrdx::MaterialBuilder& b) { b.name(L"brick"); });
  {
    vrdtest::RecordingOutputCallbacks refusing;
    refusing.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
    auto encoder = makeEncoder([](auto& b) { b.setString(L"baseName", L"out"); }, &refusing);
    encoder->collect(brick);
    try {
      encoder->writeMaterials(&refusing);
      ADD_FAILURE() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
    }
    EXPECT_TRUE(vrdtest::anyTextContains(mLog, L"Encoder 'com.ostrell.vrd.codecs.SRLMatEncoder' : failed to open "
                                               L"file/block 'out/brick/brick.srlmat': Could not open file."));
  }
  {
    // The texture's output fails to open: the export error passes on, and
    // the material file written so far is closed.
    RefusingTextureOutputs refusing;
    auto encoder = makeEncoder([](auto& b) { b.setString(L"baseName", L"out"); }, &refusing);
    encoder->collect(makeMaterial([](vrdx::MaterialBuilder& b) {
      b.name(L"brick");
      const TexturePtr wall = colourTexture(L"/maps/wall.png", 10);
      b.diffuseMap({wall}, {L"maps/wall.png"});
    }));
    try {
      encoder->writeMaterials(&refusing);
      ADD_FAILURE() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
    }
    EXPECT_THAT(refusing.calls,
                ElementsAre(L"open com.ostrell.vrd.codecs.SRLMatEncoder 2 out/brick/brick.srlmat 0",
                            L"write name,brick\n", L"open com.ostrell.vrd.codecs.PNGEncoder 3 out/brick/wall.png 0",
                            L"close 7"));
  }
  {
    vrdtest::NullCallbacksOf<vrd::Callbacks> other;
    auto encoder = makeEncoder([](auto&) {}, &other);
    encoder->collect(brick);
    try {
      encoder->writeMaterials(&other);
      ADD_FAILURE() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, e.getStatus());
    }
  }
}

} // namespace
