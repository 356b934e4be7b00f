//===- core/extensions/EncoderInfoBuilder.cpp - vrdx::EncoderInfoBuilder --===//
#include "vrdx/EncoderInfoBuilder.h"

#include "core/extensions/EncoderInfoImpl.h"

namespace vrdx {

EncoderInfoBuilder::EncoderInfoBuilder() : mInfo(std::make_unique<vrd::EncoderInfoImpl>()) {}

EncoderInfoBuilder::~EncoderInfoBuilder() = default;

const vrd::EncoderInfo* EncoderInfoBuilder::create(std::wstring* /*warnings*/) const {
  return mInfo->clone();
}

const vrd::EncoderInfo* EncoderInfoBuilder::createAndReset(std::wstring* warnings) {
  const vrd::EncoderInfo* info = create(warnings);
  mInfo = std::make_unique<vrd::EncoderInfoImpl>();
  return info;
}

void EncoderInfoBuilder::setType(vrd::ContentType type) {
  mInfo->setType(type);
}

void EncoderInfoBuilder::setID(const std::wstring& id) {
  mInfo->setID(id);
}

void EncoderInfoBuilder::setName(const std::wstring& name) {
  mInfo->setName(name);
}

void EncoderInfoBuilder::setDescription(const std::wstring& description) {
  mInfo->setDescription(description);
}

void EncoderInfoBuilder::setMerit(double merit) {
  mInfo->setMerit(merit);
}

void EncoderInfoBuilder::setExtension(const std::wstring& extension) {
  mInfo->setExtensions(FileExtensions(extension));
}

void EncoderInfoBuilder::setExtensions(const FileExtensions& extensions) {
  mInfo->setExtensions(extensions);
}

void EncoderInfoBuilder::setIcon(const char* icon) {
  mInfo->setIcon(icon);
}

void EncoderInfoBuilder::setDefaultOptions(const vrd::AttributeMap* options) {
  mInfo->setDefaultOptions(options);
}

void EncoderInfoBuilder::setValidator(const std::shared_ptr<EncodeOptionsValidator>& validator) {
  mInfo->setValidator(validator);
}

void EncoderInfoBuilder::setInitialShapeAttributes(const vrd::AttributeMap* attributes) {
  mInfo->setInitialShapeAttributes(attributes);
}

void EncoderInfoBuilder::addAnnotation(const std::wstring& key, const vrd::Annotation* annotation) {
  mInfo->addAnnotation(key, annotation);
}

} // namespace vrdx
