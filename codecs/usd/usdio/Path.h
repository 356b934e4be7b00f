//===- codecs/usd/usdio/Path.h - Scene paths and identifiers --------------===//
//
// Absolute paths of the scene description: "/" (the root), prims
// "/A/B", variant selections "/A{set=variant}B", properties "/A.x:y" and
// targets "/A.rel[/B]". Every name is checked when a path is made; an
// invalid one throws std::invalid_argument, so no path holds text a reader
// would refuse. Relative paths are not part of this layer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_PATH_H
#define VRD_CODECS_USD_USDIO_PATH_H

#include <string>
#include <string_view>
#include <vector>

namespace usdio {

/// "_" or an ASCII letter, then "_", letters and digits.
bool isValidIdentifier(std::string_view name);
/// Identifiers joined by single ":" ("a:b:c"); no empty element.
bool isValidNamespacedIdentifier(std::string_view name);

class Path {
public:
  enum class ElementKind { Prim, VariantSelection, Property, Target };
  struct Element {
    ElementKind kind;
    std::string name;    ///< prim or property name, variant set, target text
    std::string variant; ///< the selected variant (may be empty)
    bool operator==(const Element& other) const {
      return kind == other.kind && name == other.name && variant == other.variant;
    }
  };

  /// The empty path.
  Path() = default;
  /// "/".
  static Path absoluteRoot();
  /// Parses an absolute path; throws std::invalid_argument on bad syntax or
  /// names.
  static Path parse(std::string_view text);

  bool isEmpty() const { return mText.empty(); }
  bool isAbsoluteRoot() const { return mText == "/"; }
  /// A prim path: not the root, no property, no variant selection last.
  bool isPrimPath() const;
  bool isPropertyPath() const;
  bool isTargetPath() const;
  bool isPrimVariantSelectionPath() const;

  /// Throw std::invalid_argument for an invalid name or when the element
  /// cannot follow this path.
  Path appendChild(std::string_view name) const;
  Path appendProperty(std::string_view name) const;
  Path appendVariantSelection(std::string_view variantSet, std::string_view variant) const;
  Path appendTarget(const Path& target) const;

  /// One element less; the root's and the empty path's parent is empty.
  Path getParentPath() const;
  /// The path without its property and target elements.
  Path getPrimPath() const;
  /// The last element's name (a property's full namespaced name).
  std::string getName() const;

  const std::vector<Element>& elements() const { return mElements; }
  const std::string& getText() const { return mText; }

  bool operator==(const Path& other) const { return mText == other.mText; }
  bool operator!=(const Path& other) const { return mText != other.mText; }
  /// By text: a total order, parents before their children.
  bool operator<(const Path& other) const { return mText < other.mText; }

private:
  Path(std::vector<Element> elements);
  void rebuildText();

  std::vector<Element> mElements;
  std::string mText;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_PATH_H
