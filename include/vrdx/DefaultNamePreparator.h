//===- vrdx/DefaultNamePreparator.h - The core's name preparator ----------===//
#ifndef VRDX_DEFAULTNAMEPREPARATOR_H
#define VRDX_DEFAULTNAMEPREPARATOR_H

#include "vrd/Export.h"
#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <string>

namespace vrdx {

/// The core's name preparator. Only file names (kind 5) are legalized: the
/// characters below 32 and < > : " / \ | ? * # [ ] @ ! become "_", so does a
/// leading and then a trailing "." or blank, and a reserved device name
/// (con, nul, prn, com1-com9, lpt1-lpt9, lower case only) gets "_" appended.
/// A name asked for again gets the delimiter and the next free number
/// appended (wall, wall_1, wall_2); file names are made unique by their base,
/// before the last ".", with the file-name delimiter, so a.png and a.jpg
/// collide. An empty name becomes "unnamed".
class VRD_API DefaultNamePreparator : public NamePreparator {
public:
  /// Both delimiters are stored as given.
  explicit DefaultNamePreparator(const std::wstring& delimiter = L"_", const std::wstring& filenameDelimiter = L"_");
  DefaultNamePreparator(const DefaultNamePreparator& other);
  ~DefaultNamePreparator() override;

  /// A namespace that only this family of preparators accepts.
  NamespaceInfoPtr newNamespace() const override;
  void legalize(std::wstring& name, uint32_t entityKind) const override;
  /// Throws vrdx::StatusException 30 "Illegal namespace object." for an empty
  /// namespace or one not made by newNamespace, before the name changes.
  void uniquify(std::wstring& name, uint32_t entityKind, const NamespaceInfoPtr& nameSpace) const override;

  /// Stored as given.
  void setDelimiter(const std::wstring& delimiter);
  /// Stored with every character that is illegal in file names replaced by
  /// "_".
  void setFilenameDelimiter(const std::wstring& delimiter);

private:
  std::wstring mDelimiter;
  std::wstring mFilenameDelimiter;
};

} // namespace vrdx

#endif // VRDX_DEFAULTNAMEPREPARATOR_H
