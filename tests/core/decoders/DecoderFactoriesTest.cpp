//===- tests/core/decoders/DecoderFactoriesTest.cpp - Decoder factories ---===//
#include "core/decoders/CSVDecoder.h"
#include "core/decoders/TextDecoder.h"

#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

bool handles(const vrdx::DecoderFactory& factory, const wchar_t* uri) {
  return factory.canHandleURI(vrdx::URI::create(uri));
}

} // namespace

// Test the identity of the text decoder's factory and the decoders it makes.
TEST(TextDecoderFactory, Identity) {
  const vrdx::TextDecoderFactory factory;
  EXPECT_EQ(factory.getID(), L"com.ostrell.vrd.core.TextDecoder");
  EXPECT_EQ(factory.getName(), L"Text decoder");
  EXPECT_EQ(factory.getDescription(), L"Decodes text (ASCII, UTF-8, UTF-16) to a UTF-16 string.");
  EXPECT_EQ(factory.getContentType(), vrd::CT_STRING);
  EXPECT_EQ(factory.getExtensionType(), vrdx::Extension::ET_DECODER);
  EXPECT_EQ(factory.getMerit(), 1.0f);
  std::unique_ptr<vrdx::Extension> decoder(factory.create());
  ASSERT_TRUE(dynamic_cast<vrdx::TextDecoder*>(decoder.get()));
  EXPECT_EQ(decoder->getContentType(), vrd::CT_STRING);
  std::unique_ptr<vrdx::Extension> another(factory.create());
  EXPECT_NE(decoder.get(), another.get());
}

// Test the identity of the CSV decoder's factory and the decoders it makes.
TEST(CSVDecoderFactory, Identity) {
  const vrdx::CSVDecoderFactory factory;
  EXPECT_EQ(factory.getID(), L"com.ostrell.vrd.core.CSVDecoder");
  EXPECT_EQ(factory.getName(), L"CSV decoder");
  EXPECT_EQ(factory.getDescription(), L"Decodes csv files (in ASCII, UTF-8, UTF-16) to a table");
  EXPECT_EQ(factory.getContentType(), vrd::CT_TABLE);
  EXPECT_EQ(factory.getExtensionType(), vrdx::Extension::ET_DECODER);
  EXPECT_EQ(factory.getMerit(), 1.0f);
  std::unique_ptr<vrdx::Extension> decoder(factory.create());
  ASSERT_TRUE(dynamic_cast<vrdx::CSVDecoder*>(decoder.get()));
  EXPECT_EQ(decoder->getContentType(), vrd::CT_TABLE);
}

// Test which URIs the two factories accept by extension, upper case included.
TEST(CSVDecoderFactory, HandlesURIsByExtension) {
  const vrdx::TextDecoderFactory text;
  const vrdx::CSVDecoderFactory csv;
  EXPECT_TRUE(handles(csv, L"file:/data/t.csv"));
  EXPECT_TRUE(handles(csv, L"file:/data/t.CSV"));
  EXPECT_TRUE(handles(csv, L"file:/data/m.srlmat"));
  EXPECT_TRUE(handles(csv, L"memory://1f/20.Srlmat"));
  EXPECT_FALSE(handles(csv, L"file:/data/t.txt"));
  EXPECT_FALSE(handles(csv, L"file:/data/t.cs"));
  EXPECT_FALSE(handles(csv, L"file:/data/t.sv"));
  EXPECT_TRUE(handles(text, L"file:/data/notes.txt"));
  EXPECT_TRUE(handles(text, L"file:/data/NOTES.TXT"));
  EXPECT_FALSE(handles(text, L"file:/data/t.csv"));
  // Without an extension the search text is ";" alone, found in every list.
  EXPECT_TRUE(handles(text, L"file:/data/README"));
  EXPECT_TRUE(handles(csv, L"file:/data/README"));
}
