//===- vrdx/AsciiFileNamePreparator.h - File names in printable ASCII -----===//
#ifndef VRDX_ASCIIFILENAMEPREPARATOR_H
#define VRDX_ASCIIFILENAMEPREPARATOR_H

#include "vrd/Export.h"
#include "vrdx/DefaultNamePreparator.h"

#include <cstdint>
#include <string>

namespace vrdx {

/// The core's name preparator for formats whose file names must be ASCII: a
/// file name (kind 5) first has every character outside space to tilde
/// replaced by "_" (one per character), then the default rules apply. Other
/// kinds, and uniquifying, are as in DefaultNamePreparator.
class VRD_API AsciiFileNamePreparator : public DefaultNamePreparator {
public:
  explicit AsciiFileNamePreparator(const std::wstring& delimiter = L"_", const std::wstring& filenameDelimiter = L"_");
  AsciiFileNamePreparator(const AsciiFileNamePreparator& other);
  ~AsciiFileNamePreparator() override;

  void legalize(std::wstring& name, uint32_t entityKind) const override;
};

} // namespace vrdx

#endif // VRDX_ASCIIFILENAMEPREPARATOR_H
