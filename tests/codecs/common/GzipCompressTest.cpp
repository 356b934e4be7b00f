//===- tests/codecs/common/GzipCompressTest.cpp - In-memory gzip streams --===//
#include "codecs/common/GzipCompress.h"

#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/RuntimeErrorST.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Compresses byte buffers in memory and checks the streams with two independent readers, then
// replaces the deflate step with failing ones to check error handling. The inputs are written to a
// temporary folder next to their compressed forms, and gzip and a Python script read them back by
// index. The failing steps have deflate's signature and are passed as the last argument of
// gzipCompress, so errors can be raised at a chosen point without damaging any data.
std::vector<uint8_t> randomBytes(size_t count, uint32_t seed) {
  // A fixed seed makes the bytes the same in every run, so a failure can be repeated. Each output
  // word is cut to its low byte.
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes)
    b = static_cast<uint8_t>(random());
  return bytes;
}

// Test that streams around the 128 KiB chunk size, incompressible and highly
// compressible ones are complete gzip streams of their input, by Python's gzip
// module and by gzip -t, with the trailer's CRC-32 and length.
TEST(GzipCompress, StreamsDecompressToTheirInput) {
  VRD_REQUIRE_PYTHON();
  VRD_REQUIRE_PROGRAM("/usr/bin/gzip", "Debian package gzip");
  // The empty input must still give a full stream. 131071 and 131073 lie one byte below and above
  // 128 * 1024 = 131072, and 50 MiB of zeros covers many chunks with very small output.
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {0x41},
      randomBytes(131071, 1),
      randomBytes(131073, 2),
      randomBytes(1 << 20, 3),
      std::vector<uint8_t>(50u << 20, 0),
  };
  vrdtest::TempFolder folder;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // The three old bytes show that the result replaces the contents: were it appended, out[0]
    // would be 1 and not 0x1F.
    std::vector<uint8_t> out = {1, 2, 3};
    common::gzipCompress(inputs[i].data(), static_cast<int32_t>(inputs[i].size()), out);
    // A gzip stream has a header of at least 10 bytes and a trailer of 8, so 18 is a lower bound.
    // It also guards the two index reads below.
    ASSERT_GE(out.size(), 18u);
    EXPECT_EQ(0x1F, out[0]);
    EXPECT_EQ(0x8B, out[1]);
    const std::string base = (folder.path() / std::to_string(i)).string();
    vrdtest::writeFile(base + ".in", std::vector<unsigned char>(inputs[i].begin(), inputs[i].end()));
    vrdtest::writeFile(base + ".gz", std::vector<unsigned char>(out.begin(), out.end()));
    EXPECT_EQ(0, std::system(("/usr/bin/gzip -t " + vrdtest::shellQuote(base + ".gz")).c_str())) << i;
  }
  // The trailer is two little-endian 32-bit numbers, CRC-32 and then the input length modulo 2^32.
  // The script prints one line per input, so a mismatch names the index that went wrong.
  const std::string script = R"(
import gzip, struct, sys, zlib
folder = sys.stdin.read().strip()
for i in range()" + std::to_string(inputs.size()) +
                             R"():
    data = open('%s/%d.in' % (folder, i), 'rb').read()
    packed = open('%s/%d.gz' % (folder, i), 'rb').read()
    crc, size = struct.unpack('<II', packed[-8:])
    ok = gzip.decompress(packed) == data and crc == zlib.crc32(data) and size == len(data) % (1 << 32)
    print('%d %s' % (i, 'ok' if ok else 'bad'))
)";
  std::string expected;
  for (size_t i = 0; i < inputs.size(); ++i)
    expected += std::to_string(i) + " ok\n";
  EXPECT_EQ(expected, vrdtest::runPython(script, folder.path().string()));
}

// Fails at the first call, before any output exists.
int failingDeflate(z_stream_s*, int) {
  return Z_STREAM_ERROR;
}
// Kept apart from the other failures because Z_MEM_ERROR must surface as std::bad_alloc and not as
// a RuntimeErrorST.
int outOfMemoryDeflate(z_stream_s*, int) {
  return Z_MEM_ERROR;
}
// Deflates normally until the finishing call, which fails.
int failingFinish(z_stream_s* stream, int flush) {
  // Output has already been produced when this fails, which is the case where a truncated stream
  // could slip out.
  return flush == Z_FINISH ? Z_DATA_ERROR : deflate(stream, flush);
}

// Test that a failing deflate is reported, never answered with a truncated
// stream, and that the output keeps its contents.
TEST(GzipCompress, FailuresLeaveTheOutputAlone) {
  // 300000 bytes exceed two chunks of 131072, so there is input left after the first chunks when
  // the finishing call comes.
  const std::vector<uint8_t> input = randomBytes(300000, 4);
  const std::vector<uint8_t> before = {9, 9};
  struct Case {
    common::DeflateStep step;
    int code;
  };
  for (const Case& c : {Case{&failingDeflate, Z_STREAM_ERROR}, Case{&failingFinish, Z_DATA_ERROR}}) {
    std::vector<uint8_t> out = before;
    try {
      common::gzipCompress(input.data(), static_cast<int32_t>(input.size()), out, c.step);
      ADD_FAILURE() << "no exception";
    } catch (const util::RuntimeErrorST& e) {
      // The message carries zlib's own number, so the code returned by the step must reach the
      // text unchanged.
      EXPECT_EQ("gzip compression failed: zlib error " + std::to_string(c.code), e.what());
    }
    EXPECT_EQ(before, out);
  }
  std::vector<uint8_t> out = before;
  EXPECT_THROW(common::gzipCompress(input.data(), 10, out, &outOfMemoryDeflate), std::bad_alloc);
  // A negative length is refused with the default step in place. The comparison after it covers
  // both this call and the memory failure, as they share one output vector.
  EXPECT_THROW(common::gzipCompress(input.data(), -1, out), std::invalid_argument);
  EXPECT_EQ(before, out);
}

} // namespace
