//===- tests/codecs/common/MaterialTexturesTest.cpp - Textures of a material ===//
#include "codecs/common/MaterialTextures.h"

#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only an exact "false" keeps a texture unflipped.
TEST(MaterialTextures, FlipHRequested) {
  const struct {
    const wchar_t* uri;
    bool flip;
  } cases[] = {
      {L"file:/tex/a.png", true},
      {L"file:/tex/a.png?flipH=true", true},
      {L"file:/tex/a.png?flipH=FALSE", true},
      {L"file:/tex/a.png?flipH=", true},
      {L"file:/tex/a.png?other=false", true},
      {L"file:/tex/a.png?flipH=false", false},
      {L"file:/tex/a.png?x=1&flipH=false", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.flip, common::isFlipHRequested(vrdx::URI::create(c.uri))) << c.uri;
}

} // namespace
