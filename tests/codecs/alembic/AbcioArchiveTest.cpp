//===- codecs/alembic/AbcioArchiveTest.cpp - Container, keys, refusals ----===//
#include "AbcWalk.h"

#include "codecs/alembic/abcio/Exception.h"
#include "codecs/alembic/abcio/Properties.h"
#include "codecs/alembic/abcio/Schemas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

using nlohmann::json;

// Reads eight bytes starting at \p at as a little-endian number. The loop runs from the highest
// byte down: for the hex bytes 10 01 00 00 00 00 00 00 the value is 1 once i reaches 1, then (1 <<
// 8) | 0x10 = 272 at i = 0. A string with fewer than eight bytes left makes at() throw
// std::out_of_range.
std::uint64_t readU64(const std::string& bytes, std::size_t at) {
  std::uint64_t value = 0;
  // Each byte goes through unsigned char before it is merged. Where char is signed, a byte of 0x80
  // or more would otherwise be sign-extended and set all the higher bits.
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// The archive of an encoder run without geometry: the metadata compound and
// the root transform with the bounds of an empty box.
void writeEmptyRun(abcio::OArchive& archive) {
  // The archive is left open here; the tests that share this content decide when to close it. The
  // result is also compared byte for byte with empty_run.hex, so a change of name, value or order
  // here has to be matched in that file.
  abcio::OObject top = archive.getTop();
  abcio::OCompoundProperty plenwick(top.getProperties(), "Plenwick");
  abcio::OStringProperty(plenwick, "source").set("");
  abcio::OStringProperty(plenwick, "author").set("");
  abcio::OXform root(top, "PlenwickRoot");
  const double big = std::numeric_limits<double>::max();
  // The minimum lies above the maximum on each axis, so the box holds nothing, and a union with a
  // real box simply yields the real one.
  const double empty[6] = {big, big, big, -big, -big, -big};
  root.getSchema().getChildBoundsProperty().set(empty);
}

TEST(AbcioContainer, FrozenFlagAndRootPositionAreSetAtClose) {
  VRD_REQUIRE_PYTHON();
  std::stringstream stream;
  abcio::OArchive archive(stream);
  writeEmptyRun(archive);
  std::string open = stream.str();
  // The checks below reach up to byte 15: five letters, the flag at 5, two further bytes, then the
  // eight-byte root position at 8. The fatal check ends the test before a shorter header could be
  // read out of range.
  ASSERT_GE(open.size(), 16u);
  EXPECT_EQ(open.substr(0, 5), "Ogawa");
  EXPECT_EQ(static_cast<unsigned char>(open[5]), 0x00);
  // The root position is zero until close() goes back and fills it in, which is why the stream has
  // to be seekable. After the close the same field must equal the position the walker reports.
  EXPECT_EQ(readU64(open, 8), 0u);
  archive.close();
  const std::string bytes = stream.str();
  EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 0xff);
  EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 0x00);
  EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 0x01);
  const json tree = vrdtest::walkArchive(bytes);
  EXPECT_EQ(tree["rootPosition"], readU64(bytes, 8));
  EXPECT_EQ(tree["rootChildren"], 6);
  EXPECT_EQ(tree["archiveVersion"], 0);
  EXPECT_EQ(tree["libraryVersion"], 100);
  EXPECT_EQ(tree["archiveMetaData"], json::object());
  // The test registers no time sampling, yet one entry must exist: a single sample at time 0. The
  // properties refer to it by index 0.
  EXPECT_EQ(tree["timeSamplings"], json::parse(R"([{"maxSamples":1,"timePerCycle":1.0,"times":[0.0]}])"));
  // A second close is refused; the file stays as it was.
  EXPECT_THROW(archive.close(), abcio::Exception);
  EXPECT_EQ(stream.str(), bytes);
}

TEST(AbcioContainer, EmptyRunHoldsMetadataCompoundAndRootBounds) {
  VRD_REQUIRE_PYTHON();
  std::stringstream stream;
  abcio::OArchive archive(stream);
  writeEmptyRun(archive);
  archive.close();
  const json tree = vrdtest::walkArchive(stream.str());
  const json& top = tree["top"];
  ASSERT_EQ(top["properties"].size(), 1u);
  const json& plenwick = top["properties"][0];
  EXPECT_EQ(plenwick["name"], "Plenwick");
  EXPECT_EQ(plenwick["kind"], "compound");
  ASSERT_EQ(plenwick["properties"].size(), 2u);
  for (const char* name : {"source", "author"}) {
    const json& text = vrdtest::walkedProperty(plenwick["properties"], name);
    EXPECT_EQ(text["kind"], "scalar");
    EXPECT_EQ(text["pod"], "string");
    EXPECT_EQ(text["extent"], 1);
    EXPECT_EQ(text["samples"], 1);
    EXPECT_EQ(text["timeSampling"], 0);
    // An empty text still takes one byte, its closing NUL, so the sample is not an empty one and
    // has a key that can be checked.
    EXPECT_EQ(text["sampleData"][0]["bytes"], "00");
    EXPECT_TRUE(text["sampleData"][0]["keyMatches"].get<bool>());
  }
  // Equal samples of one POD share one data block.
  EXPECT_EQ(plenwick["properties"][0]["sampleData"][0]["position"],
            plenwick["properties"][1]["sampleData"][0]["position"]);
  ASSERT_EQ(top["children"].size(), 1u);
  const json& root = top["children"][0];
  EXPECT_EQ(root["name"], "PlenwickRoot");
  EXPECT_EQ(root["metaData"]["schema"], "AbcGeom_Xform_v3");
  EXPECT_EQ(root["metaData"]["schemaObjTitle"], "AbcGeom_Xform_v3:.xform");
  const json& xform = vrdtest::walkedProperty(root["properties"], ".xform");
  // The root transform itself was never set, so the compound holds the bounds and nothing else.
  // With a transform set, .inherits, .ops and .vals come before them.
  ASSERT_EQ(xform["properties"].size(), 1u);
  const json& bounds = xform["properties"][0];
  EXPECT_EQ(bounds["name"], ".childBnds");
  EXPECT_EQ(bounds["pod"], "float64");
  EXPECT_EQ(bounds["extent"], 6);
  EXPECT_EQ(bounds["metaData"]["interpretation"], "box");
  const double big = std::numeric_limits<double>::max();
  const double empty[6] = {big, big, big, -big, -big, -big};
  // Comparing hex tests the exact bits, with no rounding through decimal text.
  EXPECT_EQ(bounds["sampleData"][0]["bytes"], vrdtest::hexOf(empty, sizeof empty));
  EXPECT_TRUE(root["children"].empty());
}

// Compares an archive with the bytes of data/\p file and stops at the first difference. The fatal
// assertions need a void function and leave this helper, not the calling test, which carries on
// after a mismatch.
void expectHandWrittenBytes(const std::string& written, const char* file) {
  const std::string expected = vrdtest::handWrittenArchive(file);
  // Equal sizes are required first, since the loop indexes both strings by the length of one.
  ASSERT_EQ(written.size(), expected.size()) << file;
  for (std::size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(static_cast<unsigned char>(written[i]), static_cast<unsigned char>(expected[i]))
        << file << " at byte " << i;
}

// The archives laid out by hand from the container and core layout
// (data/*.hex, one field a line).
TEST(AbcioContainer, ArchivesMatchTheHandWrittenBytes) {
  VRD_REQUIRE_PYTHON();
  {
    std::stringstream stream;
    abcio::OArchive archive(stream);
    writeEmptyRun(archive);
    archive.close();
    expectHandWrittenBytes(stream.str(), "empty_run.hex");
  }
  std::stringstream stream;
  abcio::OArchive archive(stream);
  abcio::OXform xf(archive.getTop(), "xf");
  abcio::XformSample translate;
  translate.setTranslation(1, 2, 3);
  xf.getSchema().set(translate);
  abcio::OPolyMesh mesh(xf, "mesh");
  const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::int32_t indices[] = {2, 1, 0};
  const std::int32_t counts[] = {3};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[] = {0, 0, 1, 0, 0, 1};
  // The sample refers to the arrays above by pointer, so they must stay alive until set() has run.
  // Counts are in elements, not in floats: nine position floats are 3 points and six uv floats are
  // 3 pairs.
  abcio::OPolyMeshSchema::Sample sample;
  sample.positions = positions;
  sample.positionCount = 3;
  sample.faceIndices = indices;
  sample.faceIndexCount = 3;
  sample.faceCounts = counts;
  sample.faceCount = 1;
  sample.normals = normals;
  sample.normalCount = 3;
  sample.uvs = uvs;
  sample.uvCount = 3;
  // Minimum corner first, then maximum. The three points span 0 to 1 in x and y and stay at 0 in
  // z, which gives {0, 0, 0, 1, 1, 0}.
  sample.selfBounds = {0, 0, 0, 1, 1, 0};
  mesh.getSchema().set(sample);
  // The handles xf and mesh are still alive here. The bytes must be complete all the same, so
  // close() may not depend on the handles going first.
  archive.close();
  expectHandWrittenBytes(stream.str(), "translated_triangle.hex");
}

// Leaves the scope without calling close(). The flag is still 0x00 inside the scope and 0xff after
// it, so destroying the handles and the archive finishes the file. No walker is needed, as one
// byte tells the two states apart.
TEST(AbcioContainer, AbandonedArchiveStaysUnfrozen) {
  std::stringstream stream;
  {
    abcio::OArchive archive(stream);
    writeEmptyRun(archive);
    // A handle kept past the archive: the file is finished when it goes.
    abcio::OObject top = archive.getTop();
    const std::string before = stream.str();
    EXPECT_EQ(static_cast<unsigned char>(before[5]), 0x00);
  }
  EXPECT_EQ(static_cast<unsigned char>(stream.str()[5]), 0xff);
}

TEST(AbcioSamples, KeysMatchAndReuseNeedsEqualPodAndExtent) {
  VRD_REQUIRE_PYTHON();
  std::stringstream stream;
  abcio::OArchive archive(stream);
  abcio::OCompoundProperty props = archive.getTop().getProperties();
  const double values[] = {1.5, -2.25, 3.0};
  abcio::ODoubleArrayProperty(props, "first").set(values, 3);
  abcio::ODoubleArrayProperty(props, "second").set(values, 3);
  // The same eight bytes are written three times below: as two int32, as two float32 and as one
  // pair of float32. They differ in nothing but POD and extent, so differing positions show that
  // both take part in the decision to share a block.
  const std::int32_t ints[] = {0x3f800000, 7};
  abcio::OInt32ArrayProperty(props, "ints").set(ints, 2);
  float floats[2];
  // A byte copy keeps the bit patterns as they are; converting the integers to float would change
  // the bytes.
  std::memcpy(floats, ints, sizeof floats);
  abcio::OTypedProperty(props, "floats", abcio::PropertyNode::Kind::Array, abcio::Pod::Float32, 1, {})
      .setBytes(floats, sizeof floats, 2);
  abcio::OTypedProperty(props, "pairs", abcio::PropertyNode::Kind::Array, abcio::Pod::Float32, 2, {})
      .setBytes(floats, sizeof floats, 1);
  archive.close();
  const json tree = vrdtest::walkArchive(stream.str());
  const json& all = tree["top"]["properties"];
  for (const auto& property : all)
    EXPECT_TRUE(property["sampleData"][0]["keyMatches"].get<bool>()) << property["name"];
  auto position = [&](const char* name) { return vrdtest::walkedProperty(all, name)["sampleData"][0]["position"]; };
  EXPECT_EQ(position("first"), position("second"));
  EXPECT_NE(position("ints"), position("floats"));
  EXPECT_NE(position("floats"), position("pairs"));
  // One element of extent 2 counts as scalar-like, while two elements of extent 1 do not, although
  // both hold eight bytes.
  EXPECT_EQ(vrdtest::walkedProperty(all, "pairs")["scalarLike"], true);
  EXPECT_EQ(vrdtest::walkedProperty(all, "floats")["scalarLike"], false);
}

// MurmurHash3 x64 128 of "foo" with seed 0, as its authors publish it: checks
// the writer's and the walker's digest against a third source.
TEST(AbcioSamples, KeyIsThePublishedDigestOfTheSampleBytes) {
  VRD_REQUIRE_PYTHON();
  const char* const published = "6145f501578671e2877dba2be487af7e";
  std::stringstream stream;
  abcio::OArchive archive(stream);
  // setBytes() takes the data, its size in bytes and its number of elements. Both are 3 here,
  // which leaves out the literal's closing NUL; hashing that too would give another digest.
  abcio::OTypedProperty(archive.getTop().getProperties(), "foo", abcio::PropertyNode::Kind::Array, abcio::Pod::UInt8, 1,
                        {})
      .setBytes("foo", 3, 3);
  archive.close();
  // Held by value, because the tree that walkArchive() returns is gone at the end of this
  // statement and a reference into it would dangle.
  const json sample = vrdtest::walkArchive(stream.str())["top"]["properties"][0]["sampleData"][0];
  EXPECT_EQ(sample["key"], published);
  EXPECT_TRUE(sample["keyMatches"].get<bool>());
  const abcio::SampleDigest digest = abcio::digestSample("foo", 3);
  EXPECT_EQ(vrdtest::hexOf(digest.data(), digest.size()), published);
}

TEST(AbcioSamples, EdgeValuesReadBackExactly) {
  VRD_REQUIRE_PYTHON();
  std::stringstream stream;
  abcio::OArchive archive(stream);
  abcio::OCompoundProperty props = archive.getTop().getProperties();
  // A null pointer with a count of 0 is accepted and still makes one sample, which the walker
  // reports as empty and without dimensions.
  abcio::OInt32ArrayProperty(props, "noInts").set(nullptr, 0);
  abcio::OStringProperty(props, "emptyText").set("");
  // Three texts become 00, 61 00 and 00, four bytes in all. The dimension counts texts, so it is 3
  // and not 4.
  abcio::OStringArrayProperty(props, "texts").set({"", "a", ""});
  // The bytes 2 and 255 must come back as written, not reduced to 1.
  const std::uint8_t bools[] = {0, 1, 2, 255};
  abcio::OBoolArrayProperty(props, "bools").set(bools, 4);
  // These values need a comparison by bytes: a NaN is unequal to itself, and -0.0 compares equal
  // to 0.0.
  const double odd[] = {-0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  abcio::ODoubleArrayProperty(props, "odd").set(odd, 4);
  archive.close();
  const json all = vrdtest::walkArchive(stream.str())["top"]["properties"];
  const json& noInts = vrdtest::walkedProperty(all, "noInts");
  EXPECT_EQ(noInts["samples"], 1);
  EXPECT_TRUE(noInts["sampleData"][0]["empty"].get<bool>());
  EXPECT_EQ(noInts["sampleData"][0]["dimensions"], nullptr);
  EXPECT_EQ(vrdtest::walkedProperty(all, "emptyText")["sampleData"][0]["bytes"], "00");
  const json& texts = vrdtest::walkedProperty(all, "texts")["sampleData"][0];
  EXPECT_EQ(texts["bytes"], "00610000");
  EXPECT_EQ(texts["dimensions"], json::array({3}));
  EXPECT_EQ(vrdtest::walkedProperty(all, "bools")["sampleData"][0]["bytes"], "000102ff");
  EXPECT_EQ(vrdtest::walkedProperty(all, "odd")["sampleData"][0]["bytes"], vrdtest::hexOf(odd, sizeof odd));
}

TEST(AbcioRefusals, EmptyAndDuplicateNamesThrowAndLeaveTheRestWritten) {
  VRD_REQUIRE_PYTHON();
  std::stringstream stream;
  abcio::OArchive archive(stream);
  abcio::OObject top = archive.getTop();
  abcio::OCompoundProperty props = top.getProperties();
  abcio::OInt32Property(props, "a_b").set(1);
  abcio::OXform child(top, "child");
  struct Case {
    const char* what;
    std::function<void()> attempt;
    const char* named;
  };
  // Each attempt must throw with a message that contains the text in named. The duplicate property
  // asks for another type than the first "a_b", so the name alone decides.
  const Case cases[] = {
      {"empty property name", [&] { abcio::OInt32Property(props, ""); }, "property needs a name"},
      {"duplicate property name", [&] { abcio::ODoubleProperty(props, "a_b"); }, "\"a_b\""},
      {"duplicate child name", [&] { abcio::OXform(top, "child"); }, "\"child\""},
      {"empty object name", [&] { abcio::OObject(top, ""); }, "object needs a name"},
  };
  for (const Case& c : cases) {
    try {
      c.attempt();
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // A property added after the refusals must still be written. The sizes checked below also show
  // that no refused name left an entry behind.
  abcio::OInt32Property(props, "after").set(2);
  archive.close();
  const json walked = vrdtest::walkArchive(stream.str())["top"];
  ASSERT_EQ(walked["properties"].size(), 2u);
  EXPECT_EQ(walked["properties"][0]["name"], "a_b");
  EXPECT_EQ(walked["properties"][1]["name"], "after");
  ASSERT_EQ(walked["children"].size(), 1u);
  EXPECT_EQ(walked["children"][0]["name"], "child");
}

TEST(AbcioFailures, FailingStreamThrowsAndNeverFreezes) {
  struct Case {
    std::size_t limit;
    bool failSeeks;
  };
  // 0: the header; 100: inside the second sample's bytes; a seek failure at close.
  for (const Case c : {Case{0, false}, Case{100, false}, Case{60, false}, Case{1u << 20, true}}) {
    // The buffer is declared outside the try block, so its bytes can be looked at after the
    // archive has been destroyed by the unwinding. What the destructor does on a failed stream is
    // thereby covered too.
    vrdtest::FailingBuffer buffer(c.limit, c.failSeeks);
    std::ostream stream(&buffer);
    bool thrown = false;
    try {
      abcio::OArchive archive(stream);
      abcio::OCompoundProperty props = archive.getTop().getProperties();
      // Twenty doubles are 160 bytes, so limits of 60 and 100 run out by the time this data is
      // written. The limit of 1 << 20 is far out of reach, which leaves the failing seek as the
      // cause in that case.
      std::vector<double> values(20, 1.25);
      abcio::ODoubleArrayProperty(props, "values").set(values.data(), values.size());
      archive.close();
    } catch (const abcio::Exception&) {
      thrown = true;
    }
    EXPECT_TRUE(thrown) << "limit " << c.limit << (c.failSeeks ? " with failing seeks" : "");
    // With a limit of 0 nothing gets in and there is no flag byte to read.
    if (buffer.mBytes.size() > 5) {
      EXPECT_EQ(static_cast<unsigned char>(buffer.mBytes[5]), 0x00);
    }
  }
}

} // namespace
