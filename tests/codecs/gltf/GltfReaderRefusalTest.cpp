//===- tests/codecs/gltf/GltfReaderRefusalTest.cpp - Documents refused -----===//
//
// Every refusal is "Invalid glTF document. See nested exception for
// details." with a nested cause that names it. ASan watches that none of
// them reads outside the input.
//
//===----------------------------------------------------------------------===//
#include "GltfDocumentFixtures.h"

#include "codecs/gltf/gltfio/DocumentChecks.h"
#include "codecs/gltf/gltfio/DocumentReader.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace gltfio;
using nlohmann::json;

/// The nested cause's text of a refused read, or "" when it was accepted.
std::string refusal(const std::function<void()>& read) {
  // A read that throws must carry the fixed outer text; the cause is reached by rethrowing the
  // nested exception and catching it again. Anything thrown that is not a std::exception passes
  // through to the test.
  try {
    read();
  } catch (const std::exception& outer) {
    EXPECT_STREQ(outer.what(), INVALID_DOCUMENT_TEXT);
    try {
      std::rethrow_if_nested(outer);
    } catch (const std::exception& cause) {
      return cause.what();
    }
    // rethrow_if_nested simply returns when nothing is nested. This text keeps such a refusal
    // distinct from "", which callers take as accepted.
    return "(no nested cause)";
  }
  return "";
}

// Parses the fixture's serialized text anew on every call, so an edit made for one case cannot
// leak into the next.
json fullJson() {
  return json::parse(toJsonText(gltftest::fullDocument(), -1));
}

/// A GLB of the full document whose JSON went through \p edit.
std::string glbWith(const std::function<void(json&)>& edit) {
  json value = fullJson();
  edit(value);
  std::string bytes;
  // The binary data comes from the unedited fixture, so after an edit to the JSON any disagreement
  // between the two chunks stems from that edit alone.
  writeGlbChunks(value.dump(), gltftest::fullDocument().buffers[0].data, [&](const uint8_t* data, size_t size) {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  return bytes;
}

// Overwrites four bytes in place without a bounds check; offset + 4 must not exceed bytes.size().
void putU32(std::string& bytes, size_t offset, uint32_t value) {
  glb::writeU32(reinterpret_cast<unsigned char*>(&bytes[offset]), value);
}

// One edit to a fresh JSON tree and the text its refusal must contain. The cause is matched as a
// substring, so it may leave out the property path that other cases spell out.
struct JsonCase {
  const char* name;
  std::function<void(json&)> edit;
  const char* cause;
};

// Test that each broken property of a JSON document is refused with its cause, in both readers.
TEST(GltfReaderRefusal, BrokenPropertiesAreRefusedWithTheirCause) {
  // A count of 2^62 with elements of 4 bytes or more needs at least 2^64 bytes, which no longer
  // fits 64 bits. The later case with 2^59 stays below 2^64 for elements under 32 bytes, so it has
  // to be refused by the comparison with the view instead.
  const uint64_t big = uint64_t(1) << 62;
  // The edits rely on the fixture's exact shape, such as its two nodes with nodes[1] a child of
  // nodes[0]. Adding an element to the fixture can turn an out-of-range index here into a valid
  // one.
  const JsonCase cases[] = {
      {"no asset", [](json& d) { d.erase("asset"); }, "Missing required property: asset"},
      {"no version", [](json& d) { d["asset"].erase("version"); }, "Missing required property: asset.version"},
      {"no count", [](json& d) { d["accessors"][0].erase("count"); }, "Missing required property: accessors[0].count"},
      {"no primitives", [](json& d) { d["meshes"][0].erase("primitives"); },
       "Missing required property: meshes[0].primitives"},
      {"no buffer byteLength", [](json& d) { d["buffers"][0].erase("byteLength"); },
       "Missing required property: buffers[0].byteLength"},
      {"float index", [](json& d) { d["nodes"][1]["mesh"] = 0.0; }, "nodes[1].mesh is not a non-negative integer"},
      {"negative index", [](json& d) { d["nodes"][1]["mesh"] = -2; }, "nodes[1].mesh is not a non-negative integer"},
      {"scene", [](json& d) { d["scene"] = 1; }, "Index out of range: scene = 1"},
      {"scene node", [](json& d) { d["scenes"][0]["nodes"] = {2}; }, "Index out of range: scenes[0].nodes = 2"},
      {"child", [](json& d) { d["nodes"][0]["children"] = {7}; }, "Index out of range: nodes[0].children = 7"},
      {"mesh", [](json& d) { d["nodes"][1]["mesh"] = 1; }, "Index out of range: nodes[1].mesh = 1"},
      {"attribute accessor", [](json& d) { d["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 4; },
       "Index out of range: meshes[0].primitives[0].attributes.POSITION = 4"},
      {"indices accessor", [](json& d) { d["meshes"][0]["primitives"][0]["indices"] = 9; },
       "Index out of range: meshes[0].primitives[0].indices = 9"},
      {"target accessor", [](json& d) { d["meshes"][0]["primitives"][0]["targets"][0]["POSITION"] = 5; },
       "Index out of range: meshes[0].primitives[0].targets[0].POSITION = 5"},
      {"material", [](json& d) { d["meshes"][0]["primitives"][0]["material"] = 1; },
       "Index out of range: meshes[0].primitives[0].material = 1"},
      {"accessor view", [](json& d) { d["accessors"][1]["bufferView"] = 6; },
       "Index out of range: accessors[1].bufferView = 6"},
      {"view buffer", [](json& d) { d["bufferViews"][2]["buffer"] = 1; },
       "Index out of range: bufferViews[2].buffer = 1"},
      {"image view", [](json& d) { d["images"][0]["bufferView"] = 6; }, "Index out of range: images[0].bufferView = 6"},
      {"texture image", [](json& d) { d["textures"][0]["source"] = 1; }, "Index out of range: textures[0].source = 1"},
      {"texture sampler", [](json& d) { d["textures"][0]["sampler"] = 1; },
       "Index out of range: textures[0].sampler = 1"},
      {"material texture", [](json& d) { d["materials"][0]["normalTexture"]["index"] = 1; },
       "Index out of range: materials[0].normalTexture.index = 1"},
      {"accessor past view", [](json& d) { d["accessors"][0]["count"] = 4; }, "Accessor range past its buffer view"},
      {"accessor offset past view", [](json& d) { d["accessors"][2]["byteOffset"] = 4; },
       "Accessor range past its buffer view"},
      {"accessor product wraps", [big](json& d) { d["accessors"][0]["count"] = big; }, "Byte range overflows"},
      {"accessor product past view", [](json& d) { d["accessors"][0]["count"] = uint64_t(1) << 59; },
       "Accessor range past its buffer view"},
      {"sparse past view", [](json& d) { d["accessors"][3]["sparse"]["indices"]["byteOffset"] = 4; },
       "Accessor range past its buffer view: accessors[3].sparse.indices"},
      {"view past buffer", [](json& d) { d["bufferViews"][5]["byteLength"] = 13; },
       "Buffer view range past its buffer"},
      {"view offset wraps", [](json& d) { d["bufferViews"][5]["byteOffset"] = UINT64_MAX; }, "Byte range overflows"},
      {"node cycle", [](json& d) { d["nodes"][1]["children"] = {0}; }, "Node cycle"},
      {"node with two parents",
       [](json& d) {
         // The pushed node becomes nodes[2] and claims nodes[1], which nodes[0] already has as a
         // child; the expected text names both parents.
         d["nodes"].push_back({{"children", {1}}});
       },
       "Node with several parents: nodes[1] is a child of nodes[0] and nodes[2]"},
      {"child twice",
       [](json& d) {
         // A repeated entry under one parent is refused with the same cause as two different
         // parents.
         d["nodes"][0]["children"] = {1, 1};
       },
       "Node with several parents"},
      {"unknown type", [](json& d) { d["accessors"][0]["type"] = "VEC5"; }, "accessors[0].type is no accessor type"},
      {"float overflow", [](json& d) { d["nodes"][1]["scale"][0] = 1e39; }, "nodes[1].scale is out of the float range"},
      {"wrong array size",
       [](json& d) {
         // nlohmann turns the braced list into a JSON array, here with 3 numbers where 16 are
         // needed.
         d["nodes"][0]["matrix"] = {1, 0, 0};
       },
       "nodes[0].matrix is not an array of 16 numbers"},
      {"not an object", [](json& d) { d["nodes"][0] = 3; }, "nodes[0] is not a JSON object"},
  };
  // Each edit runs twice on separate trees, once for the JSON reader and once inside glbWith, and
  // both readers must give the same cause. An accepted document yields "", which contains none of
  // the causes, so it fails the match.
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.name);
    json value = fullJson();
    c.edit(value);
    EXPECT_THAT(refusal([&] { readJsonDocument(value.dump()); }), testing::HasSubstr(c.cause));
    EXPECT_THAT(refusal([&] { readGlbDocument(glbWith(c.edit)); }), testing::HasSubstr(c.cause));
  }
}

// Test that malformed and too deeply nested JSON is refused.
TEST(GltfReaderRefusal, MalformedJsonIsRefused) {
  // The closing brace of the outer object is absent, so the parser itself fails. The next input is
  // well-formed JSON and is refused for having an array at the top.
  EXPECT_THAT(refusal([] { readJsonDocument(R"({"asset":{"version":"2.0"})"); }), testing::HasSubstr("parse error"));
  EXPECT_THAT(refusal([] { readJsonDocument("[]"); }), testing::HasSubstr("is not a JSON object"));
  // The 200 brackets are balanced, so the text is well-formed and its depth is what gets it
  // refused.
  const std::string deep =
      R"({"asset":{"version":"2.0"},"extras":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_THAT(refusal([&] { readJsonDocument(deep); }), testing::HasSubstr("nested deeper than 128"));
  // Brackets inside strings do not count.
  const std::string quoted = R"({"asset":{"version":"2.0","generator":")" + std::string(200, '[') + "\"}}";
  // Outside the string only two objects are nested, so the document is accepted.
  EXPECT_EQ(refusal([&] { readJsonDocument(quoted); }), "");
}

// Like JsonCase, but the edit works on the raw bytes of a finished GLB, so it has to patch any
// length field it wants to stay consistent.
struct GlbCase {
  const char* name;
  std::function<void(std::string&)> edit;
  const char* cause;
};

// Test that broken GLB headers and chunks are refused with their cause.
TEST(GltfReaderRefusal, BrokenGlbContainersAreRefused) {
  // A GLB starts with a 12-byte header and the 8-byte header of the JSON chunk, whose length is at
  // byte 12 and whose text starts at byte 20. The BIN chunk's header follows that text: with 1000
  // bytes of JSON its length is at 1020 and its type at 1024.
  const std::string valid = gltftest::glbBytes(gltftest::fullDocument());
  const uint32_t jsonLength = glb::readU32(valid, 12);
  const size_t binaryHeader = 20 + jsonLength;
  // In the header, byte 0 starts the magic, byte 8 the total length and byte 16 the JSON chunk's
  // type. Most edits change one field and leave the string's size alone, so the field disagrees
  // with the bytes really there.
  const GlbCase cases[] = {
      {"magic", [](std::string& b) { b[0] = 'G'; }, "Invalid GLB header"},
      {"JSON chunk type", [](std::string& b) { b[16] = 'j'; }, "Invalid GLB header"},
      {"total below J + 20", [&](std::string& b) { putU32(b, 8, jsonLength + 19); }, "Invalid GLB header"},
      {"JSON chunk beyond the total", [&](std::string& b) { putU32(b, 12, static_cast<uint32_t>(b.size())); },
       "Invalid GLB header"},
      {"total beyond the bytes", [](std::string& b) { putU32(b, 8, static_cast<uint32_t>(b.size() + 4)); },
       "GLB shorter than its total length"},
      {"BIN type", [&](std::string& b) { b[binaryHeader + 4] = 'X'; }, "Invalid GLB buffer data"},
      {"BIN length", [&](std::string& b) { putU32(b, binaryHeader, glb::readU32(b, binaryHeader) + 4); },
       "Invalid GLB buffer data"},
      {"BIN chunk beyond the total", [](std::string& b) { putU32(b, 8, static_cast<uint32_t>(b.size() - 4)); },
       "GLB binary chunk past the total length"},
      {"no BIN chunk",
       [&](std::string& b) {
         // Cuts off the BIN header together with its data. The total must be lowered as well, or
         // the file would be refused as shorter than its total length before the chunk is looked
         // at.
         b.resize(binaryHeader);
         putU32(b, 8, static_cast<uint32_t>(b.size()));
       },
       "Invalid GLB buffer data"},
      {"4 GiB BIN chunk", [&](std::string& b) { putU32(b, binaryHeader, 0xFFFFFFFC); }, "Invalid GLB buffer data"},
  };
  for (const GlbCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Edits work on a copy, since the lambdas change the string they are given.
    std::string bytes = valid;
    c.edit(bytes);
    EXPECT_THAT(refusal([&] { readGlbDocument(bytes); }), testing::HasSubstr(c.cause));
  }
  std::string noBuffers;
  // An asset without buffers is accepted as JSON text, as the quoted-brackets case shows, but a
  // GLB must have a buffer.
  writeGlbChunks(R"({"asset":{"version":"2.0"}})", {}, [&](const uint8_t* data, size_t size) {
    noBuffers.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  EXPECT_THAT(refusal([&] { readGlbDocument(noBuffers); }), testing::HasSubstr("GLB without buffers"));
}

// Test that every proper prefix of a valid GLB is refused, and the whole of it read.
TEST(GltfReaderRefusal, EveryPrefixOfAGlbIsRefused) {
  const std::string valid = gltftest::glbBytes(gltftest::fullDocument());
  // The uncut file has to be accepted first; otherwise the loop would also pass if something
  // unrelated made every prefix unreadable.
  ASSERT_EQ(refusal([&] { readGlbDocument(valid); }), "");
  // Starts with the empty input and ends one byte short of the full file.
  for (size_t size = 0; size < valid.size(); ++size) {
    // A copy of exactly that size, so that ASan sees any read beyond it.
    const std::string prefix = valid.substr(0, size);
    // The cause depends on where the cut falls, so any refusal will do; refusal() still checks the
    // outer text.
    EXPECT_NE(refusal([&] { readGlbDocument(prefix); }), "") << size;
  }
}

// Test that the pre-save check refuses each of its four conditions and nothing is written.
TEST(GltfReaderRefusal, PreSaveBufferCheckRefusesAndWritesNothing) {
  // The glb flag picks the writer, because some conditions hold for one output form only: a GLB's
  // buffer 0 must have no uri.
  struct Case {
    const char* name;
    std::function<void(Document&)> edit;
    bool glb;
    const char* cause;
  };
  const Case cases[] = {
      {"no buffer", [](Document& d) { d.buffers.clear(); }, true, "no buffers"},
      {"zero byteLength",
       [](Document& d) {
         // The data is emptied too, so that the two sizes agree and the zero length is what is
         // refused.
         d.buffers[0].byteLength = 0;
         d.buffers[0].data.clear();
       },
       true, "byteLength 0"},
      {"byteLength not the data size", [](Document& d) { d.buffers[0].byteLength += 1; }, false, "must agree"},
      {"second buffer without uri",
       [](Document& d) {
         // Buffer 0 gets its uri before it is copied; the copy keeps matching sizes and then loses
         // its uri, which leaves the lone uri as the difference.
         d.buffers[0].uri = "a.bin";
         d.buffers.push_back(d.buffers[0]);
         d.buffers[1].uri.clear();
       },
       false, "only buffer 0 may lack a uri"},
      {"GLB buffer 0 with uri", [](Document& d) { d.buffers[0].uri = "a.bin"; }, true, "has no uri"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = gltftest::fullDocument();
    c.edit(d);
    // Counts the sink's calls. The sink returns true each time, so a writer that emitted anything
    // before checking would leave a count above 0.
    int pieces = 0;
    try {
      if (c.glb)
        writeGlb(d, [&](const uint8_t*, size_t) { return ++pieces > 0; });
      else
        writeGltfText(d);
      // Reached when the writer returns normally. It records the failure and lets the check of
      // pieces below still run.
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& error) {
      // Unlike a refused read, the cause is in the exception's own text and not in a nested one.
      EXPECT_THAT(error.what(), testing::HasSubstr(c.cause));
    }
    EXPECT_EQ(pieces, 0);
  }
}

// Test that the data check compares views with the bytes a loaded buffer really holds.
TEST(GltfReaderRefusal, BufferDataCheckUsesTheLoadedSize) {
  Document d = gltftest::fullDocument();
  EXPECT_NO_THROW(checkBufferData(d));
  // byteLength keeps its old value while the loaded bytes shrink by one, so a check that trusted
  // the declared length would still accept the document.
  d.buffers[0].data.resize(d.buffers[0].data.size() - 1);
  EXPECT_THROW(checkBufferData(d), std::runtime_error);
}

} // namespace
