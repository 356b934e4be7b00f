//===- codecs/usd/USDMaterialWriter.cpp - Materials as preview-surface networks ===//
#include "codecs/usd/USDMaterialWriter.h"

#include "codecs/usd/USDConstants.h"
#include "codecs/usd/USDEncoderState.h"
#include "codecs/usd/USDPluginHelpers.h"
#include "codecs/usd/USDValueWriters.h"
#include "codecs/usd/usdio/ShadeAuthoring.h"

#include "codecs/common/MaterialTextures.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/URI.h"

#include <array>
#include <exception>
#include <stdexcept>

namespace usd {

namespace {

using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;
using TextureArray = std::vector<std::shared_ptr<vrdx::Texture>>;
using Transform = std::array<float, 5>; // scale u, scale v, translation u, translation v, rotation

// The exact shader name that switches on PBR handling in two places: the texture mask in
// findOrCreateMaterial and the extra inputs in NetworkWriter::write. The two tests must stay
// alike, or maps would be exported without being connected, or the reverse.
constexpr wchar_t kPBRShader[] = L"PlenwickPBRShader";
// Contains every bit of kOtherTextureMask, so a PBR material exports at least the kinds of texture
// that other materials do.
constexpr int kPBRTextureMask = 0x1EE;
constexpr int kOtherTextureMask = 0x0E;
// Serves as the fallback of readTransform and as the value for which writeTextureNetwork leaves
// out the transform node.
const Transform kIdentity = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};

std::string uriText(const vrdx::Texture& texture) {
  const std::shared_ptr<vrdx::URI> uri = texture.getURI();
  return uri ? toNarrow(uri->wstring()) : std::string();
}

// The two inputs that must stay colour-typed even on a one-channel map; the grey handling in
// connectTexture and checkChannel hangs on this test.
bool isColourInput(const std::string& input) { return input == "diffuseColor" || input == "emissiveColor"; }

// Takes the stored transform whole or not at all: a key that throws, or an array of any length but
// five, gives the identity, so a bad entry costs the transform and not the material.
Transform readTransform(const vrdx::Material& material, const wchar_t* key) {
  try {
    const std::vector<double>& values = material.getFloatArray(key);
    if (values.size() != 5)
      return kIdentity;
    Transform t{};
    for (size_t i = 0; i < 5; ++i)
      t[i] = static_cast<float>(values[i]);
    return t;
  } catch (const std::exception&) {
    return kIdentity;
  }
}

// The type of a sampler output follows from its name: "rgb" is float3, "rgba" float4 and a single
// letter such as "g" float.
std::string outputType(const std::string& channel) {
  if (channel == "rgb")
    return "float3";
  if (channel == "rgba")
    return "float4";
  return "float";
}

usdio::Prim defineShaderWithId(usdio::Stage& stage, const usdio::Path& path, const std::string& id,
                               const std::string& what) {
  usdio::Prim shader;
  // authored takes the work as a callable, so the new prim leaves the lambda through the captured
  // local.
  authored(what, [&] {
    shader = usdio::defineShader(stage, path);
    usdio::setShaderId(shader, id);
  });
  return shader;
}

void setInput(const usdio::Prim& prim, const std::string& name, const std::string& typeName, usdio::Value value,
              const std::string& what) {
  // The value is moved out inside the lambda, which therefore may run only once.
  authored(what, [&] { usdio::setDefault(usdio::createInput(prim, name, typeName), std::move(value)); });
}

void connectInput(const usdio::Prim& prim, const std::string& name, const std::string& typeName,
                  const usdio::Prim& source, const std::string& output, const std::string& outputTypeName,
                  const std::string& what) {
  authored(what, [&] {
    // A source can feed several inputs: two maps on the same primvar share one reader, and the
    // second connection finds "outputs:result" already there.
    if (source.getAttribute("outputs:" + output) == nullptr)
      usdio::createOutput(source, output, outputTypeName);
    usdio::connectToSource(usdio::createInput(prim, name, typeName), source, output);
  });
}

// Writes one network for one material. It keeps references to all its arguments, so it must not
// outlive the call that made it; writeShaderNetwork uses it as a temporary.
class NetworkWriter {
public:
  NetworkWriter(USDEncoderState& state, usdio::Stage& stage, const usdio::Path& path, const vrdx::Material& material,
                const UVFlags& flags)
      : mState(state), mStage(stage), mPath(path), mMaterial(material), mFlags(flags) {}

  usdio::Prim write() {
    usdio::Prim materialPrim = usdio::defineMaterial(mStage, mPath);
    // Every input helper below writes to mShader, so it has to exist before the first of them
    // runs.
    mShader = defineShaderWithId(mStage, mPath.appendChild("PBRShader"), "UsdPreviewSurface", "shader id attr");

    colourInput("diffuseColor", mMaterial.diffuseMap(), mMaterial.diffuseColor(), L"colormapTrafo");
    const std::wstring& mode = mMaterial.opacitymap_mode();
    // An opaque material gets neither opacity input, even if it has an opacity map; the preview
    // surface then uses its default opacity of 1.
    if (mode != L"opaque") {
      floatInput("opacity", mMaterial.opacityMap(), mMaterial.opacity(), L"opacitymapTrafo");
      // Only "mask" cuts off: a cutoff of 0.5 gives a threshold of 0.5, while any other non-opaque
      // mode gives 0, which the preview surface takes as blending without a cutoff.
      const double threshold = mode == L"mask" ? mMaterial.opacitymap_cutoff() : 0.0;
      setInput(mShader, "opacityThreshold", "float", usdio::Value::fromFloat(static_cast<float>(threshold)),
               "float shader input");
    }
    // The result is ignored because a normal has no constant to fall back on: without a usable map
    // the input is not written. Occlusion below works the same way.
    connectTexture("normal", mMaterial.normalMap(), L"normalmapTrafo");
    if (mMaterial.shader() == kPBRShader) {
      // Zero selects the metallic workflow; with 1 the preview surface would read a specular
      // colour and ignore the metallic input.
      setInput(mShader, "useSpecularWorkflow", "int", usdio::Value::fromInt(0), "int shader input");
      floatInput("metallic", mMaterial.metallicMap(), mMaterial.metallic(), L"metallicmapTrafo");
      floatInput("roughness", mMaterial.roughnessMap(), mMaterial.roughness(), L"roughnessmapTrafo");
      colourInput("emissiveColor", mMaterial.emissiveMap(), mMaterial.emissiveColor(), L"emissivemapTrafo");
      connectTexture("occlusion", mMaterial.occlusionMap(), L"occlusionmapTrafo");
    }
    // Renderers reach the network through the material's surface output; without this link the
    // shader would be an unused child of the material.
    authored("material surface input", [&] {
      if (mShader.getAttribute("outputs:surface") == nullptr)
        usdio::createOutput(mShader, "surface", "token");
      usdio::setSurfaceOutput(materialPrim, mShader, "surface");
    });
    return materialPrim;
  }

private:
  // Writes either a connection or a constant, never both. The constant also steps in when a
  // texture exists but connectTexture turns it down.
  void colourInput(const std::string& input, const TextureArray& textures, const std::vector<double>& colour,
                   const wchar_t* transformKey) {
    if (connectTexture(input, textures, transformKey))
      return;
    // Missing components stay 0 and those past the third are dropped, so a colour of {0.5} becomes
    // (0.5, 0, 0).
    std::vector<float> rgb(3, 0.0f);
    for (size_t i = 0; i < 3 && i < colour.size(); ++i)
      rgb[i] = static_cast<float>(colour[i]);
    setInput(mShader, input, "color3f", usdio::Value::make("color3f", std::move(rgb)), "color3f shader input");
  }

  void floatInput(const std::string& input, const TextureArray& textures, double value, const wchar_t* transformKey) {
    if (connectTexture(input, textures, transformKey))
      return;
    setInput(mShader, input, "float", usdio::Value::fromFloat(static_cast<float>(value)), "float shader input");
  }

  // Connects the first usable texture to the input and returns true; false tells the caller that
  // nothing was connected and a constant is needed.
  bool connectTexture(const std::string& input, const TextureArray& textures, const wchar_t* transformKey) {
    std::shared_ptr<vrdx::Texture> texture;
    // Null and invalid entries are skipped and the search stops at the first valid one, so later
    // textures in the array have no effect.
    for (const std::shared_ptr<vrdx::Texture>& candidate : textures)
      if (candidate && candidate->isValid()) {
        texture = candidate;
        break;
      }
    if (!texture)
      return false;
    const std::string requested = chooseChannel(*texture, input);
    // The slot indexes both the seven flags and the primvar names, so the two must keep the same
    // slot order.
    const size_t slot = compactUVSetIndex(uvSetForShaderInput(input));
    // A slot the mesh did not write would name a missing primvar, so the map then reads the first
    // UV set instead.
    const std::string primvar = mFlags[slot] != 0 ? defaultUVPrimvarNames()[slot] : defaultUVPrimvarNames()[0];
    const usdio::Prim sampler = writeTextureNetwork(texture, primvar, readTransform(mMaterial, transformKey));
    const bool colour = isColourInput(input);
    // Keeps grey maps colour-typed. A GREY8 diffuse map comes back from chooseChannel as "r", is
    // turned into "rgb" here, passes checkChannel because colour is true, and is connected as
    // color3f. A GREY8 metallic map asks for "b", gets "r" and is connected as float.
    const std::string channel = checkChannel(colour && requested == "r" ? "rgb" : requested, texture->getFormat(),
                                             colour);
    // Reached, for example, by a GREY8 normal map: it asks for "rgb", is not a colour input and so
    // gets an empty channel.
    if (channel.empty()) {
      WarningLog("Ignoring texture at '%1%', it is not compatible with the requested color channels '%2%' for input "
                 "'%3%'.") %
          uriText(*texture) % requested % input;
      return false;
    }
    const bool single = channel.size() == 1;
    connectInput(mShader, input, single ? "float" : "color3f", sampler, channel, outputType(channel),
                 "shader color input");
    return true;
  }

  // Builds the chain from primvar reader through an optional 2D transform to the sampler and
  // returns the sampler, whose outputs the caller connects.
  usdio::Prim writeTextureNetwork(const std::shared_ptr<vrdx::Texture>& texture, const std::string& primvar,
                                  const Transform& transform) {
    // The name comes from the encoder state, so the texture has to be exported first;
    // findOrCreateMaterial does that before it writes the network.
    const std::wstring& name = mState.getTextureFileName(texture);
    const std::string asset = mState.relativeTexturePath(mStage, name);

    // The path depends on the primvar alone, so all maps of this material with the same UV set use
    // one reader.
    const usdio::Prim reader =
        defineShaderWithId(mStage, mPath.appendChild(primvar + "Reader"), "UsdPrimvarReader_float2",
                           "primvar reader id attr");
    setInput(reader, "varname", "string", usdio::Value::fromString(primvar), "primvar reader varname");
    usdio::Prim source = reader;
    // The comparison is exact, which suits the fallback because readTransform returns a copy of
    // kIdentity; a scale of 1.001 already gets a node. A transform of {2, 2, 0.5, 0, 90} is
    // written as scale (2, 2), translation (0.5, 0) and rotation 90.
    if (transform != kIdentity) {
      const usdio::Prim xform = defineShaderWithId(
          mStage, mPath.appendChild(mState.preparePrimName(L"xform2d_" + name)), "UsdTransform2d", "xform2d id attr");
      connectInput(xform, "in", "float2", reader, "result", "float2", "xform2d uv reader input");
      setInput(xform, "scale", "float2", usdio::Value::make("float2", std::vector<float>{transform[0], transform[1]}),
               "xform2d uv scale");
      setInput(xform, "translation", "float2",
               usdio::Value::make("float2", std::vector<float>{transform[2], transform[3]}), "xform2d uv translate");
      setInput(xform, "rotation", "float", usdio::Value::fromFloat(transform[4]), "xform2d uv rotate");
      // From here on the sampler reads the transformed coordinates instead of the reader's.
      source = xform;
    }
    const usdio::Prim sampler = defineShaderWithId(
        mStage, mPath.appendChild(mState.preparePrimName(L"texSampler_" + name)), "UsdUVTexture",
        "tex sampler id attr");
    setInput(sampler, "file", "asset", usdio::Value::fromAsset(asset), "tex sampler file input");
    connectInput(sampler, "st", "float2", source, "result", "float2", "tex sampler st input");
    // Without explicit modes a UsdUVTexture follows the wrap metadata of the image file, and
    // coordinates outside 0 to 1 might not tile.
    setInput(sampler, "wrapS", "token", usdio::Value::fromToken("repeat"), "tex sampler wrap s");
    setInput(sampler, "wrapT", "token", usdio::Value::fromToken("repeat"), "tex sampler wrap t");
    return sampler;
  }

  USDEncoderState& mState;
  usdio::Stage& mStage;
  const usdio::Path& mPath;
  const vrdx::Material& mMaterial;
  const UVFlags& mFlags;
  // Empty until write() defines it.
  usdio::Prim mShader;
};

} // namespace

// Decides by input first; only colour and opacity look at the format. Metallic, roughness and
// occlusion name fixed channels, as in maps that pack occlusion, roughness and metallic into r, g
// and b; checkChannel later reduces these to "r" for one-channel formats.
std::string chooseChannel(const vrdx::Texture& texture, const std::string& input) {
  const vrdx::Texture::PixelFormat format = texture.getFormat();
  if (isColourInput(input)) {
    if (format == vrdx::Texture::RGB8 || format == vrdx::Texture::RGBA8)
      return "rgb";
    WarningLog("Encountered %1% map '%2%' without rgb channels, falling back to 'red' (first) channel.") % input %
        uriText(texture);
    return "r";
  }
  if (input == "metallic")
    return "b";
  if (input == "roughness")
    return "g";
  if (input == "occlusion")
    return "r";
  if (input == "normal")
    return "rgb";
  if (input == "opacity") {
    if (format == vrdx::Texture::RGBA8)
      return "a";
    WarningLog("Encountered opacity map '%1%' without alpha channel, falling back to 'red' (first) channel.") %
        uriText(texture);
    return "r";
  }
  return "r";
}

std::string checkChannel(const std::string& channel, vrdx::Texture::PixelFormat format, bool colourInput) {
  const bool one = channel == "r" || channel == "g" || channel == "b" || channel == "a";
  switch (format) {
  case vrdx::Texture::GREY8:
  case vrdx::Texture::GREY16:
  case vrdx::Texture::FLOAT32:
    // A one-channel format has only its first channel, so a request for "g", "b" or "a" is
    // answered with "r".
    if (one)
      return "r";
    return colourInput && channel == "rgb" ? channel : std::string();
  case vrdx::Texture::RGB8:
    // There is no alpha here, so "a" and "rgba" are refused.
    return channel == "rgb" || channel == "r" || channel == "g" || channel == "b" ? channel : std::string();
  case vrdx::Texture::RGBA8:
    return channel;
  default:
    return std::string();
  }
}

usdio::Prim writeShaderNetwork(USDEncoderState& state, usdio::Stage& stage, const usdio::Path& path,
                               const vrdx::Material& material, const UVFlags& flags) {
  // Writes on each call, without the cache and without exporting textures; findOrCreateMaterial
  // adds both.
  return NetworkWriter(state, stage, path, material, flags).write();
}

usdio::Path findOrCreateMaterial(USDEncoderState& state, const std::shared_ptr<vrdx::Material>& material,
                                 const UVFlags& flags) {
  USDEncoderState::MaterialCache& cache = state.getMaterialCache();
  // The key shares ownership, so a cached material stays alive as long as its entry.
  const MaterialKey key{material, flags};
  const auto found = cache.find(key);
  if (found != cache.end())
    return found->second;
  // Checked before the first dereference and before anything is written, so no null material
  // enters the cache from here.
  if (!material)
    throw std::invalid_argument("USD encoder: a mesh without a material");
  const int mask = material->shader() == kPBRShader ? kPBRTextureMask : kOtherTextureMask;
  common::MaterialTextureEnumerator textures(material, mask);
  // A texture that already has a file name was exported for an earlier material and is not
  // exported again.
  while (textures.next())
    if (state.findTextureFileName(textures.getTexture()) == nullptr)
      state.exportTexture(textures.getTexture());
  const usdio::Path path =
      usdio::Path::parse(materialRootPath()).appendChild(state.prepareMaterialName(*material));
  const std::shared_ptr<usdio::Stage> stage = state.getMaterialsStage();
  writeShaderNetwork(state, *stage, path, *material, flags);
  // Cached only once the network is complete: if a step above throws, no entry points to a
  // half-written material.
  return cache.emplace(key, path).first->second;
}

// Fills the cache and drops the paths. The first material that throws, a null one included, ends
// the loop.
void findOrCreateMaterials(USDEncoderState& state, const std::vector<std::shared_ptr<vrdx::Material>>& materials,
                           const UVFlags& flags) {
  for (const std::shared_ptr<vrdx::Material>& material : materials)
    findOrCreateMaterial(state, material, flags);
}

} // namespace usd
