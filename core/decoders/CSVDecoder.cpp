//===- core/decoders/CSVDecoder.cpp - CSV files to table content ----------===//
#include "core/decoders/CSVDecoder.h"

#include "core/decoders/CSVLayout.h"
#include "core/decoders/CSVSplitter.h"
#include "core/decoders/TableImpl.h"
#include "core/decoders/TextReader.h"

namespace vrdx {

namespace {

const std::wstring kCSVDecoderID = L"com.ostrell.vrd.core.CSVDecoder";
const std::wstring kCSVDecoderName = L"CSV decoder";
const std::wstring kCSVDecoderDescription = L"Decodes csv files (in ASCII, UTF-8, UTF-16) to a table";

} // namespace

// \p text is cleaned wide text or cleaned UTF-8.
template <typename TextView> static std::shared_ptr<TableImpl> makeTable(TextView text) {
  while (!text.empty() && text.back() == '\n')
    text.remove_suffix(1);
  // The empty text has no line at all, not one line with one empty cell.
  if (text.empty())
    return std::make_shared<TableImpl>();
  const CSVLayout layout = detectCSVLayout(text);
  auto cells =
      std::make_shared<const Table::StringCells>(splitCSVCells(text, layout.delimiter, layout.rows * layout.columns));
  const uint64_t columns = layout.rows == 0 ? 0 : cells->size() / layout.rows;
  return std::make_shared<TableImpl>(layout.rows, columns, std::move(cells));
}

CSVDecoder::~CSVDecoder() = default;

void CSVDecoder::decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream, vrd::Cache* /*cache*/,
                        const std::wstring& /*key*/, const ResolveMap* /*resolveMap*/, std::wstring& /*warnings*/) {
  results.clear();
  std::string bytes = readAllBytes(stream);
  const TextEncoding encoding = detectTextEncoding(bytes);
  if (encoding.kind != TextEncoding::UTF8) {
    results.push_back(makeTable(std::wstring_view(decodeCleanText(bytes))));
    return;
  }
  // UTF-8 is cleaned where it stands and split as bytes: a wide copy of the
  // whole text would cost more than the splitting.
  cleanUTF8InPlace(bytes, encoding.markLength);
  results.push_back(makeTable(std::string_view(bytes).substr(encoding.markLength)));
}

CSVDecoderFactory::CSVDecoderFactory()
    : BuiltinDecoderFactory(vrd::CT_TABLE, kCSVDecoderID, kCSVDecoderName, kCSVDecoderDescription,
                            FileExtensions(std::vector<std::wstring>{L".csv", L".srlmat"})) {}

CSVDecoderFactory::~CSVDecoderFactory() = default;

Extension* CSVDecoderFactory::create() const {
  return new CSVDecoder();
}

} // namespace vrdx
