//===- tests/core/generation/GeometryQueriesEndToEndTest.cpp - Shape queries from the host call ===//
#include "HostFixtures.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/entrypoints/RuntimeTestSupport.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/shapes/Shape.h"

#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vrdhost::Owned;

/// Keeps, per encoded initial shape, the scope position of its first leaf as
/// the shape view shows it, and the world position of its scope origin.
class ScopeEncoder final : public vrdx::Encoder {
public:
  ScopeEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks,
               std::vector<util::Vector3<double>>& out, std::vector<util::Vector3<double>>& world)
      : vrdx::Encoder(id, options, callbacks), mOut(out), mWorld(world) {}
  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }
  void encode(vrdx::GenerateContext& context, size_t i) override {
    // The scope as the shape view shows it to encoders.
    const std::shared_ptr<vrdx::Shape> view = vrdx::LeafIterator::create(context, i)->getNext();
    util::Vector3<double> scope;
    const wchar_t* keys[] = {L"scope.tx", L"scope.ty", L"scope.tz"};
    for (int k = 0; k < 3; ++k)
      scope[k] = view->getFloat(keys[k]);
    mOut.push_back(scope);
    const auto tree = dynamic_cast<vrdx::GenerateContextImpl&>(context).getShapeTree(i);
    const Shape* shape = tree->getRoot();
    while (!shape->mChildren.empty())
      shape = shape->mChildren.front();
    // The scope origin in the world: O · P · t + c.
    const DerivationContext& derivation = *tree->getDerivationContext();
    util::Matrix<double> toWorld;
    util::multiplyMatrix4(toWorld, derivation.mPivotTransform, shape->getPivotMatrix());
    util::Vector3<double> world;
    toWorld.transformPoint(world, shape->mScopePosition);
    mWorld.push_back(world + util::Vector3<double>(derivation.mOriginPosition[0], derivation.mOriginPosition[1],
                                                   derivation.mOriginPosition[2]));
  }

private:
  std::vector<util::Vector3<double>>& mOut;
  std::vector<util::Vector3<double>>& mWorld;
};

constexpr const wchar_t* kScopeEncoder = L"test.ScopeEncoder";

class ScopeEncoderFactory final : public vrdx::EncoderFactory {
public:
  ScopeEncoderFactory(std::vector<util::Vector3<double>>& out, std::vector<util::Vector3<double>>& world)
      : EncoderFactory(describe()), mOut(out), mWorld(world) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new ScopeEncoder(getID(), options, callbacks, mOut, mWorld);
  }

private:
  static const vrd::EncoderInfo* describe() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(kScopeEncoder);
    builder.setName(kScopeEncoder);
    builder.setDescription(kScopeEncoder);
    builder.setType(vrd::CT_UNDEFINED);
    builder.setDefaultOptions(vrdhost::intMap().release());
    return builder.createAndReset();
  }
  std::vector<util::Vector3<double>>& mOut;
  std::vector<util::Vector3<double>>& mWorld;
};

/// Callbacks that keep the prints and error texts in call order.
class PrintCallbacks final : public vrdtest::RecordingCallbacks {
public:
  vrd::Status srlPrint(size_t, int32_t, const wchar_t* text) override {
    mPrints += text;
    return vrd::STATUS_OK;
  }
  vrd::Status srlError(size_t, int32_t, vrd::SRLErrorLevel, int32_t, int32_t, const wchar_t* message) override {
    mErrorTexts += std::wstring(message) + L"\n";
    return vrd::STATUS_OK;
  }
  std::wstring mPrints;
  std::wstring mErrorTexts;
};

class GeometryQueriesEndToEndTest : public ::testing::Test {
protected:
  GeometryQueriesEndToEndTest() {
    mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_WARNING));
    if (mRuntime)
      vrdx::ExtensionManager::instance().addFactory(new ScopeEncoderFactory(mScopes, mWorldOrigins));
  }

  /// The prints of one generate call over one footprint with \p startRule.
  std::wstring run(const std::vector<double>& vertices, const wchar_t* startRule,
                   const vrd::AttributeMap* attributes = nullptr) {
    Owned<vrd::AttributeMapBuilder> none(vrd::AttributeMapBuilder::create());
    Owned<const vrd::AttributeMap> empty(none->createAttributeMap());
    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    std::vector<uint32_t> indices;
    for (uint32_t k = 0; k < vertices.size() / 3; ++k)
      indices.push_back(k);
    const uint32_t faceCounts[] = {static_cast<uint32_t>(indices.size())};
    EXPECT_EQ(builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), faceCounts, 1),
              vrd::STATUS_OK);
    EXPECT_EQ(builder->setAttributes(L"bin/GeomQuery.srb", startRule, 1234, L"lot",
                                     attributes != nullptr ? attributes : empty.get(), mResolveMap.get()),
              vrd::STATUS_OK);
    Owned<const vrd::InitialShape> shape(builder->createInitialShape());
    const auto strict = vrdhost::intMap(L"errorHandling", 0);
    const auto printOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", strict.get());
    const auto errorOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLErrorEncoder", strict.get());
    const auto scopeOptions = vrdhost::intMap();
    const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder",
                            kScopeEncoder};
    const vrd::AttributeMap* options[] = {printOptions.get(), errorOptions.get(), scopeOptions.get()};
    const vrd::InitialShape* shapes[] = {shape.get()};
    mCallbacks = PrintCallbacks();
    const vrd::Status status =
        vrd::generate(shapes, 1, nullptr, ids, 3, options, &mCallbacks, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(status, vrd::STATUS_OK);
    EXPECT_EQ(mCallbacks.mErrorTexts, L"");
    return mCallbacks.mPrints;
  }

  // Both outlive the runtime, whose encoder factory writes them.
  std::vector<util::Vector3<double>> mScopes;
  std::vector<util::Vector3<double>> mWorldOrigins;
  Owned<const vrd::Object> mRuntime;
  const vrdhost::RuleFileMap mResolveMap{"GeomQuery", L"bin/GeomQuery.srb"};
  PrintCallbacks mCallbacks;
};

// Test the measures of a unit-square footprint and the tree keys of the
// root and its successor.
TEST_F(GeometryQueriesEndToEndTest, UnitSquareMeasuresAndTreeKeys) {
  ASSERT_NE(mRuntime, nullptr);
  EXPECT_EQ(run({0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0}, L"Default$Lot"), L"1\n0\n4\n1\n4\n0\n0;\n0;0;\n");
}

// Test the host's edge values at the root of a 10 × 4 rectangle: the edge
// under its first edge, and the float query of a string attribute.
TEST_F(GeometryQueriesEndToEndTest, EdgeAttributesOfTheFootprint) {
  ASSERT_NE(mRuntime, nullptr);
  Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  const wchar_t* streets[] = {L"A", L"B", L"C", L"D"};
  ASSERT_EQ(builder->setStringArray(L"/edgeattr/street", streets, 4), vrd::STATUS_OK);
  Owned<const vrd::AttributeMap> attributes(builder->createAttributeMap());
  EXPECT_EQ(run({0, 0, 0, 0, 0, 4, 10, 0, 4, 10, 0, 0}, L"Default$Street", attributes.get()), L"A\n0\n");
}

// Test that a move along the scope's x after turning the pivot by 90° about
// y moves the scope by exactly (0, 0, -1), and the latitude the default
// callback gives at the scope's world origin.
TEST_F(GeometryQueriesEndToEndTest, TurnMoveAndLatitude) {
  ASSERT_NE(mRuntime, nullptr);
  const std::vector<double> square{0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
  mScopes.clear();
  mWorldOrigins.clear();
  run(square, L"Default$Turn");
  const std::wstring prints = run(square, L"Default$Move");
  ASSERT_EQ(mScopes.size(), 2u);
  EXPECT_EQ(mScopes[1].x - mScopes[0].x, 0.0);
  EXPECT_EQ(mScopes[1].y - mScopes[0].y, 0.0);
  EXPECT_EQ(mScopes[1].z - mScopes[0].z, -1.0);
  const double latitude = std::fmod(mWorldOrigins[1].z * -360.0 / 40075016.68557849, 90.0);
  EXPECT_NEAR(std::stod(prints), latitude, 1e-15) << std::string(prints.begin(), prints.end());
}

} // namespace
