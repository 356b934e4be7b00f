//===- codecs/fbx/FBXNamePreparator.cpp - Names as FBX files carry them ---===//
#include "codecs/fbx/FBXNamePreparator.h"

namespace fbx {

namespace {

// Picks a fallback word for an empty name, and otherwise applies the base class's rules followed
// by the text mode replacements. A kind without a word, such as FILE_NAME, gets the base rules
// alone.
const wchar_t* kindWord(uint32_t entityKind) {
  switch (entityKind) {
  case MATERIAL_NAME: return L"material";
  case MESH_NAME: return L"mesh";
  case SHAPE_NAME: return L"shape";
  case NODE_NAME: return L"node";
  case TEXTURE_NAME: return L"texture";
  default: return nullptr;
  }
}

bool breaksTextName(wchar_t c) {
  return c == L'%' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'"' || c == L'\'';
}

} // namespace

void FBXNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  const wchar_t* word = kindWord(entityKind);
  if (name.empty() && word != nullptr) {
    name = word;
    return;
  }
  vrdx::DefaultNamePreparator::legalize(name, entityKind);
  // Runs after the base rules, so their result is covered too. Different names can become equal:
  // "a%b" and "a'b" both give "a_b".
  if (mTextMode && word != nullptr)
    for (wchar_t& c : name)
      if (breaksTextName(c))
        c = L'_';
}

} // namespace fbx
