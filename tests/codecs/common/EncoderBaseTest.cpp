//===- tests/codecs/common/EncoderBaseTest.cpp - Initial-shape attribute checks
//
// Encoders are made by the real extension manager from a test factory, and
// validate initial shapes that the host API's builder made.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/EncoderBase.h"

#include "InitializedRuntimeTest.h"
#include "ShapeValidation.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/TestInitialShapes.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

// Adds nothing but the inherited constructors, so validation runs on EncoderBase's own code.
class TestEncoder : public common::EncoderBase<TestEncoder> {
public:
  using EncoderBase::EncoderBase;
};

// An initial-shape attribute declared by a test encoder.
struct Declared {
  const wchar_t* key;
  vrd::Attributable::PrimitiveType type;
  const wchar_t* flag; // null, "@Mandatory" or another name
};

// Describes an encoder from a list of Declared and creates TestEncoder objects under the same id.
// That id is how an encoder finds its description, and so its mandatory and optional attributes,
// as the unregistered case at the end shows.
class TestFactory : public vrdx::EncoderFactory {
public:
  TestFactory(const std::wstring& id, const std::vector<Declared>& declared) : EncoderFactory(describe(id, declared)) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new TestEncoder(getID(), options, callbacks);
  }

private:
  // Static because it runs while the argument of the base constructor is made, before the factory
  // object exists.
  static const vrd::EncoderInfo* describe(const std::wstring& id, const std::vector<Declared>& declared) {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(id);
    builder.setName(id);
    builder.setType(vrd::CT_GEOMETRY);
    builder.setDefaultOptions(BuilderPtr(vrd::AttributeMapBuilder::create())->createAttributeMap());
    BuilderPtr attributes(vrd::AttributeMapBuilder::create());
    for (const Declared& d : declared) {
      // The values are placeholders, since the tests look at presence and type. Any type other
      // than string and float is declared as a bool.
      switch (d.type) {
      case vrd::Attributable::PT_STRING: (void)attributes->setString(d.key, L""); break;
      case vrd::Attributable::PT_FLOAT: (void)attributes->setFloat(d.key, 0.0); break;
      default: (void)attributes->setBool(d.key, false); break;
      }
    }
    // An empty list leaves the builder without an attribute map, instead of giving it an empty
    // one.
    if (!declared.empty())
      builder.setInitialShapeAttributes(attributes->createAttributeMap());
    vrdx::EncodeOptionsAnnotator annotator(builder);
    std::vector<std::wstring> keys;
    // Reserving up front keeps the strings from moving as the vector grows, so a reference passed
    // to the annotator for an earlier key still points at its text when the description is
    // created.
    keys.reserve(declared.size());
    for (const Declared& d : declared) {
      keys.push_back(d.key);
      // The null test must come first, as a std::wstring cannot be made from a null pointer. Only
      // the exact text "@Mandatory" sets the flag; "@mandatory", for example, becomes a label and
      // leaves the attribute optional.
      if (d.flag != nullptr && std::wstring(d.flag) == L"@Mandatory")
        annotator.flagAsMandatory(keys.back());
      else if (d.flag != nullptr)
        annotator.setLabel(keys.back(), d.flag);
    }
    return builder.createAndReset();
  }
};

using Records = vrdtest::ValidationRecords;

class EncoderBaseTest : public vrdtest::InitializedRuntimeTest {
protected:
  // The manager is one instance shared by the tests, so each call uses an id of its own. The
  // factory has to be added first, because createEncoder finds it by id.
  std::shared_ptr<vrdx::Encoder> encoderFor(const std::wstring& id, const std::vector<Declared>& declared) {
    vrdx::ExtensionManager::instance().addFactory(new TestFactory(id, declared));
    return vrdx::ExtensionManager::instance().createEncoder(id, mOptions.get(), nullptr);
  }

  // Validates one initial shape with \p fill's attributes (none: no map at all).
  std::pair<bool, Records> validate(vrdx::Encoder& encoder,
                                    const std::function<void(vrd::AttributeMapBuilder&)>* fill) {
    // A null fill and a fill that sets nothing differ: the first validates a shape with no map,
    // which is refused, the second a shape with an empty map.
    if (fill == nullptr) {
      vrdtest::EmptyInitialShape mapless; // an extension shape without an attribute map
      return vrdtest::validateRecorded(encoder, &mapless);
    }
    BuilderPtr attributeBuilder(vrd::AttributeMapBuilder::create());
    (*fill)(*attributeBuilder);
    // The map is held here until validation has returned, and the shape made in the next line
    // lives until the end of that statement, so both exist for as long as the encoder reads them.
    const MapPtr attributes(attributeBuilder->createAttributeMap());
    return vrdtest::validateRecorded(encoder, vrdtest::lotWithAttributes(attributes.get()).get());
  }

  const MapPtr mOptions{BuilderPtr(vrd::AttributeMapBuilder::create())->createAttributeMap()};
};

using Fill = std::function<void(vrd::AttributeMapBuilder&)>;

// Test mandatory and optional attributes: count, presence and type, with the
// one record each failing list logs.
TEST_F(EncoderBaseTest, MandatoryAndOptionalAttributes) {
  const std::wstring id = L"test.codecs.mandatory";
  const auto encoder = encoderFor(id, {{L"/enc/a", vrd::Attributable::PT_STRING, L"@Mandatory"},
                                       {L"/enc/b", vrd::Attributable::PT_FLOAT, L"@Mandatory"},
                                       {L"/enc/c", vrd::Attributable::PT_BOOL, nullptr}});
  ASSERT_TRUE(encoder);
  const std::wstring p = id + L": ";
  struct Case {
    const char* name;
    const Fill* fill;
    bool valid;
    Records records;
  };
  const Fill a = [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"/enc/a", L"x"); };
  // Three attributes pass the count check against two mandatory ones, so the missing /enc/b is
  // found key by key.
  const Fill axc = [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"/enc/a", L"x");
    (void)b.setFloat(L"/enc/x", 1);
    (void)b.setBool(L"/enc/c", true);
  };
  const Fill bAsString = [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"/enc/a", L"x");
    (void)b.setString(L"/enc/b", L"1");
    (void)b.setBool(L"/enc/c", true);
  };
  const Fill cAsFloat = [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"/enc/a", L"x");
    (void)b.setFloat(L"/enc/b", 1);
    (void)b.setFloat(L"/enc/c", 1);
  };
  const Fill all = [](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"/enc/a", L"x");
    (void)b.setFloat(L"/enc/b", 1);
    (void)b.setBool(L"/enc/c", true);
  };
  // In case "a" the two mandatory attributes outnumber the one available, so that list stops at a
  // single count error without naming /enc/b. The optional list is still checked: one declared
  // against one available passes the count, and /enc/c is then reported by key. A wrong type
  // refuses the shape only for a mandatory attribute.
  const Case cases[] = {
      {"no map", nullptr, false, {}},
      {"a",
       &a,
       false,
       {{vrd::LOG_ERROR,
         p + L"initial shape attributes: mandatory attribute count mismatch (mandatory 2 > available 1)!"},
        {vrd::LOG_WARNING, p + L"optional initial shape attribute '/enc/c' is missing."}}},
      {"a, x, c", &axc, false, {{vrd::LOG_ERROR, p + L"mandatory initial shape attribute '/enc/b' is missing."}}},
      {"b as string",
       &bAsString,
       false,
       {{vrd::LOG_ERROR, p + L"type mismatch for mandatory initial shape attribute '/enc/b'"}}},
      {"c as float",
       &cAsFloat,
       true,
       {{vrd::LOG_WARNING, p + L"type mismatch for optional initial shape attribute '/enc/c'"}}},
      {"a, b, c", &all, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [valid, records] = validate(*encoder, c.fill);
    EXPECT_EQ(c.valid, valid);
    EXPECT_EQ(c.records, records);
  }
}

// Test that optional attributes alone never refuse a shape, that only the
// exact "@Mandatory" makes an attribute mandatory, and that an encoder
// declaring nothing accepts every shape with a map.
TEST_F(EncoderBaseTest, OptionalOnlyAndNoDeclarations) {
  const std::wstring id = L"test.codecs.optional";
  const auto optional = encoderFor(id, {{L"/enc/a", vrd::Attributable::PT_STRING, L"@mandatory"},
                                        {L"/enc/b", vrd::Attributable::PT_FLOAT, nullptr}});
  ASSERT_TRUE(optional);
  const auto& base = dynamic_cast<const common::EncoderBaseCore&>(*optional);
  EXPECT_TRUE(base.getMandatoryAttributes().empty());
  EXPECT_EQ(2u, base.getOptionalAttributes().size());
  const Fill a = [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"/enc/a", L"x"); };
  const auto [valid, records] = validate(*optional, &a);
  EXPECT_TRUE(valid);
  // Two declared against one available gives a single count warning and no record per key. The
  // message says "mandatory" for the optional list too; here the 2 counts optional attributes.
  EXPECT_EQ((Records{{vrd::LOG_WARNING, id + L": initial shape attributes: optional attribute count mismatch "
                                             L"(mandatory 2 > available 1)!"}}),
            records);

  // With nothing declared, an empty map and one with an undeclared key both pass without a record,
  // yet a shape without a map is still refused.
  const auto plain = encoderFor(L"test.codecs.plain", {});
  ASSERT_TRUE(plain);
  const Fill empty = [](vrd::AttributeMapBuilder&) {};
  EXPECT_EQ((std::pair<bool, Records>{true, {}}), validate(*plain, &empty));
  EXPECT_EQ((std::pair<bool, Records>{true, {}}), validate(*plain, &a));
  EXPECT_EQ((std::pair<bool, Records>{false, {}}), validate(*plain, nullptr));
}

// Test that an encoder made outside the manager, under an id it does not know,
// has no description, declares nothing and accepts shapes with a map.
TEST_F(EncoderBaseTest, UnregisteredId) {
  // Built directly with an id that no factory was added under, so the lookup of its description
  // finds nothing and both lists stay empty.
  TestEncoder encoder(L"test.codecs.unregistered", mOptions.get(), nullptr);
  EXPECT_FALSE(encoder.getEncoderInfo());
  EXPECT_TRUE(encoder.getMandatoryAttributes().empty());
  EXPECT_TRUE(encoder.getOptionalAttributes().empty());
  const Fill empty = [](vrd::AttributeMapBuilder&) {};
  EXPECT_EQ((std::pair<bool, Records>{true, {}}), validate(encoder, &empty));
}

} // namespace
