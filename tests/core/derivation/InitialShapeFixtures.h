//===- tests/core/derivation/InitialShapeFixtures.h - Initial shapes for contexts ===//
//
// An attribute map whose keys, types and read statuses a test sets freely, a
// small initial shape over it, a footprint geometry, and a manager with the
// core's own decoders that serves compiled rule fixtures from memory.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_DERIVATION_INITIALSHAPEFIXTURES_H
#define VRD_TESTS_CORE_DERIVATION_INITIALSHAPEFIXTURES_H

#include "core/extensions/ExtensionManagerImpl.h"
#include "core/geometry/GeometryImpl.h"
#include "core/rules/SRBFixtures.h"
#include "core/entrypoints/BuiltinFactories.h"

#include "vrd/AttributeMap.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/InitialShape.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// Keys in insertion order with any type code, including codes no real map
/// has; array reads answer the entry's status.
class FakeAttributeMap final : public vrd::AttributeMap {
public:
  struct Entry {
    std::wstring key;
    PrimitiveType type = PT_UNDEFINED;
    bool b = false;
    int32_t i = 0;
    double f = 0.0;
    std::wstring s;
    std::unique_ptr<bool[]> bools;
    std::vector<double> floats;
    std::vector<std::wstring> strings;
    std::vector<const wchar_t*> stringPointers;
    size_t count = 0;
    vrd::Status arrayStatus = vrd::STATUS_OK;
  };

  FakeAttributeMap& setBool(const std::wstring& key, bool v) { return add(key, PT_BOOL).b = v, *this; }
  FakeAttributeMap& setInt(const std::wstring& key, int32_t v) { return add(key, PT_INT).i = v, *this; }
  FakeAttributeMap& setFloat(const std::wstring& key, double v) { return add(key, PT_FLOAT).f = v, *this; }
  FakeAttributeMap& setString(const std::wstring& key, const std::wstring& v) {
    return add(key, PT_STRING).s = v, *this;
  }
  FakeAttributeMap& setBoolArray(const std::wstring& key, const std::vector<bool>& v) {
    Entry& e = add(key, PT_BOOL_ARRAY);
    e.bools.reset(new bool[v.size() + 1]);
    for (size_t k = 0; k < v.size(); ++k)
      e.bools[k] = v[k];
    e.count = v.size();
    return *this;
  }
  FakeAttributeMap& setFloatArray(const std::wstring& key, const std::vector<double>& v) {
    Entry& e = add(key, PT_FLOAT_ARRAY);
    e.floats = v;
    e.count = v.size();
    return *this;
  }
  FakeAttributeMap& setStringArray(const std::wstring& key, const std::vector<std::wstring>& v) {
    Entry& e = add(key, PT_STRING_ARRAY);
    e.strings = v;
    for (const std::wstring& text : e.strings)
      e.stringPointers.push_back(text.c_str());
    e.count = v.size();
    return *this;
  }
  FakeAttributeMap& setType(const std::wstring& key, int32_t code) {
    add(key, static_cast<PrimitiveType>(code));
    return *this;
  }
  /// The status the next-added entry's array reads answer.
  FakeAttributeMap& failArrayReads(const std::wstring& key, vrd::Status status) {
    find(key.c_str())->arrayStatus = status;
    return *this;
  }

  const wchar_t* const* getKeys(size_t* count, vrd::Status* stat = nullptr) const override {
    setStatus(stat, vrd::STATUS_OK);
    *count = mKeys.size();
    return mKeys.empty() ? nullptr : mKeys.data();
  }
  bool hasKey(const wchar_t* key, vrd::Status* stat = nullptr) const override {
    setStatus(stat, vrd::STATUS_OK);
    return find(key) != nullptr;
  }
  PrimitiveType getType(const wchar_t* key, vrd::Status* stat = nullptr) const override {
    const Entry* e = find(key);
    setStatus(stat, e ? vrd::STATUS_OK : vrd::STATUS_KEY_NOT_FOUND);
    return e ? e->type : PT_UNDEFINED;
  }
  bool getBool(const wchar_t* key, vrd::Status* stat = nullptr) const override { return typed(key, PT_BOOL, stat)->b; }
  int32_t getInt(const wchar_t* key, vrd::Status* stat = nullptr) const override { return typed(key, PT_INT, stat)->i; }
  double getFloat(const wchar_t* key, vrd::Status* stat = nullptr) const override {
    return typed(key, PT_FLOAT, stat)->f;
  }
  const wchar_t* getString(const wchar_t* key, vrd::Status* stat = nullptr) const override {
    return typed(key, PT_STRING, stat)->s.c_str();
  }
  const bool* getBoolArray(const wchar_t* key, size_t* count = nullptr, vrd::Status* stat = nullptr) const override {
    const Entry* e = array(key, PT_BOOL_ARRAY, count, stat);
    return e->count ? e->bools.get() : nullptr;
  }
  const int32_t* getIntArray(const wchar_t* key, size_t* count = nullptr, vrd::Status* stat = nullptr) const override {
    array(key, PT_INT_ARRAY, count, stat);
    return nullptr;
  }
  const double* getFloatArray(const wchar_t* key, size_t* count = nullptr, vrd::Status* stat = nullptr) const override {
    const Entry* e = array(key, PT_FLOAT_ARRAY, count, stat);
    return e->count ? e->floats.data() : nullptr;
  }
  const wchar_t* const* getStringArray(const wchar_t* key, size_t* count = nullptr,
                                       vrd::Status* stat = nullptr) const override {
    const Entry* e = array(key, PT_STRING_ARRAY, count, stat);
    return e->count ? e->stringPointers.data() : nullptr;
  }
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override {
    if (result != nullptr && *resultSize > 0)
      *result = '\0';
    *resultSize = 1;
    setStatus(stat, vrd::STATUS_OK);
    return result;
  }

private:
  static void setStatus(vrd::Status* stat, vrd::Status value) {
    if (stat != nullptr)
      *stat = value;
  }
  Entry& add(const std::wstring& key, PrimitiveType type) {
    mEntries.push_back(std::make_unique<Entry>());
    mEntries.back()->key = key;
    mEntries.back()->type = type;
    mKeys.push_back(mEntries.back()->key.c_str());
    return *mEntries.back();
  }
  Entry* find(const wchar_t* key) const {
    for (const auto& e : mEntries)
      if (e->key == key)
        return e.get();
    return nullptr;
  }
  const Entry* typed(const wchar_t* key, PrimitiveType type, vrd::Status* stat) const {
    static const Entry kNone;
    const Entry* e = find(key);
    if (e == nullptr || e->type != type) {
      setStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
      return &kNone;
    }
    setStatus(stat, vrd::STATUS_OK);
    return e;
  }
  const Entry* array(const wchar_t* key, PrimitiveType type, size_t* count, vrd::Status* stat) const {
    const Entry* e = typed(key, type, stat);
    if (e->arrayStatus != vrd::STATUS_OK)
      setStatus(stat, e->arrayStatus);
    if (count != nullptr)
      *count = e->arrayStatus == vrd::STATUS_OK ? e->count : 0;
    return e;
  }

  std::vector<std::unique_ptr<Entry>> mEntries;
  std::vector<const wchar_t*> mKeys;
};

/// An initial shape whose parts a test sets directly.
class TestInitialShape final : public vrdx::InitialShape {
public:
  const wchar_t* getRuleFile() const override { return mRuleFile.c_str(); }
  const wchar_t* getStartRule() const override { return mStartRule.c_str(); }
  const wchar_t* getName() const override { return mName.c_str(); }
  int32_t getRandomSeed() const override { return mSeed; }
  const vrd::AttributeMap* getAttributeMap() const override { return &mAttributes; }
  const vrd::ResolveMap* getResolveMap() const override { return mResolveMap; }
  const wchar_t* getKey() const override { return mName.c_str(); }
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override {
    return mAttributes.toXML(result, resultSize, stat);
  }
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  const std::wstring& getGeometryWarnings() const override { return mGeometryWarnings; }
  const vrdx::ResolveMap* getExtResolveMap() const override { return mResolveMap; }

  std::wstring mRuleFile;
  std::wstring mStartRule;
  std::wstring mName = L"lot";
  int32_t mSeed = 1234;
  FakeAttributeMap mAttributes;
  const vrdx::ResolveMap* mResolveMap = nullptr;
  std::shared_ptr<vrdx::Geometry> mGeometry;
  std::wstring mGeometryWarnings;
};

/// A geometry of one face over \p corners (x, y, z each) in the given order.
inline std::shared_ptr<vrdx::Geometry> makeFootprint(const std::vector<double>& corners) {
  vrdx::MeshBuilder mesh;
  mesh.setName(L"footprint");
  mesh.addVertexCoords(corners);
  std::vector<uint32_t> face;
  for (uint32_t k = 0; k < corners.size() / 3; ++k)
    face.push_back(k);
  mesh.addFace(face, {}, 0, {}, {});
  return std::make_shared<vrdx::GeometryImpl>(vrdx::URI::create(),
                                              std::vector<std::shared_ptr<vrdx::Mesh>>{mesh.createShared()}, nullptr);
}

/// The manager of the core's own factories (the rule decoder and the memory
/// adaptor) as the current instance, and a resolve map that serves rule
/// fixtures from memory under "rules/<name>.srb".
class RuleFileWorld {
public:
  explicit RuleFileWorld(const std::vector<std::string>& fixtures) {
    vrdx::ExtensionManager::setInstance(&mManager);
    mManager.init(nullptr, 0);
    vrd::ResolveMapBuilder* builder = vrd::ResolveMapBuilder::create();
    for (const std::string& name : fixtures) {
      mBytes.push_back(testsrb::fixtureBytes(name));
      const std::string& bytes = mBytes.back();
      const auto uri =
          vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), L".srb");
      const std::wstring key = L"rules/" + std::wstring(name.begin(), name.end()) + L".srb";
      EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key.c_str(), uri->wstring().c_str(), false));
    }
    mMap = builder->createResolveMap();
    builder->destroy();
  }
  ~RuleFileWorld() {
    if (mMap != nullptr)
      mMap->destroy();
    vrdx::ExtensionManager::setInstance(nullptr);
  }
  RuleFileWorld(const RuleFileWorld&) = delete;
  RuleFileWorld& operator=(const RuleFileWorld&) = delete;

  const vrdx::ResolveMap* map() const { return dynamic_cast<const vrdx::ResolveMap*>(mMap); }

private:
  vrdx::ExtensionManagerImpl mManager{vrdx::registerBuiltinFactories};
  std::deque<std::string> mBytes;
  const vrd::ResolveMap* mMap = nullptr;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DERIVATION_INITIALSHAPEFIXTURES_H
