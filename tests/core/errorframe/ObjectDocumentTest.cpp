//===- tests/core/errorframe/ObjectDocumentTest.cpp - XML documents -------===//
#include "core/logging/RecordingLogHandler.h"

#include "core/hostobjects/StringBuffer.h"

#include "vrd/Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

// An object whose description is a given text (or whose toXML throws), and
// which counts the toXML calls.
class TextObject : public vrd::Object {
public:
  explicit TextObject(std::string text) : mText(std::move(text)) {}
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override {
    ++mCalls;
    if (mThrow)
      throw std::runtime_error("no 100% XML");
    return vrd::copyToStringBuffer(mText, result, resultSize, stat);
  }

  std::string mText;
  bool mThrow = false;
  mutable int mCalls = 0;
};

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

// Test the whole document: declaration line and the object's text.
TEST(ObjectDocument, DeclarationThenDescription) {
  TextObject object("<A />");
  char buffer[64];
  std::memset(buffer, 'x', sizeof(buffer));
  size_t size = sizeof(buffer);
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(buffer, object.toXMLDocument(buffer, &size, &stat));
  EXPECT_EQ(std::string(kDeclaration) + "<A />", buffer);
  EXPECT_EQ(46u, size);
  EXPECT_EQ(vrd::STATUS_OK, stat);
}

// Test a short buffer: the first 9 characters and a NUL, status 26.
TEST(ObjectDocument, ShortBufferIsCut) {
  TextObject object("<A />");
  char buffer[10];
  size_t size = sizeof(buffer);
  vrd::Status stat = vrd::STATUS_OK;
  object.toXMLDocument(buffer, &size, &stat);
  EXPECT_EQ(std::string(buffer, 10), std::string("<?xml ver") + '\0');
  EXPECT_EQ(46u, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, stat);
  // Capacity 0: size only, the null buffer untouched.
  size = 0;
  EXPECT_EQ(nullptr, object.toXMLDocument(nullptr, &size, nullptr));
  EXPECT_EQ(46u, size);
}

// Test that a throwing toXML runs the error frame and leaves buffer and size.
TEST(ObjectDocument, ThrowingDescriptionRunsTheFrame) {
  RecordingLogHandler handler({vrd::LOG_ERROR});
  ScopedLogHandler scope(handler);
  TextObject object("<A />");
  object.mThrow = true;
  char buffer[16] = "untouched";
  size_t size = sizeof(buffer);
  vrd::Status stat = vrd::STATUS_OK;
  EXPECT_EQ(buffer, object.toXMLDocument(buffer, &size, &stat));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, stat);
  EXPECT_STREQ("untouched", buffer);
  EXPECT_EQ(sizeof(buffer), size);
  EXPECT_EQ(std::vector<std::wstring>{L"vrd::Object::toXMLDocument failed, exception caught: 'no 100% XML'"},
            handler.texts());
}

// Test objectToXML: one toXML call below 1 MiB, two above, the whole text.
TEST(ObjectDocument, ObjectToXMLGrowsBeyondOneMiB) {
  const std::string cases[] = {"", "<A />", std::string(1048575, 'a'), std::string(1048576, 'b'),
                               std::string(3000000, 'c')};
  for (const std::string& text : cases) {
    TextObject object(text);
    EXPECT_EQ(text, vrdx::VRDUtils::objectToXML(&object)) << text.size();
    EXPECT_EQ(text.size() + 1 > 1048576 ? 2 : 1, object.mCalls) << text.size();
  }
}

// Test that a null object is refused.
TEST(ObjectDocument, ObjectToXMLRefusesNull) {
  try {
    (void)vrdx::VRDUtils::objectToXML(nullptr);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("object pointer is not valid", e.what());
  }
}

} // namespace
