//===- tests/codecs/registration/RegistrationTest.cpp - Entry points and rows ===//
//
// The entry points compiled with the test area that binds every row, driven
// with a recording manager: registration order, failures, repeated
// registration and release steps.
//
//===----------------------------------------------------------------------===//
#include "AllRowsControl.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/UnusedExtensionManager.h"

#include "codecs/registration/EntryPoints.h"
#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/Registration.h"

#include "vrd/Log.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/ExtensionManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records every factory and call in order and owns the factories, as the
// manager does; a position can be made to throw from addFactory.
class RecordingManager : public vrdtest::UnusedExtensionManager {
public:
  ~RecordingManager() override {
    for (vrdx::ExtensionFactory* factory : mOwned)
      delete factory;
  }
  void addFactory(vrdx::ExtensionFactory* factory) override {
    if (!mThrowOnID.empty() && factory->getID() == mThrowOnID) {
      // Owned all the same: the test must not leak it.
      mOwned.push_back(factory);
      throw std::runtime_error("manager refused");
    }
    mAdded.push_back(factory);
    allrows::control().events.push_back("add " + std::string(factory->getID().begin(), factory->getID().end()));
    for (vrdx::ExtensionFactory* known : mOwned)
      if (known == factory)
        return;
    mOwned.push_back(factory);
  }

  std::vector<vrdx::ExtensionFactory*> mAdded;
  std::wstring mThrowOnID;

private:
  std::vector<vrdx::ExtensionFactory*> mOwned;
};

// Starts each test from a fresh control record with a log handler attached.
class CodecsRegistration : public ::testing::Test {
protected:
  void SetUp() override {
    allrows::control() = allrows::Control();
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
  }
  void TearDown() override { EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog)); }

  std::vector<std::wstring> errors() const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level >= vrd::LOG_ERROR)
        texts.push_back(record.text);
    return texts;
  }

  vrdtest::RecordingLogHandler mLog;
};

std::vector<std::string> rowEvents(int from, int to) {
  std::vector<std::string> events;
  for (int position = from; position <= to; ++position)
    events.push_back(position == 8 ? "call 8" : "add test.row." + std::to_string(position));
  return events;
}

// Test that every position is registered in table order, the row-8 call
// between rows 7 and 9 with the manager itself, and nothing is logged.
TEST_F(CodecsRegistration, RowsInTableOrderWithTheCallAtEight) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  EXPECT_EQ(rowEvents(1, 27), allrows::control().events);
  EXPECT_EQ(&manager, allrows::control().callManager);
  EXPECT_EQ(26, allrows::control().constructed);
  EXPECT_TRUE(errors().empty());
}

// Test that a failure at one row keeps the rows before it, registers none
// after it, logs exactly one error record and throws nothing.
TEST_F(CodecsRegistration, FailureKeepsEarlierRowsAndLogsOnce) {
  struct Case {
    const char* name;
    allrows::Throw what;
    int throwPosition;
    const wchar_t* managerRefuses;
    int lastRegistered;
    std::wstring error;
  };
  const Case cases[] = {
      {"construction throws", allrows::Throw::STD_EXCEPTION, 23, L"", 22,
       L"caught exception during codecs registration: row 23 refused"},
      {"construction throws int", allrows::Throw::INT, 23, L"", 22,
       L"caught unknown exception during codecs registration"},
      {"manager throws", allrows::Throw::NOTHING, 0, L"test.row.12", 11,
       L"caught exception during codecs registration: manager refused"},
      {"first row", allrows::Throw::STD_EXCEPTION, 1, L"", 0,
       L"caught exception during codecs registration: row 1 refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    allrows::control() = allrows::Control();
    mLog.clear();
    allrows::control().throwPosition = c.throwPosition;
    allrows::control().what = c.what;
    RecordingManager manager;
    manager.mThrowOnID = c.managerRefuses;
    EXPECT_NO_THROW(registerExtensionFactories(&manager));
    EXPECT_EQ(rowEvents(1, c.lastRegistered), allrows::control().events);
    EXPECT_EQ(std::vector<std::wstring>{c.error}, errors());
  }
}

// Test that a second registration in the same load adds the very same
// factories again and constructs none.
TEST_F(CodecsRegistration, SecondRegistrationReusesTheInstances) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  const std::vector<vrdx::ExtensionFactory*> first = manager.mAdded;
  ASSERT_EQ(26u, first.size());
  manager.mAdded.clear();
  registerExtensionFactories(&manager);
  EXPECT_EQ(first, manager.mAdded);
  EXPECT_EQ(26, allrows::control().constructed);
}

// Test that the manager deleting the factories lets the next load build
// fresh ones, as after a shut-down.
TEST_F(CodecsRegistration, FreshFactoriesAfterTheManagerDeletedThem) {
  {
    RecordingManager manager;
    registerExtensionFactories(&manager);
  }
  RecordingManager manager;
  registerExtensionFactories(&manager);
  EXPECT_EQ(52, allrows::control().constructed);
}

// Test that unregistration runs the bound release step and registers nothing.
TEST_F(CodecsRegistration, UnregistrationRunsTheReleaseStep) {
  RecordingManager manager;
  unregisterExtensionFactories(&manager);
  EXPECT_EQ(std::vector<std::string>{"release 8"}, allrows::control().events);
  EXPECT_TRUE(manager.mAdded.empty());
}

TEST(CodecsVersion, BothAnswerThree) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
}

// --- the release steps and the binding checks, through their own binders --

std::vector<int>& released() {
  static std::vector<int> order;
  return order;
}
template <int Position> void release() {
  released().push_back(Position);
}
void releaseThrowing() {
  released().push_back(-1);
  throw std::runtime_error("release failed");
}
void noCall(vrdx::ExtensionManager&) {}

// Test that release steps run last row first, a failing one is logged and
// stops no other, rows without a step are skipped, no rows do nothing, and
// bindings refused while collecting run no step.
TEST_F(CodecsRegistration, ReleaseStepsRunInReverse) {
  struct Case {
    const char* name;
    void (*bind)(codecs::FactoryRows&);
    std::vector<int> order;
    std::vector<std::wstring> errors;
  };
  const Case cases[] = {
      {"three steps",
       [](codecs::FactoryRows& rows) {
         rows.bindCall(20, &noCall, &release<20>);
         rows.bindCall(3, &noCall, &release<3>);
         rows.bindCall(8, &noCall, &release<8>);
         rows.bindCall(9, &noCall, nullptr);
       },
       {20, 8, 3},
       {}},
      {"a failing step",
       [](codecs::FactoryRows& rows) {
         rows.bindCall(2, &noCall, &release<2>);
         rows.bindCall(8, &noCall, &releaseThrowing);
         rows.bindCall(9, &noCall, &release<9>);
       },
       {9, -1, 2},
       {L"caught exception during codecs unregistration: release failed"}},
      {"no rows", [](codecs::FactoryRows&) {}, {}, {}},
      {"a bad binding",
       [](codecs::FactoryRows& rows) {
         rows.bindCall(3, &noCall, &release<3>);
         rows.bindCall(3, &noCall, &release<3>);
       },
       {},
       {L"caught exception during codecs unregistration: factory table row 3 is bound twice"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.clear();
    released().clear();
    EXPECT_NO_THROW(codecs::releaseFactoryRows(c.bind));
    EXPECT_EQ(c.order, released());
    EXPECT_EQ(c.errors, errors());
  }
}

// Test that a row outside the table, a row bound twice and a binding to
// nothing are refused while the rows are collected, so nothing registers.
TEST_F(CodecsRegistration, BadBindingsAreRefused) {
  struct Case {
    const char* name;
    void (*bind)(codecs::FactoryRows&);
    std::wstring error;
  };
  const Case cases[] = {
      {"position 0", [](codecs::FactoryRows& rows) { rows.bindCall(0, &noCall, nullptr); },
       L"caught exception during codecs registration: factory table has no row 0"},
      {"position 28", [](codecs::FactoryRows& rows) { rows.bindCall(28, &noCall, nullptr); },
       L"caught exception during codecs registration: factory table has no row 28"},
      {"twice",
       [](codecs::FactoryRows& rows) {
         rows.bindCall(5, &noCall, nullptr);
         rows.bindCall(4, &noCall, nullptr);
         rows.bindCall(5, &noCall, nullptr);
       },
       L"caught exception during codecs registration: factory table row 5 is bound twice"},
      {"nothing", [](codecs::FactoryRows& rows) { rows.bindFactory(6, nullptr); },
       L"caught exception during codecs registration: factory table row 6 bound to nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.clear();
    RecordingManager manager;
    EXPECT_NO_THROW(codecs::registerFactoryRows(manager, c.bind));
    EXPECT_TRUE(manager.mAdded.empty());
    EXPECT_EQ(std::vector<std::wstring>{c.error}, errors());
  }
}

} // namespace
