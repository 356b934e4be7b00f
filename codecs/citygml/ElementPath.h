//===- codecs/citygml/ElementPath.h - Where an element sits in a document --===//
//
// An element path is a chain of segments, each followed by one backslash:
// a qualified element name, optionally followed by an index text in square
// brackets ("bldg:building[3]\bldg:lod2multisurface[0]\"). The decoder names
// meshes by the normalised path of their geometry; the encoder rebuilds city
// objects from those names and decides the document's version from them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_ELEMENTPATH_H
#define VRD_CODECS_CITYGML_ELEMENTPATH_H

#include <string>
#include <string_view>

namespace gml {

/// Walks the segments of a path, which must outlive the iterator. Text after
/// the last backslash belongs to no segment; empty segments (a leading
/// backslash, two in a row) are skipped. A default-constructed iterator is
/// the end, and an iterator with no segment left equals it.
class ElementPathIterator {
public:
  ElementPathIterator() = default;
  explicit ElementPathIterator(std::wstring_view path);

  /// The text before the segment's first "[", else the whole segment.
  std::wstring_view name() const { return mName; }
  /// The text after the first "[" up to, not including, the segment's last
  /// character; empty without "[".
  std::wstring_view index() const { return mIndex; }
  bool atEnd() const { return mCurrent.empty(); }

  ElementPathIterator& operator++();
  bool operator==(const ElementPathIterator& other) const;
  bool operator!=(const ElementPathIterator& other) const { return !(*this == other); }

private:
  void takeNextSegment();

  std::wstring_view mName;
  std::wstring_view mIndex;
  std::wstring_view mCurrent; // from the current segment to the end of the path
  std::wstring_view mRest;    // after the current segment's backslash
};

/// \p path with every name in its written form and every segment with
/// brackets: level-of-detail geometry suffixes take the form of the GML type,
/// known names that of the element-name maps (3.0 first), GML geometry types
/// their canonical case, and a feature name followed by the same name in the
/// reader's form becomes the property's name.
std::wstring normalizeElementPath(std::wstring_view path);

/// Sets \p version to the CityGML major version that \p path implies, \p given
/// when nothing decides it, and answers whether a version is known. A given
/// version above 2 is kept at once; any name of the 3.0 map makes it 3.
bool detectVersionFromPath(std::wstring_view path, int& version, int given);

} // namespace gml

#endif // VRD_CODECS_CITYGML_ELEMENTPATH_H
