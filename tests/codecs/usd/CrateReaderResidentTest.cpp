//===- tests/codecs/usd/CrateReaderResidentTest.cpp - Memory bounds of the crate and zip readers ===//
//
// Its own executable: the peak resident size is a figure of the process.
//
//===----------------------------------------------------------------------===//
#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/ZipFile.h"

#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Test that sizes declared by the file allocate nothing before they are checked: a 1 KB crate declaring 2^40
// tokens, one holding an array of 2^60 elements and a package declaring an entry of 4 GiB are refused while
// the peak resident size grows by less than 16 MiB.
TEST(CrateReaderResident, DeclaredSizesAllocateNothing) {
  const std::string dir = VRD_USD_CRATE_DATA;
  const std::string tokens = readFile(dir + "/tokens-2e40.usdc");
  const std::string array = readFile(dir + "/array-2e60.usdc");
  const std::string zip = readFile(dir + "/huge-entry.usdz");
  ASSERT_LT(tokens.size(), 1024u);
  ASSERT_LT(array.size(), 1024u);
  const long before = vrdtest::peakResidentKiB();
  EXPECT_THROW(usdio::CrateReader::read(tokens, "tokens.usdc"), usdio::Error);
  EXPECT_THROW(usdio::CrateReader::read(array, "array.usdc"), usdio::Error);
  EXPECT_THROW(usdio::ZipFile::open(dir + "/huge-entry.usdz"), usdio::Error);
  std::shared_ptr<char> buffer(new char[zip.size()], std::default_delete<char[]>());
  std::copy(zip.begin(), zip.end(), buffer.get());
  EXPECT_THROW(usdio::ZipFile::openBuffer(buffer, zip.size(), "huge.usdz"), usdio::Error);
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 16 * 1024);
}

} // namespace
