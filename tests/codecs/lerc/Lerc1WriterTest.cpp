//===- codecs/lerc/Lerc1WriterTest.cpp - LERC1 blobs and raw dumps --------===//
#include "codecs/lerc/Lerc1Writer.h"

#include "codecs/lerc/BitMask.h"
#include "codecs/lerc/CntZImage.h"
#include "codecs/lerc/Lerc1Messages.h"
#include "codecs/lerc/LercOracle.h"
#include "codecs/lerc/RLE.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>

namespace {

using namespace vrdtest;
using LercNS::Byte;
using LercNS::writer::BitStuffer;
using LercNS::writer::CntZImage;

/// Captures the writer's lines while alive.
class CapturedLines {
public:
  // The callback captures `this`, so the object has to stay at one address while it is installed.
  // The call hands back the writer that was active before, which the destructor needs. Each line
  // is copied into a string, so it can be compared after the callback has returned.
  CapturedLines() {
    mPrevious = LercNS::setLerc1LineWriter([this](std::string_view line) { mLines.emplace_back(line); });
  }
  // Putting the previous writer back means captures can nest, provided they end in reverse order
  // of creation.
  ~CapturedLines() { LercNS::setLerc1LineWriter(mPrevious); }
  const std::vector<std::string>& lines() const { return mLines; }

private:
  std::vector<std::string> mLines;
  LercNS::Lerc1LineWriter mPrevious;
};

/// An image whose pixel (row, col) gets count and value from \p fill.
CntZImage makeImage(int width, int height, const std::function<LercNS::CntZ(int, int)>& fill) {
  // Pixels are filled row by row, and a fill that draws random numbers depends on that order for
  // its values. EXPECT is used because the ASSERT macros return without a value and cannot appear
  // in a function that returns an image.
  CntZImage image;
  EXPECT_TRUE(image.resize(width, height));
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j)
      image(i, j) = fill(i, j);
  return image;
}

/// The blob of \p image at \p maxError, written into n + 3 bytes; empty on failure.
std::vector<Byte> writeBlob(CntZImage& image, double maxError) {
  // A computed size of 0 counts as failure. The three bytes beyond n are room for a writer that
  // stores a little past the end of a block; the cursor must still stop at exactly n, and the
  // spare bytes are cut off before the blob is returned.
  const uint32_t n = image.computeNumBytesNeededToWrite(maxError);
  if (n == 0)
    return {};
  std::vector<Byte> blob(n + 3, 0);
  Byte* cursor = blob.data();
  if (!image.write(&cursor, maxError, true))
    return {};
  EXPECT_EQ(cursor, blob.data() + n);
  blob.resize(n);
  return blob;
}

// Copies instead of casting the pointer because blob fields are not aligned: the double of the
// header sits at offset 26. There is no bounds check, so callers compare the blob's size first or
// use offsets known to lie inside it.
template <typename V> V at(const std::vector<Byte>& blob, size_t offset) {
  V v;
  std::memcpy(&v, blob.data() + offset, sizeof v);
  return v;
}

// The 16 bytes in front of each of the blob's two parts, in stored order. The count part's head is
// at offset 34, after 10 bytes of type name, four 32-bit integers and one double. The value part's
// head follows the count part's data.
struct PartHead {
  int32_t tileRows, tileCols, numBytes;
  float maxValue;
};

PartHead partHead(const std::vector<Byte>& blob, size_t offset) {
  return {at<int32_t>(blob, offset), at<int32_t>(blob, offset + 4), at<int32_t>(blob, offset + 8),
          at<float>(blob, offset + 12)};
}

// Test the literal bytes of the smallest blobs: one valid pixel and no valid pixel.
TEST(Lerc1Writer, SmallestBlobsHaveTheirExactBytes) {
  CntZImage one = makeImage(1, 1, [](int, int) { return LercNS::CntZ{1, 5}; });
  const std::vector<Byte> blob = writeBlob(one, 0.1);
  // 68 bytes are 34 of header, 16 of count head, no count data, 16 of value head and a 2-byte
  // tile. The tile is 131 = 3 | (2 << 6), a constant tile whose offset takes one byte, followed by
  // that offset, 5.
  ASSERT_EQ(blob.size(), 68u);
  EXPECT_EQ(std::string(blob.begin(), blob.begin() + 10), "CntZImage ");
  EXPECT_EQ(at<int32_t>(blob, 10), 11);
  EXPECT_EQ(at<int32_t>(blob, 14), 8);
  EXPECT_EQ(at<int32_t>(blob, 18), 1);
  EXPECT_EQ(at<int32_t>(blob, 22), 1);
  EXPECT_EQ(at<double>(blob, 26), 0.1);
  const PartHead counts = partHead(blob, 34);
  EXPECT_EQ(counts.tileRows, 0);
  EXPECT_EQ(counts.tileCols, 0);
  EXPECT_EQ(counts.numBytes, 0);
  EXPECT_EQ(counts.maxValue, 1.0f);
  const PartHead values = partHead(blob, 50);
  EXPECT_EQ(values.tileRows, 1);
  EXPECT_EQ(values.tileCols, 1);
  EXPECT_EQ(values.numBytes, 2);
  EXPECT_EQ(values.maxValue, 5.0f);
  EXPECT_EQ(blob[66], 131);
  EXPECT_EQ(blob[67], 5);

  CntZImage none = makeImage(5, 3, [](int i, int j) { return LercNS::CntZ{0, float(i + j)}; });
  const std::vector<Byte> empty = writeBlob(none, 0.5);
  // One byte less than the single-pixel blob: the only value tile is the flag 2 with no offset
  // after it. The z values given to the invalid pixels leave no trace, and a count maximum of 0
  // with no count data marks the whole image invalid.
  ASSERT_EQ(empty.size(), 67u);
  const PartHead noCounts = partHead(empty, 34);
  EXPECT_EQ(noCounts.tileRows, 0);
  EXPECT_EQ(noCounts.tileCols, 0);
  EXPECT_EQ(noCounts.numBytes, 0);
  EXPECT_EQ(noCounts.maxValue, 0.0f);
  EXPECT_EQ(partHead(empty, 50).numBytes, 1);
  EXPECT_EQ(empty[66], 2);
}

// Test that counts of exactly 0 and 1 are stored as the run-length coded mask,
// and that other counts (0 and 2) are tiled.
TEST(Lerc1Writer, CountPartIsMaskOrTiles) {
  CntZImage mixed = makeImage(40, 30, [](int i, int j) { return LercNS::CntZ{(i * 7 + j) % 3 ? 1.0f : 0.0f, 1.5f}; });
  const std::vector<Byte> blob = writeBlob(mixed, 0.01);
  ASSERT_FALSE(blob.empty());
  const PartHead counts = partHead(blob, 34);
  EXPECT_EQ(counts.tileRows, 0);
  EXPECT_EQ(counts.tileCols, 0);
  EXPECT_EQ(counts.maxValue, 1.0f);
  LercNS::BitMask mask;
  ASSERT_TRUE(mask.setSize(40, 30));
  mask.setAllInvalid();
  // Rebuilds the expected mask from the same formula as the image, with k / 40 as the row and k %
  // 40 as the column. Pixel 41 is row 1, column 1: 7 + 1 = 8, and 8 % 3 = 2, so it is valid.
  for (int k = 0; k < 1200; ++k)
    if ((k / 40 * 7 + k % 40) % 3)
      mask.setValid(k);
  std::unique_ptr<Byte[]> rle;
  size_t length = 0;
  // Compressing the 150 mask bytes separately gives an expected stream to compare byte for byte,
  // so the bit order and the way runs are split both have to agree with the writer.
  ASSERT_TRUE(LercNS::RLE(5).compress(mask.bits(), mask.numBytes(), rle, length));
  ASSERT_EQ(counts.numBytes, static_cast<int32_t>(length));
  EXPECT_EQ(0, std::memcmp(blob.data() + 50, rle.get(), length));

  // One bit per pixel cannot tell a count of 2 from a count of 1, so this image needs tiles. Tile
  // numbers of at least 1 show that form, as the mask form stores 0 for both.
  CntZImage twos = makeImage(40, 30, [](int i, int j) { return LercNS::CntZ{(i + j) % 2 ? 2.0f : 0.0f, 1.5f}; });
  const std::vector<Byte> tiled = writeBlob(twos, 0.01);
  ASSERT_FALSE(tiled.empty());
  const PartHead twoCounts = partHead(tiled, 34);
  EXPECT_GE(twoCounts.tileRows, 1);
  EXPECT_GE(twoCounts.tileCols, 1);
  EXPECT_EQ(twoCounts.maxValue, 2.0f);
}

// Test that an error of 0, or a range beyond 2^28 steps, stores the valid
// pixels' floats raw (flag 0), the invalid ones not at all.
TEST(Lerc1Writer, RawValueTilesHoldValidPixelsOnly) {
  struct Case {
    const char* name;
    double maxError;
    float big;
  } cases[] = {{"error 0", 0.0, 3.25f}, {"huge range", 0.5, 1e9f}};
  // In the second case the step is twice the error, 2 × 0.5 = 1, so a range of about 1e9 needs
  // about 1e9 steps, well above 2^28 = 268,435,456. In the first case an error of 0 leaves no step
  // to quantize with.
  for (const Case& c : cases) {
    // 3 × 2, the middle column invalid: 4 valid floats.
    CntZImage image = makeImage(3, 2, [&](int i, int j) {
      // The invalid column holds 99, which is larger than the 3.25 of the first case. The check of
      // the part's maximum therefore also shows that invalid pixels do not enter it.
      return LercNS::CntZ{j == 1 ? 0.0f : 1.0f, j == 1 ? 99.0f : (i == 0 && j == 0 ? c.big : float(-i - j))};
    });
    const std::vector<Byte> blob = writeBlob(image, c.maxError);
    ASSERT_FALSE(blob.empty()) << c.name;
    // The count part varies in length, so the value head can only be found by adding the byte
    // count stored in the count head.
    const size_t countBytes = static_cast<size_t>(partHead(blob, 34).numBytes);
    const size_t valueHead = 50 + countBytes;
    const PartHead values = partHead(blob, valueHead);
    ASSERT_EQ(values.tileRows, 1) << c.name;
    ASSERT_EQ(values.numBytes, 1 + 4 * 4) << c.name;
    EXPECT_EQ(values.maxValue, c.big) << c.name;
    const size_t tile = valueHead + 16;
    EXPECT_EQ(blob[tile], 0) << c.name;
    // Row order with the middle column left out: (0,0), (0,2), (1,0), (1,2). The last is -1 - 2 =
    // -3.
    const float expected[] = {c.big, -2.0f, -1.0f, -3.0f};
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(at<float>(blob, tile + 1 + 4 * k), expected[k]) << c.name << " " << k;
  }
}

// Test block sizes and that writing a block touches at most 3 bytes past it.
TEST(Lerc1Writer, BitStufferSizesAndSpareBytes) {
  // The size is one head byte, a count of 1, 2 or 4 bytes, and the packed bits rounded up to
  // bytes. Ten elements up to 7 take 30 bits, so 1 + 1 + 4 = 6; an eleventh makes 33 bits and 7
  // bytes. A maximum of 0 takes no element bits. For 300 elements of one bit, 40 - 2 is ten 32-bit
  // words less two unused bytes.
  struct Case {
    uint32_t count, maxElement, size;
  } cases[] = {{10, 7, 6}, {11, 7, 7}, {1, 0, 2}, {300, 1, 1 + 2 + 40 - 2}, {70000, 3, 1 + 4 + 17500}, {8, 255, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(BitStuffer::computeSize(c.count, c.maxElement), c.size) << c.count << " of " << c.maxElement;
    std::vector<uint32_t> elements(c.count);
    for (uint32_t k = 0; k < c.count; ++k)
      elements[k] = k % (c.maxElement + 1);
    // Forces the maximum into the data, as the cycle may not reach it. Eight elements with a
    // maximum of 255 would otherwise be 0 to 7, which fit 3 bits instead of 8, and the written
    // size would not match the computed one.
    elements.back() = c.maxElement;
    std::vector<Byte> buffer(c.size + 16, 0xAB);
    Byte* cursor = buffer.data();
    ASSERT_TRUE(BitStuffer::write(&cursor, elements));
    ASSERT_EQ(cursor - buffer.data(), static_cast<ptrdiff_t>(c.size)) << c.count;
    // Bytes still holding the 0xAB fill were not disturbed. The check starts 3 bytes after the
    // block because the writer may use those; the 13 bytes behind them must be unchanged.
    for (size_t k = c.size + 3; k < buffer.size(); ++k)
      EXPECT_EQ(buffer[k], 0xAB) << c.count << " byte " << k;
    // The reader's unpacking gives the elements back.
    const Byte* in = buffer.data();
    // The reader is told only the block's own size, so it has to manage without the spare bytes.
    size_t remaining = c.size;
    std::vector<uint32_t> back;
    ASSERT_TRUE(LercNS::BitStuffer::read(in, remaining, back, c.count));
    EXPECT_EQ(back, elements) << c.count;
  }
}

std::vector<std::pair<std::string, CntZImage>> imageTable() {
  // The fixed seed makes each call build the same images within one build. "random" and "masked
  // terrain" draw from this one generator in turn, so reordering them or changing the size of the
  // first changes the noise in the second.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-50.0f, 50.0f);
  std::vector<std::pair<std::string, CntZImage>> table;
  table.emplace_back("random", makeImage(70, 45, [&](int, int) { return LercNS::CntZ{1, noise(rng)}; }));
  table.emplace_back("constant", makeImage(33, 17, [](int, int) { return LercNS::CntZ{1, 1234.5f}; }));
  // The hole is a disc around row 32, column 20. The comparison is strict, so at row 32 column 39
  // is invalid (19² = 361) and column 40 is valid (20² = 400).
  table.emplace_back("masked terrain", makeImage(64, 64, [&](int i, int j) {
                       return LercNS::CntZ{(i - 32) * (i - 32) + (j - 20) * (j - 20) < 400 ? 0.0f : 1.0f,
                                           100.0f + 0.3f * i - 0.2f * j + 0.01f * noise(rng)};
                     }));
  table.emplace_back("width 7", makeImage(7, 50, [&](int i, int) { return LercNS::CntZ{1, float(i * i)}; }));
  table.emplace_back("integers", makeImage(100, 12, [](int i, int j) {
                       return LercNS::CntZ{1, float((i * j) % 200)};
                     }));
  return table;
}

// Test that the computed size is exactly what write produces, for every error,
// that the stream target writes the same bytes, and that our reader gets the
// values back within the error and with the same validity.
TEST(Lerc1Writer, ComputedSizeMatchesWrittenBytesAndReadsBack) {
  for (auto& [name, image] : imageTable())
    for (double maxError : {0.0, 0.01, 1.0, 100.0}) {
      const std::string label = name + " at " + std::to_string(maxError);
      CntZImage::SizeInfo info;
      const uint32_t n = image.computeNumBytesNeededToWrite(maxError, false, info);
      ASSERT_GT(n, 0u) << label;
      std::vector<Byte> blob(n + 3, 0);
      Byte* cursor = blob.data();
      ASSERT_TRUE(image.write(&cursor, maxError)) << label;
      EXPECT_EQ(cursor - blob.data(), static_cast<ptrdiff_t>(n)) << label;
      blob.resize(n);
      // The narrow image must end up as a single value tile at every error. The tile numbers come
      // from the size computation, the same call that returned n.
      if (name == "width 7") {
        EXPECT_EQ(info.valueTileRows * info.valueTileCols, 1) << label;
      }

      // The stream target has no spare bytes, so its content is compared with the blob after that
      // has been cut to n.
      std::ostringstream stream;
      ASSERT_TRUE(image.write(stream, maxError)) << label;
      const std::string streamed = stream.str();
      EXPECT_EQ(std::vector<Byte>(streamed.begin(), streamed.end()), blob) << label;

      LercNS::CntZImage read;
      const Byte* in = blob.data();
      size_t remaining = blob.size();
      // 1e12 is the largest error bound the reader accepts in a header; the errors used here are
      // far below it.
      ASSERT_TRUE(read.read(in, remaining, 1e12)) << label;
      EXPECT_EQ(remaining, 0u) << label;
      ASSERT_EQ(read.getWidth(), image.getWidth());
      ASSERT_EQ(read.getHeight(), image.getHeight());
      for (int64_t k = 0; k < int64_t(image.getWidth()) * image.getHeight(); ++k) {
        const LercNS::CntZ& want = image.data()[k];
        const LercNS::CntZ& got = read.at(k);
        // Only whether a count is positive is compared, not its value. Values of invalid pixels
        // are not stored in the blob, so they are left out of the comparison.
        ASSERT_EQ(got.cnt > 0, want.cnt > 0) << label << " pixel " << k;
        if (want.cnt > 0) {
          // The relative term allows for float rounding and also applies at an error of 0. For the
          // constant image of 1234.5 it adds about 0.12.
          ASSERT_LE(std::fabs(double(got.z) - want.z), maxError + 1e-4 * std::fabs(want.z)) << label << " pixel " << k;
        }
      }
    }
}

// Test the failure lines on standard output.
TEST(Lerc1Writer, FailuresPrintTheirLines) {
  CapturedLines captured;
  CntZImage empty;
  std::vector<Byte> buffer(100);
  Byte* cursor = buffer.data();
  EXPECT_FALSE(empty.write(&cursor, 0.1));
  EXPECT_FALSE(BitStuffer::write(&cursor, {}));
  // This image is empty as well, yet the expected line is the one about the output: a null target
  // is reported ahead of missing data.
  EXPECT_FALSE(empty.write(nullptr, 0.1));
  // Comparing whole vectors also fixes the order of the lines and rules out extra ones.
  EXPECT_EQ(captured.lines(), (std::vector<std::string>{"Error in CntZImage::write(...): no data to write",
                                                        "Error in BitStuffer::write(...): no data to write",
                                                        "Error in CntZImage::write(...): output stream not ok"}));
}

// Test the raw dump: round trips through a file and a stream, and refusals.
TEST(Lerc1Writer, RawDumpRoundTripAndRefusals) {
  TempFolder folder("vrd-lerc1-dump-");
  CntZImage image = makeImage(6, 4, [](int i, int j) { return LercNS::CntZ{float(j % 2), float(i * 10 + j) / 3}; });
  const std::string file = (folder.path() / "image.dump").string();
  ASSERT_TRUE(image.write(file));
  CntZImage fromFile;
  ASSERT_TRUE(fromFile.read(file));
  std::stringstream stream;
  // With a stream as its only argument, write makes the raw dump; the overload that also takes an
  // error makes a compressed blob.
  ASSERT_TRUE(image.write(static_cast<std::ostream&>(stream)));
  // Ten bytes of type name, four 32-bit integers and 24 pixels of 8 bytes: 218 in all.
  EXPECT_EQ(stream.str().size(), 10 + 16 + 6 * 4 * 8u);
  CntZImage fromStream;
  ASSERT_TRUE(fromStream.read(static_cast<std::istream&>(stream)));
  for (const CntZImage* back : {&fromFile, &fromStream}) {
    ASSERT_EQ(back->getWidth(), 6);
    ASSERT_EQ(back->getHeight(), 4);
    // The dump is lossless, so counts and values must match bit for bit, including the values of
    // pixels whose count is 0.
    EXPECT_EQ(0, std::memcmp(back->data(), image.data(), 6 * 4 * sizeof(LercNS::CntZ)));
  }
  // Subtracting the size of an empty image leaves the pixel storage alone, 192 bytes.
  EXPECT_EQ(image.getMemorySize() - CntZImage().getMemorySize(), 6 * 4 * 8u);

  // Height comes before width in the dump. The 64 zero bytes would fill eight pixels, so the 1 × 1
  // cases are refused for their header and not for lack of data.
  auto dump = [](const std::string& type, int32_t imageType, int32_t height, int32_t width) {
    std::string bytes = type;
    for (int32_t v : {int32_t(4), imageType, height, width})
      bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes + std::string(64, '\0');
  };
  // An empty list means the refusal is silent, as for a height of 0 and for a dump that ends
  // inside its first integer.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {dump("OtherImage", 8, 1, 1), {"TImage::read( ... ): image is of type OtherImage, not of type CntZImage "}},
      {dump("CntZImage ", 7, 1, 1), {"TImage::read( ... ): image type mismatch"}},
      {dump("CntZImage ", 8, 1, 20001), {"TImage::read( ... ): image too large, width or height > 20,000"}},
      {dump("CntZImage ", 8, 0, 3), {}},
      {"CntZImage \x04", {}},
  };
  for (const Case& c : cases) {
    CapturedLines captured;
    std::istringstream in(c.bytes);
    CntZImage target;
    EXPECT_FALSE(target.read(static_cast<std::istream&>(in))) << c.bytes.substr(0, 10);
    EXPECT_EQ(captured.lines(), c.lines) << c.bytes.substr(0, 10);
  }
  CapturedLines captured;
  // The parent folder does not exist, so opening fails for writing too; a missing file in an
  // existing folder would simply be created.
  const std::string missing = (folder.path() / "missing" / "x.dump").string();
  CntZImage target;
  EXPECT_FALSE(target.read(missing));
  EXPECT_FALSE(image.write(missing));
  EXPECT_EQ(captured.lines(), (std::vector<std::string>{"TImage::read( ... ): cannot open file \"" + missing + "\"",
                                                        "TImage::write( ... ): cannot open file \"" + missing + "\""}));
}

// Test that liblerc reads our blobs as LERC1 float images with the same
// validity and values within the error.
TEST(Lerc1Writer, ReferenceReaderDecodesEveryBlob) {
  VRD_REQUIRE_LERC_ORACLE();
  TempFolder folder("vrd-lerc1-ref-");
  std::vector<std::string> commands;
  // Holds a pointer into the image table, so the table must stay alive and unchanged in size until
  // the last comparison.
  struct Written {
    std::string label, base;
    CntZImage* image;
    double maxError;
  };
  auto table = imageTable();
  std::vector<Written> written;
  for (auto& [name, image] : table)
    for (double maxError : {0.0, 0.01, 1.0, 100.0}) {
      const std::string base = (folder.path() / std::to_string(written.size())).string();
      writeFile(base + ".lerc", writeBlob(image, maxError));
      // Two commands are queued per blob, so blob w has its info answer at index 2w and its decode
      // answer at 2w + 1.
      commands.push_back("info " + base + ".lerc");
      commands.push_back("decode 6 " + std::to_string(image.getWidth()) + " " + std::to_string(image.getHeight()) +
                         " 1 " + base + ".lerc " + base + ".values " + base + ".valid");
      written.push_back({name + " at " + std::to_string(maxError), base, &image, maxError});
    }
  const std::vector<std::string> answers = runLercOracle(commands);
  ASSERT_EQ(answers.size(), commands.size());
  for (size_t w = 0; w < written.size(); ++w) {
    const Written& x = written[w];
    std::istringstream info(answers[2 * w]);
    std::string ok;
    // Version 0 is the expected answer, so the start value 99 keeps an answer that ends after "ok"
    // from matching by default.
    uint32_t version = 99, type = 99;
    info >> ok >> version >> type;
    EXPECT_EQ(ok, "ok") << x.label << ": " << answers[2 * w];
    EXPECT_EQ(version, 0u) << x.label;
    EXPECT_EQ(type, 6u) << x.label;
    ASSERT_EQ(answers[2 * w + 1], "ok") << x.label;
    const std::vector<Byte> values = readBytes(x.base + ".values");
    const std::vector<Byte> valid = readBytes(x.base + ".valid");
    const int64_t n = int64_t(x.image->getWidth()) * x.image->getHeight();
    // The validity file has one byte per pixel and the value file one 4-byte float per pixel. Both
    // sizes are settled before the loop indexes into them.
    ASSERT_EQ(valid.size(), size_t(n));
    ASSERT_EQ(values.size(), size_t(4 * n));
    for (int64_t k = 0; k < n; ++k) {
      const LercNS::CntZ& want = x.image->data()[k];
      ASSERT_EQ(valid[k] != 0, want.cnt > 0) << x.label << " pixel " << k;
      if (want.cnt > 0) {
        ASSERT_LE(std::fabs(double(at<float>(values, 4 * k)) - want.z), x.maxError + 1e-4 * std::fabs(want.z))
            << x.label << " pixel " << k;
      }
    }
  }
}

// Writes one fully valid 96 × 96 Float32 raster as <folder>/src.f32 and, per
// error e given, GDAL's LERC1 block of it as <folder>/<e>.lrc (one block).
const char* const kGdalLerc1 = R"PY(
import sys
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
folder, *errors = sys.stdin.read().split()
rng = np.random.default_rng(11)
y, x = np.mgrid[0:96, 0:96]
a = (250 + 12 * np.sin(x / 9.0) * np.cos(y / 13.0) + 0.4 * y + rng.normal(0, 0.05, (96, 96))).astype(np.float32)
a.astype('<f4').tofile(folder + '/src.f32')
ds = gdal.GetDriverByName('GTiff').Create(folder + '/src.tif', 96, 96, 1, gdal.GDT_Float32)
ds.GetRasterBand(1).WriteArray(a)
ds = None
for e in errors:
    gdal.Translate(folder + '/' + e + '.mrf', folder + '/src.tif', format='MRF',
                   creationOptions=['COMPRESS=LERC', 'OPTIONS=V1=ON LERC_PREC=' + e, 'BLOCKSIZE=96'])
print('ok')
)PY";

// Test our blobs against GDAL's LERC1 writer on the same raster: both decode
// within the error, and ours is at most 10 % larger.
TEST(Lerc1Writer, ComparesWithGdalLerc1Blocks) {
  VRD_REQUIRE_PYTHON_MODULE("osgeo.gdal", "python3-gdal");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  TempFolder folder("vrd-lerc1-gdal-");
  const std::vector<std::string> errors = {"0.01", "0.5"};
  // The script splits its input on whitespace, so the folder path must contain none. The errors
  // must be spelled as in the list above, since their text forms the block file names.
  ASSERT_EQ(runPython(kGdalLerc1, folder.path().string() + " 0.01 0.5"), "ok\n");
  const std::vector<Byte> raw = readBytes(folder.path() / "src.f32");
  ASSERT_EQ(raw.size(), 96u * 96 * 4);
  CntZImage image = makeImage(96, 96, [&](int i, int j) { return LercNS::CntZ{1, at<float>(raw, 4 * (i * 96 + j))}; });
  for (const std::string& e : errors) {
    const double maxError = std::stod(e);
    // The block file holds the blob and its 3 spare bytes.
    std::vector<Byte> gdal = readBytes(folder.path() / (e + ".lrc"));
    // The smallest blob has 67 bytes, which with the 3 spare ones makes 70. A block of that size
    // or less could hold no real data, and the check also keeps the subtraction below from
    // wrapping.
    ASSERT_GT(gdal.size(), 70u) << e;
    gdal.resize(gdal.size() - 3);
    const std::vector<Byte> ours = writeBlob(image, maxError);
    ASSERT_FALSE(ours.empty()) << e;
    // Printed for information only; identical bytes are not required. The four-iterator form of
    // mismatch copes with blobs of different lengths.
    std::cout << "LERC1 at " << e << ": ours " << ours.size() << " bytes, GDAL's block " << gdal.size()
              << " bytes, equal: " << (gdal == ours) << ", first difference at "
              << (std::mismatch(ours.begin(), ours.end(), gdal.begin(), gdal.end()).first - ours.begin()) << "\n";
    EXPECT_LE(ours.size(), gdal.size() * 11 / 10) << e;
    // The cast gives both pointers the same type; without it the braced list would mix const and
    // non-const pointers and its element type could not be deduced.
    for (const std::vector<Byte>* blob : {&ours, static_cast<const std::vector<Byte>*>(&gdal)}) {
      LercNS::CntZImage read;
      const Byte* in = blob->data();
      size_t remaining = blob->size();
      ASSERT_TRUE(read.read(in, remaining, 1e12)) << e;
      ASSERT_EQ(read.getWidth(), 96);
      for (int64_t k = 0; k < 96 * 96; ++k) {
        ASSERT_GT(read.at(k).cnt, 0) << e << " pixel " << k;
        // The error plus the rounding of the decoded value to float.
        ASSERT_LE(std::fabs(double(read.at(k).z) - image.data()[k].z), maxError + 5e-7 * std::fabs(image.data()[k].z))
            << e << " pixel " << k;
      }
    }
  }
}

} // namespace
