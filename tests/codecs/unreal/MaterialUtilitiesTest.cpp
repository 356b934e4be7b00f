//===- tests/codecs/unreal/MaterialUtilitiesTest.cpp - Shared material helpers ===//
#include "codecs/unreal/MaterialUtilities.h"
#include "codecs/unreal/TextureWriting.h"
#include "codecs/unreal/UnrealNamePreparator.h"
#include "codecs/unreal/UnrealTextureAtlases.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include "codecs/common/TestTextures.h"
#include "support/FakeTextureEncoders.h"
#include "support/Thrown.h"

#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Instance = vrdx::EncodePreparator::FinalizedInstance;
using unreal::ds::EDatasmithMaterialExpressionType;
using unreal::ds::IDatasmithMaterialExpression;

// The atlas test passes -1 for the instances whose geometry is to be considered and 3 for one that
// is to be passed over.
Instance makeInstance(const std::shared_ptr<vrdx::Geometry>& geometry, int32_t prototype) {
  Instance instance;
  // The cast yields a reference to the instance's own base part, so the two assignments below
  // change the returned object and not a copy.
  auto& base = (vrdx::EncodePreparator::FinalizedInstanceBase&)instance;
  base.mGeometry = geometry;
  base.mPrototypeIndex = prototype;
  return instance;
}

// Builds a new mesh per call, so two calls give different pointers even for equal content; the
// atlas test relies on this when it compares the mesh it gets back by pointer.
std::shared_ptr<vrdx::Mesh> triangle(bool uvs) {
  vrdx::MeshBuilder mesh;
  mesh.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 0, 1});
  if (uvs)
    mesh.addUVCoords(0, {0, 0, 1, 0, 0, 1});
  // The coordinate index lists have to match the sets added above: one list {0, 1, 2} for set 0,
  // or no list at all when the mesh has no coordinates.
  mesh.addFace({0, 1, 2}, {}, 0, {},
               uvs ? std::vector<std::vector<uint32_t>>{{0, 1, 2}} : std::vector<std::vector<uint32_t>>{});
  return mesh.createSharedAndReset();
}

// The order of the meshes matters to the callers, because the atlases look at a geometry's first
// mesh.
std::shared_ptr<vrdx::Geometry> geometry(const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes) {
  vrdx::GeometryBuilder builder;
  builder.addMeshes(meshes);
  return builder.createSharedAndReset();
}

class UnrealTextures : public vrdtest::StartedCoreTest {};

} // namespace

// Test the uv-set table, rows and outside values.
TEST(UnrealMaterialUtilities, UvChannelTable) {
  // The position is the uv set and the value its channel: set 2 goes to channel 1, set 4 to 3 and
  // set 5 to 2. Sets 0, 1 and 3 share channel 0, so a set cannot be found back from its channel.
  const int32_t channels[] = {0, 0, 1, 0, 3, 2, 4, 5, 6, 7};
  for (int32_t set = 0; set < 10; ++set)
    EXPECT_EQ(channels[set], unreal::toDatasmithUvChannel(set)) << set;
  // Sets past the table and negative ones fall back to channel 0 instead of throwing, unlike the
  // texture keys below.
  EXPECT_EQ(0, unreal::toDatasmithUvChannel(12));
  EXPECT_EQ(0, unreal::toDatasmithUvChannel(-1));
}

// Test the expression helpers: kinds, wiring with unconnected null entries,
// output indices, and the name set on the new expression.
TEST(UnrealMaterialUtilities, ConnectedExpressions) {
  const auto material = unreal::ds::FDatasmithSceneFactory::CreateUEPbrMaterial(L"m");
  IDatasmithMaterialExpression* e1 = material->AddMaterialExpression(EDatasmithMaterialExpressionType::ConstantScalar);
  IDatasmithMaterialExpression* e2 = material->AddMaterialExpression(EDatasmithMaterialExpressionType::ConstantScalar);
  // The null entry keeps its place as input 1, so e2 stays input 2; dropping it would shift the
  // later arguments of the called function.
  IDatasmithMaterialExpression* call = unreal::addFunctionCallExpression(material, L"/Game/F.F", {e1, nullptr, e2});
  EXPECT_EQ(EDatasmithMaterialExpressionType::FunctionCall, call->GetExpressionType());
  EXPECT_STREQ(L"/Game/F.F", call->GetFunctionPathName());
  ASSERT_EQ(3, call->GetInputCount());
  EXPECT_EQ(e1, call->GetInputAt(0).GetExpression());
  EXPECT_EQ(nullptr, call->GetInputAt(1).GetExpression());
  EXPECT_EQ(e2, call->GetInputAt(2).GetExpression());
  EXPECT_EQ(0, call->GetInputAt(2).GetOutputIndex());

  // This form takes pairs of expression and output index, so the first input reads output 1 of e1.
  IDatasmithMaterialExpression* multiply = unreal::addGenericExpression(material, L"Multiply", {{e1, 1}, {e2, 0}});
  EXPECT_EQ(EDatasmithMaterialExpressionType::Generic, multiply->GetExpressionType());
  EXPECT_STREQ(L"Multiply", multiply->GetExpressionName());
  EXPECT_EQ(1, multiply->GetInputAt(0).GetOutputIndex());
  EXPECT_EQ(e2, multiply->GetInputAt(1).GetExpression());
  // The vector type is spelled out to pick the overload for plain expressions, which connects them
  // to their output 0.
  IDatasmithMaterialExpression* add =
      unreal::addGenericExpression(material, L"Add", std::vector<IDatasmithMaterialExpression*>{e2, e1});
  EXPECT_EQ(e1, add->GetInputAt(1).GetExpression());
  EXPECT_EQ(0, add->GetInputAt(1).GetOutputIndex());
  // Two scalars, the call, the multiply and the add make five; the null input created no
  // expression.
  EXPECT_EQ(5, material->GetExpressionsCount());
}

// Test the texture keys, the kind after the last one refused.
TEST(UnrealTextureWriting, TextureKeys) {
  const wchar_t* keys[] = {L"bumpMap",     L"diffuseMap",   L"normalMap",    L"opacityMap", L"specularMap",
                           L"emissiveMap", L"occlusionMap", L"roughnessMap", L"metallicMap"};
  for (uint32_t kind = 0; kind < 9; ++kind)
    EXPECT_EQ(keys[kind], unreal::getTextureKey(kind));
  try {
    // A try block is used because the message is checked too; the line after the call is reached
    // just when nothing was thrown.
    unreal::getTextureKey(9);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("getTextureKey: texture kind 9 out of range", e.what());
  }
}

// Test the default diffuse texture: white RGBA8 pixels on a named memory URI,
// one object for every call.
TEST_F(UnrealTextures, DefaultDiffuseTexture) {
  const auto& texture = unreal::makeColorTexture(L"defaultDiffuseTex", {255, 255, 255, 255});
  ASSERT_TRUE(texture);
  EXPECT_EQ(64u, texture->getWidth());
  EXPECT_EQ(64u, texture->getHeight());
  EXPECT_EQ(vrdx::Texture::RGBA8, texture->getFormat());
  const uint8_t* pixels = texture->getBuffer();
  ASSERT_NE(nullptr, pixels);
  // Counting first gives one failure for a wrong buffer instead of one per byte; 64 * 64 pixels of
  // 4 bytes are 16384.
  std::size_t white = 0;
  for (std::size_t i = 0; i < 16384; ++i)
    white += pixels[i] == 255 ? 1 : 0;
  EXPECT_EQ(16384u, white);
  EXPECT_EQ(16384u, texture->getBufferSize());
  EXPECT_EQ(L"defaultDiffuseTex", texture->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME));
  EXPECT_EQ(L".raw", texture->getURI()->getExtension());
  // The name and colour of a later call have no effect: the object made by the first call comes
  // back.
  EXPECT_EQ(texture.get(), unreal::makeColorTexture(L"other", {0, 0, 0, 0}).get());
  // buildColorTexture does use its arguments. Byte 6 is the third component of the second pixel (4
  // + 2), hence 3.
  const auto black = unreal::buildColorTexture(L"black", {1, 2, 3, 4});
  EXPECT_EQ(3, black->getBuffer()[6]);
}

// Test which meshes the atlases are made from, and that their look-ups are
// still missing.
TEST_F(UnrealTextures, AtlasesTakeFirstMeshesWithCoordinates) {
  const auto withUvs = triangle(true);
  const auto without = triangle(false);
  // The first instance gives its first mesh. The second has a prototype index of 3, the third has
  // no coordinates, and in the fourth the mesh with coordinates comes second, so one mesh remains.
  const std::vector<Instance> instances = {
      makeInstance(geometry({withUvs, without}), -1), makeInstance(geometry({triangle(true)}), 3),
      makeInstance(geometry({without}), -1), makeInstance(geometry({without, triangle(true)}), -1)};
  const auto atlases = unreal::createTextureAtlases(L"group", instances);
  EXPECT_EQ(L"group", atlases->name());
  ASSERT_EQ(1u, atlases->meshes().size());
  EXPECT_EQ(withUvs, atlases->meshes()[0]);
  // Alone, the instance with prototype index 3 leaves the list empty although its mesh has
  // coordinates.
  EXPECT_TRUE(unreal::createTextureAtlases(L"none", {instances[1]})->meshes().empty());
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, vrdtest::thrownStatus([&] { atlases->requireAtlases(); }));
}

// Test the texture writer: the name, flip and "OVERWRITE" reach the encoder,
// and the writer's refusals.
TEST_F(UnrealTextures, WriterAlwaysOverwrites) {
  using MemoryPtr = vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks>;
  MemoryPtr callbacks{vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE)};
  const unreal::UnrealNamePreparator preparator;
  // Both writes share this namespace, which is why the second one has to take another file name.
  const auto space = preparator.newNamespace();
  const auto brick =
      vrdtest::makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, vrdx::Texture::PixelFormat::RGB8, {1, 2, 3});
  const auto& control = vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::jpg());
  EXPECT_EQ(L"brick.jpg", unreal::writeTexture(brick, callbacks.get(), preparator, space, L"", 0));
  // The fake encoder records its last call as one text: file name, flip flag and overwrite mode.
  EXPECT_EQ(L"brick.jpg true OVERWRITE", control.lastOptions);
  // The name brick.jpg is already taken in the namespace, so the same texture is written again as
  // brick_1.jpg.
  EXPECT_EQ(L"brick_1.jpg", unreal::writeTexture(brick, callbacks.get(), preparator, space, L"", 0));
  // A null texture is refused with a status exception, the last argument 7 with a standard one.
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE,
            vrdtest::thrownStatus([&] { unreal::writeTexture(nullptr, callbacks.get(), preparator, space, L"", 0); }));
  EXPECT_THROW(unreal::writeTexture(brick, callbacks.get(), preparator, space, L"", 7), std::invalid_argument);
}
