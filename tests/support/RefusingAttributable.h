//===- support/RefusingAttributable.h - Attributes that must not be read --===//
#ifndef VRD_TESTS_SUPPORT_REFUSINGATTRIBUTABLE_H
#define VRD_TESTS_SUPPORT_REFUSINGATTRIBUTABLE_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

/// \p Base (an interface derived from vrdx::Attributable) with every generic
/// attribute getter throwing std::logic_error: for stand-ins that a test
/// hands to code which must not read their attributes.
template <typename Base> class RefusingAttributable : public Base {
public:
  const std::vector<std::wstring>& getKeys() const override { return refuse<const std::vector<std::wstring>&>(); }
  bool hasKey(const std::wstring&) const override { return refuse<bool>(); }
  uint8_t getType(const std::wstring&) const override { return refuse<uint8_t>(); }
  uint8_t getBool(const std::wstring&) const override { return refuse<uint8_t>(); }
  int32_t getInt(const std::wstring&) const override { return refuse<int32_t>(); }
  double getFloat(const std::wstring&) const override { return refuse<double>(); }
  const std::wstring& getString(const std::wstring&) const override { return refuse<const std::wstring&>(); }
  const std::vector<uint8_t>& getBoolArray(const std::wstring&) const override {
    return refuse<const std::vector<uint8_t>&>();
  }
  const std::vector<int32_t>& getIntArray(const std::wstring&) const override {
    return refuse<const std::vector<int32_t>&>();
  }
  const std::vector<double>& getFloatArray(const std::wstring&) const override {
    return refuse<const std::vector<double>&>();
  }
  const std::vector<std::wstring>& getStringArray(const std::wstring&) const override {
    return refuse<const std::vector<std::wstring>&>();
  }
  void* getBlindData(const std::wstring&) const override { return refuse<void*>(); }

protected:
  template <typename T> [[noreturn]] static T refuse() { throw std::logic_error("not to be read by this test"); }
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_REFUSINGATTRIBUTABLE_H
