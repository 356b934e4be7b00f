//===- tests/codecs/common/MultiPatchRecordTest.cpp - MultiPatch records --===//
#include "codecs/common/MultiPatchRecord.h"

#include "InitializedRuntimeTest.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/PeakResident.h"
#include "support/PythonOracle.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using common::mpr::MaterialBlock;
using common::mpr::MaterialProperty;
using common::mpr::MaterialPropertyColor;
using common::mpr::MaterialPropertyTexture;
using common::mpr::MultiPatchRecord;
using Bytes = std::vector<uint8_t>;

// Writes MultiPatch records to bytes and reads them back, comparing with a Python writer, with
// sizes worked out by hand and with damaged input. Most tests go through write() and read(): one
// serializes into a vector and checks the reported length, the other parses a vector through a
// stream. Records come from buildGolden, from random values or from raw bytes put together with
// append, patch and recordWithBlocks. Whoever fills the blocks must also fill the offset table to
// match, because the reader finds each block through it.
constexpr double LARGEST = std::numeric_limits<double>::max();

Bytes write(const MultiPatchRecord& record) {
  // One spare byte shows a write that leaves getSize().
  Bytes bytes(record.getSize() + 1, 0xAB);
  // The return value is the end offset, here equal to the length because writing starts at 0. It
  // must agree with getSize(), from which the buffer was sized.
  const uint64_t end = record.write(bytes.data(), 0);
  EXPECT_EQ(end, record.getSize());
  EXPECT_EQ(bytes.back(), 0xAB);
  bytes.resize(end);
  return bytes;
}

// Parses one record from a copy of the bytes. The stream is gone when this returns, so tests look
// only at what the record has loaded by then. A malformed record throws out of the constructor.
std::unique_ptr<MultiPatchRecord> read(const Bytes& bytes) {
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  return std::make_unique<MultiPatchRecord>(stream);
}

// Adds the value in the machine's own byte order. The expected layouts are little-endian, so these
// helpers rely on a little-endian host. T is often spelled out at the call, as it sets how many
// bytes are added.
template <typename T> void append(Bytes& bytes, T value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof(T));
}

// Overwrites bytes in place without a range check: offset + sizeof(T) must not pass the end of the
// vector.
template <typename T> void patch(Bytes& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// Takes over the properties, whose order is the order in which they are written.
std::unique_ptr<MaterialBlock> block(std::vector<std::unique_ptr<MaterialProperty>> properties) {
  auto result = std::make_unique<MaterialBlock>();
  result->properties = std::move(properties);
  return result;
}

// Makes a property of type P and lets fill set its fields before it is handed on as the base type,
// where those fields are no longer reachable.
template <typename P, typename F> std::unique_ptr<MaterialProperty> property(F fill) {
  auto p = std::make_unique<P>();
  fill(*p);
  return p;
}

// A vector cannot be built from a braced list of unique_ptr, since such lists copy their elements,
// so the pointers come as parameters and are moved. Null ones are dropped, which lets a caller
// pass an optional property.
std::vector<std::unique_ptr<MaterialProperty>> list(std::unique_ptr<MaterialProperty> a,
                                                    std::unique_ptr<MaterialProperty> b = nullptr,
                                                    std::unique_ptr<MaterialProperty> c = nullptr) {
  std::vector<std::unique_ptr<MaterialProperty>> result;
  for (auto* p : {&a, &b, &c})
    if (*p)
      result.push_back(std::move(*p));
  return result;
}

// Fills block offsets as the shape-buffer encoder does: from the end of the
// table, past the total-size field when there is one.
void fillOffsets(MultiPatchRecord& record) {
  // Needs the finished blocks, as it asks for their sizes. The golden blocks without a texture
  // take 6 and 3 bytes and give {0, 6, 9}. With the texture the first takes 32 bytes and
  // everything moves by 4: {4, 36, 39}.
  int32_t offset = record.hasTextures() ? 4 : 0;
  record.materials.assign(record.blocks.size() + 1, 0);
  // An empty slot adds nothing, so its start equals the next one. The reader turns such an empty
  // range back into an empty slot.
  for (size_t i = 0; i < record.blocks.size(); ++i) {
    record.materials[i] = offset;
    offset += static_cast<int32_t>(record.blocks[i] ? record.blocks[i]->getSize() : 0);
  }
  // The table has one entry more than there are blocks: the last is the end of the last block.
  record.materials.back() = offset;
}

// One combination of optional sections. The same three numbers choose the record built here and,
// as a line of text, the one the Python script writes.
struct GoldenRow {
  int normals;   // 0, one per point (6) or fewer (2)
  int textured;  // 0 or texDim 2
  int materials; // 0 none, 1 two plain blocks, 2 two blocks with a texture
};

// The record the python writer in data/multipatch_golden.py writes for a row.
std::unique_ptr<MultiPatchRecord> buildGolden(const GoldenRow& row) {
  constexpr int points = 6;
  // Normals may be fewer than the points, but texture coordinates are given either for all six
  // points or not at all.
  auto record = std::make_unique<MultiPatchRecord>(2, points, row.normals, row.textured ? points : 0,
                                                   row.textured ? 2 : 0, row.materials ? 2 : 0, 3);
  const double box[] = {0.5, -6.25, 5.5, 0.0};
  std::copy(box, box + 4, record->box);
  record->parts = {0, 3};
  record->partDesc = {6, (1 << 16) | 4};
  for (int i = 0; i < points; ++i) {
    record->points[2 * i] = i + 0.5;
    // -1.25 * 0 would be negative zero, which equals zero as a number but differs in its sign bit
    // and would break a byte comparison.
    record->points[2 * i + 1] = 0.0 - 1.25 * i; // no negative zero
    record->pointsZ[i] = 2.0 * i;
  }
  record->minZ = 0;
  record->maxZ = 10;
  for (size_t k = 0; k < record->normals.size(); ++k)
    record->normals[k] = 0.25f * k;
  if (row.textured) {
    record->texParts = {0, 3};
    for (size_t k = 0; k < record->texCoords.size(); ++k)
      record->texCoords[k] = 0.125f * k;
  }
  if (row.materials) {
    auto color = property<MaterialPropertyColor>([](MaterialPropertyColor& c) {
      c.rgb[1] = 128;
      c.rgb[2] = 0;
    });
    auto shininess = property<common::mpr::MaterialPropertyShininess>(
        [](common::mpr::MaterialPropertyShininess& s) { s.value = 50; });
    std::unique_ptr<MaterialProperty> texture;
    // For the plain row the pointer stays null and list() leaves it out.
    if (row.materials == 2)
      texture = property<MaterialPropertyTexture>([](MaterialPropertyTexture& t) {
        t.bpp = 3;
        t.width = t.height = 2;
        t.size = 12;
        t.tcType = 1;
        // The 12 bytes are 2 * 2 pixels of 3 bytes, so they match the size field set above.
        t.data = std::make_shared<Bytes>();
        for (uint8_t b = 0; b < 12; ++b)
          t.data->push_back(b);
      });
    record->blocks.push_back(block(list(std::move(color), std::move(shininess), std::move(texture))));
    record->blocks.push_back(block(list(property<common::mpr::MaterialPropertyTransparency>(
                                            [](common::mpr::MaterialPropertyTransparency& t) { t.value = 25; }),
                                        std::make_unique<common::mpr::MaterialPropertyCullBackFaces>())));
    // Has to follow the last push_back: both the block sizes and the 4-byte shift for a texture
    // are read from the finished blocks.
    fillOffsets(*record);
  }
  return record;
}

// Gives 3 * 2 * 3 = 18 rows. Two normals for six points is the case where normals are stored
// without being one per point.
std::vector<GoldenRow> goldenRows() {
  std::vector<GoldenRow> rows;
  for (int normals : {0, 6, 2})
    for (int textured : {0, 1})
      for (int materials : {0, 1, 2})
        rows.push_back({normals, textured, materials});
  return rows;
}

std::string rowText(const GoldenRow& row) {
  return std::to_string(row.normals) + " " + std::to_string(row.textured) + " " + std::to_string(row.materials);
}

// Runs the script once for all rows and returns one record per output line, in the order of the
// rows. A script that fails or prints too little shows up as a wrong count in the caller.
std::vector<Bytes> pythonGolden(const std::vector<GoldenRow>& rows) {
  std::ifstream file(std::string(VRD_TEST_SOURCE_DIR) + "/codecs/common/data/multipatch_golden.py");
  std::stringstream script;
  script << file.rdbuf();
  std::string input;
  for (const GoldenRow& row : rows)
    input += rowText(row) + "\n";
  std::istringstream lines(vrdtest::runPython(script.str(), input));
  std::vector<Bytes> result;
  std::string hex;
  while (std::getline(lines, hex)) {
    Bytes bytes;
    // Two hex digits make one byte, so "36" becomes 54. The condition i + 1 < size drops an odd
    // last digit rather than reading half a byte.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    result.push_back(bytes);
  }
  return result;
}

using MultiPatchRecordTest = vrdtest::InitializedRuntimeTest;

// Test every combination of normals, texture coordinates and material blocks
// byte for byte against python's struct writer, and that reading the python
// bytes and writing them again gives the same bytes.
TEST_F(MultiPatchRecordTest, GoldenRecordsMatchTheStructWriter) {
  VRD_REQUIRE_PYTHON();
  const std::vector<GoldenRow> rows = goldenRows();
  const std::vector<Bytes> golden = pythonGolden(rows);
  // Has to stop the test on a mismatch, as golden is indexed by row below.
  ASSERT_EQ(golden.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rowText(rows[i]));
    const Bytes written = write(*buildGolden(rows[i]));
    EXPECT_EQ(written, golden[i]);
    // Reading the Python bytes, not our own, keeps a mistake made alike in writer and reader from
    // cancelling itself out.
    EXPECT_EQ(write(*read(golden[i])), golden[i]);
  }
}

// Test the layout facts a reader of the bytes depends on: the flags, the
// tail of a record without materials, and the absent texture fields.
TEST_F(MultiPatchRecordTest, FlagsAndOptionalSections) {
  struct Row {
    GoldenRow row;
    uint32_t shapeType;
    uint64_t size;
  };
  // 64 + 8 * 2 + 24 * 6 + 8 = 232 bytes before the normals.
  const Row table[] = {
      {{0, 0, 0}, 0x80000036u, 232 + 4 + 4},          {{6, 0, 0}, 0x88000036u, 232 + 72 + 4 + 4},
      {{2, 0, 0}, 0x80000036u, 232 + 24 + 4 + 4},     {{0, 1, 0}, 0x84000036u, 232 + 4 + 4 + 8 + 48 + 4},
      {{0, 0, 1}, 0x80000036u, 232 + 4 + 8 + 12 + 9}, {{0, 0, 2}, 0x80000036u, 232 + 4 + 8 + 12 + 4 + 35},
  };
  // Normals take 12 bytes each: six give 72 and two give 24, but the flag 0x08000000 is set just
  // when there is one per point. Six texture coordinate pairs take 48 bytes, with 8 more for the
  // two part starts and 4 for the dimension, and set 0x04000000.
  for (const Row& r : table) {
    SCOPED_TRACE(rowText(r.row));
    const auto record = buildGolden(r.row);
    EXPECT_EQ(record->shapeType, r.shapeType);
    const Bytes bytes = write(*record);
    EXPECT_EQ(bytes.size(), r.size);
    uint32_t shapeType;
    std::memcpy(&shapeType, bytes.data(), 4);
    EXPECT_EQ(shapeType, r.shapeType);
    // Without materials the record ends with the material count. It is zero, and neither a
    // compression type nor a table follows.
    if (r.row.materials == 0) {
      EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), Bytes(4, 0));
    }
  }
}

// Test what the building constructor sets before the caller fills it.
TEST_F(MultiPatchRecordTest, BuildingConstructor) {
  const MultiPatchRecord record(2, 3, 3, 5, 2, 4, 3);
  // Three normals for three points and five texture coordinates set both optional flags:
  // 0x80000036 with 0x08000000 and 0x04000000 added.
  EXPECT_EQ(record.shapeType, 0x8C000036u);
  // The box starts inside out, with the largest value as minimum, so that the first point compared
  // with it replaces both ends.
  EXPECT_EQ(record.box[0], LARGEST);
  EXPECT_EQ(record.box[1], LARGEST);
  EXPECT_EQ(record.box[2], -LARGEST);
  EXPECT_EQ(record.box[3], -LARGEST);
  EXPECT_EQ(record.minZ, LARGEST);
  EXPECT_EQ(record.maxZ, -LARGEST);
  EXPECT_EQ(record.minM, LARGEST);
  EXPECT_EQ(record.maxM, -LARGEST);
  EXPECT_EQ(record.parts, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(record.partDesc, (std::vector<int32_t>{0x7FFFFFFF, 0x7FFFFFFF}));
  EXPECT_EQ(record.points.size(), 6u);
  EXPECT_EQ(record.pointsZ.size(), 3u);
  EXPECT_EQ(record.numMs, 0);
  EXPECT_EQ(record.numIDs, 0);
  EXPECT_EQ(record.normals.size(), 9u);
  EXPECT_EQ(record.numTex, 5);
  EXPECT_EQ(record.texDim, 2);
  EXPECT_EQ(record.texParts.size(), 2u);
  EXPECT_EQ(record.texCoords.size(), 10u);
  EXPECT_EQ(record.numMaterials, 4);
  EXPECT_EQ(record.texCompType, 3);
  // Four materials need five offsets, because the end of the last block is stored too.
  EXPECT_EQ(record.materials, (std::vector<int32_t>(5, 0)));
  EXPECT_TRUE(record.blocks.empty());

  // A texture dimension alone does not make a texture section: with a count of 0 the flag stays
  // off and the part starts stay empty.
  const MultiPatchRecord plain(1, 3, 0, 0, 2, 0, 3);
  EXPECT_EQ(plain.shapeType, 0x80000036u);
  EXPECT_TRUE(plain.normals.empty());
  EXPECT_TRUE(plain.texParts.empty());
  EXPECT_TRUE(plain.materials.empty());
}

// Test the two-block record with an embedded texture: the offsets, the total
// block size field and which properties count as textures.
TEST_F(MultiPatchRecordTest, TotalBlockSizeFieldAndTextureDetection) {
  MultiPatchRecord record(1, 3, 0, 0, 0, 2, 3);
  auto texture = property<MaterialPropertyTexture>([](MaterialPropertyTexture& t) {
    t.size = 100;
    t.tcType = 1;
    t.data = std::make_shared<Bytes>(100, 7);
  });
  // The fields before the pixel data take 14 bytes, so 100 bytes of data give 114. The colour adds
  // 4 and makes the first block 118.
  EXPECT_EQ(texture->getSize(), 114u);
  record.blocks.push_back(block(list(std::make_unique<MaterialPropertyColor>(), std::move(texture))));
  record.blocks.push_back(block(list(std::make_unique<common::mpr::MaterialPropertyTransparency>())));
  EXPECT_EQ(record.blocks[0]->getSize(), 118u);
  // The offsets begin at 4 because the total-size field comes first: 4 + 118 = 122, and 2 more for
  // the transparency block give 124.
  record.materials = {4, 122, 124};
  ASSERT_TRUE(record.hasTextures());
  // Bytes up to the end of the offset table, 176 here. The terms 8, 72 and 12 belong to one part,
  // three points and three offsets.
  const uint64_t head = 64 + 8 + 72 + 8 + 4 + 8 + 12;
  EXPECT_EQ(record.getSize(), head + 4 + 120);
  const Bytes bytes = write(record);
  int32_t total;
  std::memcpy(&total, bytes.data() + head, 4);
  // The total counts the blocks without its own four bytes: 124 - 4 = 120.
  EXPECT_EQ(total, 120);
  const auto back = read(bytes);
  ASSERT_EQ(back->blocks.size(), 2u);
  ASSERT_TRUE(back->blocks[0] && back->blocks[1]);
  EXPECT_EQ(back->blocks[0]->properties.size(), 2u);
  EXPECT_EQ(back->blocks[1]->properties.size(), 1u);

  // Shared textures and empty slots are no embedded textures.
  MultiPatchRecord shared(1, 3, 0, 0, 0, 2, 3);
  shared.blocks.push_back(nullptr);
  shared.blocks.push_back(block(list(std::make_unique<common::mpr::MaterialPropertySharedTexture>())));
  EXPECT_FALSE(shared.hasTextures());
  // The first range is empty and the second has 5 bytes. With no embedded texture there is no
  // total-size field, so the offsets start at 0.
  shared.materials = {0, 0, 5};
  EXPECT_EQ(write(shared).size(), 64 + 8 + 72 + 8 + 4 + 8 + 12 + 5u);
}

// A record of one part and one point whose single block is \p blockBytes
// behind the table \p offsets.
Bytes recordWithBlocks(const std::vector<int32_t>& offsets, const Bytes& blockBytes) {
  // The record gets a table but no blocks, so write() ends after the table and the block bytes can
  // be added raw. That allows contents the writer would not produce. When offsets start at 4,
  // blockBytes or the caller must supply the total-size field as well.
  MultiPatchRecord record(1, 1, 0, 0, 0, static_cast<int32_t>(offsets.size()) - 1, 3);
  record.materials = offsets;
  Bytes bytes = write(record);
  bytes.insert(bytes.end(), blockBytes.begin(), blockBytes.end());
  return bytes;
}

// Test the reader's warnings: an empty block range leaves its slot empty and
// reading goes on; an unknown code ends its block; a block holds at most 11
// properties.
TEST_F(MultiPatchRecordTest, ReaderWarningsAndPropertyLimit) {
  vrdtest::RecordingLogHandler handler;
  {
    vrdtest::ScopedLogHandler scoped(handler, vrd::LOG_WARNING);
    // The table gives block 0 the range 0 to 0 and block 1 the range 0 to 2. Block 1 is therefore
    // the code 3 with the value 40.
    const auto skipped = read(recordWithBlocks({0, 0, 2}, {3, 40}));
    ASSERT_EQ(skipped->blocks.size(), 2u);
    EXPECT_FALSE(skipped->blocks[0]);
    ASSERT_TRUE(skipped->blocks[1]);
    ASSERT_EQ(skipped->blocks[1]->properties.size(), 1u);
    EXPECT_EQ(skipped->blocks[1]->properties[0]->getType(), 3);

    // The colour takes the first four bytes, then comes the code 7. An unknown code has no known
    // length, so the next property cannot be found and the valid codes behind it are given up.
    const auto unknown = read(recordWithBlocks({0, 10}, {1, 9, 8, 7, 7, 3, 40, 4, 20, 6}));
    ASSERT_TRUE(unknown->blocks[0]);
    ASSERT_EQ(unknown->blocks[0]->properties.size(), 1u);
    EXPECT_EQ(static_cast<const MaterialPropertyColor&>(*unknown->blocks[0]->properties[0]).rgb[0], 9);
  }
  // Comparing the full list also shows that the two reads gave no further warnings.
  EXPECT_EQ(handler.texts(), (std::vector<std::wstring>{
                                 L"Skipping invalid material block 0 from 2 in shape buffer.",
                                 L"detected unknown material property type, ignoring remainder of material block"}));

  // Code 6 has no value byte, so twelve bytes are twelve properties and the last one is over the
  // limit.
  Bytes twelve;
  for (int i = 0; i < 12; ++i)
    twelve.push_back(6);
  const auto limited = read(recordWithBlocks({0, 12}, twelve));
  EXPECT_EQ(limited->blocks[0]->properties.size(), 11u);
}

// Test the material values each property hands to a builder.
TEST_F(MultiPatchRecordTest, ApplyOntoBuilder) {
  struct Row {
    Bytes block;
    const wchar_t* key;
    double expected;
  };
  // Transparency is a percentage: 25 gives 1 - 0.25 = 0.75, and 150 is held at 0. Shininess is
  // scaled by 1.28, so 50 gives 64 and 200 is held at 128. The long number for 33 is 42.24 in
  // single precision, needed because the comparison is exact.
  const Row table[] = {
      {{1, 255, 128, 0}, L"color.r", 1.0},
      {{1, 255, 128, 0}, L"color.g", 128 / 255.0},
      {{1, 255, 128, 0}, L"color.b", 0.0},
      {{3, 25}, L"opacity", 0.75},
      {{3, 150}, L"opacity", 0.0},
      {{4, 50}, L"shininess", 64.0},
      {{4, 33}, L"shininess", 42.240001678466797},
      {{4, 200}, L"shininess", 128.0},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(std::string(row.key, row.key + wcslen(row.key)));
    const auto record = read(recordWithBlocks({0, static_cast<int32_t>(row.block.size())}, row.block));
    auto builder = std::make_shared<vrdx::MaterialBuilder>();
    record->blocks[0]->properties[0]->apply(builder);
    EXPECT_EQ(builder->createShared()->getFloat(row.key), row.expected);
  }

  // Culling turns double-sidedness off; edge colour, width and the rest
  // change nothing.
  auto builder = std::make_shared<vrdx::MaterialBuilder>();
  // Set first so that culling has something to turn off. The snapshot below keeps the values the
  // first two properties must not change.
  builder->doubleSided(true);
  const auto untouched = builder->createShared();
  // Seven bytes for three properties: code 9 with three bytes, code 10 with one, and code 6 alone.
  const auto record = read(recordWithBlocks({0, 7}, {9, 1, 2, 3, 10, 5, 6}));
  ASSERT_EQ(record->blocks[0]->properties.size(), 3u);
  for (size_t i = 0; i < 2; ++i)
    record->blocks[0]->properties[i]->apply(builder);
  EXPECT_EQ(builder->createShared()->getBool(L"doubleSided"), untouched->getBool(L"doubleSided"));
  EXPECT_EQ(builder->createShared()->getFloat(L"color.r"), untouched->getFloat(L"color.r"));
  record->blocks[0]->properties[2]->apply(builder);
  EXPECT_FALSE(builder->createShared()->getBool(L"doubleSided"));
}

// Test that a polyline with Z and M reads its M values without a count field
// and stops there.
TEST_F(MultiPatchRecordTest, PolylineWithMeasuresEndsAfterThem) {
  Bytes bytes;
  append<uint32_t>(bytes, 0xC000001Fu);
  for (double v : {0.0, 1.0, 2.0, 3.0})
    append(bytes, v);
  append<int32_t>(bytes, 1);
  append<int32_t>(bytes, 4);
  append<int32_t>(bytes, 0);
  append<int32_t>(bytes, 1);
  // Four points as x and y pairs. The Z values follow as minimum, maximum and one per point, then
  // the M values in the same form, and their number has to come from the point count.
  for (int i = 0; i < 8; ++i)
    append<double>(bytes, i);
  for (int i = 0; i < 6; ++i)
    append<double>(bytes, 10 + i);
  for (int i = 0; i < 6; ++i)
    append<double>(bytes, 20 + i);
  append<int32_t>(bytes, 99); // not read: the record ends after the M values
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  const MultiPatchRecord record(stream);
  // The position stands four bytes before the end, which proves that the trailing 99 was left in
  // the stream.
  EXPECT_EQ(static_cast<uint64_t>(stream.tellg()), bytes.size() - 4);
  EXPECT_EQ(record.minZ, 10);
  EXPECT_EQ(record.maxZ, 11);
  EXPECT_EQ(record.pointsZ, (std::vector<double>{12, 13, 14, 15}));
  EXPECT_EQ(record.numMs, 4);
  EXPECT_EQ(record.minM, 20);
  EXPECT_EQ(record.maxM, 21);
  EXPECT_EQ(record.Ms, (std::vector<double>{22, 23, 24, 25}));
  EXPECT_EQ(record.numIDs, 0);
  EXPECT_EQ(record.numMaterials, 0);
}

// Builds a texture property from its code 2, the bpp byte, width 4, height 5, the size and the
// compression type, 14 bytes in all, then the payload. Size and payload are separate so that a
// test can make them disagree.
Bytes textureProperty(uint8_t bpp, uint32_t size, int32_t tcType, size_t payload) {
  Bytes bytes{2, bpp};
  append<uint16_t>(bytes, 4);
  append<uint16_t>(bytes, 5);
  append(bytes, size);
  append(bytes, tcType);
  for (size_t i = 0; i < payload; ++i)
    bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

// Test how much data each compression type carries and where the alpha
// offset comes from, and that writing gives the bytes back.
TEST_F(MultiPatchRecordTest, TexturePropertyPayloads) {
  struct Row {
    uint8_t bpp;
    int32_t tcType;
    size_t dataBytes;
    uint32_t alphaOffset;
  };
  // With bpp 4, types 3 and 4 keep the alpha offset in the last four of their 1000 bytes, which
  // leaves 996 of data. Other known types use all 1000, and the offset equals the size. Type 9 is
  // unknown: it loads nothing, yet its size field is kept.
  const Row table[] = {
      {4, 3, 996, 0x03020100u}, {4, 4, 996, 0x03020100u}, {3, 3, 1000, 1000},
      {4, 1, 1000, 1000},       {3, 2, 1000, 1000},       {4, 9, 0, 0},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(std::to_string(row.tcType) + " bpp " + std::to_string(row.bpp));
    Bytes property = textureProperty(row.bpp, 1000, row.tcType, row.tcType == 9 ? 0 : 1000);
    // Puts 0, 1, 2, 3 into the last four payload bytes, behind the 14 header bytes and 996 of
    // data. Read with the low byte first they are 0x03020100, which no size in the table could be
    // mistaken for.
    if (row.alphaOffset == 0x03020100u)
      for (int i = 0; i < 4; ++i)
        property[14 + 996 + i] = static_cast<uint8_t>(i);
    // The record stops after its table, whose offsets already leave room for the total-size field
    // that is appended next.
    const Bytes bytes = recordWithBlocks({4, 4 + static_cast<int32_t>(property.size())}, {});
    Bytes full = bytes;
    const size_t table_end = bytes.size();
    append<int32_t>(full, static_cast<int32_t>(property.size())); // total block size
    full.insert(full.end(), property.begin(), property.end());
    const auto record = read(full);
    const auto& texture = static_cast<const MaterialPropertyTexture&>(*record->blocks[0]->properties[0]);
    EXPECT_EQ(texture.data ? texture.data->size() : 0u, row.dataBytes);
    EXPECT_EQ(texture.alphaOffset, row.alphaOffset);
    EXPECT_EQ(texture.size, 1000u);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 5);
    // The data offset is counted from the start of the stream: past the table, the 4-byte total
    // and the 14 header bytes.
    EXPECT_EQ(texture.dataOffset, table_end + 4 + 14);
    EXPECT_EQ(write(*record), full);
  }
}

// Test that reading and writing are inverse over many random records.
TEST_F(MultiPatchRecordTest, RandomRoundTrips) {
  // The seed is fixed, so a failing record number n leads to the same record again with the same
  // standard library.
  std::mt19937 random(20261217);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int n = 0; n < 1000; ++n) {
    const int parts = pick(0, 4);
    const int points = pick(0, 9);
    // About half of the records get one normal per point, which sets the flag. The others get up
    // to three, which may match the point count by chance.
    const int normals = pick(0, 1) ? points : pick(0, 3);
    const int tex = pick(0, 5);
    const int blocks = pick(0, 3);
    MultiPatchRecord record(parts, points, normals, tex, pick(1, 3), blocks, pick(0, 4));
    auto real = [&] { return std::uniform_real_distribution<double>(-1e6, 1e6)(random); };
    for (double* v : {&record.box[0], &record.box[1], &record.box[2], &record.box[3], &record.minZ, &record.maxZ})
      *v = real();
    for (auto& v : record.parts)
      v = pick(0, 100);
    for (auto& v : record.partDesc)
      v = pick(0, 6) | (pick(0, 3) << 16);
    for (auto& v : record.points)
      v = real();
    for (auto& v : record.pointsZ)
      v = real();
    for (auto& v : record.normals)
      v = static_cast<float>(real());
    for (auto& v : record.texParts)
      v = pick(0, 9);
    for (auto& v : record.texCoords)
      v = static_cast<float>(real());
    for (int b = 0; b < blocks; ++b) {
      std::vector<std::unique_ptr<MaterialProperty>> properties;
      const int count = pick(0, 4);
      for (int p = 0; p < count; ++p) {
        const uint8_t codes[] = {1, 2, 3, 4, 5, 6, 9, 10};
        auto property = MaterialProperty::create(codes[pick(0, 7)]);
        if (auto* texture = dynamic_cast<MaterialPropertyTexture*>(property.get())) {
          texture->bpp = static_cast<uint8_t>(pick(3, 4));
          // Type and bpp are set before the size is used, since together they decide whether an
          // alpha offset trails the data. The size is at least 4, so taking off those 4 bytes
          // cannot go below zero.
          texture->tcType = pick(1, 4);
          texture->size = static_cast<uint32_t>(pick(4, 40));
          texture->alphaOffset = texture->hasTrailingAlphaOffset() ? static_cast<uint32_t>(pick(0, 40)) : texture->size;
          texture->data = std::make_shared<Bytes>(texture->size - (texture->hasTrailingAlphaOffset() ? 4 : 0),
                                                  static_cast<uint8_t>(pick(0, 255)));
        } else if (auto* color = dynamic_cast<MaterialPropertyColor*>(property.get())) {
          color->rgb[0] = static_cast<uint8_t>(pick(0, 255));
        } else if (auto* byte = dynamic_cast<common::mpr::ByteMaterialProperty*>(property.get())) {
          byte->value = static_cast<uint8_t>(pick(0, 255));
        } else if (auto* shared = dynamic_cast<common::mpr::MaterialPropertySharedTexture*>(property.get())) {
          shared->setIndex(pick(-5, 5));
        }
        properties.push_back(std::move(property));
      }
      // An empty block reads back as an empty slot.
      record.blocks.push_back(properties.empty() ? nullptr : block(std::move(properties)));
    }
    // The table depends on every block of this record, so it is filled after the loop and before
    // the write.
    fillOffsets(record);
    const Bytes bytes = write(record);
    const auto back = read(bytes);
    // Equal bytes alone would miss a field that is lost in writing, so some members are compared
    // directly as well.
    ASSERT_EQ(write(*back), bytes) << n;
    ASSERT_EQ(back->shapeType, record.shapeType);
    ASSERT_EQ(back->pointsZ, record.pointsZ);
    ASSERT_EQ(back->texCoords, record.texCoords);
    ASSERT_EQ(back->blocks.size(), record.blocks.size());
    for (size_t b = 0; b < record.blocks.size(); ++b) {
      ASSERT_EQ(static_cast<bool>(back->blocks[b]), static_cast<bool>(record.blocks[b]));
      if (record.blocks[b]) {
        ASSERT_EQ(back->blocks[b]->properties.size(), record.blocks[b]->properties.size());
      }
    }
  }
}

// Returns the message of a refusal, or "read" when the record was accepted. Any other kind of
// exception passes through and fails the test.
std::string refusal(const Bytes& bytes) {
  try {
    read(bytes);
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(e.getStatus(), vrd::STATUS_FILE_READ_FAILED);
    return e.what();
  }
  return "read";
}

// Test that records that do not fit their stream are refused with status 11
// and the field named, never over-read.
TEST_F(MultiPatchRecordTest, MalformedRecordsAreRefused) {
  // This row has normals, texture coordinates and an embedded texture, so the cuts below fall into
  // each of those sections. Every length short of the full one must be refused, from the empty
  // stream on.
  const Bytes golden = write(*buildGolden({6, 1, 2}));
  for (size_t length = 0; length < golden.size(); ++length)
    EXPECT_NE(refusal(Bytes(golden.begin(), golden.begin() + length)), "read") << length;

  const Bytes plain = recordWithBlocks({0, 2}, {3, 40});
  // Patches a fresh copy each time, so that a row has one wrong field and the others stay as they
  // were.
  auto with = [&](size_t offset, int32_t value) {
    Bytes bytes = plain;
    patch(bytes, offset, value);
    return bytes;
  };
  // Offsets in the one-part, one-point record: numPoints 40, numTex 104,
  // numMaterials 108, table 116.
  Bytes huge(1024, 0);
  patch<uint32_t>(huge, 0, 0x80000036u);
  // 2^30 points would need 16 GiB for x and y alone, against a stream of 1024 bytes.
  patch<int32_t>(huge, 40, 1 << 30);
  Bytes texOverflow = plain;
  patch<int32_t>(texOverflow, 104, 0x7FFFFFFF);
  // The dimension is stored only when there are texture coordinates, so it has to be inserted
  // behind the patched count. The bytes read as 2^30, and 2147483647 times that is far beyond 32
  // bits.
  texOverflow.insert(texOverflow.begin() + 108, {0x00, 0x00, 0x00, 0x40});
  const Bytes compressedTiny = recordWithBlocks({4, 4 + 18}, {});
  Bytes tiny = compressedTiny;
  append<int32_t>(tiny, 18);
  // The size field says 3, but this type with bpp 4 needs 4 bytes for its alpha offset, so size -
  // 4 would wrap around. The offsets 4 and 22 span the 18 bytes really present.
  const Bytes tinyProperty = textureProperty(4, 3, 3, 4);
  tiny.insert(tiny.end(), tinyProperty.begin(), tinyProperty.end());
  const struct {
    const char* name;
    Bytes bytes;
    const char* field;
  } table[] = {
      {"negative points", with(40, -1), "numPoints"},
      {"points beyond the stream", huge, "points"},
      {"texture coordinates overflowing", texOverflow, "texCoords"},
      {"decreasing offsets", with(116, -1), "material block offset"},
      {"end before begin", recordWithBlocks({2, 0}, {3, 40}), "material block offset"},
      {"offset beyond the stream", with(120, 3), "material block offset"},
      {"compressed alpha texture shorter than its offset", tiny, "texture size"},
  };
  // The message names the first field that does not fit, so each row also fixes the order in which
  // the checks are made.
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusal(row.bytes), std::string("Could not read from file. MultiPatch record: invalid ") + row.field);
  }
}

// Test that counts far beyond a small stream are refused before anything of
// their size is allocated.
TEST_F(MultiPatchRecordTest, HugeCountsAllocateNothing) {
  // The peak never falls, so even memory that was freed before the refusal would show in the
  // difference.
  const long before = vrdtest::peakResidentKiB();
  // 36 and 40 are the offsets of the part and point counts. 2^30 parts would take 4 GiB for their
  // starts alone, while the limit below is 16 MiB.
  for (int32_t field : {36, 40}) {
    Bytes bytes(1024, 0);
    patch<uint32_t>(bytes, 0, 0x80000036u);
    patch<int32_t>(bytes, field, 1 << 30);
    EXPECT_EQ(refusal(bytes), std::string("Could not read from file. MultiPatch record: invalid ") +
                                  (field == 36 ? "parts" : "points"));
  }
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 16 * 1024);
}

// Test that random byte flips of the golden records give a record or a
// refusal, nothing else (the sanitizer build watches the reads).
TEST_F(MultiPatchRecordTest, ByteFlipsGiveRecordsOrRefusals) {
  // Built by our own writer, so this test runs without Python.
  std::vector<Bytes> golden;
  for (const GoldenRow& row : goldenRows())
    golden.push_back(write(*buildGolden(row)));
  std::mt19937 random(7);
  int refused = 0;
  for (int n = 0; n < 20000; ++n) {
    Bytes bytes = golden[n % golden.size()];
    const int flips = 1 + n % 3;
    // The value XORed in lies between 1 and 255 and never 0, so each flip changes its byte. Two
    // flips may still hit the same place.
    for (int f = 0; f < flips; ++f)
      bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    try {
      read(bytes);
    } catch (const vrdx::StatusException& e) {
      // A refusal must carry this one status. Exceptions of other types, such as a failed
      // allocation, are not caught and end the test as failures.
      ASSERT_EQ(e.getStatus(), vrd::STATUS_FILE_READ_FAILED);
      ++refused;
    }
  }
  // Guards the test itself: with no refusal at all, the flips would never have reached a checked
  // field.
  EXPECT_GT(refused, 0);
}

} // namespace
