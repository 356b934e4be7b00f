//===- core/extensions/EncodeOptionsAnnotator.cpp - Option annotations ----===//
#include "vrdx/EncodeOptionsAnnotator.h"

#include "vrdx/VRDUtils.h"

#include <memory>

namespace vrdx {

EncodeOptionsAnnotator::EncodeOptionsAnnotator(EncoderInfoBuilder& builder) : mBuilder(builder) {}

EncodeOptionsAnnotator::~EncodeOptionsAnnotator() = default;

void EncodeOptionsAnnotator::add(const std::wstring& key, const vrd::Annotation* annotation) {
  // Released here when the builder refuses it.
  std::unique_ptr<const vrd::Annotation, VRDUtils::ObjectDestroyer> owned(annotation);
  mBuilder.addAnnotation(key, annotation);
  owned.release();
}

void EncodeOptionsAnnotator::addFlag(const std::wstring& key, const wchar_t* name) {
  add(key, AnnotationBuilder::createAnnotation(name));
}

void EncodeOptionsAnnotator::setLabel(const std::wstring& key, const std::wstring& label) {
  if (!label.empty())
    add(key, AnnotationBuilder::createAnnotation(L"@Label", L"", label));
}

void EncodeOptionsAnnotator::setDescription(const std::wstring& key, const std::wstring& description) {
  if (!description.empty())
    add(key, AnnotationBuilder::createAnnotation(L"@Description", L"", description));
}

void EncodeOptionsAnnotator::setOrder(const std::wstring& key, double order) {
  add(key, AnnotationBuilder::createAnnotation(L"@Order", L"", order));
}

void EncodeOptionsAnnotator::setGroup(const std::wstring& key, const std::wstring& name, double order) {
  mAnnotationBuilder.setName(L"@Group");
  mAnnotationBuilder.addString(L"name", name);
  mAnnotationBuilder.addFloat(L"order", order);
  add(key, mAnnotationBuilder.createAndReset());
}

void EncodeOptionsAnnotator::setRange(const std::wstring& key, double minimum, double maximum) {
  mAnnotationBuilder.setName(L"@Range");
  mAnnotationBuilder.addFloat(L"0", minimum);
  mAnnotationBuilder.addFloat(L"1", maximum);
  add(key, mAnnotationBuilder.createAndReset());
}

void EncodeOptionsAnnotator::setEnumerants(const std::wstring& key, const StringEnum& enumerants) {
  mAnnotationBuilder.setName(L"@Range");
  for (auto item = enumerants.beginItems(); item != enumerants.endItems(); ++item)
    mAnnotationBuilder.addString(item->value, item->label);
  add(key, mAnnotationBuilder.createAndReset());
}

void EncodeOptionsAnnotator::flagAsPoint2D(const std::wstring& key) {
  addFlag(key, L"@Point2D");
}

void EncodeOptionsAnnotator::flagAsPoint3D(const std::wstring& key) {
  addFlag(key, L"@Point3D");
}

void EncodeOptionsAnnotator::flagAsHidden(const std::wstring& key) {
  addFlag(key, L"@Hidden");
}

void EncodeOptionsAnnotator::flagAsMandatory(const std::wstring& key) {
  addFlag(key, L"@Mandatory");
}

void EncodeOptionsAnnotator::flagAsPerLayer(const std::wstring& key, const std::wstring& layerDefault) {
  add(key, AnnotationBuilder::createAnnotation(L"@PerLayer", L"layerDefault", layerDefault));
}

void EncodeOptionsAnnotator::flagAsPerLayer(const std::wstring& key, const wchar_t* layerDefault) {
  add(key, AnnotationBuilder::createAnnotation(L"@PerLayer", L"layerDefault", layerDefault));
}

void EncodeOptionsAnnotator::flagAsPerLayer(const std::wstring& key, bool layerDefault) {
  add(key, AnnotationBuilder::createAnnotation(L"@PerLayer", L"layerDefault", layerDefault));
}

void EncodeOptionsAnnotator::flagAsPerLayer(const std::wstring& key, double layerDefault) {
  add(key, AnnotationBuilder::createAnnotation(L"@PerLayer", L"layerDefault", layerDefault));
}

void EncodeOptionsAnnotator::flagAsPerLayer(const std::wstring& key, int layerDefault) {
  flagAsPerLayer(key, static_cast<double>(layerDefault));
}

EncodeOptionsAnnotator::OptionAnnotator EncodeOptionsAnnotator::option(const std::wstring& key) {
  return OptionAnnotator(*this, key);
}

//===----------------------------------------------------------------------===//
// OptionAnnotator
//===----------------------------------------------------------------------===//

using OptionAnnotator = EncodeOptionsAnnotator::OptionAnnotator;

OptionAnnotator::OptionAnnotator(EncodeOptionsAnnotator& annotator, const std::wstring& key)
    : mAnnotator(annotator), mKey(key) {}

OptionAnnotator::OptionAnnotator(const OptionAnnotator& other) = default;

OptionAnnotator& OptionAnnotator::setLabel(const std::wstring& label) {
  mAnnotator.setLabel(mKey, label);
  return *this;
}

OptionAnnotator& OptionAnnotator::setDescription(const std::wstring& description) {
  mAnnotator.setDescription(mKey, description);
  return *this;
}

OptionAnnotator& OptionAnnotator::setOrder(double order) {
  mAnnotator.setOrder(mKey, order);
  return *this;
}

OptionAnnotator& OptionAnnotator::setGroup(const std::wstring& name, double order) {
  mAnnotator.setGroup(mKey, name, order);
  return *this;
}

OptionAnnotator& OptionAnnotator::setRange(double minimum, double maximum) {
  mAnnotator.setRange(mKey, minimum, maximum);
  return *this;
}

OptionAnnotator& OptionAnnotator::setEnumerants(const StringEnum& enumerants) {
  mAnnotator.setEnumerants(mKey, enumerants);
  return *this;
}

OptionAnnotator& OptionAnnotator::flagAsPoint2D() {
  mAnnotator.flagAsPoint2D(mKey);
  return *this;
}

OptionAnnotator& OptionAnnotator::flagAsPoint3D() {
  mAnnotator.flagAsPoint3D(mKey);
  return *this;
}

OptionAnnotator& OptionAnnotator::flagAsHidden() {
  mAnnotator.flagAsHidden(mKey);
  return *this;
}

OptionAnnotator& OptionAnnotator::flagAsMandatory() {
  mAnnotator.flagAsMandatory(mKey);
  return *this;
}

} // namespace vrdx
