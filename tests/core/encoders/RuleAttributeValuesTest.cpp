//===- tests/core/encoders/RuleAttributeValuesTest.cpp - Store-backed values ===//
#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/encoders/EncoderTestSupport.h"
#include "core/rules/SRBFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vrdtest;
using ::testing::ElementsAre;
using Type = vrdx::RuleAttributeType;

namespace {

/// A core shape view as the encoders get it: a shape with the derivation's
/// store, its index set and the rule class.
class StoreShapeView final : public FakeShape, public vrdx::RuleAttributeSource {
public:
  // The store and the rule class are held by reference and must outlive the view; only the index
  // set is held through a pointer of its own.
  StoreShapeView(const AttributeStore& store, SetPtr set, const SRB& ruleClass)
      : FakeShape(1), mStore(store), mSet(std::move(set)), mRuleClass(ruleClass) {}
  const AttributeStore& getAttributeStore() const override { return mStore; }
  SetPtr getAttrIndexSet() const override { return mSet; }
  const SRB& getRuleClass() const override { return mRuleClass; }

private:
  const AttributeStore& mStore;
  SetPtr mSet;
  const SRB& mRuleClass;
};

GC::StringPtr text(const wchar_t* s) {
  return std::make_shared<std::wstring>(s);
}

// Elements are given flat, row after row: {1, 2, 3, 4, 5, 6} with rows 2 stands for two rows of
// three.
template <typename T> std::shared_ptr<GC::Array<T>> array(std::vector<T> elements, uint64_t rows) {
  return GC::makeArray(std::make_shared<std::vector<T>>(std::move(elements)), rows);
}

// Test the values over a real store: names in store order, types from the rule
// class, typed finds with rewrites, arrays row by row with their row count.
TEST(RuleAttributeValues, ReadFromTheStore) {
  AttributeStore store;
  // Each write takes the set built so far and returns the one to use next, so the result has to be
  // passed on; the first write starts from null.
  SetPtr set = writeAttribute(store, nullptr, L"b", ATTRIBUTE_BOOL, true);
  set = writeFloat(store, set, L"height", 12.5);
  set = store.setString(set, L"s", text(L"red"));
  // Bool elements go into the store as unsigned char; findBoolArray hands 1, 0, 1 back as true,
  // false, true.
  set = writeAttribute(store, set, L"ba", ATTRIBUTE_BOOL_ARRAY, array<unsigned char>({1, 0, 1}, 1));
  set = writeAttribute(store, set, L"fa", ATTRIBUTE_FLOAT_ARRAY, array<double>({1, 2, 3, 4, 5, 6}, 2));
  set = writeAttribute(store, set, L"sa", ATTRIBUTE_STRING_ARRAY, array<GC::StringPtr>({text(L"x"), text(L"yz")}, 1));
  set = writeFloat(store, set, L"undeclared", 1.0);
  {
    // Asking for an id registers the name without a value, which is why "empty" comes last in the
    // copied names yet findFloat returns false for it. The id is taken under the store's lock, and
    // the block releases that lock before the reads below.
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    store.getAttributeId(L"empty", ATTRIBUTE_FLOAT);
  }
  SRB ruleClass;
  ruleClass.mCompilerVersion = {2, 10};
  // Codes 1 to 6 map to bool, float, string and their array forms in that order; 0 and 7 give
  // NONE. "zero", "seven" and "Default$height" are declared here but not stored, so they are
  // absent from the copied names.
  ruleClass.mAttributeTypes = {{L"b", 1},  {L"height", 2}, {L"s", 3},    {L"ba", 4},    {L"fa", 5},
                               {L"sa", 6}, {L"empty", 2},  {L"zero", 0}, {L"seven", 7}, {L"Default$height", 2}};
  const StoreShapeView view(store, set, ruleClass);
  const auto values = vrdx::CoreEncoderServices().getRuleAttributeValues(view);

  EXPECT_THAT(values->copyAttributeNames(),
              ElementsAre(L"b", L"height", L"s", L"ba", L"fa", L"sa", L"undeclared", L"empty"));
  const std::pair<const wchar_t*, Type> types[] = {
      {L"b", Type::BOOL},        {L"height", Type::FLOAT},   {L"s", Type::STRING},
      {L"ba", Type::BOOL_ARRAY}, {L"fa", Type::FLOAT_ARRAY}, {L"sa", Type::STRING_ARRAY},
      {L"zero", Type::NONE},     {L"seven", Type::NONE},     {L"undeclared", Type::NONE}};
  for (const auto& [name, type] : types)
    EXPECT_EQ(type, values->getType(name)) << name;

  bool b = false;
  EXPECT_TRUE(values->findBool(L"b", b));
  EXPECT_TRUE(b);
  double d = 0.0;
  // The store has no "Default$height"; the lookup falls back to "height" and finds 12.5.
  EXPECT_TRUE(values->findFloat(L"Default$height", d)) << "style prefix rewrite";
  EXPECT_EQ(12.5, d);
  EXPECT_FALSE(values->findFloat(L"empty", d));
  EXPECT_FALSE(values->findFloat(L"b", d)) << "no float value";
  std::wstring s;
  EXPECT_TRUE(values->findString(L"s", s));
  EXPECT_EQ(L"red", s);
  vrdx::RuleAttributeArray<bool> ba;
  EXPECT_TRUE(values->findBoolArray(L"ba", ba));
  EXPECT_EQ((std::vector<bool>{true, false, true}), ba.values);
  EXPECT_EQ(1u, ba.rows);
  vrdx::RuleAttributeArray<double> fa;
  EXPECT_TRUE(values->findFloatArray(L"fa", fa));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}), fa.values);
  EXPECT_EQ(2u, fa.rows);
  vrdx::RuleAttributeArray<std::wstring> sa;
  EXPECT_TRUE(values->findStringArray(L"sa", sa));
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"yz"}), sa.values);
  EXPECT_FALSE(values->findStringArray(L"nothing", sa));
}

// Test that a view without a store is refused.
TEST(RuleAttributeValues, OtherViewsHaveNone) {
  try {
    // A plain FakeShape does not implement RuleAttributeSource, so it offers no store to read
    // from.
    vrdx::CoreEncoderServices().getRuleAttributeValues(FakeShape(1));
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("shape view has no rule attributes", e.what());
  }
}

/// The real services except for the initial shape, which is \p view.
class ViewServices final : public vrdx::CoreEncoderServices {
public:
  explicit ViewServices(std::shared_ptr<vrdx::Shape> view) : mView(std::move(view)) {}
  // The context and the index are ignored, so any initial shape gets mView; the second, empty list
  // means there are no asset errors.
  std::shared_ptr<vrdx::ShapeIterator> createInitialShapeIterator(vrdx::GenerateContext&, size_t) const override {
    return std::make_shared<FakeShapeIterator>(std::vector<std::shared_ptr<vrdx::Shape>>{mView},
                                               std::vector<std::shared_ptr<vrdx::AssetError>>{});
  }

private:
  std::shared_ptr<vrdx::Shape> mView;
};

MapPtr ruleEvalOptions(int32_t errorHandling) {
  return makeOptions([&](vrd::AttributeMapBuilder& b) {
    (void)b.setInt(L"errorHandling", errorHandling);
    (void)b.setString(L"name", L"SRLReport.txt");
    (void)b.setInt(L"shapeId", 0);
  });
}

// Test the attribute evaluation encoder over a store and the linked rule
// class: declared names reported in store order, undeclared ones skipped, a
// declared one without a value refused.
TEST(RuleAttributeValues, AttributeEvalEncoderReadsTheStore) {
  const std::unique_ptr<SRB> simple = testsrb::linkBytes(testsrb::fixtureBytes("Simple"));
  // Guards the premise of the test: the linked class has to declare this name as a float (code 2),
  // or the expectations below would not be about a declared attribute.
  ASSERT_EQ(2, simple->mAttributeTypes.at(L"Default$height"));
  AttributeStore store;
  SetPtr set = writeFloat(store, nullptr, L"seed", 3.0);
  set = writeFloat(store, set, L"Default$height", 10.0);
  // Both spellings have a value and each is reported with its own: 10 for the prefixed name, 11
  // for the plain one. "seed" was written first but does not appear in the journal.
  set = writeFloat(store, set, L"height", 11.0);
  const auto view = std::make_shared<StoreShapeView>(store, set, *simple);
  {
    ScopedServices scope(std::make_shared<ViewServices>(view));
    JournalCallbacks callbacks;
    // The option map is a temporary that lives until the end of the full statement, so it outlasts
    // the rig and its run.
    EncoderRig(vrdx::createAttributeEvalEncoderFactory, ruleEvalOptions(0).get(), callbacks).runFirstShape();
    EXPECT_THAT(callbacks.journal, ElementsAre(L"attrFloat 0 1 Default$height=10", L"attrFloat 0 1 height=11"));
  }

  AttributeStore unset;
  {
    std::unique_lock<ReaderWriterLock> lock(unset.getLock());
    unset.getAttributeId(L"Default$height", ATTRIBUTE_FLOAT);
  }
  // The index set is null here: the name has an id in the store but no value for this shape.
  ScopedServices scope(std::make_shared<ViewServices>(std::make_shared<StoreShapeView>(unset, nullptr, *simple)));
  JournalCallbacks callbacks;
  try {
    EncoderRig(vrdx::createAttributeEvalEncoderFactory, ruleEvalOptions(0).get(), callbacks).runFirstShape();
    ADD_FAILURE() << "encode succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Invalid attr key Default$height", e.what());
  }
  // With "errorHandling" 0 the exception leaves encode, and it is thrown before a record reaches
  // the callbacks.
  EXPECT_TRUE(callbacks.journal.empty());
}

} // namespace
