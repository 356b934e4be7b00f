//===- core/extensions/OptionStatesImpl.cpp - Per-option states -----------===//
#include "core/extensions/OptionStatesImpl.h"

#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/StatusException.h"

namespace vrdx {

// Key functions: the one vtable and type_info live in the core.
OptionStates::~OptionStates() = default;
EncodeOptionsValidator::~EncodeOptionsValidator() = default;

} // namespace vrdx

namespace vrd {

OptionStatesImpl::OptionStatesImpl(const std::vector<std::wstring>& keys) {
  for (const std::wstring& key : keys)
    mStates.emplace(key, vrdx::OptionStates::ENABLED);
}

// Reads the source through its virtual interface alone, so the copy shares nothing with it and
// later setState calls on either leave the other as it was.
OptionStatesImpl::OptionStatesImpl(const vrdx::OptionStates& other) {
  for (const std::wstring& key : other.getKeys())
    mStates.emplace(key, other.getState(key));
}

OptionStatesImpl::~OptionStatesImpl() = default;

// The keys come out in the map's sorted order, not in the order they were given: built from {"b",
// "a"}, the list is "a", "b".
vrdx::OptionStates::KeyList OptionStatesImpl::getKeys() const {
  KeyList keys;
  keys.reserve(mStates.size());
  for (const auto& entry : mStates)
    keys.emplace_back(entry.first);
  return keys;
}

int OptionStatesImpl::getState(const std::wstring& key) const {
  const auto found = mStates.find(key);
  if (found == mStates.end())
    throw vrdx::StatusException(STATUS_KEY_NOT_FOUND);
  return found->second;
}

// Changes existing entries only; an unknown key throws and is not added. The number is stored as
// given, so a state outside the named ones is returned unchanged by getState, while
// optionStateText shows it as "ENABLED".
void OptionStatesImpl::setState(const std::wstring& key, int state) {
  const auto found = mStates.find(key);
  if (found == mStates.end())
    throw vrdx::StatusException(STATUS_KEY_NOT_FOUND);
  found->second = state;
}

const wchar_t* optionStateText(int state) {
  switch (state) {
  case vrdx::OptionStates::DISABLED: return L"DISABLED";
  case vrdx::OptionStates::HIDDEN: return L"HIDDEN";
  default: return L"ENABLED";
  }
}

} // namespace vrd
