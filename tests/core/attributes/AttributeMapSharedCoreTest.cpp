//===- tests/core/attributes/AttributeMapSharedCoreTest.cpp - Host side ---===//
//
// Maps and builders as a host or plug-in sees them: through the shared core's
// exported API only, from outside the library.
//
//===----------------------------------------------------------------------===//
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;

// Test that maps made outside the core by the core's builder count as the core's own: they can be copied into and
// merged into builders.
TEST(AttributeMapBuilder, MapsMadeOutsideTheCoreAreOwnMaps) {
  BuilderPtr builder(vrd::AttributeMapBuilder::create());
  ASSERT_TRUE(builder);
  ASSERT_EQ(vrd::STATUS_OK, builder->setInt(L"height", 10));
  MapPtr map(builder->createAttributeMapAndReset());

  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  BuilderPtr copy(vrd::AttributeMapBuilder::createFromAttributeMap(map.get(), &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  stat = vrd::STATUS_UNSPECIFIED_ERROR;
  builder->mergeFromAttributeMap(map.get(), false, &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  stat = vrd::STATUS_UNSPECIFIED_ERROR;
  builder->resetFromAttributeMap(map.get(), &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);

  MapPtr copied(copy->createAttributeMap());
  EXPECT_EQ(10, copied->getInt(L"height"));
  char xml[128];
  size_t size = sizeof xml;
  copied->toXML(xml, &size, &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_STREQ("<attributable>\n\t<attribute key=\"height\" value=\"10\" type=\"int\"/>\n</attributable>", xml);
}

} // namespace
