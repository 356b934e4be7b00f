//===- fuzz/TextDecoderFuzzer.cpp - Text and CSV decoding with cell views -===//
//
// Input: the bytes of a text or CSV file. Both decoders read the same bytes;
// the table's text and number cells are read in full.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "core/decoders/CSVDecoder.h"
#include "core/decoders/TextDecoder.h"

#include "vrdx/CTString.h"
#include "vrdx/Table.h"

#include <boost/locale/encoding_errors.hpp>

#include <sstream>

// Runs \p decoder over the bytes; invalid UTF-8 is the documented refusal.
static std::shared_ptr<vrdx::Content> decodeWith(vrdx::Decoder& decoder, const std::string& bytes) {
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream(bytes);
  std::wstring warnings;
  try {
    decoder.decode(results, stream, nullptr, L"fuzz/input.csv", nullptr, warnings);
  } catch (const boost::locale::conv::conversion_error&) {
    return nullptr;
  }
  return results.empty() ? nullptr : results.front();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  volatile size_t sink = 0;

  vrdx::TextDecoder text;
  if (const auto content = std::dynamic_pointer_cast<vrdx::CTString>(decodeWith(text, bytes)))
    sink = sink + content->getString()->size();

  vrdx::CSVDecoder csv;
  if (const auto table = std::dynamic_pointer_cast<vrdx::Table>(decodeWith(csv, bytes))) {
    sink = sink + table->getNumRows() + table->getNumColumns() + table->getNumCells();
    for (const auto& cell : *table->getStringCells())
      sink = sink + cell->size();
    for (double value : *table->getFloatCells())
      sink = sink + (value == value ? 1 : 0);
  }
  static_cast<void>(sink);
  return 0;
}
