//===- tests/core/shapeviews/RendererCommandsConcurrencyTest.cpp - Render meshes on workers ===//
#include "core/shapeviews/RendererCommands.h"

#include "core/derivation/ShapeTree.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/shapeviews/RenderRequestFakes.h"
#include "support/FunctionEncoder.h"

#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring hexAddress(const void* p) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return buffer;
}

/// The Fan rules (4,096 leaves) generated on four worker threads, with the
/// test's step run inside the encoder.
class FanRender : public ::testing::Test {
protected:
  FanRender() : mRun(L"com.ostrell.vrd.test.FanRender", "Fan") {}

  vrd::Status generate(const vrdtest::EncodeStep& step) {
    std::unique_ptr<vrd::AttributeMapBuilder, vrdx::VRDUtils::ObjectDestroyer> builder(
        vrd::AttributeMapBuilder::create());
    EXPECT_EQ(builder->setInt(L"numberWorkerThreads", 4), vrd::STATUS_OK);
    const std::unique_ptr<const vrd::AttributeMap, vrdx::VRDUtils::ObjectDestroyer> options(
        builder->createAttributeMap());
    return mRun.generate(L"Default$Lot", step, options.get());
  }

  vrdtest::FunctionEncoderRun mRun;
  double mOrigin[3] = {0, 0, 0};
};

// Test every leaf rendered exactly once on the workers, never more than
// 20 n + 1 commands out, the bounds last and on the calling thread, and one
// material combination per pair and worker at most.
TEST_F(FanRender, EveryLeafOnceOnTheWorkers) {
  ASSERT_TRUE(mRun.started());
  vrdtest::RecordingTreeRequest request;
  request.origin = mOrigin;
  request.specialAlpha = true;
  size_t leaves = 0;
  uint64_t mostOut = 0;
  uint64_t combinations = 0;
  std::thread::id caller;
  const vrd::Status status = generate([&](vrdx::GenerateContext& context, size_t index) {
    auto& impl = dynamic_cast<vrdx::GenerateContextImpl&>(context);
    const std::shared_ptr<ShapeTree> tree = impl.getShapeTree(index);
    leaves = tree->getLeaves().size();
    request.context = &context;
    caller = std::this_thread::get_id();
    const uint64_t before = countRenderMaterialCombinations();
    addShapeTreeToRenderer(*tree, request, [&](uint64_t out) { mostOut = std::max(mostOut, out); });
    combinations = countRenderMaterialCombinations() - before;
  });
  ASSERT_EQ(status, vrd::STATUS_OK);
  ASSERT_EQ(leaves, 4096u);
  EXPECT_LE(mostOut, 81u);
  EXPECT_GT(mostOut, 1u);
  const auto calls = request.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().kind, 'b');
  EXPECT_EQ(calls.back().thread, caller);
  EXPECT_EQ(request.callsOf('b').size(), 1u);
  std::set<int32_t> ids;
  for (const vrdtest::RenderCall& call : request.callsOf('s'))
    EXPECT_TRUE(ids.insert(call.shapeId).second) << "leaf " << call.shapeId << " twice";
  EXPECT_EQ(ids.size(), 4096u);
  EXPECT_LE(combinations, 4u);
}

// Test a host that throws at its 100th mesh on a worker: the exception
// leaves getBlindData on the calling thread once every command is back, and
// the same context renders again afterwards.
TEST_F(FanRender, HostExceptionReachesTheCaller) {
  ASSERT_TRUE(mRun.started());
  vrdtest::RecordingTreeRequest failing;
  failing.origin = mOrigin;
  failing.throwAtMeshCall = 100;
  vrdtest::RecordingTreeRequest second;
  second.origin = mOrigin;
  std::string thrown;
  const vrd::Status status = generate([&](vrdx::GenerateContext& context, size_t index) {
    const std::shared_ptr<vrdx::Shape> leaf = vrdx::LeafIterator::create(context, index)->getNext();
    failing.context = &context;
    try {
      leaf->getBlindData(L"/PK/addShapeTreeToRenderer data=" + hexAddress(&failing));
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    second.context = &context;
    EXPECT_EQ(leaf->getBlindData(L"/PK/addShapeTreeToRenderer data=" + hexAddress(&second)), nullptr);
  });
  EXPECT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(thrown, "host failed at mesh 100");
  EXPECT_LT(failing.callsOf('m').size(), 4096u);
  EXPECT_TRUE(failing.callsOf('b').empty());
  EXPECT_EQ(second.callsOf('m').size(), 4096u);
  EXPECT_EQ(second.callsOf('b').size(), 1u);
}

} // namespace
