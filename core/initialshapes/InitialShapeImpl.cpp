//===- core/initialshapes/InitialShapeImpl.cpp - The core's initial shape -===//
#include "core/initialshapes/InitialShapeImpl.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "core/xml/XMLWriter.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <atomic>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vrd {

namespace {

// Holds the data of one shape, filled by the builder, and gives it to readers together with a
// cache key and an XML form. Attributes come from one of two maps, a borrowed one or an owned one
// that the destructor destroys; each setter clears the other, so at most one is set. The key is
// made at the first getKey and then kept, so attributes have to be in place before that call. The
// mutex guards the key alone, the one member that const calls write.
const wchar_t* const kCacheKey = L"/cache/key";

// Process-wide and never reused, so that no two shapes share a key even when
// one lives at a destroyed one's address.
std::atomic<uint64_t> gKeySerial{0};

// A deep copy through the host builder, so the copy owns a map of its own.
const AttributeMap* copyAttributeMap(const AttributeMap* source) {
  if (source == nullptr)
    return nullptr;
  Status stat = STATUS_OK;
  std::unique_ptr<AttributeMapBuilder, vrdx::VRDUtils::ObjectDestroyer> builder(
      AttributeMapBuilder::createFromAttributeMap(source, &stat));
  if (!builder || stat != STATUS_OK)
    throw std::runtime_error("InitialShapeImpl: the attributes could not be copied");
  const AttributeMap* copy = builder->createAttributeMap(&stat);
  // A map returned along with an error status still belongs to this function and is destroyed
  // before the throw.
  if (copy == nullptr || stat != STATUS_OK) {
    if (copy != nullptr)
      copy->destroy();
    throw std::runtime_error("InitialShapeImpl: the attributes could not be copied");
  }
  return copy;
}

} // namespace

InitialShapeImpl::InitialShapeImpl(const InitialShapeImpl& other)
    : vrdx::InitialShape(other), mGeometryWarnings(other.mGeometryWarnings), mRuleFile(other.mRuleFile),
      mStartRule(other.mStartRule), mRandomSeed(other.mRandomSeed), mName(other.mName), mResolveMap(other.mResolveMap),
      mExtResolveMap(other.mExtResolveMap), mGivenAttributes(other.mGivenAttributes) {
  if (other.mGeometry) {
    try {
      vrdx::GeometryBuilder builder(*other.mGeometry);
      mGeometry = builder.createShared();
    } catch (const std::exception&) {
      // A resolved geometry that the builder cannot rebuild (one without
      // meshes, or one a plug-in made) is kept as it is: geometries never
      // change, so sharing it is safe, and a create must still use it.
      mGeometry = other.mGeometry;
    }
  }
  // The member is null until this returns: if the copy throws, the destructor does not run, and
  // there is no map left to destroy.
  mResolvedAttributes = copyAttributeMap(other.mResolvedAttributes);
  // Another thread may be inside getKey on the source. The copy has a mutex of its own, and an
  // empty key stays empty, so the copy makes its own later.
  std::lock_guard<std::mutex> lock(other.mKeyMutex);
  mKey = other.mKey;
}

InitialShapeImpl::~InitialShapeImpl() {
  if (mResolvedAttributes != nullptr)
    mResolvedAttributes->destroy();
}

void InitialShapeImpl::setResolveMap(const ResolveMap* resolveMap) {
  mResolveMap = resolveMap;
  mExtResolveMap = dynamic_cast<const vrdx::ResolveMap*>(resolveMap);
}

void InitialShapeImpl::setResolvedAttributes(const AttributeMap* attributes) {
  // The map passed in must not be the one already held, which is destroyed before the new pointer
  // is stored.
  if (mResolvedAttributes != nullptr)
    mResolvedAttributes->destroy();
  mResolvedAttributes = attributes;
  mGivenAttributes = nullptr;
}

void InitialShapeImpl::setGivenAttributes(const AttributeMap* attributes) {
  if (mResolvedAttributes != nullptr)
    mResolvedAttributes->destroy();
  mResolvedAttributes = nullptr;
  mGivenAttributes = attributes;
}

const AttributeMap* InitialShapeImpl::getAttributeMap() const {
  return mResolvedAttributes != nullptr ? mResolvedAttributes : mGivenAttributes;
}

const wchar_t* InitialShapeImpl::getKey() const {
  std::lock_guard<std::mutex> lock(mKeyMutex);
  // Once set, mKey is not changed again, so the returned pointer stays valid after the lock is
  // gone, for as long as the shape lives.
  if (mKey.empty()) {
    const AttributeMap* attributes = getAttributeMap();
    Status stat = STATUS_OK;
    if (attributes != nullptr && attributes->getType(kCacheKey, &stat) == Attributable::PT_STRING) {
      const wchar_t* value = attributes->getString(kCacheKey, &stat);
      if (stat == STATUS_OK && value != nullptr)
        mKey = value;
    }
    // Also reached when the attribute is an empty string. The serial is raised before use: the
    // first such key ends in #1, the next in #2, so they differ even if both URIs are equal.
    if (mKey.empty()) {
      const vrdx::URIUtils::URIPtr uri =
          vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(this), sizeof(*this), L".is");
      mKey = uri->wstring() + L"#" + std::to_wstring(++gKeySerial);
    }
  }
  return mKey.c_str();
}

char* InitialShapeImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  try {
    std::ostringstream xml;
    xml.imbue(std::locale::classic());
    xml << "<ishape>";
    writeXMLAttributeString(xml, L"ruleFile", mRuleFile.c_str());
    writeXMLAttributeString(xml, L"startRule", mStartRule.c_str());
    writeXMLAttributeInt(xml, L"randomSeed", mRandomSeed);
    if (const AttributeMap* attributes = getAttributeMap()) {
      std::vector<char> buffer(8192);
      size_t size = buffer.size();
      Status mapStat = STATUS_OK;
      attributes->toXML(buffer.data(), &size, &mapStat);
      // A map text that needs 10000 bytes does not fit into 8192: the first call leaves the needed
      // size in size, the buffer grows to it, and the second call writes the whole text.
      if (size > buffer.size()) {
        buffer.resize(size);
        attributes->toXML(buffer.data(), &size, &mapStat);
      }
      xml << "\n" << buffer.data();
    }
    xml << "</ishape>";
    return copyToStringBuffer(xml.str(), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException("InitialShapeImpl::toXML", stat);
    return result;
  }
}

} // namespace vrd
