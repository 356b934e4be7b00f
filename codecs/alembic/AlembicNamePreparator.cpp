//===- codecs/alembic/AlembicNamePreparator.cpp - Names of Alembic objects ===//
#include "codecs/alembic/AlembicNamePreparator.h"

#include "codecs/alembic/AttributeProperties.h"

#include <array>

namespace alembic {

namespace {

// Supplies legal names for the objects of an Alembic archive by putting default names and a
// character reduction around the inherited ASCII file-name step.
constexpr uint32_t kLastObjectKind = 4;
const std::array<const wchar_t*, kLastObjectKind + 1> kNamesOfEmpty = {L"material", L"mesh", L"shape", L"group",
                                                                       L"texture"};

} // namespace

AlembicNamePreparator::AlembicNamePreparator() : vrdx::AsciiFileNamePreparator(L"_", L"_") {}

AlembicNamePreparator::~AlembicNamePreparator() = default;

void AlembicNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  if (name.empty() && entityKind <= kLastObjectKind) {
    name = kNamesOfEmpty[entityKind];
    return;
  }
  vrdx::AsciiFileNamePreparator::legalize(name, entityKind);
  if (entityKind > kLastObjectKind)
    return;
  // The dot goes before the character reduction, which would turn it into an underscore: "wall."
  // ends as "wall", not "wall_".
  if (!name.empty() && name.back() == L'.')
    name.pop_back();
  legalizeAlembicName(name);
}

} // namespace alembic
