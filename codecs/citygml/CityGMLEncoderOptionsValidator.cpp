//===- codecs/citygml/CityGMLEncoderOptionsValidator.cpp - Corrected encoder options ===//
#include "codecs/citygml/CityGMLEncoderOptionsValidator.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/VRDUtils.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace citygml {

namespace {

constexpr uint32_t FILE_NAME_ENTITY = 5;
constexpr double DEFAULT_VERTEX_PRECISION = 0.001;

// The builder is the core's fresh updated-options builder: a key is set once,
// with the type the description gives it, so a set cannot fail.

void legalizeBaseName(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* given = options.getString(L"baseName", &status);
  if (status != vrd::STATUS_OK || given == nullptr)
    return;
  const vrdx::DefaultNamePreparator preparator(L"_", L"_");
  std::wstring name = given;
  preparator.legalize(name, FILE_NAME_ENTITY);
  static_cast<void>(builder.setString(L"baseName", name.c_str()));
}

// A longer array is cut to its first three values, a shorter one filled
// with zeros; three values stay as given.
void completeGlobalOffset(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder) {
  vrd::Status status = vrd::STATUS_OK;
  size_t count = 0;
  const double* values = options.getFloatArray(L"globalOffset", &count, &status);
  if (status != vrd::STATUS_OK || count == 3)
    return;
  double offset[3] = {0.0, 0.0, 0.0};
  for (size_t i = 0; i < 3 && i < count && values != nullptr; ++i)
    offset[i] = values[i];
  static_cast<void>(builder.setFloatArray(L"globalOffset", offset, 3));
}

// NaN passes both bounds, and the writer takes the decimals from its
// logarithm; it becomes the default instead. Infinities clamp.
void clampVertexPrecision(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder) {
  vrd::Status status = vrd::STATUS_OK;
  double precision = options.getFloat(L"vertexPrecision", &status);
  if (status != vrd::STATUS_OK)
    return;
  if (std::isnan(precision))
    precision = DEFAULT_VERTEX_PRECISION;
  else if (precision > 1.0)
    precision = 1.0;
  else if (precision < 1e-10)
    precision = 1e-10;
  static_cast<void>(builder.setFloat(L"vertexPrecision", precision));
}

} // namespace

void CityGMLEncoderOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                              vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                              std::shared_ptr<vrdx::OptionStates>& /*states*/) {
  if (!optionsPtr || !builderPtr)
    return;
  legalizeBaseName(*optionsPtr, *builderPtr);
  completeGlobalOffset(*optionsPtr, *builderPtr);
  clampVertexPrecision(*optionsPtr, *builderPtr);
}

} // namespace citygml
