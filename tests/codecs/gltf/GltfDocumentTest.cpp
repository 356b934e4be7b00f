//===- tests/codecs/gltf/GltfDocumentTest.cpp - Round trips and layout -----===//
//
// The document layer writes and reads back every object kind through JSON
// and GLB; tinygltf, an independent reader, loads what it writes with the
// same counts, and the layer reads what tinygltf writes.
//
//===----------------------------------------------------------------------===//
#include "GltfDocumentFixtures.h"
#include "GltfValidator.h"
#include "TinyGltfOracle.h"
#include "support/TestLocales.h"

#include "codecs/gltf/gltfio/DocumentReader.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace gltfio;

// Emptiness is compared first with ASSERT, so the values are dereferenced only when both sides
// have one. A failed ASSERT returns from this helper alone; the caller goes on.
void expectSameExtensible(const Extensible& a, const Extensible& b) {
  ASSERT_EQ(a.extensions.empty(), b.extensions.empty());
  ASSERT_EQ(a.extras.empty(), b.extras.empty());
  if (!a.extensions.empty()) {
    EXPECT_EQ(*a.extensions.get(), *b.extensions.get());
  }
  if (!a.extras.empty()) {
    EXPECT_EQ(*a.extras.get(), *b.extras.get());
  }
}

// Covers the part that all texture references share; the caller compares the scale of the normal
// texture and the strength of the occlusion texture itself.
void expectSameTextureInfo(const TextureInfo& a, const TextureInfo& b) {
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(a.texCoord, b.texCoord);
  expectSameExtensible(a, b);
}

/// Field by field; buffer data only when \p withData (a JSON document keeps
/// none).
void expectSameDocument(const Document& a, const Document& b, bool withData) {
  EXPECT_EQ(a.asset.version, b.asset.version);
  EXPECT_EQ(a.asset.generator, b.asset.generator);
  EXPECT_EQ(a.asset.copyright, b.asset.copyright);
  expectSameExtensible(a.asset, b.asset);
  expectSameExtensible(a, b);
  EXPECT_EQ(a.scene, b.scene);
  // Each list's size is an ASSERT because the loop below it indexes b with the bounds of a; with a
  // shorter b it would read past the end. Like any ASSERT in a helper, it leaves only this
  // function.
  ASSERT_EQ(a.scenes.size(), b.scenes.size());
  for (size_t i = 0; i < a.scenes.size(); ++i) {
    EXPECT_EQ(a.scenes[i].name, b.scenes[i].name);
    EXPECT_EQ(a.scenes[i].nodes, b.scenes[i].nodes);
  }
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  for (size_t i = 0; i < a.nodes.size(); ++i) {
    const Node &x = a.nodes[i], &y = b.nodes[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.children, y.children);
    // Floats are compared exactly here and below, so the writer must print enough digits for a
    // value such as 0.70710677f to read back as the same float.
    EXPECT_EQ(x.matrix, y.matrix);
    EXPECT_EQ(x.mesh, y.mesh);
    EXPECT_EQ(x.rotation, y.rotation);
    EXPECT_EQ(x.scale, y.scale);
    EXPECT_EQ(x.translation, y.translation);
    EXPECT_EQ(x.weights, y.weights);
  }
  ASSERT_EQ(a.meshes.size(), b.meshes.size());
  for (size_t i = 0; i < a.meshes.size(); ++i) {
    EXPECT_EQ(a.meshes[i].name, b.meshes[i].name);
    EXPECT_EQ(a.meshes[i].weights, b.meshes[i].weights);
    ASSERT_EQ(a.meshes[i].primitives.size(), b.meshes[i].primitives.size());
    for (size_t p = 0; p < a.meshes[i].primitives.size(); ++p) {
      const Primitive &x = a.meshes[i].primitives[p], &y = b.meshes[i].primitives[p];
      EXPECT_EQ(x.attributes, y.attributes);
      EXPECT_EQ(x.indices, y.indices);
      EXPECT_EQ(x.material, y.material);
      EXPECT_EQ(x.mode, y.mode);
      // Targets are compared as whole attribute maps, so both the attribute names and the accessor
      // indices must survive.
      EXPECT_EQ(x.targets, y.targets);
    }
  }
  ASSERT_EQ(a.accessors.size(), b.accessors.size());
  for (size_t i = 0; i < a.accessors.size(); ++i) {
    const Accessor &x = a.accessors[i], &y = b.accessors[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.bufferView, y.bufferView);
    EXPECT_EQ(x.byteOffset, y.byteOffset);
    EXPECT_EQ(x.componentType, y.componentType);
    EXPECT_EQ(x.normalized, y.normalized);
    EXPECT_EQ(x.count, y.count);
    EXPECT_EQ(x.type, y.type);
    EXPECT_EQ(x.min, y.min);
    EXPECT_EQ(x.max, y.max);
    EXPECT_EQ(x.sparse.count, y.sparse.count);
    EXPECT_EQ(x.sparse.indices.bufferView, y.sparse.indices.bufferView);
    EXPECT_EQ(x.sparse.indices.componentType, y.sparse.indices.componentType);
    EXPECT_EQ(x.sparse.values.bufferView, y.sparse.values.bufferView);
  }
  ASSERT_EQ(a.bufferViews.size(), b.bufferViews.size());
  for (size_t i = 0; i < a.bufferViews.size(); ++i) {
    const BufferView &x = a.bufferViews[i], &y = b.bufferViews[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.buffer, y.buffer);
    EXPECT_EQ(x.byteOffset, y.byteOffset);
    EXPECT_EQ(x.byteLength, y.byteLength);
    EXPECT_EQ(x.byteStride, y.byteStride);
    EXPECT_EQ(x.target, y.target);
  }
  ASSERT_EQ(a.buffers.size(), b.buffers.size());
  for (size_t i = 0; i < a.buffers.size(); ++i) {
    EXPECT_EQ(a.buffers[i].name, b.buffers[i].name);
    EXPECT_EQ(a.buffers[i].byteLength, b.buffers[i].byteLength);
    EXPECT_EQ(a.buffers[i].uri, b.buffers[i].uri);
    // The length and URI above are compared in either case; only the bytes depend on the form the
    // document went through.
    if (withData) {
      EXPECT_EQ(a.buffers[i].data, b.buffers[i].data);
    }
  }
  ASSERT_EQ(a.materials.size(), b.materials.size());
  for (size_t i = 0; i < a.materials.size(); ++i) {
    const Material &x = a.materials[i], &y = b.materials[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.pbrMetallicRoughness.baseColorFactor, y.pbrMetallicRoughness.baseColorFactor);
    // For a texture that is not set, such as metallicRoughnessTexture in the fixture, this checks
    // that it stays unset after reading.
    expectSameTextureInfo(x.pbrMetallicRoughness.baseColorTexture, y.pbrMetallicRoughness.baseColorTexture);
    EXPECT_EQ(x.pbrMetallicRoughness.metallicFactor, y.pbrMetallicRoughness.metallicFactor);
    EXPECT_EQ(x.pbrMetallicRoughness.roughnessFactor, y.pbrMetallicRoughness.roughnessFactor);
    expectSameTextureInfo(x.pbrMetallicRoughness.metallicRoughnessTexture,
                          y.pbrMetallicRoughness.metallicRoughnessTexture);
    expectSameTextureInfo(x.normalTexture, y.normalTexture);
    EXPECT_EQ(x.normalTexture.scale, y.normalTexture.scale);
    expectSameTextureInfo(x.occlusionTexture, y.occlusionTexture);
    EXPECT_EQ(x.occlusionTexture.strength, y.occlusionTexture.strength);
    expectSameTextureInfo(x.emissiveTexture, y.emissiveTexture);
    EXPECT_EQ(x.emissiveFactor, y.emissiveFactor);
    EXPECT_EQ(x.alphaMode, y.alphaMode);
    EXPECT_EQ(x.alphaCutoff, y.alphaCutoff);
    EXPECT_EQ(x.doubleSided, y.doubleSided);
  }
  ASSERT_EQ(a.textures.size(), b.textures.size());
  for (size_t i = 0; i < a.textures.size(); ++i) {
    EXPECT_EQ(a.textures[i].name, b.textures[i].name);
    EXPECT_EQ(a.textures[i].sampler, b.textures[i].sampler);
    EXPECT_EQ(a.textures[i].source, b.textures[i].source);
  }
  ASSERT_EQ(a.images.size(), b.images.size());
  for (size_t i = 0; i < a.images.size(); ++i) {
    EXPECT_EQ(a.images[i].name, b.images[i].name);
    EXPECT_EQ(a.images[i].uri, b.images[i].uri);
    EXPECT_EQ(a.images[i].mimeType, b.images[i].mimeType);
    EXPECT_EQ(a.images[i].bufferView, b.images[i].bufferView);
  }
  ASSERT_EQ(a.samplers.size(), b.samplers.size());
  for (size_t i = 0; i < a.samplers.size(); ++i) {
    EXPECT_EQ(a.samplers[i].magFilter, b.samplers[i].magFilter);
    EXPECT_EQ(a.samplers[i].minFilter, b.samplers[i].minFilter);
    EXPECT_EQ(a.samplers[i].wrapS, b.samplers[i].wrapS);
    EXPECT_EQ(a.samplers[i].wrapT, b.samplers[i].wrapT);
  }
  EXPECT_EQ(a.extensionsUsed, b.extensionsUsed);
  EXPECT_EQ(a.extensionsRequired, b.extensionsRequired);
}

// Test that every object kind survives JSON and GLB with equal fields, buffer bytes included for GLB.
TEST(GltfDocument, RoundTripsEveryObjectKindThroughJsonAndGlb) {
  const Document original = gltftest::fullDocument();
  // The copy gets a URI because a JSON document refers to its buffer by one. The original keeps
  // none, as glTF uses a first buffer without a URI for the binary chunk of a GLB.
  Document json = original;
  json.buffers[0].uri = "tri.bin";
  expectSameDocument(json, readJsonDocument(writeGltfText(json)), false);
  // The fixture's 120 bytes are already a multiple of four, so the binary chunk needs no padding
  // and the buffer must come back byte for byte.
  expectSameDocument(original, readGlbDocument(gltftest::glbBytes(original)), true);
}

// Test that a minimal document reads with the glTF 2.0 default of every absent property.
TEST(GltfDocument, AbsentPropertiesReadAsTheStandardsDefaults) {
  // The texture references carry an index and nothing else, so that texCoord, scale and strength
  // fall back to their defaults. The image names neither a URI nor a buffer view, and the reader
  // has to accept that too.
  const Document d = readJsonDocument(R"({"asset":{"version":"2.0"},
    "nodes":[{}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
    "accessors":[{"componentType":5126,"count":1,"type":"VEC3"}],
    "materials":[{"normalTexture":{"index":0},"occlusionTexture":{"index":0},"pbrMetallicRoughness":{}}],
    "textures":[{}],"images":[{}],"samplers":[{}],
    "buffers":[{"byteLength":4}],"bufferViews":[{"buffer":0,"byteLength":4}]})");
  // Access through at() turns a missing element into an exception, and so a failed test, instead
  // of a read out of bounds.
  const Node& node = d.nodes.at(0);
  EXPECT_EQ(node.matrix, Node::IDENTITY);
  EXPECT_EQ(node.rotation, (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(node.scale, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(node.translation, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(node.mesh, NO_INDEX);
  // An absent index must differ from 0, since 0 names the first element.
  EXPECT_EQ(d.scene, NO_INDEX);
  const Primitive& primitive = d.meshes.at(0).primitives.at(0);
  EXPECT_EQ(primitive.mode, 4);
  EXPECT_EQ(primitive.indices, NO_INDEX);
  EXPECT_EQ(primitive.material, NO_INDEX);
  const Accessor& accessor = d.accessors.at(0);
  EXPECT_EQ(accessor.bufferView, NO_INDEX);
  EXPECT_EQ(accessor.byteOffset, 0u);
  EXPECT_FALSE(accessor.normalized);
  const Material& material = d.materials.at(0);
  EXPECT_EQ(material.alphaMode, Material::AlphaMode::OPAQUE);
  EXPECT_EQ(material.alphaCutoff, 0.5f);
  EXPECT_FALSE(material.doubleSided);
  EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(material.pbrMetallicRoughness.metallicFactor, 1.0f);
  EXPECT_EQ(material.pbrMetallicRoughness.roughnessFactor, 1.0f);
  // The pbrMetallicRoughness object is present but empty, so its texture counts as not set.
  EXPECT_EQ(material.pbrMetallicRoughness.baseColorTexture.index, NO_INDEX);
  EXPECT_EQ(material.emissiveFactor, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(material.normalTexture.scale, 1.0f);
  EXPECT_EQ(material.normalTexture.texCoord, 0);
  EXPECT_EQ(material.occlusionTexture.strength, 1.0f);
  EXPECT_EQ(d.textures.at(0).source, NO_INDEX);
  EXPECT_EQ(d.textures.at(0).sampler, NO_INDEX);
  EXPECT_EQ(d.images.at(0).bufferView, NO_INDEX);
  EXPECT_EQ(d.samplers.at(0).wrapS, 10497);
  EXPECT_EQ(d.samplers.at(0).wrapT, 10497);
  // Zero stands for an absent stride; the smallest stride glTF allows is 4, so a valid file cannot
  // state this value.
  EXPECT_EQ(d.bufferViews.at(0).byteStride, 0u);
  EXPECT_EQ(d.bufferViews.at(0).target, 0);
}

// Test that counts and indices are written as JSON integers, defaults and empty extensions are left out,
// and numbers follow neither a grouping nor a German global locale, in writing and in reading.
TEST(GltfDocument, WritesIntegersAsIntegersAndOmitsDefaults) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  // Under a grouping locale 5126 could be written with a separator, and under the German one 0.25
  // would become 0,25; either would spoil the JSON.
  for (const std::locale& locale : {vrdtest::makeGroupingLocale(), *german}) {
    SCOPED_TRACE(locale.name());
    Document d = gltftest::fullDocument();
    // An extensions object that is set but has no members must vanish from the text like one that
    // was never set.
    d.nodes[1].extensions = RawJson(nlohmann::json::object());
    std::string text;
    float cutoff = 0;
    {
      const vrdtest::ScopedGlobalLocale scoped(locale);
      // A negative indent gives compact text without spaces, on which the substrings below rely.
      text = toJsonText(d, -1);
      cutoff = readJsonDocument(text).materials.at(0).alphaCutoff;
    }
    // A parser that followed the German locale would stop at the point and read 0.25 as 0.
    EXPECT_EQ(0.25f, cutoff);
    // The comma directly after the digit is part of the check: 3.0 would not match.
    EXPECT_THAT(text, testing::HasSubstr(R"("count":3,)"));
    EXPECT_THAT(text, testing::HasSubstr(R"("componentType":5126,)"));
    // This is the view of the positions: 9 floats of 4 bytes, behind the 8 bytes of the image. The
    // two keys are neighbours because the writer's keys come out in alphabetical order.
    EXPECT_THAT(text, testing::HasSubstr(R"("byteLength":36,"byteOffset":8,)"));
    EXPECT_THAT(text,
                testing::Not(testing::ContainsRegex(
                    R"re("(count|componentType|byteLength|byteOffset|buffer|bufferView|index|mesh)":[0-9]+\.)re")));
    EXPECT_THAT(text, testing::HasSubstr(R"("baseColorFactor":[0.5,0.25,0.125,0.75])"));
    // The image view starts at offset 0, so the fixture does contain an offset that has to be left
    // out.
    EXPECT_THAT(text, testing::Not(testing::HasSubstr(R"("byteOffset":0)")));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr(R"("extensions":{})")));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr(R"("mode")")));
    // The indented form keeps the same values, two spaces per level.
    EXPECT_THAT(toJsonText(d, 2), testing::HasSubstr("\n  \"asset\": {\n    \"copyright\": \"none\""));
  }
}

// Test that a name with invalid UTF-8 is written with U+FFFD instead of throwing.
TEST(GltfDocument, InvalidUtf8IsWrittenAsReplacementCharacter) {
  Document d = gltftest::fullDocument();
  // The name holds two kinds of bad input: 0xFF, which never occurs in UTF-8, and 0xC3, a lead
  // byte whose continuation is cut off by the end of the string. The literal is split because b is
  // a hex digit and would otherwise join the escape before it.
  d.meshes[0].name = std::string("a\xff"
                                 "b\xc3",
                                 4);
  std::string text;
  // By default nlohmann throws when it dumps invalid UTF-8, so the writer has to ask for
  // replacement.
  ASSERT_NO_THROW(text = toJsonText(d, -1));
  // The bytes EF BF BD encode U+FFFD; each of the two bad bytes becomes one such character, while
  // a and b stay.
  EXPECT_THAT(text, testing::HasSubstr("\"name\":\"a\xef\xbf\xbd"
                                       "b\xef\xbf\xbd\""));
  // The GLB path replaces in the same way, so the original bytes of such a name are lost after a
  // round trip.
  EXPECT_EQ(readGlbDocument(gltftest::glbBytes(d)).meshes[0].name, "a\xef\xbf\xbd"
                                                                   "b\xef\xbf\xbd");
}

// Test the GLB layout: header fields, the JSON chunk padded with spaces to J, the binary chunk padded with
// zeros, and six pieces; a 1001-byte JSON text gives J = 1004.
TEST(GltfDocument, GlbChunksArePaddedAndWrittenInSixPieces) {
  // The 8 characters taken off are the JSON around the x's: six before them and two after. The
  // length 1001 leaves a remainder of 1 when divided by four, so three bytes of padding are
  // needed.
  const std::string text = "{\"a\":\"" + std::string(1001 - 8, 'x') + "\"}";
  ASSERT_EQ(text.size(), 1001u);
  const std::vector<uint8_t> binary = {1, 2, 3, 4, 5};
  std::vector<std::string> pieces;
  ASSERT_TRUE(writeGlbChunks(text, binary, [&](const uint8_t* data, size_t size) {
    pieces.emplace_back(reinterpret_cast<const char*>(data), size);
    return true;
  }));
  ASSERT_EQ(pieces.size(), 6u);
  std::string bytes;
  for (const std::string& piece : pieces)
    bytes += piece;
  // The expected values are written out here instead of taken from the constants in GlbLayout.h,
  // so a wrong constant would show.
  EXPECT_EQ(glb::readU32(bytes, 0), 0x46546C67u);
  EXPECT_EQ(glb::readU32(bytes, 4), 2u);
  EXPECT_EQ(glb::readU32(bytes, 8), bytes.size());
  // The sum is the file header of 12, a chunk header of 8, the JSON of 1004, another chunk header
  // of 8, and the 5 binary bytes padded to 8: 1040 in all.
  EXPECT_EQ(bytes.size(), 12u + 8 + 1004 + 8 + 8);
  // A chunk's length field includes its padding, hence 1004 and not 1001.
  EXPECT_EQ(glb::readU32(bytes, 12), 1004u);
  EXPECT_EQ(glb::readU32(bytes, 16), 0x4E4F534Au);
  // Padding is handed over as a piece of its own, so the text and the binary data need not be
  // copied to be extended.
  EXPECT_EQ(pieces[2], "   ");
  // The second chunk header starts at 1024, right after the padded JSON, with its length first and
  // its type four bytes later.
  EXPECT_EQ(glb::readU32(bytes, 20 + 1004), 8u);
  EXPECT_EQ(glb::readU32(bytes, 24 + 1004), 0x004E4942u);
  EXPECT_EQ(pieces[5], std::string(3, '\0'));
  // A sink that stops the writer stops it at once.
  int calls = 0;
  // The sink accepts the first piece and refuses the second, so exactly two calls and a result of
  // false show that nothing follows a refusal.
  EXPECT_FALSE(writeGlbChunks(text, binary, [&](const uint8_t*, size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

// Test that the 32-bit total length is checked before any piece: 2^32 - 4 fits, beyond that throws.
TEST(GltfDocument, GlbBeyondFourGibibytesIsRefusedBeforeWriting) {
  // The function takes the sizes before padding and rounds them up itself: 1001 becomes 1004 and 5
  // becomes 8.
  EXPECT_EQ(glb::totalLength(1001, 5), 12u + 8 + 1004 + 8 + 8);
  // The 28 bytes are the file header and two chunk headers, and 100 needs no padding. Subtracting
  // 3 gives a binary size that is a multiple of four and a total of 2^32 - 4; the next line's size
  // makes the total exactly 2^32, which 32 bits cannot hold.
  EXPECT_LE(glb::totalLength(100, 0xFFFFFFFFull - 28 - 100 - 3), glb::MAX_TOTAL_LENGTH);
  EXPECT_GT(glb::totalLength(100, 0xFFFFFFFFull - 28 - 100 + 1), glb::MAX_TOTAL_LENGTH);
  // The text is never read: the length check comes first, and a sink that
  // stops at once guards a faulty check.
  const char small[4] = {};
  // The view claims 4 GiB over an array of 4 bytes, so only its size may be used. The shift needs
  // a 64-bit size_t.
  const std::string_view huge(small, size_t(1) << 32);
  int calls = 0;
  // The counter is never below zero, so this sink refuses even its first piece.
  EXPECT_THROW(writeGlbChunks(huge, {}, [&](const uint8_t*, size_t) { return ++calls < 0; }), std::length_error);
  EXPECT_EQ(calls, 0);
}

// Test that tinygltf loads the GLB and the JSON form with our counts and values.
TEST(GltfDocument, TinyGltfReadsWhatIsWritten) {
  Document d = gltftest::fullDocument();
  // The flag selects the binary form; the call further down passes false for JSON text.
  const tinygltf::Model glb = gltftest::loadWithTinyGltf(gltftest::glbBytes(d), true);
  EXPECT_EQ(glb.nodes.size(), d.nodes.size());
  EXPECT_EQ(glb.meshes.size(), d.meshes.size());
  EXPECT_EQ(glb.accessors.size(), d.accessors.size());
  EXPECT_EQ(glb.bufferViews.size(), d.bufferViews.size());
  ASSERT_EQ(glb.buffers.size(), 1u);
  EXPECT_EQ(glb.buffers[0].data, d.buffers[0].data);
  // tinygltf keeps these numbers as doubles. The fixture's values are exact in both types, so
  // plain equality holds.
  EXPECT_EQ(glb.nodes[1].translation, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(glb.materials.at(0).alphaMode, "MASK");
  EXPECT_EQ(glb.materials.at(0).occlusionTexture.strength, 0.75);
  EXPECT_EQ(glb.accessors.at(0).count, 3u);
  EXPECT_EQ(glb.accessors.at(3).sparse.count, 1);
  // The JSON form with its buffer embedded as a data URI (tinygltf loads
  // external files itself otherwise).
  d.buffers[0].uri = "data:application/octet-stream;base64,";
  static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The reference stays valid while the loop runs, because only the URI of the same buffer grows
  // and not its data.
  const std::vector<uint8_t>& data = d.buffers[0].data;
  // Base64 turns three bytes into four characters of 6 bits each. The first three bytes 0x89,
  // 0x50, 0x4E form 0x89504E, which splits into 34, 21, 1 and 14 and gives iVBO.
  for (size_t i = 0; i < data.size(); i += 3) {
    // Bytes beyond the end count as zero, so a short last group still gives a full 24-bit number.
    const uint32_t n = uint32_t(data[i]) << 16 | (i + 1 < data.size() ? uint32_t(data[i + 1]) << 8 : 0) |
                       (i + 2 < data.size() ? data[i + 2] : 0);
    d.buffers[0].uri += ALPHABET[n >> 18 & 63];
    d.buffers[0].uri += ALPHABET[n >> 12 & 63];
    // A missing byte is marked with an equals sign. The fixture's 120 bytes divide evenly into 40
    // groups, so this branch is not taken with the present data.
    d.buffers[0].uri += i + 1 < data.size() ? ALPHABET[n >> 6 & 63] : '=';
    d.buffers[0].uri += i + 2 < data.size() ? ALPHABET[n & 63] : '=';
  }
  const tinygltf::Model json = gltftest::loadWithTinyGltf(writeGltfText(d), false);
  EXPECT_EQ(json.nodes.size(), d.nodes.size());
  EXPECT_EQ(json.accessors.size(), d.accessors.size());
  ASSERT_EQ(json.buffers.size(), 1u);
  EXPECT_EQ(json.buffers[0].data, data);
}

// Test that our reader takes the GLB that tinygltf writes from the model it read.
TEST(GltfDocument, ReadsWhatTinyGltfWrites) {
  const Document d = gltftest::fullDocument();
  tinygltf::Model model = gltftest::loadWithTinyGltf(gltftest::glbBytes(d), true);
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  // The last two arguments turn pretty printing off and the binary form on, which is why the
  // result goes to the GLB reader.
  ASSERT_TRUE(writer.WriteGltfSceneToStream(&model, out, false, true));
  const Document back = readGlbDocument(out.str());
  EXPECT_EQ(back.nodes.size(), d.nodes.size());
  EXPECT_EQ(back.accessors.size(), d.accessors.size());
  EXPECT_EQ(back.materials.at(0).alphaCutoff, 0.25f);
  // The matrix holds whole numbers, so the way through tinygltf's doubles and back to floats loses
  // nothing.
  EXPECT_EQ(back.nodes.at(0).matrix, d.nodes.at(0).matrix);
  ASSERT_EQ(back.buffers.size(), 1u);
  EXPECT_EQ(back.buffers[0].data, d.buffers[0].data);
}

// Test that the Khronos validator finds no error in the GLB and in the JSON document with its buffer file.
TEST(GltfDocument, ValidatorFindsNoErrorInWhatIsWritten) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  vrdtest::TempFolder folder("vrd-gltfio-");
  Document d = gltftest::fullDocument();
  const std::filesystem::path glb = folder.path() / "full.glb";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the validator opens it. The two files below depend on the same thing.
  std::ofstream(glb, std::ios::binary) << gltftest::glbBytes(d);
  EXPECT_THAT(gltftest::validateGltf(glb), testing::HasSubstr("errors 0 "));
  // Decoded, this is the name of the file written next: %20 is a space and %23 a number sign,
  // which would start a fragment if it stood unencoded in the URI.
  d.buffers[0].uri = "my%20full%231.bin";
  std::ofstream(folder.path() / "my full#1.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(d.buffers[0].data.data()),
             static_cast<std::streamsize>(d.buffers[0].data.size()));
  const std::filesystem::path gltf = folder.path() / "full.gltf";
  std::ofstream(gltf, std::ios::binary) << writeGltfText(d);
  EXPECT_THAT(gltftest::validateGltf(gltf), testing::HasSubstr("errors 0 "));
}

} // namespace
