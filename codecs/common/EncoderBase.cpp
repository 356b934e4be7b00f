//===- codecs/common/EncoderBase.cpp - Base of the plug-ins' geometry encoders =//
#include "codecs/common/EncoderBase.h"

#include "codecs/common/EncoderUtils.h"

#include "vrd/AttributeMap.h"
#include "vrd/EncoderInfo.h"
#include "vrd/InitialShape.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/StatusException.h"

#include <set>

namespace common {

namespace {

// Sorts the initial-shape attributes an encoder declares into mandatory and optional ones and
// checks shapes against them. The constructor looks up the encoder's description by id and fills
// both lists once; validate() later runs the same check over each list and lets only the mandatory
// result decide. Without a description both lists stay empty, and validate() then asks only for a
// shape with an attribute map.
const std::wstring& mandatoryAnnotation() {
  static const std::wstring name(L"@Mandatory");
  return name;
}

// The description of a registered encoder; none for an id the manager does not
// know (an encoder made outside the manager), which then declares nothing.
const vrd::EncoderInfo* describe(const std::wstring& id) {
  try {
    return vrdx::ExtensionManager::instance().createEncoderInfo(id);
  } catch (const vrdx::StatusException& e) {
    // Only the unknown id becomes null; any other status travels on and makes the constructor
    // throw.
    if (e.getStatus() != vrd::STATUS_ENCODER_NOT_FOUND)
      throw;
    return nullptr;
  }
}

} // namespace

EncoderBaseCore::EncoderBaseCore(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : vrdx::GeometryEncoder(id, options, callbacks), mEncoderInfo(describe(id)) {
  // Reads mEncoderInfo, so it can run only after the initializer list has set it.
  collectInitialShapeAttributes();
}

EncoderBaseCore::~EncoderBaseCore() = default;

void EncoderBaseCore::collectInitialShapeAttributes() {
  if (!mEncoderInfo)
    return;
  size_t count = 0;
  const wchar_t* const* keys = mEncoderInfo->getInitialShapeAttributeKeys(&count);
  if (keys == nullptr)
    return;
  for (size_t i = 0; i < count; ++i) {
    if (keys[i] == nullptr)
      continue;
    const std::wstring key(keys[i]);
    const vrd::Attributable::PrimitiveType type = mEncoderInfo->getOptionType(keys[i]);
    // The key alone decides the list: one annotation of the mandatory name is enough, and a key
    // without it is optional.
    if (findAnnotation(mEncoderInfo, key, mandatoryAnnotation()) != nullptr)
      mMandatory.emplace_back(key, type);
    else
      mOptional.emplace_back(key, type);
  }
}

bool EncoderBaseCore::validate(vrdx::GenerateContext& context, size_t initialShapeIndex) const {
  if (initialShapeIndex >= context.getInitialShapeCount())
    return false;
  const vrdx::InitialShape* shape = context.getInitialShape(initialShapeIndex);
  const vrd::AttributeMap* attributes = shape != nullptr ? shape->getAttributeMap() : nullptr;
  if (attributes == nullptr)
    return false;
  // Both lists are checked even when the mandatory one fails, so a single call can log the error
  // as well as the warning.
  const bool mandatoryPresent = checkInitialShapeAttributes(*attributes, mMandatory, true);
  (void)checkInitialShapeAttributes(*attributes, mOptional, false);
  return mandatoryPresent;
}

bool EncoderBaseCore::checkInitialShapeAttributes(const vrd::AttributeMap& attributes, const AttributeEntries& entries,
                                                  bool mandatory) const {
  if (entries.empty())
    return true;
  const vrd::LogLevel level = mandatory ? vrd::LOG_ERROR : vrd::LOG_WARNING;
  size_t keyCount = 0;
  const wchar_t* const* keys = attributes.getKeys(&keyCount);
  if (keys == nullptr)
    keyCount = 0;
  // Fewer keys than entries ends the check before any key is compared: 3 declared against 2
  // present logs the two counts and names no attribute. Undeclared keys count too, so passing this
  // test does not yet prove that the declared ones are there.
  if (keyCount < entries.size()) {
    vrdx::LogFormatter(level, mandatory ? "%s: initial shape attributes: mandatory attribute count mismatch "
                                          "(mandatory %d > available %d)!"
                                        : "%s: initial shape attributes: optional attribute count mismatch "
                                          "(mandatory %d > available %d)!") %
        getID() % static_cast<uint64_t>(entries.size()) % static_cast<uint64_t>(keyCount);
    return false;
  }
  // getKeys hands out pointers; copying them into strings makes the lookup compare text instead of
  // addresses.
  std::set<std::wstring> present;
  for (size_t i = 0; i < keyCount; ++i)
    if (keys[i] != nullptr)
      present.insert(keys[i]);
  for (const auto& [key, type] : entries) {
    if (present.count(key) == 0) {
      vrdx::LogFormatter(level, mandatory ? "%s: mandatory initial shape attribute '%s' is missing."
                                          : "%s: optional initial shape attribute '%s' is missing.") %
          getID() % key;
      return false;
    }
    // The type is asked for only after the key was found, so a missing attribute is reported as
    // missing and not as mistyped.
    if (attributes.getType(key.c_str()) != type) {
      vrdx::LogFormatter(level, mandatory ? "%s: type mismatch for mandatory initial shape attribute '%s'"
                                          : "%s: type mismatch for optional initial shape attribute '%s'") %
          getID() % key;
      return false;
    }
  }
  return true;
}

} // namespace common
