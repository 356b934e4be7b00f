//===- tests/core/resolvemap/ResolveMapFixtures.h - Maps made in tests ----===//
#ifndef VRD_TESTS_CORE_RESOLVEMAP_RESOLVEMAPFIXTURES_H
#define VRD_TESTS_CORE_RESOLVEMAP_RESOLVEMAPFIXTURES_H

#include "core/resolvemap/ResolveMapImpl.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ResolveMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrdtest {

// Makes resolve maps for the tests and reads them back as standard strings and vectors. makeMap
// feeds key and value pairs through the builder and returns an owning ObjectPtr, which releases
// its object through destroy() rather than delete. The helpers check statuses with EXPECT, so a
// failed check is recorded and the helper carries on. ForeignResolveMap derives from
// vrdx::ResolveMap but not from ResolveMapImpl, and gives fixed answers.
struct DestroyObject {
  void operator()(const vrd::Object* object) const { object->destroy(); }
};
// unique_ptr skips its deleter for a null pointer, so an empty ObjectPtr makes no destroy() call.
template <typename T> using ObjectPtr = std::unique_ptr<T, DestroyObject>;

using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

/// A map made through the public builder from \p entries over \p downstream.
inline ObjectPtr<const vrdx::ResolveMapImpl> makeMap(const Entries& entries,
                                                     const vrd::ResolveMap* downstream = nullptr) {
  ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  for (const auto& entry : entries)
    EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(entry.first.c_str(), entry.second.c_str(), true));
  // Runs for a null downstream too, and STATUS_OK is expected then as well.
  EXPECT_EQ(vrd::STATUS_OK, builder->setDownstreamResolveMap(downstream));
  // Starts as a failure value, so the check below passes only if the call really writes STATUS_OK.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::ResolveMap* map = builder->createResolveMap(&status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  // A map of another dynamic type would come back as an empty pointer.
  return ObjectPtr<const vrdx::ResolveMapImpl>(dynamic_cast<const vrdx::ResolveMapImpl*>(map));
}

/// The keys of \p map as texts, in list order.
inline std::vector<std::wstring> keysOf(const vrd::ResolveMap& map) {
  size_t count = 0;
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const wchar_t* const* keys = map.getKeys(&count, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  // An empty map answers null with count 0, which makes an empty range here. The texts are copied,
  // so the result may outlive the map.
  return std::vector<std::wstring>(keys, keys + count);
}

// Takes its argument by value, so the caller's list keeps its order.
inline std::vector<std::wstring> sorted(std::vector<std::wstring> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

/// The XML description of \p object, read with a large enough buffer.
inline std::string xmlOf(const vrd::Object& object, vrd::Status* status = nullptr) {
  // The 65536 chars start as zeros, so the text reads as empty if toXML writes nothing.
  std::vector<char> buffer(1 << 16);
  size_t size = buffer.size();
  object.toXML(buffer.data(), &size, status);
  return std::string(buffer.data());
}

/// A resolve map of another implementation: one key, nothing else.
class ForeignResolveMap : public vrdx::ResolveMap {
public:
  // Reports size 1, room for a terminator alone, but leaves the buffer as it was; xmlOf's zeroed
  // buffer therefore gives an empty string.
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override {
    *resultSize = 1;
    if (stat != nullptr)
      *stat = vrd::STATUS_OK;
    return result;
  }
  // The member's own address serves as a one-element array, valid only while this object lives.
  const wchar_t* const* getKeys(size_t* count, vrd::Status* stat = nullptr) const override {
    *count = 1;
    setOk(stat);
    return &mKey;
  }
  bool hasKey(const wchar_t* key, vrd::Status* stat = nullptr) const override {
    setOk(stat);
    // Comparing through a wstring matches characters, not pointer values.
    return std::wstring(key) == mKey;
  }
  // Answers PT_STRING for any key, even one that hasKey denies.
  PrimitiveType getType(const wchar_t*, vrd::Status* stat = nullptr) const override {
    setOk(stat);
    return PT_STRING;
  }
  // Leaves the status untouched, so the caller's earlier value stays.
  bool getBool(const wchar_t*, vrd::Status* = nullptr) const override { return false; }
  int32_t getInt(const wchar_t*, vrd::Status* = nullptr) const override { return 0; }
  double getFloat(const wchar_t*, vrd::Status* = nullptr) const override { return 0.0; }
  const wchar_t* getString(const wchar_t*, vrd::Status* stat = nullptr) const override {
    setOk(stat);
    return L"file:/foreign.obj";
  }
  const bool* getBoolArray(const wchar_t*, size_t* = nullptr, vrd::Status* = nullptr) const override { return nullptr; }
  const int32_t* getIntArray(const wchar_t*, size_t* = nullptr, vrd::Status* = nullptr) const override {
    return nullptr;
  }
  const double* getFloatArray(const wchar_t*, size_t* = nullptr, vrd::Status* = nullptr) const override {
    return nullptr;
  }
  const wchar_t* const* getStringArray(const wchar_t*, size_t* = nullptr, vrd::Status* = nullptr) const override {
    return nullptr;
  }
  wchar_t* searchKey(const wchar_t*, const wchar_t*, wchar_t* result, size_t*, vrd::Status* = nullptr) const override {
    return result;
  }
  const wchar_t* findSRBKey(vrd::Status* = nullptr) const override { return nullptr; }
  const wchar_t** findSRBKeys(const wchar_t** result, size_t*, vrd::Status* = nullptr) const override { return result; }
  // Gives no URI even for the key that getKeys lists.
  std::shared_ptr<vrdx::URI> resolveKey(const std::wstring&) const override { return nullptr; }
  std::vector<std::wstring> getKeysForURI(const std::shared_ptr<vrdx::URI>&) const override { return {}; }
  std::wstring searchKey(const std::wstring&, const std::wstring&) const override { return L""; }

  ~ForeignResolveMap() override = default;

private:
  static void setOk(vrd::Status* stat) {
    if (stat != nullptr)
      *stat = vrd::STATUS_OK;
  }
  const wchar_t* mKey = L"foreign.obj";
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_RESOLVEMAP_RESOLVEMAPFIXTURES_H
