//===- tests/core/vrdx/ExtensionTest.cpp - Extension bases and names ------===//
#include "core/logging/RecordingLogHandler.h"

#include "vrdx/EncoderFactory.h"
#include "vrdx/Extension.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/GeometryEncoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdx::Extension;

// Returns the message of the std::invalid_argument that f throws. An exception of another type
// passes through and fails the calling test.
template <typename F> std::string invalidArgumentText(F f) {
  try {
    f();
  } catch (const std::invalid_argument& e) {
    // The message is copied into the returned string before the exception object goes away.
    return e.what();
  }
  // Reached when f returns normally; this text matches no expected message, so the comparison
  // fails and says why.
  return "no std::invalid_argument";
}

// Test that names map to their kinds case-sensitively and unknown names to one past the last kind.
TEST(Extension, NameLookUps) {
  EXPECT_EQ(Extension::ET_DECODER, Extension::toExtensionType(L"decoder"));
  EXPECT_EQ(Extension::ET_STREAM_ADAPTOR, Extension::toExtensionType(L"streamadaptor"));
  // An unknown name does not throw. It yields 5, a value toString refuses, so callers have to
  // check the result before using it as a kind.
  EXPECT_EQ(5, Extension::toExtensionType(L"Decoder"));
  EXPECT_EQ(5, Extension::toExtensionType(L""));
  EXPECT_EQ(vrd::CT_TABLE, Extension::toContentType(L"table"));
  EXPECT_EQ(vrd::CT_SRB, Extension::toContentType(L"srb"));
  // "undefined" is a listed name with its own kind, unlike an unknown name, which gives 14.
  EXPECT_EQ(vrd::CT_UNDEFINED, Extension::toContentType(L"undefined"));
  EXPECT_EQ(14, Extension::toContentType(L"tables"));
}

// Test that every name round-trips through toString.
TEST(Extension, NamesRoundTrip) {
  // Two kinds sharing one name would fail here, since the look-up can answer only one of them.
  for (int i = 0; i < vrd::CT_COUNT; ++i) {
    const vrd::ContentType type = static_cast<vrd::ContentType>(i);
    EXPECT_EQ(type, Extension::toContentType(Extension::toString(type)));
  }
  for (int i = 0; i < Extension::ET_COUNT; ++i) {
    const Extension::ExtensionType type = static_cast<Extension::ExtensionType>(i);
    EXPECT_EQ(type, Extension::toExtensionType(Extension::toString(type)));
  }
  // Fixed names are checked too, because the round trip would still pass if two names were swapped
  // in both directions.
  EXPECT_EQ(L"shapetree", Extension::toString(vrd::CT_SHAPETREE));
  EXPECT_EQ(L"resolvemapprovider", Extension::toString(Extension::ET_RESOLVEMAP_PROVIDER));
}

// Test that toString refuses values outside its table.
TEST(Extension, ToStringOutOfRange) {
  // One value past the end and one below zero, so that both bounds are checked.
  for (const int value : {14, -1}) {
    const vrd::ContentType type = static_cast<vrd::ContentType>(value);
    EXPECT_EQ("content type is out of range", invalidArgumentText([&] { Extension::toString(type); }));
  }
  for (const int value : {5, -1}) {
    const Extension::ExtensionType type = static_cast<Extension::ExtensionType>(value);
    EXPECT_EQ("extension type is out of range", invalidArgumentText([&] { Extension::toString(type); }));
  }
}

// Overrides nothing, so that each call reaches the default body in the base class.
class PlainEncoder : public vrdx::GeometryEncoder {
public:
  PlainEncoder() : GeometryEncoder(L"test.encoder", nullptr, nullptr) {}
};

class PlainContext : public vrdx::GenerateContext {
public:
  PlainContext() : GenerateContext(nullptr, 0, nullptr, nullptr, nullptr) {}
};

// Test that the default encoder bodies log their warnings exactly and do nothing else.
TEST(Encoder, DefaultBodiesWarn) {
  RecordingLogHandler handler;
  // Declared after the handler and therefore destroyed before it, so the handler outlives the
  // scope that was given it.
  const ScopedLogHandler scope(handler);
  PlainEncoder encoder;
  PlainContext context;
  // The order of these four calls matters, as the records are matched by index below.
  encoder.init(context);
  encoder.encode(context, 0);
  encoder.encode(std::vector<std::shared_ptr<vrdx::Content>>{});
  encoder.finish(context);
  // validate and the getters must not log: the record count taken afterwards is still four.
  EXPECT_TRUE(encoder.validate(context, 0));
  EXPECT_EQ(Extension::ET_ENCODER, encoder.getExtensionType());
  EXPECT_EQ(vrd::CT_GEOMETRY, encoder.getContentType());
  EXPECT_EQ(L"test.encoder", encoder.getID());

  const std::vector<RecordingLogHandler::Record> records = handler.records();
  ASSERT_EQ(4u, records.size());
  EXPECT_EQ(L"detected call to generic vrdx::Encoder::init()!", records[0].text);
  // The uneven spacing is part of the expected texts, and it tells the two encode overloads apart.
  EXPECT_EQ(L"detected call to generic vrdx:: Encoder::encode()!", records[1].text);
  EXPECT_EQ(L"detected call to generic  vrdx::Encoder::encode()!", records[2].text);
  EXPECT_EQ(L"detected call to generic  vrdx::Encoder::finish()!", records[3].text);
  for (const RecordingLogHandler::Record& record : records)
    EXPECT_EQ(vrd::LOG_WARNING, record.level);
}

class PlainEncoderFactory : public vrdx::EncoderFactory {
public:
  PlainEncoderFactory() : EncoderFactory(nullptr) {}
  // This overload hides the argument-less create of the base class, which is why the test calls
  // through a base reference.
  vrdx::Encoder* create(const vrd::AttributeMap*, vrd::Callbacks*) const override { return new PlainEncoder(); }
};

// Test that the argument-less create of an encoder factory refuses, and that encoder factories take every URI.
TEST(EncoderFactory, ArgumentLessCreateRefuses) {
  const PlainEncoderFactory factory;
  const vrdx::ExtensionFactory& base = factory;
  try {
    // If create did return, delete would free the result, and FAIL would then end the test.
    delete base.create();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Illegal call to vrdx::Extension::create() method. Use the public create(...) instead.", e.what());
  }
  // Even a null URI is accepted, whereas the decoder factory base answers false for one.
  EXPECT_TRUE(base.canHandleURI(nullptr));
  EXPECT_EQ(1.0f, base.getMerit());
  EXPECT_EQ(Extension::ET_ENCODER, base.getExtensionType());
}

} // namespace
