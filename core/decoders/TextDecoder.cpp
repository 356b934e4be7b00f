//===- core/decoders/TextDecoder.cpp - Text files to string content -------===//
#include "core/decoders/TextDecoder.h"

#include "core/decoders/CTStringImpl.h"
#include "core/decoders/TextReader.h"

namespace vrdx {

namespace {

// Turns a text stream into one string content object and describes that decoder to the extension
// system. The factory hands these constants to its base class and makes a fresh decoder on each
// create call, while the decoding itself is left to readCleanText.
const std::wstring kTextDecoderID = L"com.ostrell.vrd.core.TextDecoder";
const std::wstring kTextDecoderName = L"Text decoder";
const std::wstring kTextDecoderDescription = L"Decodes text (ASCII, UTF-8, UTF-16) to a UTF-16 string.";
const std::wstring kTextDecoderExtension = L".txt";

} // namespace

TextDecoder::~TextDecoder() = default;

void TextDecoder::decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream, vrd::Cache* /*cache*/,
                         const std::wstring& /*key*/, const ResolveMap* /*resolveMap*/, std::wstring& /*warnings*/) {
  results.clear();
  // The text is read before push_back runs, so a conversion error leaves the list empty. An empty
  // stream still gives one content, holding an empty string.
  results.push_back(std::make_shared<CTStringImpl>(readCleanText(stream)));
}

TextDecoderFactory::TextDecoderFactory()
    : BuiltinDecoderFactory(vrd::CT_STRING, kTextDecoderID, kTextDecoderName, kTextDecoderDescription,
                            FileExtensions(kTextDecoderExtension)) {}

TextDecoderFactory::~TextDecoderFactory() = default;

Extension* TextDecoderFactory::create() const {
  return new TextDecoder();
}

} // namespace vrdx
