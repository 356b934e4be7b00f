//===- tests/codecs/registration/FactoryConcurrencyTest.cpp - Factories used at once ===//
//
// The core uses registered factories from every worker thread at once: the
// first calls race on the table's first-use data, and creating encoders and
// decoders touches no shared mutable state (run under ThreadSanitizer).
//
//===----------------------------------------------------------------------===//
#include "TestCodecClasses.h"
#include "support/RunTogether.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

using namespace testcodecs;

// Test that 12 threads creating encoders, decoders and descriptions through
// the templates at once all get complete, correct objects.
TEST(FactoryConcurrency, CreateFromManyThreads) {
  auto* encoders = StubEncoderFactory<25>::instance();
  auto* decoders = StubDecoderFactory<26>::instance();
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(builder->createAttributeMap());
  std::atomic<int> wrong{0};
  vrdtest::runTogether(12, [&](size_t) {
    for (int i = 0; i < 200; ++i) {
      const std::unique_ptr<vrdx::Encoder> encoder(encoders->create(options.get(), nullptr));
      if (encoder->getID() != L"com.ostrell.vrd.codecs.LercEncoder")
        ++wrong;
      const std::unique_ptr<vrdx::Extension> decoder(decoders->create());
      if (decoder == nullptr || decoders->getID() != L"com.ostrell.vrd.codecs.LercDecoder")
        ++wrong;
      const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(encoders->createEncoderInfo());
      size_t count = 0;
      info->getDefaultOptionKeys(&count);
      if (count != 5)
        ++wrong;
    }
  });
  EXPECT_EQ(0, wrong.load());
  delete encoders;
  delete decoders;
}

} // namespace
