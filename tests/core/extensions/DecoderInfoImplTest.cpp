//===- tests/core/extensions/DecoderInfoImplTest.cpp - Decoder descriptions ===//
#include "core/extensions/DecoderInfoImpl.h"

#include "core/attributes/PODStringVector.h"
#include "core/extensions/DescriptionTestSupport.h"
#include "core/logging/RecordingLogHandler.h"

#include "vrd/Log.h"
#include "vrdx/FileExtensions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdtest::xmlOf;

vrd::DecoderInfoImpl srbDecoderInfo(const char* icon = nullptr) {
  return vrd::DecoderInfoImpl(
      vrd::CT_SRB, L"com.ostrell.vrd.core.SRBDecoder", L"SRB Decoder", L"SRB Byte Stream Reader",
      vrdx::FileExtensions(std::vector<std::wstring>{L".srb", L".class"}).toString(), 1000.0, icon, false);
}

// Test the getters of an empty description: empty texts with status 30,
// numbers and the flag 0 with status 0.
TEST(DecoderInfoImpl, GettersOfEmptyDescription) {
  vrd::DecoderInfoImpl info;
  vrd::Status status = vrd::STATUS_OK;
  using TextGetter = const wchar_t* (vrd::DecoderInfoImpl::*)(vrd::Status*) const;
  for (TextGetter getter : {&vrd::DecoderInfoImpl::getID, &vrd::DecoderInfoImpl::getName,
                            &vrd::DecoderInfoImpl::getDescription, &vrd::DecoderInfoImpl::getExtensions}) {
    status = vrd::STATUS_OK;
    EXPECT_STREQ(L"", (info.*getter)(&status));
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, status);
    EXPECT_STREQ(L"", (info.*getter)(nullptr));
  }
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(0.0, info.getMerit(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(vrd::CT_UNDEFINED, info.getType(&status));
  EXPECT_FALSE(info.canHandleEmbeddedResources(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
}

// Test the getters of the compiled-rule decoder's description.
TEST(DecoderInfoImpl, GettersOfFilledDescription) {
  const vrd::DecoderInfoImpl info = srbDecoderInfo();
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_STREQ(L"com.ostrell.vrd.core.SRBDecoder", info.getID(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_STREQ(L".srb;.class;", info.getExtensions(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(1000.0, info.getMerit());
  EXPECT_EQ(vrd::CT_SRB, info.getType());
  EXPECT_TRUE(vrd::DecoderInfoImpl(vrd::CT_GEOMETRY, L"id", L"n", L"d", L".fbx;", 1000.0, nullptr, true)
                  .canHandleEmbeddedResources());
}

// Test the icon array: none, one, and one asked without a count pointer.
TEST(DecoderInfoImpl, Icons) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  size_t count = 7;
  EXPECT_EQ(nullptr, srbDecoderInfo().getIcons(&count, &status));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(vrd::STATUS_OK, status);

  const vrd::DecoderInfoImpl withIcon = srbDecoderInfo("aWNvbg==");
  const char* const* icons = withIcon.getIcons(&count, &status);
  ASSERT_NE(nullptr, icons);
  EXPECT_EQ(1u, count);
  EXPECT_STREQ("aWNvbg==", icons[0]);
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(nullptr, withIcon.getIcons(nullptr, &status));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, status);
}

// Test the exact XML of the compiled-rule decoder's description, without and
// with an icon.
TEST(DecoderInfoImpl, XML) {
  const std::string head = "<DecoderInfo>\n"
                           "\t<ID>com.ostrell.vrd.core.SRBDecoder</ID>\n"
                           "\t<Type>CT_SRB</Type>\n"
                           "\t<Name>SRB Decoder</Name>\n"
                           "\t<Description>SRB Byte Stream Reader</Description>\n"
                           "\t<Extensions>.srb;.class;</Extensions>\n"
                           "\t<Merit>1000</Merit>";
  const std::string tail = "\n\t<CanHandleEmbeddedResources>false</CanHandleEmbeddedResources>\n</DecoderInfo>";
  EXPECT_EQ(head + tail, xmlOf(srbDecoderInfo()));
  EXPECT_EQ(head + "\n\t<Icon>aWNvbg==</Icon>" + tail, xmlOf(srbDecoderInfo("aWNvbg==")));

  const vrd::DecoderInfoImpl unescaped(vrd::CT_GEOMETRY, L"a<b", L"x & y", L"", L".obj;", 1000.0, nullptr, true);
  const std::string xml = xmlOf(unescaped);
  EXPECT_NE(std::string::npos, xml.find("<ID>a<b</ID>\n\t<Type>CT_GEOMETRY</Type>\n\t<Name>x & y</Name>"));
  EXPECT_NE(std::string::npos, xml.find("<CanHandleEmbeddedResources>true<"));
}

// Test the string-buffer rule: size 0 writes nothing, size 1 only the NUL,
// and a longer buffer gets the NUL right after the text.
TEST(DecoderInfoImpl, XMLBufferRule) {
  const vrd::DecoderInfoImpl info = srbDecoderInfo();
  const std::string xml = xmlOf(info);
  vrd::Status status = vrd::STATUS_OK;
  size_t size = 0;
  char untouched = 'X';
  info.toXML(&untouched, &size, &status);
  EXPECT_EQ(xml.size() + 1, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
  EXPECT_EQ('X', untouched);

  char one = 'X';
  size = 1;
  info.toXML(&one, &size, &status);
  EXPECT_EQ('\0', one);
  EXPECT_EQ(xml.size() + 1, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);

  std::string buffer(xml.size() + 10, 'X');
  size = buffer.size();
  info.toXML(buffer.data(), &size, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(xml, std::string(buffer.c_str()));
}

// Test that a content type out of range fails with status 1 and the log
// lines of the exception mapping.
TEST(DecoderInfoImpl, XMLOfTypeOutOfRange) {
  const vrd::DecoderInfoImpl info(static_cast<vrd::ContentType>(14), L"id", L"n", L"d", L".x;", 1000.0, nullptr, false);
  RecordingLogHandler handler({vrd::LOG_ERROR});
  char buffer[8] = "keep";
  size_t size = sizeof(buffer);
  vrd::Status status = vrd::STATUS_OK;
  {
    ScopedLogHandler scope(handler);
    info.toXML(buffer, &size, &status);
  }
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  EXPECT_STREQ("keep", buffer);
  EXPECT_EQ(
      (std::vector<std::wstring>{L"DecoderInfoImpl::toXML failed, exception caught: 'content type is out of range'"}),
      handler.texts());
}

// Test that a copy keeps valid icon pointers after its source is gone.
TEST(DecoderInfoImpl, CopyOutlivesSource) {
  auto source = std::make_unique<vrd::DecoderInfoImpl>(srbDecoderInfo("aWNvbg=="));
  vrdx::VRDUtils::ObjectPtr<const vrd::DecoderInfoImpl> copy(source->clone());
  const std::string xml = xmlOf(*source);
  source.reset();
  size_t count = 0;
  const char* const* icons = copy->getIcons(&count);
  ASSERT_EQ(1u, count);
  EXPECT_STREQ("aWNvbg==", icons[0]);
  EXPECT_EQ(xml, xmlOf(*copy));
}

// Test that copies and single assignments of a string list own their texts.
TEST(PODStringVector, CopyAndAssignSingle) {
  // Short strings live inside the string objects: the case a moved buffer breaks.
  auto source = std::make_unique<vrd::PODStringVector<char>>(3);
  source->append("a");
  source->append("bb");
  vrd::PODStringVector<char> copy(*source);
  vrd::PODStringVector<char> assigned;
  assigned = *source;
  source.reset();
  for (const vrd::PODStringVector<char>* list : {&copy, &assigned}) {
    ASSERT_EQ(2u, list->size());
    EXPECT_STREQ("a", list->pointers()[0]);
    EXPECT_STREQ("bb", list->pointers()[1]);
  }
  copy.assignSingle("icon");
  ASSERT_EQ(1u, copy.size());
  EXPECT_STREQ("icon", copy.pointers()[0]);
  vrd::PODStringVector<char> empty;
  EXPECT_EQ(nullptr, empty.pointers());
}

} // namespace
