//===- tests/core/vrdx/ExtensionFactoryTest.cpp - Factory defaults --------===//
#include "vrdx/ExtensionFactory.h"
#include "vrdx/StreamAdaptorFactory.h"

#include <gtest/gtest.h>

namespace {

// A factory that keeps every default of the base classes.
class PlainFactory : public vrdx::StreamAdaptorFactory {
public:
  vrdx::Extension* create() const override { return nullptr; }
  const std::wstring& getID() const override { return mText; }
  const std::wstring& getName() const override { return mText; }
  const std::wstring& getDescription() const override { return mText; }
  bool canHandleURI(std::shared_ptr<vrdx::URI>) const override { return false; }

private:
  std::wstring mText = L"test.factory";
};

// Test that the default merit is 1.0, also through an unchanged factory.
TEST(ExtensionFactory, DefaultMeritIsOne) {
  EXPECT_EQ(1.0f, vrdx::ExtensionFactory::getDefaultMerit());
  const PlainFactory factory;
  const vrdx::ExtensionFactory& base = factory;
  EXPECT_EQ(1.0f, base.getMerit());
}

} // namespace
