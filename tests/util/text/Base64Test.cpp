//===- Base64Test.cpp - RFC 4648 base64 against Python's encoder ----------===//
#include "util/StringConversion.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string encode(const std::string& bytes) {
  return util::encodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

// Test that the RFC 4648 vectors come out, padded for one and two final bytes.
TEST(Base64, RfcVectors) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [input, output] : cases)
    EXPECT_EQ(encode(input), output) << input;
  EXPECT_EQ(util::encodeBase64(nullptr, 0), "");
  EXPECT_EQ(encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");
  EXPECT_EQ(encode(std::string(1, '\0')), "AA==");
}

// Test that random inputs of every length 0-100 encode as Python's base64.b64encode does.
TEST(Base64, AgreesWithPython) {
  VRD_REQUIRE_PYTHON();

  std::mt19937 random(4648);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::string> inputs;
  for (std::size_t length = 0; length <= 100; ++length) {
    std::string bytes(length, '\0');
    for (char& b : bytes)
      b = static_cast<char>(byte(random));
    inputs.push_back(bytes);
  }

  // The inputs go to Python as hex lines (empty for the empty one); it
  // answers one encoding per line.
  std::string input;
  for (const std::string& bytes : inputs) {
    for (char b : bytes)
      input += util::toHexByte(static_cast<unsigned char>(b));
    input += '\n';
  }
  std::string output;
  try {
    output = vrdtest::runPython("import sys, base64\n"
                                "for line in sys.stdin:\n"
                                "    print(base64.b64encode(bytes.fromhex(line.strip())).decode())\n",
                                input);
  } catch (const std::runtime_error& e) {
    FAIL() << e.what();
  }

  std::size_t start = 0;
  for (const std::string& bytes : inputs) {
    const std::size_t end = output.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "python answered fewer lines";
    EXPECT_EQ(encode(bytes), output.substr(start, end - start)) << "length " << bytes.size();
    start = end + 1;
  }
}
