//===- core/extensions/EncoderInfoImpl.cpp - Description of an encoder ----===//
#include "core/extensions/EncoderInfoImpl.h"

#include "core/attributes/AttributablePayload.h"
#include "core/attributes/AttributeMapImpl.h"
#include "core/extensions/AnnotationCopy.h"
#include "core/extensions/DescriptionParts.h"
#include "core/extensions/OptionStatesImpl.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/xml/XMLWriter.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/StatusException.h"

#include <cwchar>
#include <ostream>
#include <set>
#include <stdexcept>

namespace vrd {

namespace {
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<AttributeMapBuilder>;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const AttributeMap>;
} // namespace

static constexpr const wchar_t* ENCODER_ATTRIBUTE_PREFIX = L"/enc/";

static bool hasEncoderPrefix(const wchar_t* key) {
  return key != nullptr && std::wcsncmp(key, ENCODER_ATTRIBUTE_PREFIX, std::wcslen(ENCODER_ATTRIBUTE_PREFIX)) == 0;
}

static std::vector<std::wstring> keyList(const Attributable& map) {
  size_t count = 0;
  const wchar_t* const* keys = map.getKeys(&count);
  return std::vector<std::wstring>(keys, keys + count);
}

static std::set<std::wstring> keySet(const Attributable& map) {
  const std::vector<std::wstring> keys = keyList(map);
  return std::set<std::wstring>(keys.begin(), keys.end());
}

static void throwIfFailed(Status status) {
  if (status != STATUS_OK)
    throw vrdx::StatusException(status);
}

// A new builder; with \p from, holding a copy of its values (any
// implementation of the map).
static BuilderPtr newBuilder(const AttributeMap* from = nullptr) {
  Status status = STATUS_OK;
  BuilderPtr builder(AttributeMapBuilder::create(&status));
  throwIfFailed(status);
  if (from != nullptr)
    for (const std::wstring& key : keyList(*from))
      throwIfFailed(copyAttributeValue(key.c_str(), *from, *builder));
  return builder;
}

static MapPtr mapOf(const AttributeMapBuilder& builder) {
  Status status = STATUS_OK;
  MapPtr map(builder.createAttributeMap(&status));
  throwIfFailed(status);
  return map;
}

static MapPtr emptyMap() {
  return mapOf(*newBuilder());
}

EncoderInfoImpl::EncoderInfoImpl()
    : mDefaultOptions(emptyMap()), mDefaultOptionStates(std::make_shared<OptionStatesImpl>()),
      mInitialShapeAttributes(emptyMap()) {}

EncoderInfoImpl::EncoderInfoImpl(const EncoderInfoImpl& other)
    : vrd::EncoderInfo(other), mDefaultOptionStates(other.mDefaultOptionStates), mType(other.mType), mID(other.mID),
      mName(other.mName), mDescription(other.mDescription), mExtensions(other.mExtensions), mMerit(other.mMerit),
      mValidator(other.mValidator), mIcons(other.mIcons) {
  if (other.mDefaultOptions)
    mDefaultOptions = mapOf(*newBuilder(other.mDefaultOptions.get()));
  if (other.mInitialShapeAttributes)
    mInitialShapeAttributes = mapOf(*newBuilder(other.mInitialShapeAttributes.get()));
  for (const auto& entry : other.mAnnotations) {
    AnnotationList& copies = mAnnotations[entry.first];
    for (const auto& annotation : entry.second)
      copies.push_back(std::make_unique<AnnotationImpl>(*annotation));
  }
}

EncoderInfoImpl::~EncoderInfoImpl() = default;

//===----------------------------------------------------------------------===//
// Getters
//===----------------------------------------------------------------------===//

const wchar_t* EncoderInfoImpl::getID(Status* stat) const {
  return textWithStatus(mID, stat);
}

const wchar_t* EncoderInfoImpl::getName(Status* stat) const {
  return textWithStatus(mName, stat);
}

const wchar_t* EncoderInfoImpl::getDescription(Status* stat) const {
  return textWithStatus(mDescription, stat);
}

Attributable::PrimitiveType EncoderInfoImpl::getOptionType(const wchar_t* key, Status* stat) const {
  const MapPtr& map = hasEncoderPrefix(key) ? mInitialShapeAttributes : mDefaultOptions;
  return map->getType(key, stat);
}

ContentType EncoderInfoImpl::getType(Status* stat) const {
  setStatus(stat, STATUS_OK);
  return mType;
}

const wchar_t* EncoderInfoImpl::getExtensions(Status* stat) const {
  setStatus(stat, STATUS_OK);
  return mExtensions.toString().c_str();
}

double EncoderInfoImpl::getMerit(Status* stat) const {
  setStatus(stat, STATUS_OK);
  return mMerit;
}

const char* const* EncoderInfoImpl::getIcons(size_t* count, Status* stat) const {
  return iconsWithStatus(mIcons, count, stat);
}

const wchar_t* const* EncoderInfoImpl::getDefaultOptionKeys(size_t* count, Status* stat) const {
  return mDefaultOptions->getKeys(count, stat);
}

const wchar_t* const* EncoderInfoImpl::getInitialShapeAttributeKeys(size_t* count, Status* stat) const {
  return mInitialShapeAttributes->getKeys(count, stat);
}

size_t EncoderInfoImpl::getNumAnnotations(const wchar_t* key, Status* stat) const {
  const auto found = key != nullptr ? mAnnotations.find(key) : mAnnotations.end();
  if (found == mAnnotations.end()) {
    setStatus(stat, STATUS_KEY_NOT_FOUND);
    return 0;
  }
  setStatus(stat, STATUS_OK);
  return found->second.size();
}

const Annotation* EncoderInfoImpl::getAnnotation(const wchar_t* key, size_t index, Status* stat) const {
  Status status = STATUS_OK;
  const size_t count = getNumAnnotations(key, &status);
  if (status == STATUS_OK && index >= count)
    status = STATUS_ILLEGAL_VALUE;
  setStatus(stat, status);
  return status == STATUS_OK ? mAnnotations.find(key)->second[index].get() : nullptr;
}

//===----------------------------------------------------------------------===//
// Options
//===----------------------------------------------------------------------===//

Status EncoderInfoImpl::createValidatedOptionsAndStates(const AttributeMap* options,
                                                        const AttributeMap** validatedOptions,
                                                        const AttributeMap** optionStates) const {
  try {
    if (validatedOptions == nullptr)
      return STATUS_ILLEGAL_VALUE;
    if (!mDefaultOptions)
      return STATUS_NOT_INITIALIZED;

    BuilderPtr builder;
    if (options != nullptr) {
      const std::set<std::wstring> defaultKeys = keySet(*mDefaultOptions);
      const std::set<std::wstring> givenKeys = keySet(*options);
      builder = newBuilder();
      // Given values keep their own type; unknown keys are dropped silently.
      for (const std::wstring& key : givenKeys)
        if (defaultKeys.count(key) != 0)
          throwIfFailed(copyAttributeValue(key.c_str(), *options, *builder));
      for (const std::wstring& key : defaultKeys)
        if (givenKeys.count(key) == 0)
          throwIfFailed(copyAttributeValue(key.c_str(), *mDefaultOptions, *builder));
    } else {
      builder = newBuilder(mDefaultOptions.get());
    }

    std::shared_ptr<vrdx::OptionStates> states = std::make_shared<OptionStatesImpl>(*mDefaultOptionStates);
    if (mValidator) {
      const MapPtr current = mapOf(*builder);
      mValidator->validate(current, builder, states);
    }

    Status status = STATUS_OK;
    *validatedOptions = builder->createAttributeMap(&status);
    if (status != STATUS_OK || optionStates == nullptr)
      return status;

    const BuilderPtr stateBuilder = newBuilder();
    for (const std::wstring& key : states->getKeys())
      throwIfFailed(stateBuilder->setString(key.c_str(), optionStateText(states->getState(key))));
    *optionStates = stateBuilder->createAttributeMap(&status);
    return status;
  } catch (...) {
    return statusFromCurrentException("EncoderInfoImpl::createValidatedOptionsAndStates", nullptr);
  }
}

void EncoderInfoImpl::setDefaultOptions(const AttributeMap* options) {
  if (options == nullptr)
    throw std::invalid_argument("default options must not be null");
  mDefaultOptions = MapPtr(options);
  const std::vector<std::wstring> keys = keyList(*options);
  for (const std::wstring& key : keys) {
    if (hasEncoderPrefix(key.c_str())) {
      vrdx::LogFormatter(LOG_ERROR, std::string("encoder option key '%s' must not start with %s")) % key %
          ENCODER_ATTRIBUTE_PREFIX;
      throw vrdx::StatusException(STATUS_KEY_NOT_SUPPORTED);
    }
  }
  mDefaultOptionStates = std::make_shared<OptionStatesImpl>(keys);
  if (mValidator) {
    // The validator decides the default states; values it writes are dropped.
    BuilderPtr builder = newBuilder(options);
    const MapPtr current = mapOf(*builder);
    mValidator->validate(current, builder, mDefaultOptionStates);
  }
}

void EncoderInfoImpl::setInitialShapeAttributes(const AttributeMap* attributes) {
  if (attributes == nullptr)
    throw std::invalid_argument("initial shape attributes must not be null");
  mInitialShapeAttributes = MapPtr(attributes);
  for (const std::wstring& key : keyList(*attributes)) {
    if (!hasEncoderPrefix(key.c_str())) {
      vrdx::LogFormatter(LOG_ERROR, std::string("initial shape attribute key '%s' must start with %s")) % key %
          ENCODER_ATTRIBUTE_PREFIX;
      throw vrdx::StatusException(STATUS_KEY_NOT_SUPPORTED);
    }
  }
}

bool EncoderInfoImpl::checkOptionKeys(const AttributeMap* options) const {
  if (options == nullptr)
    return false;
  const std::set<std::wstring> expected = keySet(*mDefaultOptions);
  const std::set<std::wstring> current = keySet(*options);
  if (expected == current)
    return true;
  vrdx::LogFormatter(LOG_DEBUG, std::string("Encoder option keys do not match required key set!"));
  vrdx::LogFormatter(LOG_DEBUG, std::string("Expected keys:"));
  for (const std::wstring& key : expected)
    vrdx::LogFormatter(LOG_DEBUG, std::string("%s")) % key;
  vrdx::LogFormatter(LOG_DEBUG, std::string("Current keys:"));
  for (const std::wstring& key : current)
    vrdx::LogFormatter(LOG_DEBUG, std::string("%s")) % key;
  return false;
}

void EncoderInfoImpl::addAnnotation(const std::wstring& key, const Annotation* annotation) {
  if (!mDefaultOptions->hasKey(key.c_str()) && !mInitialShapeAttributes->hasKey(key.c_str()))
    throw std::invalid_argument("cannot annotate key '" + util::toOSNarrowFromUTF16(key) +
                                "', it was not found in the options nor in the initial shape attributes.");
  if (annotation == nullptr)
    return;
  // Everything that can fail happens before the annotation is taken over, so
  // that a failure leaves it the caller's.
  const auto* own = dynamic_cast<const AnnotationImpl*>(annotation);
  std::unique_ptr<const AnnotationImpl> copy = own != nullptr ? nullptr : copyAnnotation(*annotation);
  const auto entry = mAnnotations.try_emplace(key).first;
  try {
    entry->second.reserve(entry->second.size() + 1);
  } catch (...) {
    if (entry->second.empty())
      mAnnotations.erase(entry);
    throw;
  }
  if (own != nullptr) {
    entry->second.emplace_back(own);
  } else {
    entry->second.push_back(std::move(copy));
    annotation->destroy();
  }
}

void EncoderInfoImpl::setIcon(const char* icon) {
  if (icon != nullptr)
    mIcons.assignSingle(icon);
}

//===----------------------------------------------------------------------===//
// XML
//===----------------------------------------------------------------------===//

void EncoderInfoImpl::writeAnnotationBlock(std::ostream& os, const AttributeMap& map) const {
  os << "<annotations>\n";
  for (const std::wstring& key : keyList(map)) {
    const auto found = mAnnotations.find(key);
    if (found == mAnnotations.end())
      continue;
    os << "\t<annotations key=\"" << util::toOSNarrowFromUTF16(key) << "\">\n";
    for (const auto& annotation : found->second) {
      os << "\t\t<annotation name=\"" << util::toOSNarrowFromUTF16(annotation->mName) << "\"><arguments>";
      for (const AnnotationArgumentImpl& argument : annotation->mArguments)
        writeArgumentXML(os, argument);
      os << "</arguments></annotation>\n";
    }
    os << "\t</annotations>\n";
  }
  os << "</annotations>\n";
}

char* EncoderInfoImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  return descriptionXML("EncoderInfoImpl::toXML", result, resultSize, stat, [this](std::ostream& os) {
    os << "<EncoderInfo>";
    writeXMLElement(os, "ID", mID);
    writeTypeElement(os, mType);
    writeXMLElement(os, "Name", mName);
    writeXMLElement(os, "Description", mDescription);
    writeXMLElement(os, "Extensions", mExtensions.toString());
    writeMeritAndIcons(os, mMerit, mIcons);

    os << "\n<InitialShapeAttributes>\n";
    writeAttributableXML(os, *mInitialShapeAttributes);
    writeAnnotationBlock(os, *mInitialShapeAttributes);
    os << "\n</InitialShapeAttributes>\n";

    os << "\n<DefaultOptions>\n";
    const BuilderPtr withStates = newBuilder(mDefaultOptions.get());
    for (const std::wstring& key : mDefaultOptionStates->getKeys()) {
      const std::wstring stateKey = key + L"_state";
      // An option that is itself named "<key>_state" keeps its value.
      (void)withStates->setString(stateKey.c_str(), optionStateText(mDefaultOptionStates->getState(key)));
    }
    writeAttributableXML(os, *mapOf(*withStates));
    writeAnnotationBlock(os, *mDefaultOptions);
    os << "\n</DefaultOptions>\n";
    os << "</EncoderInfo>";
  });
}

} // namespace vrd
