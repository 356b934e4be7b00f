//===- tests/codecs/common/ShapeValidation.h - An encoder's check of one initial shape ===//
#ifndef VRD_TESTS_CODECS_COMMON_SHAPEVALIDATION_H
#define VRD_TESTS_CODECS_COMMON_SHAPEVALIDATION_H

#include "core/logging/RecordingLogHandler.h"

#include "vrd/AttributeMap.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/Encoder.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vrdtest {

using ValidationRecords = std::vector<std::pair<vrd::LogLevel, std::wstring>>;

/// A unit-square lot with \p attributes, made by the host API's builder.
inline vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> lotWithAttributes(const vrd::AttributeMap* attributes) {
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> shapes(vrd::InitialShapeBuilder::create());
  const double vertices[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
  const uint32_t indices[] = {0, 1, 2, 3};
  const uint32_t faceCounts[] = {4};
  EXPECT_EQ(vrd::STATUS_OK, shapes->setGeometry(vertices, 12, indices, 4, faceCounts, 1));
  EXPECT_EQ(vrd::STATUS_OK, shapes->setAttributes(L"rules.srb", L"Default$Lot", 1, L"lot", attributes));
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> built(shapes->createInitialShape(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  return built;
}

/// The encoder's answer for \p shape as the only initial shape, with the
/// records it logged meanwhile.
inline std::pair<bool, ValidationRecords> validateRecorded(const vrdx::Encoder& encoder,
                                                           const vrd::InitialShape* shape) {
  vrdx::GenerateContext context(&shape, 1, nullptr, nullptr, nullptr);
  RecordingLogHandler handler;
  bool valid = false;
  {
    ScopedLogHandler scoped(handler);
    valid = encoder.validate(context, 0);
  }
  ValidationRecords records;
  for (const auto& r : handler.records())
    records.emplace_back(r.level, r.text);
  return {valid, records};
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_SHAPEVALIDATION_H
