//===- core/extensions/OptionStatesImpl.h - Per-option states -------------===//
#ifndef VRD_CORE_EXTENSIONS_OPTIONSTATESIMPL_H
#define VRD_CORE_EXTENSIONS_OPTIONSTATESIMPL_H

#include "vrdx/OptionStates.h"

#include <map>
#include <string>
#include <vector>

namespace vrd {

/// The option states of one description or one validation: an ordered map
/// from option key to state.
class OptionStatesImpl : public vrdx::OptionStates {
public:
  /// One entry per key (a key given twice gets one), every state ENABLED.
  explicit OptionStatesImpl(const std::vector<std::wstring>& keys = {});
  /// The keys and states of any implementation.
  explicit OptionStatesImpl(const vrdx::OptionStates& other);
  OptionStatesImpl(const OptionStatesImpl& other) = default;
  OptionStatesImpl& operator=(const OptionStatesImpl& other) = default;
  ~OptionStatesImpl() override;

  KeyList getKeys() const override;
  int getState(const std::wstring& key) const override;
  void setState(const std::wstring& key, int state) override;

private:
  std::map<std::wstring, int> mStates;
};

/// "ENABLED", "DISABLED" or "HIDDEN"; any other value is "ENABLED".
const wchar_t* optionStateText(int state);

} // namespace vrd

#endif // VRD_CORE_EXTENSIONS_OPTIONSTATESIMPL_H
