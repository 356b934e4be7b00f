//===- tests/util/textures/MimeTypesTest.cpp - File extensions of MIME types ===//
#include "util/MimeTypes.h"

#include <gtest/gtest.h>

namespace {

// Test that the four image types map to their extensions, compared exactly, and anything else to ".unknown".
TEST(MimeTypes, ExtensionTable) {
  const struct {
    const wchar_t* mimeType;
    const char* extension;
  } cases[] = {
      {L"image/png", ".png"},        {L"image/jpeg", ".jpg"},    {L"image/tiff", ".tif"},
      {L"image/vnd-ms.dds", ".dds"}, {L"IMAGE/PNG", ".unknown"}, {L"image/jpg", ".unknown"},
      {L"image/png ", ".unknown"},   {L"", ".unknown"},          {L"image/gif", ".unknown"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.extension, util::mimeTypeToFileExtension(c.mimeType)) << c.extension;
}

} // namespace
