//===- util/materials/Shader.cpp - Interned shader definitions ------------===//
#include "util/Shader.h"

#include "util/HashCombine.h"
#include "util/StringConversion.h"
#include "util/UTF16CodeUnits.h"
#include "util/materials/InternFactoryImpl.h"
#include "util/materials/MaterialHashing.h"

#include <mutex>
#include <stdexcept>

namespace util {

// Builds and edits shader definitions that are interned by content. A Shader works through a
// handle: addKey and setName copy the container, change the copy, refresh its hash and intern the
// result, so the old definition is not written to. Containers can share their key map and type
// list through pointers to const data, and an edit replaces these instead of changing them in
// place. A key's id is its index in the type list. Equality and order look at the stored hash
// first, so updateHash has to follow each change.
uint64_t hashWideString(const std::wstring& text) {
  uint64_t h = 0;
  for (const char16_t unit : toUTF16CodeUnits(text))
    h = hashCombine(h, static_cast<uint64_t>(unit));
  return h;
}

namespace detail {

template class InternFactory<ShaderContainer>;

// One shared empty map and list for every fresh definition, held until exit.
static const std::shared_ptr<const ShaderContainer::KeyIdMap>& getEmptyKeyIdMap() {
  // Heap-allocated and not deleted, so containers can still be constructed while statics are being
  // destroyed.
  static const auto* empty =
      new std::shared_ptr<const ShaderContainer::KeyIdMap>(std::make_shared<const ShaderContainer::KeyIdMap>());
  return *empty;
}

static const std::shared_ptr<const ShaderContainer::KeyTypeList>& getEmptyKeyTypeList() {
  static const auto* empty =
      new std::shared_ptr<const ShaderContainer::KeyTypeList>(std::make_shared<const ShaderContainer::KeyTypeList>());
  return *empty;
}

ShaderContainer::ShaderContainer(const std::wstring& name)
    : mName(name), mKeyIds(getEmptyKeyIdMap()), mKeyTypes(getEmptyKeyTypeList()) {
  updateHash();
}

ShaderContainer::~ShaderContainer() = default;

// Ids follow the order of addition: with ids 0 and 1 taken, the new key gets 2 and the type list
// grows to 3. An existing name with the same type and count returns its old id.
uint64_t ShaderContainer::addKey(const std::wstring& name, ShaderKeyType type, uint64_t count) {
  if (count == 0)
    throw std::invalid_argument("support for dynamic arrays as shader key type is not yet implemented!");
  // A key that is already there changes nothing: answer it without copying.
  const auto found = mKeyIds->find(name);
  if (found != mKeyIds->end()) {
    const auto& stored = (*mKeyTypes)[found->second];
    if (stored.first != type || stored.second != count)
      throw std::runtime_error("tried to add an existing key with non-matching type/size");
    return found->second;
  }
  // Other containers may share the current map and list, as fresh ones do, so both are copied, and
  // the members are replaced once the copies are complete.
  auto keyIds = std::make_shared<KeyIdMap>(*mKeyIds);
  auto keyTypes = std::make_shared<KeyTypeList>(*mKeyTypes);
  const uint64_t id = mKeyCount;
  keyIds->emplace(name, id);
  keyTypes->resize(id + 1);
  (*keyTypes)[id] = {type, count};
  ++mKeyCount;
  mKeyIds = std::move(keyIds);
  mKeyTypes = std::move(keyTypes);
  updateHash();
  return id;
}

// Name, key map, type list and key count all enter the hash, matching the members operator==
// compares. Map and list get their own running hash before joining h.
void ShaderContainer::updateHash() {
  uint64_t h = hashCombine(0, hashWideString(mName));
  uint64_t m = 0;
  for (const auto& [name, id] : *mKeyIds)
    m = hashCombine(m, hashCombine(hashCombine(0, hashWideString(name)), id));
  h = hashCombine(h, m);
  uint64_t t = 0;
  for (const auto& [type, count] : *mKeyTypes)
    t = hashCombine(t, hashCombine(hashCombine(0, static_cast<uint64_t>(static_cast<int64_t>(type))), count));
  h = hashCombine(h, t);
  mHash = hashCombine(h, mKeyCount);
}

bool ShaderContainer::operator==(const ShaderContainer& other) const {
  if (this == &other)
    return true;
  return mHash == other.mHash && mName == other.mName && (mKeyIds == other.mKeyIds || *mKeyIds == *other.mKeyIds) &&
         (mKeyTypes == other.mKeyTypes || *mKeyTypes == *other.mKeyTypes) && mKeyCount == other.mKeyCount;
}

// Orders by hash first, so the result is not alphabetical; the remaining members break ties
// between equal hashes.
bool ShaderContainer::less(const ShaderContainer& a, const ShaderContainer& b) {
  if (&a == &b)
    return false;
  if (a.mHash != b.mHash)
    return a.mHash < b.mHash;
  if (a.mName != b.mName)
    return a.mName < b.mName;
  // Maps: entry by entry in name order, name first, then id; a prefix is less.
  if (*a.mKeyIds != *b.mKeyIds)
    return *a.mKeyIds < *b.mKeyIds;
  const auto typeLess = [](const std::pair<ShaderKeyType, uint64_t>& x, const std::pair<ShaderKeyType, uint64_t>& y) {
    if (x.first != y.first)
      return static_cast<int32_t>(x.first) < static_cast<int32_t>(y.first);
    return x.second < y.second;
  };
  const auto& ta = *a.mKeyTypes;
  const auto& tb = *b.mKeyTypes;
  if (ta != tb)
    return std::lexicographical_compare(ta.begin(), ta.end(), tb.begin(), tb.end(), typeLess);
  return a.mKeyCount < b.mKeyCount;
}

} // namespace detail

Shader::Shader(const std::wstring& name) : mHandle(detail::ShaderContainer(name)) {}

Shader::~Shader() = default;

// If the container's addKey throws, mHandle has not been assigned yet and the shader keeps its
// definition.
uint64_t Shader::addKey(const std::wstring& name, ShaderKeyType type, uint64_t count) {
  detail::ShaderContainer changed(mHandle.get());
  const uint64_t id = changed.addKey(name, type, count);
  mHandle = detail::InternHandle<detail::ShaderContainer>(changed);
  return id;
}

uint64_t Shader::getKeyIndex(const std::wstring& name) const {
  const auto& keyIds = *mHandle->mKeyIds;
  const auto found = keyIds.find(name);
  if (found == keyIds.end())
    throw std::invalid_argument("unknown shader key: " + toOSNarrowFromUTF16(name));
  return found->second;
}

void Shader::setName(const std::wstring& name) {
  if (name == mHandle->mName)
    return;
  detail::ShaderContainer changed(mHandle.get());
  changed.mName = name;
  // The direct write to mName leaves mHash describing the old name until this runs.
  changed.updateHash();
  mHandle = detail::InternHandle<detail::ShaderContainer>(changed);
}

// Names come in the map's name order, not by id: adding b and then a gives a, b, whose ids are 1
// and 0.
std::vector<std::wstring> Shader::getKeyNames() const {
  std::vector<std::wstring> names;
  names.reserve(mHandle->mKeyIds->size());
  for (const auto& entry : *mHandle->mKeyIds)
    names.push_back(entry.first);
  return names;
}

bool Shader::hasKey(const std::wstring& name) const {
  return mHandle->mKeyIds->count(name) != 0;
}

// The object lives to process exit: references handed out before start-up
// (plug-ins loaded earlier may hold them) must stay valid.
static Shader& defaultShaderObject() {
  static Shader* shader = new Shader(L"EmptyShader");
  return *shader;
}

const Shader& Shader::getDefaultShader() {
  return defaultShaderObject();
}

void installDefaultShaderDefinition(const Shader& shader) {
  // Assigns into the existing object, so references already returned by getDefaultShader see the
  // new definition.
  defaultShaderObject() = shader;
}

} // namespace util
