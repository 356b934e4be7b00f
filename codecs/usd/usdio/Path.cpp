//===- codecs/usd/usdio/Path.cpp - Scene paths and identifiers ------------===//
#include "codecs/usd/usdio/Path.h"

#include <stdexcept>

namespace usdio {

namespace {

// Builds absolute scene paths as a list of elements together with their text. The append functions
// check the name and what it follows, copy the elements, add one and let the private constructor
// rebuild the text. The parser goes through the same functions, so parsed and assembled paths obey
// the same rules. Comparison uses the text alone, so the text has to match the elements. The root
// and the empty path both have no elements and differ only in their text, "/" against "".
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void refuse(const std::string& what, std::string_view text) {
  throw std::invalid_argument(what + " '" + std::string(text) + "'");
}

} // namespace

bool isValidIdentifier(std::string_view name) {
  if (name.empty() || !(isLetter(name[0]) || name[0] == '_'))
    return false;
  for (char c : name)
    if (!(isLetter(c) || isDigit(c) || c == '_'))
      return false;
  return true;
}

// Checks each part between colons on its own, so "a::b", ":a" and "a:" all fail on an empty part.
bool isValidNamespacedIdentifier(std::string_view name) {
  size_t start = 0;
  while (true) {
    const size_t colon = name.find(':', start);
    if (!isValidIdentifier(name.substr(start, colon == std::string_view::npos ? colon : colon - start)))
      return false;
    if (colon == std::string_view::npos)
      return true;
    start = colon + 1;
  }
}

Path::Path(std::vector<Element> elements) : mElements(std::move(elements)) {
  rebuildText();
}

Path Path::absoluteRoot() {
  Path root;
  root.mText = "/";
  return root;
}

void Path::rebuildText() {
  mText = "/";
  // True when the next prim needs a slash before it. The root's slash is already written, and a
  // name follows a variant selection directly: "/A{s=v}B/C".
  bool afterPrim = false;
  for (const Element& e : mElements) {
    switch (e.kind) {
    case ElementKind::Prim:
      if (afterPrim)
        mText += '/';
      mText += e.name;
      afterPrim = true;
      break;
    case ElementKind::VariantSelection:
      mText += '{' + e.name + '=' + e.variant + '}';
      afterPrim = false;
      break;
    // The flag needs no reset here or for a target, since appendChild lets no prim follow either.
    case ElementKind::Property: mText += '.' + e.name; break;
    case ElementKind::Target: mText += '[' + e.name + ']'; break;
    }
  }
}

// The root and the empty path have no elements, so all four of these kind tests answer false for
// them.
bool Path::isPrimPath() const {
  return !mElements.empty() && mElements.back().kind == ElementKind::Prim;
}
bool Path::isPropertyPath() const {
  return !mElements.empty() && mElements.back().kind == ElementKind::Property;
}
bool Path::isTargetPath() const {
  return !mElements.empty() && mElements.back().kind == ElementKind::Target;
}
bool Path::isPrimVariantSelectionPath() const {
  return !mElements.empty() && mElements.back().kind == ElementKind::VariantSelection;
}

Path Path::appendChild(std::string_view name) const {
  if (!isValidIdentifier(name))
    refuse("invalid prim name", name);
  if (!(isAbsoluteRoot() || isPrimPath() || isPrimVariantSelectionPath()))
    refuse("a prim cannot follow", mText);
  std::vector<Element> elements = mElements;
  elements.push_back({ElementKind::Prim, std::string(name), {}});
  return Path(std::move(elements));
}

Path Path::appendProperty(std::string_view name) const {
  if (!isValidNamespacedIdentifier(name))
    refuse("invalid property name", name);
  // A property may follow a variant selection only when that names a variant: "/A{s=v}.x" is
  // accepted, "/A{s=}.x" is not.
  if (!isPrimPath() && !(isPrimVariantSelectionPath() && !mElements.back().variant.empty()))
    refuse("a property cannot follow", mText);
  std::vector<Element> elements = mElements;
  elements.push_back({ElementKind::Property, std::string(name), {}});
  return Path(std::move(elements));
}

Path Path::appendVariantSelection(std::string_view variantSet, std::string_view variant) const {
  if (!isValidIdentifier(variantSet))
    refuse("invalid variant set name", variantSet);
  if (!variant.empty() && !isValidIdentifier(variant))
    refuse("invalid variant name", variant);
  // Only a prim can carry a selection, so two in a row, as in "/A{a=x}{b=y}", are refused.
  if (!isPrimPath())
    refuse("a variant selection cannot follow", mText);
  std::vector<Element> elements = mElements;
  elements.push_back({ElementKind::VariantSelection, std::string(variantSet), std::string(variant)});
  return Path(std::move(elements));
}

Path Path::appendTarget(const Path& target) const {
  if (!isPropertyPath())
    refuse("a target cannot follow", mText);
  // Targets do not nest. The parser relies on this when it takes the first "]" as the end of a
  // target.
  if (target.isEmpty() || target.isTargetPath())
    refuse("invalid target path", target.getText());
  std::vector<Element> elements = mElements;
  elements.push_back({ElementKind::Target, target.getText(), {}});
  return Path(std::move(elements));
}

Path Path::getParentPath() const {
  // Has to come first: building a path from no elements would give the root, not the empty path.
  if (mElements.empty())
    return Path();
  if (mElements.size() == 1)
    return absoluteRoot();
  return Path(std::vector<Element>(mElements.begin(), mElements.end() - 1));
}

Path Path::getPrimPath() const {
  std::vector<Element> elements = mElements;
  // Trailing variant selections go as well: "/A{s=v}.x" gives "/A", while "/A{s=v}B.x" keeps its
  // selection and gives "/A{s=v}B".
  while (!elements.empty() && elements.back().kind != ElementKind::Prim)
    elements.pop_back();
  if (elements.empty())
    return isEmpty() ? Path() : absoluteRoot();
  return Path(std::move(elements));
}

std::string Path::getName() const {
  return mElements.empty() ? std::string() : mElements.back().name;
}

Path Path::parse(std::string_view text) {
  if (text.empty())
    return Path();
  if (text[0] != '/')
    refuse("not an absolute path", text);
  Path path = absoluteRoot();
  size_t i = 1;
  // Advances the shared position i past the accepted characters. The result may be empty, as after
  // the last slash of "/A/"; the append functions then refuse it as a name, so the loop below
  // either moves on or throws.
  auto readWhile = [&](auto accept) {
    const size_t start = i;
    while (i < text.size() && accept(text[i]))
      ++i;
    return text.substr(start, i - start);
  };
  auto identifierChar = [](char c) { return isLetter(c) || isDigit(c) || c == '_'; };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '.') {
      ++i;
      path = path.appendProperty(readWhile([&](char d) { return identifierChar(d) || d == ':'; }));
    } else if (c == '{') {
      ++i;
      const std::string_view set = readWhile(identifierChar);
      if (i >= text.size() || text[i] != '=')
        refuse("invalid variant selection in", text);
      ++i;
      const std::string_view variant = readWhile(identifierChar);
      if (i >= text.size() || text[i] != '}')
        refuse("invalid variant selection in", text);
      ++i;
      path = path.appendVariantSelection(set, variant);
    } else if (c == '[') {
      // A target has to end the text. What is between the brackets is parsed as an absolute path
      // of its own.
      const size_t close = text.find(']', i);
      if (close == std::string_view::npos || close + 1 != text.size())
        refuse("invalid target in", text);
      path = path.appendTarget(parse(text.substr(i + 1, close - i - 1)));
      i = close + 1;
    } else {
      if (c == '/') {
        // A slash may only separate two prims, which refuses "//A" and "/A{s=v}/B".
        if (!path.isPrimPath())
          refuse("misplaced '/' in", text);
        ++i;
      } else if (!(path.isAbsoluteRoot() || path.isPrimVariantSelectionPath())) {
        refuse("invalid path", text);
      }
      path = path.appendChild(readWhile(identifierChar));
    }
  }
  return path;
}

} // namespace usdio
