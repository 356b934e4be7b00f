//===- codecs/registration/FactoryTable.cpp - The codecs plug-in's factories ===//
#include "codecs/registration/FactoryTable.h"

#include <stdexcept>
#include <string>

namespace codecs {

static_assert(FACTORY_TABLE_SIZE == 27, "the codecs plug-in registers 27 rows");

static std::wstring textOrEmpty(const wchar_t* text) {
  return text == nullptr ? std::wstring() : std::wstring(text);
}

static std::vector<FactoryTableRow> buildRows() {
  std::vector<FactoryTableRow> rows;
  rows.reserve(FACTORY_TABLE_SIZE);
  int position = 1;
  for (const FactoryRowSpec& spec : detail::FACTORY_ROW_SPECS) {
    FactoryTableRow row{position++,
                        spec.kind,
                        spec.type,
                        textOrEmpty(spec.id),
                        textOrEmpty(spec.name),
                        textOrEmpty(spec.description),
                        {},
                        spec.embedded,
                        spec.icon == nullptr ? nullptr : *spec.icon};
    for (const wchar_t* extension : spec.extensions)
      if (extension != nullptr)
        row.extensions.emplace_back(extension);
    rows.push_back(std::move(row));
  }
  return rows;
}

const FactoryTableRow& factoryTableRow(int position) {
  static const std::vector<FactoryTableRow> rows = buildRows();
  if (position < 1 || position > FACTORY_TABLE_SIZE)
    throw std::out_of_range("factory table has no row " + std::to_string(position));
  return rows[static_cast<size_t>(position - 1)];
}

vrdx::FileExtensions FactoryTableRow::fileExtensions() const {
  if (extensions.size() == 1)
    return vrdx::FileExtensions(extensions.front());
  return vrdx::FileExtensions(extensions);
}

} // namespace codecs
