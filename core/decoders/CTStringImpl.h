//===- core/decoders/CTStringImpl.h - Text content ------------------------===//
#ifndef VRD_CORE_DECODERS_CTSTRINGIMPL_H
#define VRD_CORE_DECODERS_CTSTRINGIMPL_H

#include "vrdx/CTString.h"

#include <memory>
#include <string>

namespace vrdx {

/// Text content over one immutable shared string.
class CTStringImpl final : public CTString {
public:
  /// The empty text, shared by every default-constructed content.
  CTStringImpl();
  explicit CTStringImpl(std::wstring text);
  ~CTStringImpl() override;

  std::shared_ptr<const std::wstring> getString() const override;

private:
  std::shared_ptr<const std::wstring> mString;
};

} // namespace vrdx

#endif // VRD_CORE_DECODERS_CTSTRINGIMPL_H
