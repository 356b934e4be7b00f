//===- core/naming/DefaultNamePreparator.cpp - The core's name preparator ===//
#include "vrdx/DefaultNamePreparator.h"

#include "core/naming/FileNameRules.h"
#include "core/naming/NameTable.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <charconv>

namespace vrdx {

namespace {

/// The core's namespace: every name handed out, with the next number to try
/// when the same name is asked for again.
class DefaultNamespaceInfo final : public NamePreparator::NamespaceInfo {
public:
  void clear() override { mNames.clear(); }
  int32_t getKind() const override { return 0; }

  /// Makes \p name unique with \p delimiter and records it.
  void uniquify(std::wstring& name, const std::wstring& delimiter);

private:
  NameTable mNames;
};

void appendDecimal(std::wstring& text, uint32_t number) {
  char digits[10];
  char* end = std::to_chars(digits, digits + sizeof(digits), number).ptr;
  text.append(digits, end); // digits widen one to one
}

void DefaultNamespaceInfo::uniquify(std::wstring& name, const std::wstring& delimiter) {
  if (name.empty())
    name = L"unnamed";
  const auto found = mNames.insert(name);
  if (found.second)
    return;
  std::wstring candidate = name;
  candidate += delimiter;
  const size_t stem = candidate.size();
  // The counter starts where the last repeat stopped: asking for one name n
  // times costs n look-ups in all, not n²/2.
  uint32_t number = mNames.counter(found.first);
  for (;; ++number) {
    candidate.resize(stem);
    appendDecimal(candidate, number);
    if (mNames.insert(candidate).second)
      break;
  }
  mNames.counter(found.first) = number + 1;
  name = std::move(candidate);
}

} // namespace

DefaultNamePreparator::DefaultNamePreparator(const std::wstring& delimiter, const std::wstring& filenameDelimiter)
    : mDelimiter(delimiter), mFilenameDelimiter(filenameDelimiter) {}

DefaultNamePreparator::DefaultNamePreparator(const DefaultNamePreparator& other) = default;

DefaultNamePreparator::~DefaultNamePreparator() = default;

NamePreparator::NamespaceInfoPtr DefaultNamePreparator::newNamespace() const {
  return std::make_shared<DefaultNamespaceInfo>();
}

void DefaultNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  if (entityKind != kFileNameKind)
    return;
  replaceIllegalFileNameCharacters(name);
  if (name.empty())
    return;
  // The end rule runs after the start rule, so a lone "." becomes "_" once.
  if (name.front() == L'.' || name.front() == L' ')
    name.front() = L'_';
  if (name.back() == L'.' || name.back() == L' ')
    name.back() = L'_';
  if (isReservedDeviceName(name))
    name += L'_';
}

void DefaultNamePreparator::uniquify(std::wstring& name, uint32_t entityKind, const NamespaceInfoPtr& nameSpace) const {
  auto* names = dynamic_cast<DefaultNamespaceInfo*>(nameSpace.get());
  if (names == nullptr)
    throw StatusException(vrd::STATUS_ILLEGAL_VALUE, "Illegal namespace object.");
  if (entityKind != kFileNameKind) {
    names->uniquify(name, mDelimiter);
    return;
  }
  // File names are recorded by their base: the extension is put back after.
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) {
    names->uniquify(name, mFilenameDelimiter);
    return;
  }
  const std::wstring extension = name.substr(dot);
  name.resize(dot);
  names->uniquify(name, mFilenameDelimiter);
  name += extension;
}

void DefaultNamePreparator::setDelimiter(const std::wstring& delimiter) {
  mDelimiter = delimiter;
}

void DefaultNamePreparator::setFilenameDelimiter(const std::wstring& delimiter) {
  mFilenameDelimiter = delimiter;
  replaceIllegalFileNameCharacters(mFilenameDelimiter);
}

} // namespace vrdx
