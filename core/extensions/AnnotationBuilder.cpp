//===- core/extensions/AnnotationBuilder.cpp - vrdx::AnnotationBuilder ----===//
#include "vrdx/AnnotationBuilder.h"

#include "core/extensions/AnnotationCopy.h"
#include "core/rules/RuleFileInfoImpl.h"

#include "vrdx/VRDUtils.h"

namespace vrdx {

// Collects a name and a list of arguments and turns them into annotations, with shortcuts that
// make one directly from a name and at most one argument. The add functions append in call order
// and do not compare keys, so duplicates stay. Creating copies the collected state, so one builder
// can make several annotations.
struct AnnotationBuilder::Arguments {
  std::vector<AnnotationArgumentImpl> mList;
};

AnnotationBuilder::AnnotationBuilder() : mArguments(std::make_unique<Arguments>()) {}

// Defaulted here, where Arguments is complete, because a unique_ptr cannot delete a type that is
// only declared.
AnnotationBuilder::~AnnotationBuilder() = default;

// Leaves the warnings untouched. The new annotation belongs to the caller.
const vrd::Annotation* AnnotationBuilder::create(std::wstring* /*warnings*/) const {
  auto annotation = new AnnotationImpl();
  annotation->mName = mName;
  annotation->mArguments = mArguments->mList;
  return annotation;
}

// Clears only after create() has returned, so an exception there keeps what was collected.
const vrd::Annotation* AnnotationBuilder::createAndReset(std::wstring* warnings) {
  const vrd::Annotation* annotation = create(warnings);
  mName.clear();
  mArguments->mList.clear();
  return annotation;
}

void AnnotationBuilder::setName(const std::wstring& name) {
  mName = name;
}

// Takes ownership: the argument is destroyed on return, even if copying throws, so the caller must
// not use it afterwards. Null is ignored.
void AnnotationBuilder::addArgument(const vrd::AnnotationArgument* argument) {
  if (argument == nullptr)
    return;
  // Kept as a copy of the core's own class, whatever class it was made of.
  std::unique_ptr<const vrd::AnnotationArgument, VRDUtils::ObjectDestroyer> owned(argument);
  mArguments->mList.push_back(vrd::copyArgument(*argument));
}

void AnnotationBuilder::addString(const std::wstring& key, const std::wstring& value) {
  mArguments->mList.emplace_back(key, value);
}

void AnnotationBuilder::addFloat(const std::wstring& key, double value) {
  mArguments->mList.emplace_back(key, value);
}

void AnnotationBuilder::addBool(const std::wstring& key, bool value) {
  mArguments->mList.emplace_back(key, value);
}

const vrd::Annotation* AnnotationBuilder::createAnnotation(const std::wstring& name) {
  auto annotation = new AnnotationImpl();
  annotation->mName = name;
  return annotation;
}

const vrd::Annotation* AnnotationBuilder::createAnnotation(const std::wstring& name, const std::wstring& key,
                                                           const std::wstring& value) {
  return new AnnotationImpl(name, AnnotationArgumentImpl(key, value));
}

// Without this overload a wide string literal would pick the bool one, since a pointer converts to
// bool before it converts to std::wstring. The explicit std::wstring in the body selects the
// string overload; passing the bare pointer would call this function again.
const vrd::Annotation* AnnotationBuilder::createAnnotation(const std::wstring& name, const std::wstring& key,
                                                           const wchar_t* value) {
  return createAnnotation(name, key, std::wstring(value != nullptr ? value : L""));
}

const vrd::Annotation* AnnotationBuilder::createAnnotation(const std::wstring& name, const std::wstring& key,
                                                           double value) {
  return new AnnotationImpl(name, AnnotationArgumentImpl(key, value));
}

const vrd::Annotation* AnnotationBuilder::createAnnotation(const std::wstring& name, const std::wstring& key,
                                                           bool value) {
  return new AnnotationImpl(name, AnnotationArgumentImpl(key, value));
}

} // namespace vrdx
