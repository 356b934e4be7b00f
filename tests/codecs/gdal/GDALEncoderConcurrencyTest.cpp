// PNG encoders on many threads at once through the real codecs plug-in: the
// per-thread "/vsimem/" names keep their files apart.
#include "codecs/common/PluginEncoderTesting.h"
#include "support/RunTogether.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/Texture.h"
#include "vrdx/VRDUtils.h"

#include "util/StringConversion.h"

#include "support/BuildTree.h"

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <gtest/gtest.h>

namespace {

using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

const wchar_t* const PNG = L"com.ostrell.vrd.codecs.PNGEncoder";

using vrdtest::KeepingOutputCallbacks;

// The raw pointers from create() and createAttributeMap() each go straight into an ObjectPtr, so
// no caller has to destroy a map by hand.
Map makeMap(int32_t width, int32_t height) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setString(L"format", L"RGBA8");
  builder->setInt(L"width", width);
  builder->setInt(L"height", height);
  return Map(builder->createAttributeMap());
}

// The index sets both the width (40 to 47 for eight threads) and the pixel pattern, so one
// thread's PNG cannot pass for another's. A failed encode comes back as an empty vector.
std::vector<uint8_t> encodePNG(size_t index, const Map& options) {
  const int32_t width = 40 + static_cast<int32_t>(index), height = 30;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  // For i = 7 the value is 7 * 3 + 1 = 22 at index 0 and 7 * 4 + 1 = 29 at index 1; the cast keeps
  // the low eight bits.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * (index + 3) + i / 7);
  KeepingOutputCallbacks out;
  // The temporary map lives until the end of this statement, so its raw pointer stays valid for
  // the whole call.
  const vrd::Status status = vrd::encodeTexture(makeMap(width, height).get(), pixels.data(), PNG, options.get(), &out);
  if (status != vrd::STATUS_OK || out.blobs.size() != 1)
    return {};
  return out.blobs[0];
}

// CSLCount gives 0 for a null list, so a folder that cannot be listed counts as empty.
size_t memFileCount() {
  char** list = VSIReadDir("/vsimem/");
  const size_t count = static_cast<size_t>(CSLCount(list));
  CSLDestroy(list);
  return count;
}

TEST(GDALEncoderConcurrency, ThreadsEncodingAtOnceGetTheirOwnFiles) {
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  {
    // The inner scope releases info and options before the core's handle is destroyed.
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(PNG));
    const vrd::AttributeMap* validated = nullptr;
    ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated));
    const Map options(validated);
    const size_t threads = 8;
    std::vector<std::vector<uint8_t>> alone(threads);
    for (size_t i = 0; i < threads; ++i)
      alone[i] = encodePNG(i, options);
    for (int round = 0; round < 3; ++round) {
      std::vector<std::vector<uint8_t>> together(threads);
      // The vector already has its full size and each thread writes just its own element, so no
      // lock is needed. Of the four repeats the last result is the one compared.
      vrdtest::runTogether(threads, [&](size_t i) {
        for (int repeat = 0; repeat < 4; ++repeat)
          together[i] = encodePNG(i, options);
      });
      for (size_t i = 0; i < threads; ++i) {
        // Two failed encodes would be equal empty vectors, so this has to come before the
        // comparison.
        ASSERT_FALSE(alone[i].empty());
        EXPECT_EQ(alone[i], together[i]) << "thread " << i;
      }
    }
    EXPECT_EQ(0u, memFileCount());
  }
  handle->destroy();
}

} // namespace
