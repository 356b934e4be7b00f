//===- tests/core/decoders/DecoderTestSupport.h - Decoders in tests -------===//
#ifndef VRD_TESTS_CORE_DECODERS_DECODERTESTSUPPORT_H
#define VRD_TESTS_CORE_DECODERS_DECODERTESTSUPPORT_H

#include "util/StringConversion.h"
#include "vrdx/CTString.h"
#include "vrdx/Content.h"
#include "vrdx/Decoder.h"
#include "vrdx/Table.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

/// Bytes from a hexadecimal text ("610a62").
inline std::string fromHex(const std::string& hex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  return bytes;
}

/// Upper-case hexadecimal of bytes.
inline std::string toHex(const std::string& bytes) {
  std::string hex;
  for (char b : bytes)
    hex += util::toHexByte(static_cast<unsigned char>(b));
  return hex;
}

/// The code points of a text as "61,a,62", to compare with the oracles.
inline std::string codePoints(const std::wstring& text) {
  std::ostringstream out;
  out << std::hex;
  for (std::size_t i = 0; i < text.size(); ++i)
    out << (i ? "," : "") << static_cast<uint32_t>(text[i]);
  return out.str();
}

/// Runs \p decoder over \p bytes and answers the results.
inline std::vector<std::shared_ptr<vrdx::Content>> decodeBytes(vrdx::Decoder& decoder, const std::string& bytes) {
  std::istringstream stream(bytes);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  decoder.decode(results, stream, nullptr, L"key", nullptr, warnings);
  return results;
}

/// The one CTString that \p decoder makes of \p bytes.
inline std::wstring decodeString(vrdx::Decoder& decoder, const std::string& bytes) {
  const auto results = decodeBytes(decoder, bytes);
  EXPECT_EQ(results.size(), 1u);
  auto text = results.empty() ? nullptr : std::dynamic_pointer_cast<vrdx::CTString>(results[0]);
  EXPECT_TRUE(text);
  return text ? *text->getString() : std::wstring(L"<no content>");
}

/// The one Table that \p decoder makes of \p bytes.
inline std::shared_ptr<vrdx::Table> decodeTable(vrdx::Decoder& decoder, const std::string& bytes) {
  const auto results = decodeBytes(decoder, bytes);
  EXPECT_EQ(results.size(), 1u);
  auto table = results.empty() ? nullptr : std::dynamic_pointer_cast<vrdx::Table>(results[0]);
  EXPECT_TRUE(table);
  return table;
}

/// The cells of a table as wide strings.
inline std::vector<std::wstring> cellTexts(const vrdx::Table& table) {
  std::vector<std::wstring> texts;
  for (const auto& cell : *table.getStringCells())
    texts.push_back(*cell);
  return texts;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DECODERS_DECODERTESTSUPPORT_H
