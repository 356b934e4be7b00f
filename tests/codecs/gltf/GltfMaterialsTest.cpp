//===- tests/codecs/gltf/GltfMaterialsTest.cpp - Materials written ---------===//
//
// The glTF material of a built-in material: base colour and emissive with
// the 2.2 power, the factors of PBR and other shaders, the alpha modes, the
// colour-and-opacity and occlusion-roughness-metallic images (decoded by
// PIL and compared with what numpy makes of the sources), texture
// transforms with their mismatch warnings, texture sharing and the texture
// names of the statistics. Textures are made in memory; images are written
// through the real texture encoders of the codecs plug-in.
//
//===----------------------------------------------------------------------===//
#include "GltfTextureExportHarness.h"

#include "codecs/gltf/gltfio/DocumentWriter.h"

#include "codecs/common/TextureConversions.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"
#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/URIUtils.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <sstream>

namespace {

using AlphaMode = gltfio::Material::AlphaMode;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using Build = std::function<void(vrdx::MaterialBuilder&)>;

constexpr const wchar_t* PBR = L"PlenwickPBRShader";

/// A w × h texture in memory whose byte c of pixel (x, y) is value(x, y, c).
TexturePtr makeTexture(uint32_t w, uint32_t h, vrdx::Texture::PixelFormat format,
                       const std::function<uint8_t(uint32_t, uint32_t, uint32_t)>& value) {
  const uint32_t channels = vrdx::Texture::getBytesPerPixel(format);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(w) * h * channels]);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t c = 0; c < channels; ++c)
        buffer[(size_t(y) * w + x) * channels + c] = value(x, y, c);
  return common::createRawTexture(buffer, w, h, format, L"");
}

/// Smooth content (JPEG keeps it within 35 dB) that differs per channel and per \p seed.
TexturePtr gradient(uint32_t size, vrdx::Texture::PixelFormat format, uint32_t seed) {
  return makeTexture(size, size, format, [size, seed](uint32_t x, uint32_t y, uint32_t c) {
    const uint32_t along = (c + seed) % 3 == 0 ? x : (c + seed) % 3 == 1 ? y : (x + y) / 2;
    return static_cast<uint8_t>(20 + (along * 200) / size + 10 * c + seed);
  });
}

std::string base64(const uint8_t* data, size_t size) {
  static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < size; i += 3) {
    const uint32_t n = (uint32_t(data[i]) << 16) | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0) |
                       (i + 2 < size ? uint32_t(data[i + 2]) : 0);
    out += ALPHABET[(n >> 18) & 63];
    out += ALPHABET[(n >> 12) & 63];
    out += i + 1 < size ? ALPHABET[(n >> 6) & 63] : '=';
    out += i + 2 < size ? ALPHABET[n & 63] : '=';
  }
  return out;
}

/// The bytes of image \p image of a GLB document (its buffer view in buffer 0).
std::string imageBytes(const gltfio::Document& document, int32_t image) {
  const gltfio::BufferView& view = document.bufferViews.at(size_t(document.images.at(size_t(image)).bufferView));
  return std::string(reinterpret_cast<const char*>(document.buffers.at(0).data.data() + view.byteOffset),
                     view.byteLength);
}

/// How numpy makes the expected pixels of an image from its sources.
enum class Rule { AS_IT_IS, COLOR_OPACITY, OCCLUSION_ROUGHNESS_METALLIC };

struct ImageCheck {
  std::string what;
  std::string bytes;
  std::string mimeType;
  Rule rule;
  std::vector<TexturePtr> sources;
};

/// PIL decodes each image; numpy computes the expected pixels from the texture buffers (rows bottom-up, so
/// flipped to the file's top-down order): red, green and blue of the colour map (its only channel for grey,
/// 255 without one) with alpha from the opacity map (only channel, fourth channel, or round(0.2989 R +
/// 0.587 G + 0.114 B)); red of the first, green of the second, blue of the third source (0, 255, 255 where
/// absent). Prints per image: PIL mode, size, the largest difference and the PSNR in dB.
const char* const IMAGE_ORACLE = R"(
import base64, io, json, sys
import numpy as np
from PIL import Image
for case in json.load(sys.stdin):
    def source(s):
        if s is None:
            return None
        a = np.frombuffer(base64.b64decode(s['data']), dtype=np.uint8).reshape(s['h'], s['w'], -1)
        return np.flipud(a).astype(np.float64)
    src = [source(s) for s in case['sources']]
    present = [s for s in src if s is not None]
    h, w = present[0].shape[0], present[0].shape[1]
    def channel(a, k, default):
        if a is None:
            return np.full((h, w), float(default))
        return a[:, :, min(k, a.shape[2] - 1)]
    if case['rule'] == 0:
        want = src[0]
    elif case['rule'] == 1:
        c, o = src
        planes = [channel(c, k, 255) for k in range(3)]
        if o is not None:
            if o.shape[2] == 3:
                planes.append(np.clip(np.floor(0.2989 * o[:, :, 0] + 0.587 * o[:, :, 1] + 0.114 * o[:, :, 2] + 0.5), 0, 255))
            else:
                planes.append(o[:, :, o.shape[2] - 1])
        want = np.stack(planes, axis=2)
    else:
        want = np.stack([channel(src[0], 0, 0), channel(src[1], 1, 255), channel(src[2], 2, 255)], axis=2)
    image = Image.open(io.BytesIO(base64.b64decode(case['image'])))
    got = np.asarray(image, dtype=np.float64)
    if got.ndim == 2:
        got = got[:, :, None]
    if got.shape != want.shape:
        print(image.mode, image.size[0], image.size[1], 'shape', got.shape, want.shape)
        continue
    diff = np.abs(got - want)
    mse = float(np.mean(diff ** 2))
    psnr = 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)
    print(image.mode, image.size[0], image.size[1], int(diff.max()), round(psnr, 1))
)";

/// Runs the image oracle over \p checks: PNG images equal their numpy pixels exactly, JPEG ones within
/// 35 dB; each image has the PIL mode and size of its expected pixels.
void expectImages(const std::vector<ImageCheck>& checks) {
  nlohmann::json cases = nlohmann::json::array();
  for (const ImageCheck& check : checks) {
    nlohmann::json sources = nlohmann::json::array();
    for (const TexturePtr& t : check.sources) {
      if (t == nullptr) {
        sources.push_back(nullptr);
        continue;
      }
      sources.push_back(
          {{"w", t->getWidth()}, {"h", t->getHeight()}, {"data", base64(t->getBuffer(), t->getBufferSize())}});
    }
    cases.push_back({{"rule", int(check.rule)},
                     {"sources", sources},
                     {"image", base64(reinterpret_cast<const uint8_t*>(check.bytes.data()), check.bytes.size())}});
  }
  std::istringstream lines(vrdtest::runPython(IMAGE_ORACLE, cases.dump()));
  for (const ImageCheck& check : checks) {
    SCOPED_TRACE(check.what);
    std::string mode, maxDiff;
    uint32_t width = 0, height = 0;
    double psnr = 0;
    lines >> mode >> width >> height >> maxDiff >> psnr;
    ASSERT_NE("shape", maxDiff) << "PIL's pixels have another shape than numpy's";
    const TexturePtr& first =
        *std::find_if(check.sources.begin(), check.sources.end(), [](const TexturePtr& t) { return t != nullptr; });
    EXPECT_EQ(first->getWidth(), width);
    EXPECT_EQ(first->getHeight(), height);
    if (check.mimeType == "image/png") {
      EXPECT_EQ("0", maxDiff) << "a PNG image differs from its sources";
    } else {
      EXPECT_EQ("image/jpeg", check.mimeType);
      EXPECT_GE(psnr, 35.0);
    }
  }
}

class GltfMaterials : public objtest::ObjRuntimeTest {
protected:
  /// Writes one material into \p document through \p harness and answers it.
  gltfio::Material write(const Build& build, gltfio::Document& document, gltftest::TextureExportHarness& harness,
                         gltf::GLTFExportStats* statistics = nullptr) {
    vrdx::MaterialBuilder builder;
    build(builder);
    const std::shared_ptr<vrdx::Material> material = builder.createShared();
    gltf::GLTFExportStats local;
    gltf::MaterialWriter writer(harness.exporter, harness.textureIndices, document,
                                statistics != nullptr ? *statistics : local);
    const int32_t index = writer.addMaterial(*material);
    EXPECT_EQ(int32_t(document.materials.size() - 1), index);
    return document.materials.at(size_t(index));
  }
  gltfio::Material write(const Build& build) {
    gltfio::Document document;
    gltftest::TextureExportHarness harness;
    return write(build, document, harness);
  }
};

TEST_F(GltfMaterials, FactorsFollowTheShader) {
  const gltfio::Material grey = write([](vrdx::MaterialBuilder& b) {
    b.name(L"grey");
    b.diffuseColor({0.5, 0.5, 0.5});
    b.opacity(1);
    b.emissiveColor({0.5, 0, 1});
    b.metallic(0.5);
    b.roughness(0.8);
  });
  EXPECT_EQ("grey", grey.name);
  for (size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(0.2176, grey.pbrMetallicRoughness.baseColorFactor[c], 5e-5);
  EXPECT_EQ(1.0f, grey.pbrMetallicRoughness.baseColorFactor[3]);
  // Not the PBR shader: no emissive factor, metallic 0, roughness 1.
  const std::array<float, 3> black = {0, 0, 0};
  EXPECT_EQ(black, grey.emissiveFactor);
  EXPECT_EQ(0.0f, grey.pbrMetallicRoughness.metallicFactor);
  EXPECT_EQ(1.0f, grey.pbrMetallicRoughness.roughnessFactor);

  const gltfio::Material pbr = write([](vrdx::MaterialBuilder& b) {
    b.shader(PBR);
    b.emissiveColor({0.5, 0, 1});
    b.metallic(0.5);
    b.roughness(0.8);
    b.doubleSided(true);
  });
  EXPECT_NEAR(0.2176, pbr.emissiveFactor[0], 5e-5);
  EXPECT_EQ(0.0f, pbr.emissiveFactor[1]);
  EXPECT_EQ(1.0f, pbr.emissiveFactor[2]);
  EXPECT_EQ(0.5f, pbr.pbrMetallicRoughness.metallicFactor);
  EXPECT_EQ(0.8f, pbr.pbrMetallicRoughness.roughnessFactor);
  EXPECT_TRUE(pbr.doubleSided);
}

TEST_F(GltfMaterials, AlphaModes) {
  // Half of the pixels half transparent: the classification of a "blend" opacity map says blend.
  const TexturePtr halfTransparent =
      makeTexture(8, 8, vrdx::Texture::GREY8, [](uint32_t x, uint32_t, uint32_t) { return x < 4 ? 128 : 255; });
  struct Case {
    const char* what;
    Build build;
    AlphaMode mode;
    float cutoff;
  };
  const Case cases[] = {
      {"explicit mask",
       [](vrdx::MaterialBuilder& b) {
         b.opacitymap_mode(L"mask");
         b.opacitymap_cutoff(0.3);
       },
       AlphaMode::MASK, 0.3f},
      {"opacity 0.5", [](vrdx::MaterialBuilder& b) { b.opacity(0.5); }, AlphaMode::BLEND, 0.5f},
      {"explicit opaque with low opacity",
       [](vrdx::MaterialBuilder& b) {
         b.opacity(0.5);
         b.opacitymap_mode(L"opaque");
       },
       AlphaMode::OPAQUE, 0.5f},
      {"opacity map classified blend",
       [&](vrdx::MaterialBuilder& b) {
         b.opacitymap_mode(L"blend");
         b.setTextureArrayItem(L"opacityMap", 0, halfTransparent, L"half.png");
       },
       AlphaMode::BLEND, 0.5f},
      {"defaults", [](vrdx::MaterialBuilder&) {}, AlphaMode::OPAQUE, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const gltfio::Material m = write(c.build);
    EXPECT_EQ(int(c.mode), int(m.alphaMode));
    EXPECT_FLOAT_EQ(c.cutoff, m.alphaCutoff);
  }
}

// Test a material of another shader with colour, metallic, roughness, occlusion and emissive maps: only the
// base colour texture, metallic 0, roughness 1, no emissive factor.
TEST_F(GltfMaterials, OtherShadersExportOnlyTheColourMap) {
  gltfio::Document document;
  gltftest::TextureExportHarness harness;
  const gltfio::Material m = write(
      [](vrdx::MaterialBuilder& b) {
        b.setTextureArrayItem(L"diffuseMap", 0, gradient(4, vrdx::Texture::RGB8, 0), L"c");
        b.setTextureArrayItem(L"metallicMap", 0, gradient(4, vrdx::Texture::RGB8, 1), L"m");
        b.setTextureArrayItem(L"roughnessMap", 0, gradient(4, vrdx::Texture::RGB8, 2), L"r");
        b.setTextureArrayItem(L"occlusionMap", 0, gradient(4, vrdx::Texture::RGB8, 3), L"o");
        b.setTextureArrayItem(L"emissiveMap", 0, gradient(4, vrdx::Texture::RGB8, 4), L"e");
        b.emissiveColor({1, 1, 1});
        b.metallic(1);
      },
      document, harness);
  EXPECT_EQ(0, m.pbrMetallicRoughness.baseColorTexture.index);
  EXPECT_EQ(gltfio::NO_INDEX, m.pbrMetallicRoughness.metallicRoughnessTexture.index);
  EXPECT_EQ(gltfio::NO_INDEX, m.occlusionTexture.index);
  EXPECT_EQ(gltfio::NO_INDEX, m.emissiveTexture.index);
  EXPECT_EQ(gltfio::NO_INDEX, m.normalTexture.index);
  EXPECT_EQ(0.0f, m.pbrMetallicRoughness.metallicFactor);
  EXPECT_EQ(1.0f, m.pbrMetallicRoughness.roughnessFactor);
  EXPECT_EQ((std::array<float, 3>{0, 0, 0}), m.emissiveFactor);
  EXPECT_EQ(1u, document.textures.size());
  EXPECT_EQ(1u, document.images.size());
}

// Test the base colour image of each colour/opacity pairing: written as it is or recombined, its MIME type,
// and its pixels as PIL decodes them against numpy's combination of the sources.
TEST_F(GltfMaterials, ColourAndOpacityImages) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const TexturePtr rgba = gradient(16, vrdx::Texture::RGBA8, 0);
  const TexturePtr rgba2 = gradient(16, vrdx::Texture::RGBA8, 5);
  const TexturePtr rgb = gradient(16, vrdx::Texture::RGB8, 1);
  const TexturePtr rgb2 = gradient(16, vrdx::Texture::RGB8, 2);
  const TexturePtr grey = gradient(16, vrdx::Texture::GREY8, 3);
  // A real PNG file: an RGB8 texture whose URI ends in ".png".
  std::wstring warnings;
  const TexturePtr rgbNamedPng = vrdx::DataBackend::resolveTexture(
      nullptr,
      vrdx::URIUtils::createFileURI(
          util::toUTF16FromOSNarrow(std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/example.png"))
          ->wstring(),
      nullptr, &warnings);
  ASSERT_TRUE(rgbNamedPng != nullptr && rgbNamedPng->isValid());
  ASSERT_EQ(vrdx::Texture::RGB8, rgbNamedPng->getFormat());
  struct Case {
    const char* what;
    TexturePtr color, opacity;
    const char* mimeType;
    Rule rule;
  };
  const Case cases[] = {
      {"RGBA8 colour map that is also the opacity map", rgba, rgba, "image/png", Rule::AS_IT_IS},
      {"RGBA8 colour map without opacity map", rgba, nullptr, "image/jpeg", Rule::COLOR_OPACITY},
      {"RGB8 colour map alone", rgb, nullptr, "image/jpeg", Rule::AS_IT_IS},
      {"RGB8 colour map named .png", rgbNamedPng, nullptr, "image/png", Rule::AS_IT_IS},
      {"GREY8 colour map alone", grey, nullptr, "image/jpeg", Rule::COLOR_OPACITY},
      {"opacity map without colour map", nullptr, grey, "image/png", Rule::COLOR_OPACITY},
      {"RGB8 opacity map", rgb, rgb2, "image/png", Rule::COLOR_OPACITY},
      {"RGBA8 opacity map of another texture", rgb, rgba2, "image/png", Rule::COLOR_OPACITY},
  };
  std::vector<ImageCheck> checks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gltfio::Document document;
    gltftest::TextureExportHarness harness;
    const gltfio::Material m = write(
        [&](vrdx::MaterialBuilder& b) {
          if (c.color != nullptr)
            b.setTextureArrayItem(L"diffuseMap", 0, c.color, L"color");
          if (c.opacity != nullptr)
            b.setTextureArrayItem(L"opacityMap", 0, c.opacity, L"opacity");
        },
        document, harness);
    ASSERT_EQ(0, m.pbrMetallicRoughness.baseColorTexture.index);
    EXPECT_EQ(0, m.pbrMetallicRoughness.baseColorTexture.texCoord);
    ASSERT_EQ(1u, document.textures.size());
    ASSERT_EQ(1u, document.images.size());
    EXPECT_EQ(c.mimeType, document.images[0].mimeType);
    const std::vector<TexturePtr> sources =
        c.rule == Rule::AS_IT_IS ? std::vector<TexturePtr>{c.color} : std::vector<TexturePtr>{c.color, c.opacity};
    checks.push_back({c.what, imageBytes(document, 0), c.mimeType, c.rule, sources});
  }
  expectImages(checks);
}

// Test the metallic-roughness texture of each map set: the packed image (red occlusion, green roughness's
// second channel, blue metallic's third) shared with the occlusion slot only when the occlusion map has the
// packed size, and the single maps that need no packing.
TEST_F(GltfMaterials, MetallicRoughnessPacking) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const TexturePtr metallic = gradient(512, vrdx::Texture::RGB8, 0);
  const TexturePtr roughness = gradient(512, vrdx::Texture::RGB8, 1);
  const TexturePtr occlusion = gradient(512, vrdx::Texture::RGB8, 2);
  const TexturePtr smallOcclusion = gradient(256, vrdx::Texture::GREY8, 3);
  struct Case {
    const char* what;
    double metallicFactor, roughnessFactor;
    TexturePtr m, r, oc;
    size_t textures;
    bool occlusionShared;
    std::vector<TexturePtr> packed; ///< the sources of the metallic-roughness image, or one map as it is
  };
  const Case cases[] = {
      {"three maps of one size", 0.5, 0.8, metallic, roughness, occlusion, 1, true, {occlusion, roughness, metallic}},
      {"a smaller occlusion map",
       0.5,
       0.8,
       metallic,
       roughness,
       smallOcclusion,
       2,
       false,
       {nullptr, roughness, metallic}},
      {"metallic 0", 0, 0.8, metallic, roughness, nullptr, 1, false, {roughness}},
      {"one map for both", 0.5, 0.8, metallic, metallic, nullptr, 1, false, {metallic}},
      {"roughness 0", 0.5, 0, metallic, roughness, nullptr, 1, false, {metallic}},
      {"no maps", 0.5, 0.8, nullptr, nullptr, nullptr, 0, false, {}},
  };
  std::vector<ImageCheck> checks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gltfio::Document document;
    gltftest::TextureExportHarness harness;
    const gltfio::Material m = write(
        [&](vrdx::MaterialBuilder& b) {
          b.shader(PBR);
          b.metallic(c.metallicFactor);
          b.roughness(c.roughnessFactor);
          if (c.m != nullptr)
            b.setTextureArrayItem(L"metallicMap", 0, c.m, L"m");
          if (c.r != nullptr)
            b.setTextureArrayItem(L"roughnessMap", 0, c.r, L"r");
          if (c.oc != nullptr)
            b.setTextureArrayItem(L"occlusionMap", 0, c.oc, L"o");
        },
        document, harness);
    EXPECT_EQ(c.textures, document.textures.size());
    const int32_t mr = m.pbrMetallicRoughness.metallicRoughnessTexture.index;
    if (c.packed.empty()) {
      EXPECT_EQ(gltfio::NO_INDEX, mr);
      continue;
    }
    ASSERT_EQ(0, mr);
    if (c.occlusionShared)
      EXPECT_EQ(mr, m.occlusionTexture.index);
    else if (c.oc != nullptr)
      EXPECT_EQ(1, m.occlusionTexture.index);
    else
      EXPECT_EQ(gltfio::NO_INDEX, m.occlusionTexture.index);
    EXPECT_EQ(1.0f, m.occlusionTexture.strength);
    const int32_t image = document.textures.at(size_t(mr)).source;
    checks.push_back({c.what, imageBytes(document, image), document.images.at(size_t(image)).mimeType,
                      c.packed.size() == 1 ? Rule::AS_IT_IS : Rule::OCCLUSION_ROUGHNESS_METALLIC, c.packed});
  }
  expectImages(checks);
}

// Test KHR_texture_transform under the German locale (and the text under the grouping facet): scale and offset of (2,
// 2, 0, 0, 0), the offset of a 90 degree rotation, no extension for the identity and for a four-value array, and the
// extension listed once for two transformed materials and never as required.
TEST_F(GltfMaterials, TextureTransforms) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const vrdtest::ScopedGlobalLocale scoped(*german);
  const TexturePtr color = gradient(4, vrdx::Texture::RGB8, 0);
  gltfio::Document document;
  gltftest::TextureExportHarness harness;
  const auto withTransform = [&](const std::vector<double>& transform) {
    return write(
        [&](vrdx::MaterialBuilder& b) {
          b.setTextureArrayItem(L"diffuseMap", 0, color, L"c");
          b.setFloatArray(L"colormapTrafo", transform);
          b.setFloatArray(L"opacitymapTrafo", transform);
        },
        document, harness);
  };
  const auto transformOf = [](const gltfio::Material& m) -> nlohmann::json {
    const nlohmann::json* extensions = m.pbrMetallicRoughness.baseColorTexture.extensions.get();
    return extensions != nullptr ? extensions->value("KHR_texture_transform", nlohmann::json()) : nlohmann::json();
  };
  EXPECT_TRUE(transformOf(withTransform({1, 1, 0, 0, 0})).is_null());
  // A material pads its transform arrays to five values: four reach the extension only from elsewhere.
  gltfio::TextureInfo info;
  gltf::addTextureTransform({2, 2, 0, 0}, info, document);
  EXPECT_TRUE(info.extensions.empty());
  EXPECT_TRUE(document.extensionsUsed.empty());

  const nlohmann::json scaled = transformOf(withTransform({2, 2, 0, 0, 0}));
  EXPECT_EQ(nlohmann::json::parse(R"({"offset":[0.0,-2.0],"rotation":0.0,"scale":[2.0,2.0]})"), scaled);
  const double su = 1.5, sv = 0.5, tu = 0.25, tv = 0.75, a = 3.141592653589793 / 2;
  const nlohmann::json rotated = transformOf(withTransform({su, sv, tu, tv, 90}));
  EXPECT_DOUBLE_EQ(a, rotated.at("rotation").get<double>());
  EXPECT_DOUBLE_EQ(tu - std::sin(a) * sv, rotated.at("offset").at(0).get<double>());
  EXPECT_DOUBLE_EQ(-tv - std::cos(a) * sv, rotated.at("offset").at(1).get<double>());
  EXPECT_EQ((std::vector<double>{su, sv}), rotated.at("scale").get<std::vector<double>>());
  EXPECT_EQ(std::vector<std::string>{"KHR_texture_transform"}, document.extensionsUsed);
  EXPECT_TRUE(document.extensionsRequired.empty());
  // The numbers are written in JSON's own form whatever the locale.
  EXPECT_THAT(gltfio::toJsonText(document, -1), testing::HasSubstr(R"("scale":[2.0,2.0])"));
  const vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
  EXPECT_THAT(gltfio::toJsonText(document, -1), testing::HasSubstr(R"("scale":[1.5,0.5])"));
}

// Test the mismatch warnings: a colour map transform that differs from the opacity map's, and a metallic map
// transform that differs from the roughness map's, each hand one string record to logStats (handle 0, no
// initial shapes, content type 1); equal transforms hand nothing.
TEST_F(GltfMaterials, TransformMismatchWarnings) {
  const TexturePtr map = gradient(4, vrdx::Texture::RGB8, 0);
  const std::vector<double> doubled = {2, 2, 0, 0, 0};
  const std::vector<double> identity = {1, 1, 0, 0, 0};
  gltfio::Document document;
  gltftest::TextureExportHarness harness;
  write(
      [&](vrdx::MaterialBuilder& b) {
        b.setTextureArrayItem(L"diffuseMap", 0, map, L"c");
        b.setFloatArray(L"colormapTrafo", doubled);
        b.setFloatArray(L"opacitymapTrafo", identity);
      },
      document, harness);
  EXPECT_EQ((std::vector<std::wstring>{
                L"0 0 1 Transformation mismatch warning=The texture transformation for the Color Map and Opacity Map "
                L"don't match. The transformation for the Color Map has precedence and was exported for both."}),
            harness.callbacks.stringStats);
  harness.callbacks.stringStats.clear();
  write(
      [&](vrdx::MaterialBuilder& b) {
        b.setTextureArrayItem(L"diffuseMap", 0, map, L"c");
        b.setFloatArray(L"colormapTrafo", doubled);
        b.setFloatArray(L"opacitymapTrafo", doubled);
        b.shader(PBR);
        b.metallic(1);
        b.setTextureArrayItem(L"metallicMap", 0, map, L"m");
        b.setFloatArray(L"metallicmapTrafo", identity);
        b.setFloatArray(L"roughnessmapTrafo", doubled);
      },
      document, harness);
  EXPECT_EQ((std::vector<std::wstring>{L"0 0 1 Transformation mismatch warning=The texture transformation for the "
                                       L"Metallic Map and Roughness Map don't match. The transformation for the "
                                       L"Metallic Map has precedence and was exported for both."}),
            harness.callbacks.stringStats);
  // The comparison runs over the shorter list; only a first list that is a prefix of the second is quiet.
  harness.callbacks.stringStats.clear();
  gltf::warnTransformationMismatch({2, 2}, doubled, "A", "B", harness.callbacks);
  EXPECT_TRUE(harness.callbacks.stringStats.empty());
  gltf::warnTransformationMismatch(doubled, {2, 2}, "A", "B", harness.callbacks);
  gltf::warnTransformationMismatch({std::nan("")}, {std::nan("")}, "A", "B", harness.callbacks);
  EXPECT_EQ(2u, harness.callbacks.stringStats.size());
}

// Test that two materials with the same colour map share one texture and one image, that an equal list of
// another material finds it again, and the statistics name each material's image per slot, "" for none.
TEST_F(GltfMaterials, SharedTexturesAndTheirNames) {
  const TexturePtr color = gradient(4, vrdx::Texture::RGB8, 0);
  const TexturePtr normal = gradient(4, vrdx::Texture::RGB8, 1);
  gltfio::Document document;
  gltftest::TextureExportHarness harness;
  gltf::GLTFExportStats stats;
  stats.writeLog = true;
  const gltfio::Material first = write(
      [&](vrdx::MaterialBuilder& b) {
        b.name(L"first");
        b.setTextureArrayItem(L"diffuseMap", 0, color, L"c");
      },
      document, harness, &stats);
  const gltfio::Material second = write(
      [&](vrdx::MaterialBuilder& b) {
        b.name(L"second");
        b.diffuseColor({1, 0, 0});
        b.setTextureArrayItem(L"diffuseMap", 0, color, L"c");
        b.setTexture(L"normalMap", normal, L"n");
      },
      document, harness, &stats);
  EXPECT_EQ(first.pbrMetallicRoughness.baseColorTexture.index, second.pbrMetallicRoughness.baseColorTexture.index);
  EXPECT_EQ(1, second.normalTexture.index);
  EXPECT_EQ(1.0f, second.normalTexture.scale);
  EXPECT_EQ(2u, document.textures.size());
  ASSERT_EQ(2u, document.images.size());
  // Memory textures have no name of their own; the texture names are unique in the run.
  EXPECT_NE(document.images[0].name, document.images[1].name);
  const std::wstring colorName = util::toUTF16FromUTF8(document.images[0].name);
  const std::wstring normalName = util::toUTF16FromUTF8(document.images[1].name);
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), stats.materialNames);
  EXPECT_EQ((std::vector<std::wstring>{colorName, colorName}), stats.textureNames.at(L"baseColorTexture"));
  EXPECT_EQ((std::vector<std::wstring>{L"", normalName}), stats.textureNames.at(L"normalTexture"));
  EXPECT_EQ((std::vector<std::wstring>{L"", L""}), stats.textureNames.at(L"occlusionTexture"));
  const objtest::Map map(stats.createMaterialStatistics());
  ASSERT_TRUE(map);
  size_t n = 0;
  const wchar_t* const* slot = map->getStringArray(L"normalTexture", &n);
  ASSERT_EQ(2u, n);
  EXPECT_STREQ(L"", slot[0]);
  EXPECT_EQ(normalName, slot[1]);
}

// Test the texture lists as keys: same length and, entry by entry, both empty or the same texture.
TEST(GltfTextureLists, EqualListsAreOneKey) {
  const TexturePtr a = makeTexture(1, 1, vrdx::Texture::GREY8, [](uint32_t, uint32_t, uint32_t) { return 1; });
  const TexturePtr b = makeTexture(1, 1, vrdx::Texture::GREY8, [](uint32_t, uint32_t, uint32_t) { return 1; });
  gltf::TextureIndices indices;
  indices[{a}] = 0;
  indices[{a, nullptr}] = 1;
  indices[{nullptr, a}] = 2;
  indices[{b}] = 3;
  indices[{nullptr, a, b}] = 4;
  EXPECT_EQ(5u, indices.size());
  EXPECT_EQ(1, indices.at({a, nullptr}));
  EXPECT_EQ(4, indices.at({nullptr, a, b}));
  EXPECT_EQ(0u, indices.count({nullptr, b}));
}

} // namespace
