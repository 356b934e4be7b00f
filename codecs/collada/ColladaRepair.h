//===- codecs/collada/ColladaRepair.h - Two schema violations mended -------===//
//
// Common exporters write COLLADA that the loader would read with textures or
// triangles lost: effect `texture` elements that name an image instead of a
// sampler parameter, and "-1" in `triangles` index lists. The repairs work on
// the document text before it is loaded: each affected element is cut out,
// parsed alone with tinyxml2 (which expands no DTD), edited, printed back and
// put in its place; the text outside the edited extents stays as it was.
// Only the first `library_images`, the first `library_effects` and each
// `triangles` element are parsed, never the whole document.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COLLADA_COLLADAREPAIR_H
#define VRD_CODECS_COLLADA_COLLADAREPAIR_H

#include <cstddef>
#include <functional>
#include <string>

namespace collada {

/// Where an element lies in a document text: \p start at "<" + name, \p end
/// just after "</" + name + ">"; npos for a part that was not found.
struct ElementExtent {
  size_t start = std::string::npos;
  size_t end = std::string::npos;
  bool found() const { return start != std::string::npos && end != std::string::npos; }
};

/// Finds "<" + \p name from \p from (plain text search: a longer name with
/// the same beginning matches too), then "</" + \p name + ">" after it.
ElementExtent findElementExtent(const std::string& text, const std::string& name, size_t from);

/// Answers a new id text for each call.
using IdSource = std::function<std::string()>;

/// A random (version 4) UUID in its canonical lowercase form, from the
/// operating system's random source, opened for this call only. Throws the
/// random library's entropy error when that source fails.
std::string randomUuidText();

/// Gives every `texture` element of the first `library_effects` whose
/// `texture` attribute names an image of the first `library_images` its own
/// surface and sampler parameters (ids from \p ids with "-surface" and
/// "-sampler"), put first into the `profile_COMMON` around it, and names the
/// sampler instead; a `texture` before any `profile_COMMON` stays as it is.
/// Logs the count at warning level. Missing or unparsable elements leave the
/// text unchanged.
void repairTextureReferences(std::string& text, const IdSource& ids = randomUuidText);

/// Replaces every whole index "-1" of each `triangles` element's `p` lists by
/// "0"; an index list that holds a "-" is counted as a violation even when
/// it has no "-1" (such as "-12", which stays as it is). Each counted element
/// is printed compactly in place of its text. Logs the total at warning
/// level. A `triangles` element that does not parse ends the pass: earlier
/// repairs stay, later elements are not looked at. The text is built in one
/// pass, so a document of many repaired elements costs no more than one copy.
void repairNegativeTriangleIndices(std::string& text);

/// What in a document would crash OpenCOLLADA's loader, which dereferences
/// these unchecked (found by fuzzing): a `param` of an `accessor` without
/// `type` ("an accessor parameter has no type"), a `vertices` element without
/// a POSITION input ("a vertices element has no POSITION input"), a
/// primitive element with index lists but without a VERTEX input ("a
/// primitive has no VERTEX input"), a `mesh` whose primitives come without
/// a `vertices` element before them ("a mesh has no vertices before its
/// primitives"), and an array (float_array, int_array, ...)
/// whose count is missing or exceeds the document's length ("an array has no
/// count or one larger than the document"; the loader allocates from it).
/// A UTF-8 (or other 8-bit) text with a control character other than tab,
/// line feed and carriage return is refused first ("the document holds a
/// control character XML does not allow"); UTF-16 text is not scanned.
/// Plain text scans; an element without its
/// end tag runs to the end of the text. Null when none is found.
const char* findLoaderHazard(const std::string& text);

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADAREPAIR_H
