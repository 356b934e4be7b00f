//===- vrdx/OptionStates.h - Per-option states of an encoder --------------===//
#ifndef VRDX_OPTIONSTATES_H
#define VRDX_OPTIONSTATES_H

#include "vrd/Export.h"

#include <functional>
#include <string>
#include <vector>

namespace vrdx {

/// One state per encoder option key, which an encoder's validator sets to
/// switch options on, off or out of sight. The set of keys is fixed when the
/// object is made.
class VRD_API OptionStates {
public:
  /// The states an option can be in.
  enum State : int { ENABLED = 0, DISABLED = 1, HIDDEN = 2 };

  using KeyList = std::vector<std::reference_wrapper<const std::wstring>>;

  /// The keys, ascending by wide-character value. The references point into
  /// the object and stay valid while it lives.
  virtual KeyList getKeys() const = 0;
  /// The state of \p key. Throws vrdx::StatusException 23 for a key the
  /// object does not hold.
  virtual int getState(const std::wstring& key) const = 0;
  /// Sets the state of \p key. Throws vrdx::StatusException 23 and adds
  /// nothing for a key the object does not hold.
  virtual void setState(const std::wstring& key, int state) = 0;
  virtual ~OptionStates();

protected:
  OptionStates() = default;
  OptionStates(const OptionStates&) = default;
  OptionStates& operator=(const OptionStates&) = default;
};

} // namespace vrdx

#endif // VRDX_OPTIONSTATES_H
