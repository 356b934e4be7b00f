//===- tests/core/callbacks/OutputTextTest.cpp - Text encoding of outputs -===//
#include "CallbacksTestSupport.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/MemoryOutputCallbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vrd::SimpleOutputCallbacks;
using vrdtest::hex;
using vrdtest::ObjectPtr;
namespace fs = std::filesystem;

// Writes one text into a fresh output of both implementations and answers
// the bytes each stored: the file's and the memory block's.
struct Written {
  std::string file;
  std::string memory;
};

Written writeText(const std::wstring& text, SimpleOutputCallbacks::StringEncoding encoding) {
  vrdtest::TempFolder temp;
  Written result;
  {
    ObjectPtr<vrd::FileOutputCallbacks> cb(vrd::FileOutputCallbacks::create(
        util::toUTF16FromOSNarrow(temp.path().string()).c_str(), SimpleOutputCallbacks::SE_UTF8, nullptr, nullptr));
    const uint64_t h = cb->open(L"enc", vrd::CT_STRING, L"out.txt", encoding, SimpleOutputCallbacks::REPLACE, nullptr);
    EXPECT_EQ(cb->write(h, text.c_str()), vrd::STATUS_OK);
    EXPECT_EQ(cb->close(h, nullptr, 0), vrd::STATUS_OK);
    result.file = vrdtest::readFile(temp.path() / "out.txt");
  }
  ObjectPtr<vrd::MemoryOutputCallbacks> cb(
      vrd::MemoryOutputCallbacks::create(SimpleOutputCallbacks::SE_UTF8, nullptr, nullptr));
  const uint64_t h = cb->open(L"enc", vrd::CT_STRING, L"out.txt", encoding, SimpleOutputCallbacks::REPLACE, nullptr);
  EXPECT_EQ(cb->write(h, text.c_str()), vrd::STATUS_OK);
  size_t size = 0;
  const uint8_t* data = cb->getBlock(0, &size);
  result.memory = data != nullptr ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  return result;
}

// Test the bytes of each encoding: CR before every LF, UTF-8 for 0 and 1, UTF-16LE for 2, nothing for others.
TEST(OutputText, EncodingsInFilesAndBlocks) {
  const struct {
    std::wstring text;
    SimpleOutputCallbacks::StringEncoding encoding;
    std::string bytes; // memory block; a UTF-16 file adds FF FE in front
  } cases[] = {
      {L"a\nb", SimpleOutputCallbacks::SE_UTF8, "a\r\nb"},
      {L"x\r\n", SimpleOutputCallbacks::SE_UTF8, "x\r\r\n"},
      {L"\n\n", SimpleOutputCallbacks::SE_UTF8, "\r\n\r\n"},
      {L"\u00E4\U0001F600", SimpleOutputCallbacks::SE_UTF8, "\xC3\xA4\xF0\x9F\x98\x80"},
      {L"\u00E4\U0001F600\n", SimpleOutputCallbacks::SE_NATIVE, "\xC3\xA4\xF0\x9F\x98\x80\r\n"},
      {std::wstring{L'a', wchar_t(0xD800), L'b'}, SimpleOutputCallbacks::SE_UTF8, "ab"},
      {L"a\nb", SimpleOutputCallbacks::SE_UTF16, std::string("a\0\r\0\n\0b\0", 8)},
      {L"\U0001F600", SimpleOutputCallbacks::SE_UTF16, std::string("\x3D\xD8\x00\xDE", 4)},
      {L"", SimpleOutputCallbacks::SE_UTF16, ""},
      {L"a\nb", SimpleOutputCallbacks::StringEncoding(3), ""},
      {L"a\nb", SimpleOutputCallbacks::StringEncoding(-1), ""},
  };
  for (const auto& c : cases) {
    const Written w = writeText(c.text, c.encoding);
    const std::string fileBytes =
        (c.encoding == SimpleOutputCallbacks::SE_UTF16 ? std::string("\xFF\xFE") : std::string()) + c.bytes;
    EXPECT_EQ(hex(w.memory), hex(c.bytes)) << "encoding " << c.encoding;
    EXPECT_EQ(hex(w.file), hex(fileBytes)) << "encoding " << c.encoding;
  }
}

// Test that python decodes a UTF-16 file output as "a\r\nb" plus a non-BMP character.
TEST(OutputText, PythonDecodesUTF16Files) {
  VRD_REQUIRE_PYTHON();
  const Written w = writeText(L"a\nb\U0001F600", SimpleOutputCallbacks::SE_UTF16);
  vrdtest::TempFolder temp;
  vrdtest::writeFile(temp.path() / "f.txt", w.file);
  std::string out;
  ASSERT_NO_THROW(
      out = vrdtest::runPython(
          "import sys\nprint(open(sys.stdin.read(), \"rb\").read().decode(\"utf-16\").encode(\"utf-8\").hex())",
          (temp.path() / "f.txt").string()));
  EXPECT_EQ(out, hex("a\r\nb\xF0\x9F\x98\x80") + "\n");
}

} // namespace
