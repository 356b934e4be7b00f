//===- codecs/unreal/MaterialUtilities.cpp - Shared material and texture helpers ===//
#include "codecs/unreal/MaterialUtilities.h"

#include "codecs/unreal/UnrealTextureAtlases.h"

#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

namespace unreal {

namespace {

// Supplies the pieces that material conversion is put together from: expression nodes already
// wired to their sources, a flat colour texture, the uv channel table and the collection of atlas
// meshes. The node builders share one path: firstOutputs() turns plain expressions into pairs with
// output 0, connected() creates the node and wires it, and the builder then sets its path or name.
// The colour texture is the only state kept between calls, held in a function-local static.
constexpr uint32_t SIDE = 64;

// Looks at all uv sets, not just set 0, so a mesh whose first set is empty still counts when a
// later one is filled. A mesh without uv sets gives false.
bool hasTextureCoordinates(const vrdx::Mesh& mesh) {
  for (uint32_t s = 0; s < mesh.getUVSetsCount(); ++s)
    if (!mesh.getUVCoords(s).empty())
      return true;
  return false;
}

ds::IDatasmithMaterialExpression*
connected(const ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>& material, ds::EDatasmithMaterialExpressionType type,
          const std::vector<std::pair<ds::IDatasmithMaterialExpression*, int32_t>>& inputs) {
  ds::IDatasmithMaterialExpression* expression = material->AddMaterialExpression(type);
  // The list position is the input index, and a null entry still uses up its position: {a, null,
  // b} feeds inputs 0 and 2. GetInput() is dereferenced, so the node must have an input for the
  // index of each non-null entry.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].first != nullptr)
      inputs[i].first->ConnectExpression(*expression->GetInput(static_cast<int32_t>(i)), inputs[i].second);
  return expression;
}

std::vector<std::pair<ds::IDatasmithMaterialExpression*, int32_t>>
firstOutputs(const std::vector<ds::IDatasmithMaterialExpression*>& inputs) {
  std::vector<std::pair<ds::IDatasmithMaterialExpression*, int32_t>> pairs;
  pairs.reserve(inputs.size());
  for (ds::IDatasmithMaterialExpression* e : inputs)
    pairs.emplace_back(e, 0);
  return pairs;
}

} // namespace

std::shared_ptr<UnrealTextureAtlases>
createTextureAtlases(const std::wstring& name,
                     const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances) {
  std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
    if (instance.getPrototypeIndex() != vrdx::EncodePreparator::FinalizedInstance::NO_PROTOTYPE_INDEX)
      continue;
    if (!instance.getGeometry() || instance.getGeometry()->getMeshes().empty())
      continue;
    // Only the front mesh is tested; when it has no coordinates the instance is skipped, even if a
    // later mesh has some. A mesh shared by two instances is listed twice.
    const std::shared_ptr<vrdx::Mesh>& first = instance.getGeometry()->getMeshes().front();
    if (first && hasTextureCoordinates(*first))
      meshes.push_back(first);
  }
  return std::make_shared<UnrealTextureAtlases>(name, std::move(meshes));
}

int32_t toDatasmithUvChannel(int32_t uvSet) {
  // Sets 4 and 5 cross over (3 and 2), so this cannot be replaced by an offset.
  switch (uvSet) {
  case 2: return 1;
  case 4: return 3;
  case 5: return 2;
  case 6: return 4;
  case 7: return 5;
  case 8: return 6;
  case 9: return 7;
  default: return 0;
  }
}

std::shared_ptr<vrdx::Texture> buildColorTexture(const std::wstring& name, const std::array<uint8_t, 4>& color) {
  constexpr uint32_t BYTES = SIDE * SIDE * 4;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[BYTES]);
  // Bytes are interleaved by pixel: byte 5 is the second channel of the second pixel and takes
  // color[1].
  for (uint32_t i = 0; i < BYTES; ++i)
    pixels[i] = color[i % 4];
  const auto uri = vrdx::URIUtils::addQuery(vrdx::URIUtils::createMemoryURI(pixels.get(), BYTES, L".raw"),
                                            vrdx::URI::QUERY_TEXTURE_NAME, name);
  vrdx::TextureBuilder builder;
  // The texture owns the buffer from this call on, also when it throws.
  return builder.createTexture(uri, SIDE, SIDE, vrdx::Texture::RGBA8, pixels.release());
}

const std::shared_ptr<vrdx::Texture>& makeColorTexture(const std::wstring& name, const std::array<uint8_t, 4>& color) {
  // The language runs this initialisation once even when threads race here; if it throws, the next
  // call tries again.
  static const std::shared_ptr<vrdx::Texture> texture = buildColorTexture(name, color);
  return texture;
}

ds::IDatasmithMaterialExpression*
addFunctionCallExpression(const ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>& material, const std::wstring& path,
                          const std::vector<ds::IDatasmithMaterialExpression*>& inputs) {
  ds::IDatasmithMaterialExpression* e =
      connected(material, ds::EDatasmithMaterialExpressionType::FunctionCall, firstOutputs(inputs));
  e->SetFunctionPathName(path.c_str());
  return e;
}

ds::IDatasmithMaterialExpression*
addGenericExpression(const ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>& material, const std::wstring& name,
                     const std::vector<std::pair<ds::IDatasmithMaterialExpression*, int32_t>>& inputs) {
  ds::IDatasmithMaterialExpression* e = connected(material, ds::EDatasmithMaterialExpressionType::Generic, inputs);
  e->SetExpressionName(name.c_str());
  return e;
}

ds::IDatasmithMaterialExpression*
addGenericExpression(const ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>& material, const std::wstring& name,
                     const std::vector<ds::IDatasmithMaterialExpression*>& inputs) {
  return addGenericExpression(material, name, firstOutputs(inputs));
}

} // namespace unreal
