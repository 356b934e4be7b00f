//===- tests/codecs/obj/OBJEncoderFailureTest.cpp - Logs, skips and failures ===//
#include "codecs/obj/ObjPeers.h"
#include "codecs/obj/ObjTestSupport.h"

#include "support/NullCallbacks.h"
#include "support/TestFiles.h"

#include "vrd/FileOutputCallbacks.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using namespace objtest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Adds nothing to the base fixture; the empty subclass gives the tests below a suite name of their
// own.
class OBJEncoderOutput : public ObjGenerateTest {};

// Test the statistics of both files: the model's per mesh, the library's per
// material.
TEST_F(OBJEncoderOutput, WriteLogStatistics) {
  LoggingOutputCallbacks callbacks;
  // Both footprints go into one call, and the statistics below count them as two meshes of one
  // polygon each in a single model file.
  ASSERT_EQ(vrd::STATUS_OK, generate(
                                {rectangle(0, 0, 1, 1, L"A"), rectangle(2, 0, 3, 1, L"B")},
                                [](auto& b) {
                                  (void)b.setBool(L"writeLog", true);
                                  (void)b.setString(L"meshGranularity", L"AS_GENERATED");
                                },
                                callbacks));
  // An assertion that stops the test, because both entries are indexed below: the model's first,
  // the library's second.
  ASSERT_EQ(2u, callbacks.stats.size());
  // Keys of a map come in no particular order: compare sorted pieces.
  const auto pieces = [](const std::wstring& text) {
    std::vector<std::wstring> parts;
    // Each round takes the text up to the next separator and then skips its three characters. For
    // "a | b" the first round finds the separator at 1, keeps "a" and moves to 4; the second finds
    // none, keeps "b" and ends the loop. Even an empty text leaves one piece, so begin() + 1 below
    // stays valid.
    for (size_t at = 0, next; at != std::wstring::npos; at = next == std::wstring::npos ? next : next + 3) {
      next = text.find(L" | ", at);
      parts.push_back(text.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at));
    }
    // The first piece is the heading with the file name and stays in front; only the key pieces
    // after it are sorted. This fixes the indices used below: Material, Name, Polygons, Total
    // Meshes, Total Polygons at 1 to 5.
    std::sort(parts.begin() + 1, parts.end());
    return parts;
  };
  const std::vector<std::wstring> model = pieces(callbacks.stats[0]);
  ASSERT_EQ(6u, model.size());
  EXPECT_EQ(L"base_name_0.obj type 1 shapes 0 1", model[0]);
  // Only the start of the piece is compared, so the test does not depend on the mesh names.
  EXPECT_EQ(0u, model[2].rfind(L"Name=[", 0));
  EXPECT_EQ(L"Polygons=[1,1]", model[3]);
  EXPECT_EQ(L"Material=[PlenwickMaterial,PlenwickMaterial]", model[1]);
  EXPECT_EQ(L"Total Meshes=2", model[4]);
  EXPECT_EQ(L"Total Polygons=2", model[5]);
  EXPECT_EQ(
      (std::vector<std::wstring>{L"base_name.mtl type 2 shapes", L"Name=[PlenwickMaterial]", L"Total Materials=1"}),
      pieces(callbacks.stats[1]));
  // Closed with the initial shapes each file holds.
  EXPECT_THAT(callbacks.calls, Contains(L"closed base_name_0.obj 0 1"));
  EXPECT_THAT(callbacks.calls, Contains(L"closed base_name.mtl"));
}

// Test that existing files are kept under SKIP: a warning, the file as it
// was, and the library still written.
TEST_F(OBJEncoderOutput, SkipKeepsExistingFiles) {
  vrdtest::TempFolder folder("vrd-obj-skip-");
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the encoder runs.
  std::ofstream(folder.path() / "base_name_0.obj") << "kept\n";
  const std::wstring base = util::toUTF16FromOSNarrow(folder.path().string());
  vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(
      vrd::FileOutputCallbacks::create(base.c_str(), vrd::SimpleOutputCallbacks::SE_UTF8));
  ASSERT_TRUE(callbacks);
  EXPECT_EQ(vrd::STATUS_OK,
            generate(
                {rectangle(0, 0, 1, 1)}, [](auto& b) { (void)b.setString(L"existingFiles", L"SKIP"); }, *callbacks));
  EXPECT_EQ("kept\n", vrdtest::readFile(folder.path() / "base_name_0.obj"));
  EXPECT_THAT(vrdtest::readFile(folder.path() / "base_name.mtl"), HasSubstr("newmtl PlenwickMaterial"));
  // ElementsAre demands exactly one such line: the library did not exist beforehand and must not
  // be reported as skipped.
  EXPECT_THAT(logged(L"must not override"),
              ElementsAre(L"Encoder 'com.ostrell.vrd.codecs.OBJEncoder' : must not override, skipping write "
                          L"operation of 'base_name_0.obj'."));
}

// Test the failures of the outputs: their log lines and statuses, and the
// library failure that the fallback swallows with a warning.
TEST_F(OBJEncoderOutput, OutputFailures) {
  // One output failure and its expected outcome. failOpen and failClose name the file whose
  // opening or closing is to fail; an empty string stands for no failure at that step.
  struct Case {
    const char* name;
    std::wstring failOpen, failClose;
    bool errorFallback;
    vrd::Status status;
    std::wstring logLine;
  };
  // The model rows fail even with errorFallback on; of these rows, only the failed opening of the
  // library is turned into STATUS_OK by it.
  const Case cases[] = {
      {"model open", L"base_name_0.obj", L"", true, vrd::STATUS_ENCODE_FAILED,
       L"Encoder 'com.ostrell.vrd.codecs.OBJEncoder' : failed to open file/block 'base_name_0.obj': Could not open "
       L"file."},
      {"model close", L"", L"base_name_0.obj", true, vrd::STATUS_ENCODE_FAILED,
       L"Encoder 'com.ostrell.vrd.codecs.OBJEncoder' : failed to close file/block 'base_name_0.obj'."},
      {"library open, fallback", L"base_name.mtl", L"", true, vrd::STATUS_OK,
       L"Encoder 'com.ostrell.vrd.codecs.MTLEncoder' : failed to create file/block 'base_name.mtl'."},
      {"library open, no fallback", L"base_name.mtl", L"", false, vrd::STATUS_ENCODE_FAILED,
       L"Encoder 'com.ostrell.vrd.codecs.MTLEncoder' : failed to create file/block 'base_name.mtl'."},
      {"library close", L"", L"base_name.mtl", false, vrd::STATUS_ENCODE_FAILED,
       L"Encoder 'com.ostrell.vrd.codecs.MTLEncoder' : failed to close file/block 'base_name.mtl'."},
  };
  for (const Case& c : cases) {
    // Two rows expect the same log line for the library, so a line left from the earlier row would
    // satisfy the later one.
    mLog.clear();
    LoggingOutputCallbacks callbacks;
    callbacks.failOpenOf = c.failOpen;
    callbacks.failCloseOf = c.failClose;
    const vrd::Status status = generate(
        {rectangle(0, 0, 1, 1)}, [&](auto& b) { (void)b.setBool(L"errorFallback", c.errorFallback); }, callbacks);
    EXPECT_EQ(c.status, status) << c.name;
    EXPECT_THAT(mLog.texts(), Contains(c.logLine)) << c.name;
    const bool swallowed = c.status == vrd::STATUS_OK;
    // The model encoder's warning must appear once when the failure was swallowed and not at all
    // when the status already reports it.
    EXPECT_EQ(swallowed ? 1u : 0u,
              logged(L"Encoder 'com.ostrell.vrd.codecs.OBJEncoder' : failed to write the material library "
                     L"'base_name.mtl': ")
                  .size())
        << c.name;
  }
}

// Test that callbacks without file outputs are refused with status 27.
TEST_F(OBJEncoderOutput, ForeignCallbacks) {
  vrdtest::NullCallbacks callbacks;
  const vrd::Status status = generate(
      {rectangle(0, 0, 1, 1)}, [](auto&) {}, callbacks);
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, status);
}

// Test the fallback for a shape whose generation fails: its footprint is
// written and the host hears of the failure; without it, nothing is written.
TEST_F(OBJEncoderOutput, ErrorFallback) {
  Footprint broken = rectangle(5, 0, 6, 1, L"broken");
  // The geometry stays valid and only the rule name is wrong, so there is still a footprint to
  // fall back on.
  broken.startRule = L"Default$NoSuchRule";
  {
    LoggingOutputCallbacks callbacks;
    // No option is set here, so this run also checks that the fallback is on by default.
    EXPECT_EQ(vrd::STATUS_OK, generate(
                                  {rectangle(0, 0, 1, 1), broken}, [](auto&) {}, callbacks));
    ASSERT_EQ(1u, callbacks.errors.size());
    // The leading 1 is the zero-based position of the broken footprint in the list.
    EXPECT_EQ(0u, callbacks.errors[0].rfind(L"1 ", 0)) << util::toUTF8FromUTF16(callbacks.errors[0]);
    EXPECT_THAT(callbacks.errors[0], HasSubstr(L"OBJEncoder::encode failed, exception caught: '"));
    std::wstring model;
    // The pieces are joined first, so the search does not depend on how the output was divided
    // into texts.
    for (size_t i = 0; i < callbacks.texts.size(); ++i)
      model += callbacks.texts[i];
    // Only the broken footprint reaches x = 6; the intact one ends at x = 1.
    EXPECT_THAT(model, HasSubstr(L"v 6.000 0.000 1.000\n"));
    EXPECT_THAT(callbacks.calls, Contains(L"closed base_name_0.obj 0 1"));
  }
  LoggingOutputCallbacks callbacks;
  EXPECT_NE(vrd::STATUS_OK,
            generate(
                {rectangle(0, 0, 1, 1), broken}, [](auto& b) { (void)b.setBool(L"errorFallback", false); }, callbacks));
  std::wstring model;
  for (const std::wstring& text : callbacks.texts)
    model += text;
  // Without the fallback the intact footprint is still written, although the call as a whole
  // reports a failure.
  EXPECT_THAT(model, HasSubstr(L"v 1.000 0.000 1.000\n"));
  EXPECT_THAT(model, ::testing::Not(HasSubstr(L"v 6.000")));
  // Contains compares whole entries, so a file closed with shapes "0 1" would not match: the
  // failed shape must be missing from the list.
  EXPECT_THAT(callbacks.calls, Contains(L"closed base_name_0.obj 0"));
}

} // namespace
