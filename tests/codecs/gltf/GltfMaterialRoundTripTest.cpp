//===- tests/codecs/gltf/GltfMaterialRoundTripTest.cpp - Materials read back ===//
//
// Materials written by the encoder's assembly (with its real texture
// encoders) as a GLB and as a .gltf with image and buffer files, then
// decoded through the data backend (the resolve-map provider expands the
// GLB's images): factors after the 2.2 and 1/2.2 powers, alpha modes,
// doubleSided, PNG textures pixel for pixel, JPEG ones within 35 dB, the
// transforms (tv modulo 1: the encoder writes -tv - cos(a) sv, the decoder
// reads 1 - oy - cos(r) sv), and metallic-roughness and emissive maps only
// for the PBR shader.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"
#include "GltfTextureExportHarness.h"

#include "codecs/common/TextureConversions.h"
#include "codecs/gltf/GLTFSceneWriter.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"

#include "vrdx/GeometryBuilder.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TexturePtr = std::shared_ptr<vrdx::Texture>;

/// A smooth w × h texture whose channels differ by \p seed.
TexturePtr gradient(uint32_t w, uint32_t h, vrdx::Texture::PixelFormat format, uint32_t seed) {
  const uint32_t channels = vrdx::Texture::getBytesPerPixel(format);
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(w) * h * channels]);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t c = 0; c < channels; ++c) {
        // The sum of channel and seed picks the pattern: a ramp along x, a ramp along y, or a flat
        // 100. With seed 0 and width 16, channel 0 at x = 8 gets 20 + 100 + 0 = 120, while channel
        // 2 is 120 everywhere. A channel read from the wrong place therefore shows up as a
        // different ramp or offset.
        const uint32_t along = (c + seed) % 3 == 0 ? x * 200 / w : (c + seed) % 3 == 1 ? y * 200 / h : 100;
        pixels[(size_t(y) * w + x) * channels + c] = static_cast<uint8_t>(20 + along + 7 * seed);
      }
  return common::createRawTexture(pixels, w, h, format, L"");
}

/// PSNR in dB of channel \p got of \p decoded against channel \p want of \p source (same size).
double psnr(const vrdx::Texture& decoded, uint32_t got, const vrdx::Texture& source, uint32_t want) {
  EXPECT_EQ(source.getWidth(), decoded.getWidth());
  EXPECT_EQ(source.getHeight(), decoded.getHeight());
  // The two textures may have different channel counts, for example an RGBA8 result against a
  // GREY8 source, so each buffer is walked with its own stride.
  const uint32_t a = vrdx::Texture::getBytesPerPixel(decoded.getFormat());
  const uint32_t b = vrdx::Texture::getBytesPerPixel(source.getFormat());
  const size_t pixels = size_t(source.getWidth()) * source.getHeight();
  // The size expectations above don't stop the function. This guard keeps the loop from reading
  // past the decoded buffer, and the 0 dB it returns misses every threshold used below.
  if (decoded.getBufferSize() < pixels * a || got >= a)
    return 0;
  double sum = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const double d = double(decoded.getBuffer()[i * a + got]) - double(source.getBuffer()[i * b + want]);
    sum += d * d;
  }
  // Equal channels would divide by zero, so they yield the fixed value 99, which callers compare
  // exactly to demand identical bytes. The 35 dB limit allows a mean squared error of about 20.6,
  // or roughly 4.5 levels per pixel. A single pixel off by one in a 16 × 16 image already gives
  // only about 72 dB.
  return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (sum / double(pixels)));
}

bool samePixels(const vrdx::Texture& a, const vrdx::Texture& b) {
  // Both ranges are passed with their ends, so buffers of different length compare unequal instead
  // of being read past the shorter one.
  return a.getFormat() == b.getFormat() && a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
         std::equal(a.getBuffer(), a.getBuffer() + a.getBufferSize(), b.getBuffer(), b.getBuffer() + b.getBufferSize());
}

// Compares two transforms in the order scale u, scale v, offset u, offset v, angle in degrees.
// Everything but the v offset must match directly.
void expectTransform(const std::vector<double>& written, const std::vector<double>& read) {
  // Stops before the indexing below if the list has another length. It leaves only this helper;
  // the calling test goes on.
  ASSERT_EQ(5u, read.size());
  EXPECT_NEAR(written[0], read[0], 1e-9);
  EXPECT_NEAR(written[1], read[1], 1e-9);
  EXPECT_NEAR(written[2], read[2], 1e-9);
  // The v offset comes back one higher: for scale 3, offset 0.5 and 30 degrees the file holds -0.5
  // - 2.598 = -3.098, and reading gives 1 + 3.098 - 2.598 = 1.5. The remainder of 0.5 - 1.5 by 1
  // is 0.
  const double tv = std::fmod(written[3] - read[3], 1.0);
  // Rounding can leave the remainder just below 1 in size instead of near 0, so the distance to
  // the nearer whole number is tested.
  EXPECT_NEAR(0, std::min(std::abs(tv), 1 - std::abs(tv)), 1e-9) << written[3] << " " << read[3];
  EXPECT_NEAR(written[4], read[4], 1e-9);
}

// One triangle in the plane y = 0 with its own UV set 0, which gives the material's textures
// coordinates to refer to.
std::shared_ptr<vrdx::Geometry> texturedTriangle(const std::wstring& name) {
  vrdx::MeshBuilder builder;
  builder.setName(name);
  builder.addVertexCoords(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, -1});
  builder.addUVCoords(0, std::vector<double>{0, 0, 1, 0, 0, 1});
  builder.addFace({0, 1, 2}, {}, 0, {}, {{0, 1, 2}});
  vrdx::GeometryBuilder geometry;
  geometry.addMeshes({builder.createShared()});
  return geometry.createShared();
}

// Fixture for a write followed by a decode. The write step adds its output to the test's own files
// and returns the key of the main file; the decode step maps those files and resolves that key, so
// it has to run second.
class GltfMaterialRoundTrip : public gltftest::GltfImportTest {
protected:
  /// Writes the two instances as "own/rt.glb" or "own/rt.gltf" (with its image and buffer files).
  std::wstring write(const std::vector<gltf::GLTFInstanceRecord>& instances, bool glb) {
    gltftest::TextureExportHarness harness(glb);
    gltf::SceneSettings settings;
    gltf::SceneMaps maps;
    gltf::GLTFExportStats stats;
    gltfio::Document document;
    EXPECT_TRUE(gltf::assembleScene(instances, settings, harness.exporter, document, maps, stats));
    if (glb) {
      std::string bytes;
      // The sink appends, so the result is the same however many pieces the writer delivers;
      // returning true reports each piece as accepted.
      gltfio::writeGlb(document, [&](const uint8_t* data, size_t size) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
      });
      addOwnFile("rt.glb", bytes);
      return L"own/rt.glb";
    }
    // Comes before the loop and the JSON text, so that the buffer file is there to be copied and
    // the document is serialized only after its buffers have been dealt with.
    gltf::writeExternalBuffers(harness.target, document, 0, [] { return std::wstring(L"rt.bin"); });
    for (const auto& [name, bytes] : harness.callbacks.written)
      addOwnFile(util::toUTF8FromUTF16(name), bytes);
    addOwnFile("rt.gltf", gltfio::toJsonText(document, 2));
    return L"own/rt.gltf";
  }

  /// Decodes \p key through a map of the own files that the glTF provider expanded.
  gltftest::Decoded decodeExpanded(const std::wstring& key) {
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    for (const auto& [ownKey, uri] : mOwnFiles)
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(ownKey.c_str(), uri.c_str(), false));
    // Kept in a member so that the map outlives this call; the next decode replaces it.
    mMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
    gltftest::Decoded result;
    // An exception becomes a list of messages in the result, nested causes included, so the test
    // can report why decoding failed along with the current file form.
    try {
      result.geometry = vrdx::DataBackend::resolveGeometry(
          nullptr, key, dynamic_cast<const vrdx::ResolveMap*>(mMap.get()), &result.warnings);
    } catch (const std::exception& error) {
      gltftest::collectNested(error, result.errors);
    }
    return result;
  }
};

TEST_F(GltfMaterialRoundTrip, MaterialsAndTexturesComeBack) {
  // Serves as both colour and opacity map of the first material. An RGBA8 texture used that way
  // needs no recombining and is stored as PNG, which allows the exact comparison later.
  const TexturePtr colorAlpha = gradient(16, 16, vrdx::Texture::RGBA8, 0);
  const TexturePtr normal = gradient(16, 16, vrdx::Texture::RGB8, 1);
  const TexturePtr metallic = gradient(16, 16, vrdx::Texture::RGB8, 2);
  const TexturePtr roughness = gradient(16, 16, vrdx::Texture::RGB8, 3);
  // Its 32 × 32 size differs from the 16 × 16 metallic and roughness maps, which keeps it out of
  // their packed image.
  const TexturePtr occlusion = gradient(32, 32, vrdx::Texture::RGB8, 4);
  const TexturePtr emissive = gradient(16, 16, vrdx::Texture::RGB8, 5);
  const TexturePtr color = gradient(16, 16, vrdx::Texture::RGB8, 6);
  const TexturePtr opacity = gradient(16, 16, vrdx::Texture::GREY8, 7);
  // The scales, offsets and angle all differ, so swapped entries would be noticed.
  const std::vector<double> colorTrafo = {2, 3, 0.25, 0.5, 30};
  const std::vector<double> normalTrafo = {1, 1, 0.1, 0.2, 0};
  const std::vector<double> metallicTrafo = {0.5, 0.5, 0, 0, 90};
  const std::vector<double> emissiveTrafo = {1, 1, 0, 0.75, 0};
  const std::vector<double> occlusionTrafo = {2, 2, 0, 0, 0};

  vrdx::MaterialBuilder pbrBuilder;
  pbrBuilder.name(L"pbr");
  pbrBuilder.shader(L"PlenwickPBRShader");
  pbrBuilder.diffuseColor({0.3, 0.6, 0.9});
  pbrBuilder.opacitymap_mode(L"mask");
  pbrBuilder.opacitymap_cutoff(0.4);
  pbrBuilder.metallic(0.25);
  pbrBuilder.roughness(0.6);
  pbrBuilder.emissiveColor({0.2, 0.4, 0.8});
  pbrBuilder.doubleSided(true);
  pbrBuilder.setTextureArrayItem(L"diffuseMap", 0, colorAlpha, L"ca");
  pbrBuilder.setTextureArrayItem(L"opacityMap", 0, colorAlpha, L"ca");
  pbrBuilder.setTexture(L"normalMap", normal, L"n");
  pbrBuilder.setTextureArrayItem(L"metallicMap", 0, metallic, L"m");
  pbrBuilder.setTextureArrayItem(L"roughnessMap", 0, roughness, L"r");
  pbrBuilder.setTextureArrayItem(L"occlusionMap", 0, occlusion, L"o");
  pbrBuilder.setTextureArrayItem(L"emissiveMap", 0, emissive, L"e");
  pbrBuilder.setFloatArray(L"colormapTrafo", colorTrafo);
  // Repeats the colour map's transform because one texture slot carries both maps; a different
  // value would raise a mismatch warning and be dropped. The roughness transform repeats the
  // metallic one for the same reason.
  pbrBuilder.setFloatArray(L"opacitymapTrafo", colorTrafo);
  pbrBuilder.setFloatArray(L"normalmapTrafo", normalTrafo);
  pbrBuilder.setFloatArray(L"metallicmapTrafo", metallicTrafo);
  pbrBuilder.setFloatArray(L"roughnessmapTrafo", metallicTrafo);
  pbrBuilder.setFloatArray(L"emissivemapTrafo", emissiveTrafo);
  pbrBuilder.setFloatArray(L"occlusionmapTrafo", occlusionTrafo);
  const std::shared_ptr<vrdx::Material> pbr = pbrBuilder.createShared();

  // No shader is set here. The metallic factor and the metallic and emissive maps are given on
  // purpose, to prove that they don't reach the file.
  vrdx::MaterialBuilder plainBuilder;
  plainBuilder.name(L"plain");
  plainBuilder.diffuseColor({0.8, 0.1, 0.5});
  // No alpha mode is set, so the blend mode expected later has to follow from this opacity and the
  // opacity map.
  plainBuilder.opacity(0.6);
  plainBuilder.metallic(0.5);
  plainBuilder.setTextureArrayItem(L"diffuseMap", 0, color, L"c");
  plainBuilder.setTextureArrayItem(L"opacityMap", 0, opacity, L"op");
  plainBuilder.setTextureArrayItem(L"metallicMap", 0, metallic, L"m");
  plainBuilder.setTextureArrayItem(L"emissiveMap", 0, emissive, L"e");
  const std::shared_ptr<vrdx::Material> plain = plainBuilder.createShared();

  const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::vector<gltf::GLTFInstanceRecord> instances = {{texturedTriangle(L"a"), identity, {pbr}, -1, L"a"},
                                                           {texturedTriangle(L"b"), identity, {plain}, -1, L"b"}};
  for (const bool glb : {true, false}) {
    SCOPED_TRACE(glb ? "glb" : "json");
    const gltftest::Decoded decoded = decodeExpanded(write(instances, glb));
    ASSERT_FALSE(decoded.failed()) << decoded.errors.front();
    // Materials are looked up by name, so the test doesn't depend on the order of the decoded
    // meshes.
    std::map<std::wstring, std::shared_ptr<vrdx::Material>> byName;
    for (const auto& mesh : decoded.geometry->getMeshes())
      for (const auto& material : mesh->getMaterials())
        byName[material->name()] = material;
    // Must precede the lookups below: the subscript operator would insert a null pointer for a
    // missing name, which would then be dereferenced.
    ASSERT_EQ(1u, byName.count(L"pbr")) << util::toUTF8FromUTF16(decoded.warnings);
    ASSERT_EQ(1u, byName.count(L"plain"));

    const vrdx::Material& a = *byName[L"pbr"];
    // Colours are stored raised to the power 2.2, so 0.3 becomes about 0.0707 in the file, and the
    // decoder applies the inverse. The tolerance covers the rounding of single-precision factors.
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(pbr->diffuseColor()[c], a.diffuseColor().at(c), 1e-6);
      EXPECT_NEAR(pbr->emissiveColor()[c], a.emissiveColor().at(c), 1e-6);
    }
    EXPECT_NEAR(1, a.opacity(), 1e-6);
    EXPECT_EQ(L"mask", a.opacitymap_mode());
    EXPECT_NEAR(0.4, a.opacitymap_cutoff(), 1e-6);
    EXPECT_NEAR(0.25, a.metallic(), 1e-6);
    EXPECT_NEAR(0.6, a.roughness(), 1e-6);
    EXPECT_TRUE(a.doubleSided());
    ASSERT_TRUE(a.diffuseMap().at(0) && a.opacityMap().at(0));
    EXPECT_TRUE(samePixels(*colorAlpha, *a.diffuseMap()[0]));
    // Equal keys show that one image feeds both slots.
    EXPECT_EQ(a.colormap(), a.opacitymap());
    ASSERT_TRUE(a.normalMap().at(0));
    ASSERT_TRUE(a.metallicMap().at(0) && a.roughnessMap().at(0));
    ASSERT_TRUE(a.occlusionMap().at(0) && a.emissiveMap().at(0));
    for (uint32_t c = 0; c < 3; ++c) {
      EXPECT_GE(psnr(*a.normalMap()[0], c, *normal, c), 35.0) << c;
      EXPECT_GE(psnr(*a.emissiveMap()[0], c, *emissive, c), 35.0) << c;
    }
    // Packed: green from the roughness map's second channel, blue from the metallic map's third; the smaller
    // occlusion map stays a texture of its own.
    EXPECT_EQ(a.metallicmap(), a.roughnessmap());
    // Swapped channels would fail here: the roughness map's green and the metallic map's blue are
    // the same ramp along y, 7 levels apart, which gives only about 31.2 dB.
    EXPECT_GE(psnr(*a.metallicMap()[0], 1, *roughness, 1), 35.0);
    EXPECT_GE(psnr(*a.metallicMap()[0], 2, *metallic, 2), 35.0);
    EXPECT_NE(a.metallicmap(), a.occlusionmap());
    EXPECT_GE(psnr(*a.occlusionMap()[0], 0, *occlusion, 0), 35.0);
    expectTransform(colorTrafo, a.getFloatArray(L"colormapTrafo"));
    expectTransform(normalTrafo, a.getFloatArray(L"normalmapTrafo"));
    expectTransform(metallicTrafo, a.getFloatArray(L"metallicmapTrafo"));
    expectTransform(metallicTrafo, a.getFloatArray(L"roughnessmapTrafo"));
    expectTransform(emissiveTrafo, a.getFloatArray(L"emissivemapTrafo"));
    expectTransform(occlusionTrafo, a.getFloatArray(L"occlusionmapTrafo"));

    const vrdx::Material& b = *byName[L"plain"];
    for (size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(plain->diffuseColor()[c], b.diffuseColor().at(c), 1e-6);
    EXPECT_NEAR(0.6, b.opacity(), 1e-6);
    EXPECT_EQ(L"blend", b.opacitymap_mode());
    // Exact comparison works because another shader gets the constants 0 and 1, which single
    // precision holds without rounding; the 0.5 set above is not written.
    EXPECT_EQ(0.0, b.metallic());
    EXPECT_EQ(1.0, b.roughness());
    EXPECT_EQ(plain->doubleSided(), b.doubleSided());
    // Colour and opacity combined into one PNG: red, green, blue of the colour map, alpha of the opacity map.
    ASSERT_TRUE(b.diffuseMap().at(0));
    const vrdx::Texture& combined = *b.diffuseMap()[0];
    // Stops the test unless there is a fourth channel, since the alpha comparison below reads
    // channel 3.
    ASSERT_EQ(vrdx::Texture::RGBA8, combined.getFormat());
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(99.0, psnr(combined, c, *color, c)) << c;
    EXPECT_EQ(99.0, psnr(combined, 3, *opacity, 0));
    EXPECT_TRUE(b.metallicmap().empty());
    EXPECT_TRUE(b.emissivemap().empty());
    for (size_t c = 0; c < 3; ++c)
      EXPECT_EQ(0.0, b.emissiveColor().at(c));
  }
}

} // namespace
