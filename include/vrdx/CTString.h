//===- vrdx/CTString.h - Text content -------------------------------------===//
#ifndef VRDX_CTSTRING_H
#define VRDX_CTSTRING_H

#include "vrd/Export.h"
#include "vrdx/Content.h"

#include <memory>
#include <string>

namespace vrdx {

/// Decoded text: one immutable wide string, shared by reference count. Made by
/// the text decoder; safe to read from any thread.
class VRD_API CTString : public Content {
public:
  ~CTString() override;
  /// The text; never null. It never changes, so the pointer may be kept
  /// after the content is gone.
  virtual std::shared_ptr<const std::wstring> getString() const = 0;

protected:
  CTString() = default;
  CTString(const CTString&) = default;
  CTString& operator=(const CTString&) = default;
};

} // namespace vrdx

#endif // VRDX_CTSTRING_H
