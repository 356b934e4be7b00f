//===- tests/core/encoders/RuleOutputEncodersTest.cpp - Errors, prints, reports ===//
#include "core/encoders/EncoderTestSupport.h"
#include "core/logging/RecordingLogHandler.h"

#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vrdtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct TextOutputCase {
  vrdx::EncoderFactory* (*makeFactory)();
  const char* encoderName;
  const wchar_t* open;
  const wchar_t* close;
};

const TextOutputCase kTextOutputCases[] = {
    {vrdx::createSRLErrorEncoderFactory, "SRLErrorEncoder", L"openSRLErrorOutput ", L"closeSRLErrorOutput"},
    {vrdx::createSRLPrintEncoderFactory, "SRLPrintEncoder", L"openSRLPrintOutput ", L"closeSRLPrintOutput"},
    {vrdx::createSRLReportEncoderFactory, "SRLReportEncoder", L"openSRLReportOutput ", L"closeSRLReportOutput"},
    {vrdx::createAttributeEvalEncoderFactory, "AttributeEvalEncoder", L"openSRLReportOutput ", L"closeSRLReportOutput"},
};

MapPtr optionsWith(const wchar_t* name, int32_t errorHandling = 2) {
  return makeOptions([&](vrd::AttributeMapBuilder& b) {
    (void)b.setInt(L"errorHandling", errorHandling);
    if (name != nullptr)
      (void)b.setString(L"name", name);
    (void)b.setInt(L"shapeId", 0);
  });
}

std::wstring widen(const char* text) {
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

// Test that with simple output callbacks init opens the named output and
// finish closes it, for every encoder with a text output.
TEST(CoreEncoderTextOutput, InitOpensAndFinishCloses) {
  for (const TextOutputCase& c : kTextOutputCases) {
    SCOPED_TRACE(c.encoderName);
    JournalSimpleCallbacks callbacks;
    const MapPtr options = optionsWith(L"x.txt");
    EncoderRig rig(c.makeFactory, options.get(), callbacks);
    rig.encoder().init(rig.context());
    rig.encoder().finish(rig.context());
    EXPECT_THAT(callbacks.journal, ElementsAre(std::wstring(c.open) + L"x.txt", c.close));
  }
}

// Test that a missing "name" and a refused open are logged and thrown with
// their statuses.
TEST(CoreEncoderTextOutput, InitFailures) {
  for (const TextOutputCase& c : kTextOutputCases) {
    SCOPED_TRACE(c.encoderName);
    RecordingLogHandler log;
    ScopedLogHandler scope(log);
    JournalSimpleCallbacks callbacks;
    const MapPtr noName = optionsWith(nullptr);
    EncoderRig missing(c.makeFactory, noName.get(), callbacks);
    try {
      missing.encoder().init(missing.context());
      ADD_FAILURE() << "init succeeded";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, e.getStatus());
    }
    EXPECT_THAT(log.texts(),
                ElementsAre(widen(c.encoderName) + L"::init() : did not find attribute 'name' in options."));
    EXPECT_THAT(callbacks.journal, IsEmpty());

    log.clear();
    callbacks.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
    const MapPtr named = optionsWith(L"x.txt");
    EncoderRig refused(c.makeFactory, named.get(), callbacks);
    try {
      refused.encoder().init(refused.context());
      ADD_FAILURE() << "init succeeded";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
    }
    EXPECT_THAT(log.texts(), ElementsAre(widen(c.encoderName) + L"::init() : could not open 'x.txt'"));
  }
}

// Test that callbacks that are not simple output callbacks need no "name" and
// see no open or close.
TEST(CoreEncoderTextOutput, OtherCallbacksOpenNothing) {
  for (const TextOutputCase& c : kTextOutputCases) {
    SCOPED_TRACE(c.encoderName);
    JournalCallbacks callbacks;
    const MapPtr noName = optionsWith(nullptr);
    EncoderRig rig(c.makeFactory, noName.get(), callbacks);
    EXPECT_NO_THROW(rig.encoder().init(rig.context()));
    EXPECT_NO_THROW(rig.encoder().finish(rig.context()));
    EXPECT_THAT(callbacks.journal, IsEmpty());
  }
}

/// Encodes initial shape 0 with fake shapes behind the services.
class RuleOutputTest : public ::testing::Test {
protected:
  void SetUp() override { mServices->shapes[0]; }

  FakeInitialShapeData& data() { return mServices->shapes[0]; }
  static std::shared_ptr<FakeShape> shape(int32_t id) { return std::make_shared<FakeShape>(id); }

  void encode(vrdx::EncoderFactory* (*makeFactory)(), int32_t errorHandling = 2) {
    const MapPtr options = optionsWith(L"out.txt", errorHandling);
    EncoderRig(makeFactory, options.get(), mCallbacks).runFirstShape();
  }

  std::shared_ptr<FakeServices> mServices = std::make_shared<FakeServices>();
  ScopedServices mScope{mServices};
  JournalCallbacks mCallbacks;
};

// Test that the error encoder sends the initial shape's own records, then the
// asset errors (empty URI text when there is none), then the tree's shapes in
// the iterator's order.
TEST_F(RuleOutputTest, ErrorRecordOrder) {
  data().initialShape->error(1, 3, 17, L"attribute init");
  data().assetErrors = {
      std::make_shared<vrdx::AssetError>(
          vrdx::AssetError{0, L"assets/a.obj", vrdx::URI::create(L"file:/tmp/a.obj"), L"cannot read"}),
      std::make_shared<vrdx::AssetError>(vrdx::AssetError{1, L"b.png", nullptr, L"not found"}),
  };
  data().errorShapes = {shape(2), shape(5)};
  static_cast<FakeShape&>(*data().errorShapes[0]).error(0, 4, 8, L"first").error(2, -1, -1, L"second");
  static_cast<FakeShape&>(*data().errorShapes[1]).error(0, 6, 9, L"third");

  encode(vrdx::createSRLErrorEncoderFactory);
  EXPECT_THAT(mCallbacks.journal, ElementsAre(L"srlError 0 1 1 3 17 attribute init",
                                              L"assetError 0 0 assets/a.obj [file:/tmp/a.obj] cannot read",
                                              L"assetError 0 1 b.png [] not found", L"srlError 0 2 0 4 8 first",
                                              L"srlError 0 2 2 -1 -1 second", L"srlError 0 5 0 6 9 third"));
}

// Test that the print encoder sends the initial shape first and skips shapes
// without print output.
TEST_F(RuleOutputTest, PrintOrderSkipsEmptyOutput) {
  data().initialShape->print(L"init\n");
  data().printShapes = {shape(2), shape(3), shape(4)};
  static_cast<FakeShape&>(*data().printShapes[0]).print(L"a\nb\n");
  static_cast<FakeShape&>(*data().printShapes[2]).print(L"c\n");

  encode(vrdx::createSRLPrintEncoderFactory);
  EXPECT_THAT(mCallbacks.journal, ElementsAre(L"srlPrint 0 1 init\n", L"srlPrint 0 2 a\nb\n", L"srlPrint 0 4 c\n"));
}

// Test that the report encoder has no initial-shape pass and sends per shape
// the bool, then the float, then the string reports.
TEST_F(RuleOutputTest, ReportOrder) {
  data().initialShape->report(L"never", true);
  data().reportShapes = {shape(3), shape(7)};
  static_cast<FakeShape&>(*data().reportShapes[0])
      .report(L"name", std::wstring(L"wall"))
      .report(L"area", 12.5)
      .report(L"flag", false)
      .report(L"area", 0.25);
  static_cast<FakeShape&>(*data().reportShapes[1]).report(L"flag", true);

  encode(vrdx::createSRLReportEncoderFactory);
  EXPECT_THAT(mCallbacks.journal, ElementsAre(L"srlReportBool 0 3 flag=false", L"srlReportFloat 0 3 area=12.5",
                                              L"srlReportFloat 0 3 area=0.25", L"srlReportString 0 3 name=wall",
                                              L"srlReportBool 0 7 flag=true"));
}

// Test that a callback's failure leaves encode with its status under
// "errorHandling" 0 and 1, and under 2 is dropped together with the shape's
// remaining records.
TEST_F(RuleOutputTest, CallbackFailureFollowsErrorHandling) {
  data().initialShape->print(L"init\n");
  data().printShapes = {shape(2), shape(3)};
  static_cast<FakeShape&>(*data().printShapes[0]).print(L"two\n");
  static_cast<FakeShape&>(*data().printShapes[1]).print(L"three\n");
  mCallbacks.failOn = L"srlPrint 0 2";

  for (int32_t handling : {0, 1}) {
    SCOPED_TRACE(handling);
    mCallbacks.journal.clear();
    try {
      encode(vrdx::createSRLPrintEncoderFactory, handling);
      ADD_FAILURE() << "encode succeeded";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, e.getStatus());
    }
    EXPECT_THAT(mCallbacks.journal, ElementsAre(L"srlPrint 0 1 init\n", L"srlPrint 0 2 two\n"));
  }

  mCallbacks.journal.clear();
  EXPECT_NO_THROW(encode(vrdx::createSRLPrintEncoderFactory, 2));
  EXPECT_THAT(mCallbacks.journal, ElementsAre(L"srlPrint 0 1 init\n", L"srlPrint 0 2 two\n"));
}

// Test that the error and report encoders also obey "errorHandling" when a
// callback fails.
TEST_F(RuleOutputTest, ErrorAndReportFailuresFollowErrorHandling) {
  data().initialShape->error(0, 1, 2, L"e");
  data().reportShapes = {shape(2)};
  static_cast<FakeShape&>(*data().reportShapes[0]).report(L"k", 1.0).report(L"j", 2.0);
  mCallbacks.failOn = L"srl";
  mCallbacks.failStatus = vrd::STATUS_ILLEGAL_CALLBACK_OBJECT;

  for (auto makeFactory : {vrdx::createSRLErrorEncoderFactory, vrdx::createSRLReportEncoderFactory}) {
    mCallbacks.journal.clear();
    EXPECT_THROW(encode(makeFactory, 0), vrdx::StatusException);
    EXPECT_EQ(1u, mCallbacks.journal.size());
    mCallbacks.journal.clear();
    EXPECT_NO_THROW(encode(makeFactory, 2));
    EXPECT_EQ(1u, mCallbacks.journal.size());
  }
}

// Test that a failure of the services themselves (a tree that cannot be made)
// is handled like a callback failure.
TEST_F(RuleOutputTest, ServiceFailureFollowsErrorHandling) {
  mServices->shapes.clear();
  EXPECT_THROW(encode(vrdx::createSRLErrorEncoderFactory, 1), std::logic_error);
  EXPECT_NO_THROW(encode(vrdx::createSRLErrorEncoderFactory, 2));
}

} // namespace
