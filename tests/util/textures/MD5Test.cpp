//===- tests/util/textures/MD5Test.cpp - MD5 against Python's hashlib -----===//
#include "support/HexText.h"
#include "support/PythonOracle.h"

#include "util/MD5.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string hexDigest(const uint8_t digest[16]) {
  return vrdtest::lowerHex(digest, 16);
}

std::string md5Of(const std::string& bytes) {
  uint8_t digest[16];
  util::computeMD5(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), digest);
  return hexDigest(digest);
}

// hashlib's hex digests of the inputs, one per line; the inputs travel as a
// 4-byte little-endian length followed by the bytes.
std::vector<std::string> hashlibDigests(const std::vector<std::string>& inputs) {
  std::string stream;
  for (const std::string& input : inputs) {
    const uint32_t n = static_cast<uint32_t>(input.size());
    for (int i = 0; i < 4; ++i)
      stream.push_back(static_cast<char>(n >> (8 * i)));
    stream += input;
  }
  const std::string output = vrdtest::runPython("import sys, hashlib, struct\n"
                                                "data = sys.stdin.buffer.read()\n"
                                                "i = 0\n"
                                                "while i < len(data):\n"
                                                "    (n,) = struct.unpack_from('<I', data, i)\n"
                                                "    print(hashlib.md5(data[i + 4:i + 4 + n]).hexdigest())\n"
                                                "    i += 4 + n\n",
                                                stream);
  std::vector<std::string> digests;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    digests.push_back(line);
  return digests;
}

std::string seededBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes)
    b = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Test that computeMD5 equals hashlib on the RFC 1321 test suite and on seeded buffers around the 55/56/64-byte
// padding boundaries and above 1 MiB.
TEST(MD5Hash, EqualsHashlib) {
  VRD_REQUIRE_PYTHON();
  std::vector<std::string> inputs = {"",
                                     "a",
                                     "abc",
                                     "message digest",
                                     "abcdefghijklmnopqrstuvwxyz",
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                                     "1234567890123456789012345678901234567890123456789012345678901234567890123456"
                                     "7890"};
  for (size_t size : {55u, 56u, 63u, 64u, 65u, 119u, 120u, (1u << 20) + 3})
    inputs.push_back(seededBytes(size, static_cast<uint32_t>(size)));
  const std::vector<std::string> expected = hashlibDigests(inputs);
  ASSERT_EQ(inputs.size(), expected.size());
  for (size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(expected[i], md5Of(inputs[i])) << "input " << i << " of " << inputs[i].size() << " bytes";
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", md5Of("abc"));
}

// Test that feeding update in uneven chunks gives the digest of the whole buffer.
TEST(MD5Hash, UnevenChunksEqualOneCall) {
  const std::string bytes = seededBytes(5000, 7);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  util::MD5Hash hash;
  size_t done = 0;
  for (size_t step : {1u, 62u, 3u, 64u, 65u, 0u, 127u, 200u, 1000u}) {
    hash.update(data + done, static_cast<uint32_t>(step));
    done += step;
  }
  hash.update(data + done, static_cast<uint32_t>(bytes.size() - done));
  uint8_t digest[16];
  hash.finish(digest);
  EXPECT_EQ(md5Of(bytes), hexDigest(digest));
}

// Test that a null buffer of size 0 hashes as no bytes.
TEST(MD5Hash, NullBufferOfSizeZero) {
  uint8_t digest[16];
  util::computeMD5(nullptr, 0, digest);
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", hexDigest(digest));
}

} // namespace
