//===- core/shapeviews/DebugDumps.cpp - Debug text of content and trees ---===//
//
// The dumps of vrdx::DebugUtils that read extension objects and shape views
// or make geometry; the box and report-set forms sit with the log formatter
// (core/logging/DebugUtils.cpp), which writes them too.
//
//===----------------------------------------------------------------------===//
#include "vrdx/DebugUtils.h"

#include "core/shapeviews/DebugDumps.h"

#include "core/geometry/GeometryImpl.h"

#include "util/StringConversion.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/PrimitiveMeshes.h"
#include "vrdx/Attributable.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/Reports.h"
#include "vrdx/Shader.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/TrimPlane.h"
#include "vrdx/URI.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vrdx {

namespace {

// The % operators at the call fill the placeholders in order: key and then type here, path and
// then the strerror text in the file messages, and the path alone for a refused name.
constexpr const char* kIgnoredAttribute = "DebugUtils::dump(): ignored atttribute '%s' with type %d";
constexpr const char* kOpenFailed = "DebugUtils::dump(): could not open file '%s' for writing (%s).";
constexpr const char* kNulInName = "DebugUtils::dump(): refused file name '%s': it holds a NUL character.";
constexpr const char* kWriteFailed = "DebugUtils::dump(): could not write to file '%s' (%s).";
constexpr const char* kCloseFailed = "DebugUtils::dump(): could not close file '%s' (%s).";

/// The shape-tree file, closed on every path; the checked close is close().
class DotFile {
public:
  // Takes ownership of the stream. A null from a failed fopen is accepted, so isOpen() must be
  // asked before any other call.
  explicit DotFile(std::FILE* file) : mFile(file) {}
  DotFile(const DotFile&) = delete;
  DotFile& operator=(const DotFile&) = delete;
  // Covers the exits by exception, where the result of fclose no longer matters. After close() the
  // member is null and nothing is closed twice.
  ~DotFile() {
    if (mFile != nullptr)
      std::fclose(mFile);
  }
  bool isOpen() const { return mFile != nullptr; }
  // With an element size of 1, fwrite returns the number of bytes written, so a short write
  // answers false. Success only means that stdio took the bytes; a full disk may not show until
  // flush().
  bool write(const std::string& text) { return std::fwrite(text.data(), 1, text.size(), mFile) == text.size(); }
  bool flush() { return std::fflush(mFile) == 0; }
  bool close() {
    // The member is cleared before fclose because the stream is gone even when fclose reports a
    // failure; the destructor must not close it again.
    std::FILE* file = mFile;
    mFile = nullptr;
    return std::fclose(file) == 0;
  }

private:
  std::FILE* mFile;
};

} // namespace

// Integers are plain decimals: a stream imbued with a grouping locale would
// write 1234 as "1.234".
template <typename Int> static void writeDecimal(std::wostream& os, Int value) {
  // The longest 64-bit decimals, such as -9223372036854775808, have 20 characters, so to_chars
  // cannot run out of room and its error code is not looked at. It writes no terminator, which is
  // why the loop runs to end.ptr.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
  for (const char* c = digits; c != end.ptr; ++c)
    os << static_cast<wchar_t>(*c);
}

// The caller has already written the key, the type and the opening bracket of the count. The
// values 3 and 4 complete it to "PT_INT_ARRAY[2] = [ 3 4 ]", an empty list to "PT_INT_ARRAY[0] = [
// ]".
template <typename Item, typename Write>
static void writeArray(std::wostream& os, const std::vector<Item>& values, Write write) {
  writeDecimal(os, values.size());
  os << L"] = [ ";
  for (const Item& value : values) {
    write(value);
    os << L' ';
  }
  os << L']';
}

// The count is of single numbers, not of points: two points in space give "(6) [ 0, 0, 0, 1, 0, 0
// ]". The values themselves follow the stream's own locale and precision.
static void writeCoordinateList(std::wostream& os, const std::vector<double>& values) {
  os << L'(';
  writeDecimal(os, values.size());
  os << L") ";
  if (values.empty()) {
    os << L"[ ]";
    return;
  }
  os << L"[ ";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0)
      os << L", ";
    os << values[i];
  }
  os << L" ]";
}

// Takes a byte because the elements of bool arrays arrive as uint8_t, which a stream would print
// as characters. Any value other than 0 reads as true.
static const wchar_t* boolText(uint8_t value) {
  return value != 0 ? L"true" : L"false";
}

void DebugUtils::dump(std::wostream& os, const Attributable& attributes) {
  for (const std::wstring& key : attributes.getKeys()) {
    const uint8_t type = attributes.getType(key);
    switch (type) {
    case Attributable::PT_STRING: os << key << L" : PT_STRING = " << attributes.getString(key); break;
    case Attributable::PT_FLOAT: os << key << L" : PT_FLOAT = " << attributes.getFloat(key); break;
    case Attributable::PT_BOOL: os << key << L" : PT_BOOL = " << boolText(attributes.getBool(key)); break;
    case Attributable::PT_INT:
      os << key << L" : PT_INT = ";
      writeDecimal(os, attributes.getInt(key));
      break;
    case Attributable::PT_STRING_ARRAY:
      os << key << L" : PT_STRING_ARRAY[";
      writeArray(os, attributes.getStringArray(key), [&os](const std::wstring& v) { os << v; });
      break;
    case Attributable::PT_FLOAT_ARRAY:
      os << key << L" : PT_FLOAT_ARRAY[";
      writeArray(os, attributes.getFloatArray(key), [&os](double v) { os << v; });
      break;
    case Attributable::PT_BOOL_ARRAY:
      os << key << L" : PT_BOOL_ARRAY[";
      writeArray(os, attributes.getBoolArray(key), [&os](uint8_t v) { os << boolText(v); });
      break;
    case Attributable::PT_INT_ARRAY:
      os << key << L" : PT_INT_ARRAY[";
      writeArray(os, attributes.getIntArray(key), [&os](int32_t v) { writeDecimal(os, v); });
      break;
    // Here continue belongs to the for loop, not to the switch, so an ignored key leaves no empty
    // line behind. The cast passes the type on as a number, since uint8_t is a character type.
    default: LogFormatter(vrd::LOG_DEBUG, std::string(kIgnoredAttribute)) % key % static_cast<int>(type); continue;
    }
    os << L'\n';
  }
}

void DebugUtils::dump(std::wostream& os, const Mesh& mesh) {
  os << L"Mesh '" << mesh.getName() << L"'\n";
  os << L"    faceCount    : ";
  writeDecimal(os, mesh.getFaceCount());
  os << L"\n    vertexCoords : ";
  writeCoordinateList(os, mesh.getVertexCoords());
  os << L"\n    normalCoords : ";
  writeCoordinateList(os, mesh.getVertexNormalsCoords());
  os << L'\n';
  const uint32_t sets = mesh.getUVSetsCount();
  for (uint32_t s = 0; s < sets; ++s) {
    // An empty set is skipped but keeps its index: with only sets 0 and 2 filled, the lines read
    // uvCoords(0) and uvCoords(2).
    const std::vector<double>& uvs = mesh.getUVCoords(s);
    if (uvs.empty())
      continue;
    os << L"    uvCoords(";
    writeDecimal(os, s);
    os << L") : ";
    writeCoordinateList(os, uvs);
    os << L'\n';
  }
}

void DebugUtils::dump(std::wostream& os, const Geometry& geometry) {
  for (const std::shared_ptr<Mesh>& mesh : geometry.getMeshes())
    if (mesh)
      dump(os, *mesh);
}

void DebugUtils::dump(std::wostream& os, const Texture& texture) {
  // The URI is asked for only when the texture is valid, and a valid texture with a null URI still
  // reads as invalid. No line feed is written, so that several textures fit on one line.
  const std::shared_ptr<URI> uri = texture.isValid() ? texture.getURI() : nullptr;
  if (uri)
    os << uri->wstring();
  else
    os << L"<invalid>";
}

// A slot without a texture object reads like an invalid texture.
static void dumpTexture(std::wostream& os, const std::shared_ptr<Texture>& texture) {
  if (texture)
    DebugUtils::dump(os, *texture);
  else
    os << L"<invalid>";
}

void DebugUtils::dump(std::wostream& os, const Material& material) {
  os << L"Material, name = '" << material.name() << L"'\n";
  // The cast selects the Attributable overload. Without it this call would pick the Material
  // overload again and recurse without end.
  dump(os, static_cast<const Attributable&>(material));
  // The texture keys are taken from the shader, so a material without one ends after its plain
  // attributes. Keys of other types write nothing in the loop below.
  const std::shared_ptr<Shader> shader = material.getShader();
  if (!shader)
    return;
  for (const std::wstring& key : shader->getKeyNames()) {
    const uint8_t type = material.getType(key);
    if (type == Material::PT_TEXTURE) {
      os << key << L" : PT_TEXTURE = ";
      dumpTexture(os, material.getTexture(key));
      os << L'\n';
    } else if (type == Material::PT_TEXTURE_ARRAY) {
      os << key << L" : PT_TEXTURE_ARRAY = [ ";
      for (const std::shared_ptr<Texture>& texture : material.getTextureArray(key)) {
        dumpTexture(os, texture);
        os << L' ';
      }
      os << L"]\n";
    }
  }
}

// "x, y, z" of the three values from \p first; a short list writes what it
// has.
static void writePoint(std::wostream& os, const std::vector<double>& coords, size_t first) {
  // The separators are written even where values are missing: a list of four numbers ending in 7,
  // read from index 3, gives "7, , ".
  for (size_t i = first; i < first + 3; ++i) {
    if (i != first)
      os << L", ";
    if (i < coords.size())
      os << coords[i];
  }
}

void DebugUtils::dump(std::wostream& os, const TrimPlane& trimPlane) {
  os << L"TrimPlane, isHorizontal = " << (trimPlane.isHorizontal() ? L'1' : L'0') << L", isVertical = "
     << (trimPlane.isVertical() ? L'1' : L'0') << L", isLimited = " << (trimPlane.isLimited() ? L'1' : L'0')
     << L", orig edge: (";
  // Six numbers are expected, the start point of the edge at index 0 and its end point at index 3.
  const std::vector<double>& edge = trimPlane.getOrigEdgeCoords();
  writePoint(os, edge, 0);
  os << L") - (";
  writePoint(os, edge, 3);
  os << L"), mesh = ";
  const std::shared_ptr<Mesh> mesh = trimPlane.getMesh();
  // The mesh dump ends with its own line feed, so only the fallback text has to bring one.
  if (mesh)
    dump(os, *mesh);
  else
    os << L"<invalid>\n";
}

// Report texts come from rule packages written by others: inside the
// double-quoted label a '"' would end the label and let the rest be read as
// DOT statements. So '\' and '"' are escaped, a line feed becomes the
// label's "\n" and every other control character is dropped.
static std::wstring escapeLabel(const std::wstring& text) {
  std::wstring escaped;
  escaped.reserve(text.size() + 8);
  for (const wchar_t c : text) {
    // Each input character is looked at once, so a backslash added here is not escaped again: a"b
    // becomes a\"b.
    if (c == L'\\' || c == L'"') {
      escaped += L'\\';
      escaped += c;
    } else if (c == L'\n') {
      escaped += L"\\n";
    } else if (c >= 0 && c < 0x20) {
      // The test for c >= 0 above matters where wchar_t is signed: a negative value is no control
      // character and is kept.
      continue;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

static std::string shapeLines(const Shape& shape) {
  const auto reports =
      std::make_shared<Reports>(shape.getBoolReports(), shape.getFloatReports(), shape.getStringReports());
  std::wostringstream text;
  // A new stream starts with the global locale, which could group digits or write a decimal comma
  // in the report values.
  text.imbue(std::locale::classic());
  // Called by its qualified name because the standard library has its own inserter for shared_ptr,
  // which would print the address instead of the reports.
  DebugUtils::operator<<(text, reports);
  // The cast keeps a minus sign out of the DOT identifiers; an id of -1 is written as 4294967295,
  // the same way as node and as parent.
  const std::string id = std::to_string(static_cast<uint32_t>(shape.getID()));
  const std::string parent = std::to_string(static_cast<uint32_t>(shape.getParentID()));
  // Shape 5 under parent 2 gives the edge "2 -> 5;" and then the node line of 5. Only the report
  // text goes through escapeLabel(), so the line break after the id stays a DOT escape.
  return parent + " -> " + id + ";\n" + id + " [label=\"" + id + "\\n" +
         util::toUTF8FromUTF16(escapeLabel(text.str())) + "\"];\n";
}

// The error number comes in as an argument, so errno is read before the logging can overwrite it.
[[noreturn]] static void failWithPath(vrd::Status status, const char* format, const std::string& path, int error) {
  LogFormatter(vrd::LOG_ERROR, std::string(format)) % path % std::strerror(error);
  throw StatusException(status);
}

void writeShapeTreeFile(const std::wstring& fileName, const std::function<std::shared_ptr<ShapeIterator>()>& walk) {
  const std::string path = util::toUTF8FromUTF16(fileName);
  // c_str() would end at the NUL, and fopen would then create or truncate a file with a shorter
  // name than the one asked for.
  if (fileName.find(L'\0') != std::wstring::npos) {
    LogFormatter(vrd::LOG_ERROR, std::string(kNulInName)) % path;
    throw StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
  }
  // The C standard does not oblige stdio calls to set errno, so it is cleared before each one;
  // otherwise a failure could be logged with the text of some older error.
  errno = 0;
  // Binary mode keeps line feeds as they are on Windows too. An existing file is emptied here,
  // before any shape is visited.
  DotFile file(std::fopen(path.c_str(), "wb"));
  if (!file.isOpen())
    failWithPath(vrd::STATUS_COULD_NOT_OPEN_FILE, kOpenFailed, path, errno);

  const auto write = [&](const std::string& text) {
    errno = 0;
    if (!file.write(text))
      failWithPath(vrd::STATUS_FILE_WRITE_FAILED, kWriteFailed, path, errno);
  };
  write("digraph {\n");
  const std::shared_ptr<ShapeIterator> shapes = walk();
  // A null shape ends the walk. An exception from the walk or from a write leaves a partial file
  // on disk, closed by DotFile.
  while (const std::shared_ptr<Shape> shape = shapes->getNext())
    write(shapeLines(*shape));
  write("}\n");
  // The buffered bytes reach the file here; their failure is a write
  // failure, not a failed close.
  errno = 0;
  if (!file.flush())
    failWithPath(vrd::STATUS_FILE_WRITE_FAILED, kWriteFailed, path, errno);
  errno = 0;
  // The flush has already emptied the buffer, so a failure here is reported as one of the close
  // itself.
  if (!file.close())
    failWithPath(vrd::STATUS_COULD_NOT_CLOSE_FILE, kCloseFailed, path, errno);
}

void DebugUtils::dump(GenerateContext& context, size_t initialShapeIndex, const std::wstring& fileName) {
  // The file is opened before the walk makes the tree.
  writeShapeTreeFile(fileName, [&] { return DepthFirstIterator::create(context, initialShapeIndex); });
}

std::shared_ptr<Geometry> DebugUtils::toGeometry(const BoundingBox& box, const std::wstring& name) {
  const std::string geometryName = name.empty() ? std::string("BoundingBoxAsset") : util::toUTF8FromUTF16(name);
  const std::vector<double>& min = box.getMin();
  const std::vector<double>& max = box.getMax();
  // The cube starts at zero and carries only the extent, while the minimum corner is handed over
  // separately below. A box from (1, 2, 3) to (4, 6, 8) gives the size (3, 4, 5) and the offset
  // (1, 2, 3).
  const util::Vector3<double> size(max[0] - min[0], max[1] - min[1], max[2] - min[2]);
  auto mesh = std::make_unique<util::CubeMeshNoTex>("BoundingBoxMesh", util::Vector3<double>(0.0, 0.0, 0.0), size);
  // The proxy takes the mesh only once it exists, so a failed allocation
  // still frees the mesh.
  const GeometryAssetProxyRef proxy(new GeometryAssetProxy(geometryName, mesh.get()));
  (void)mesh.release();
  return GeometryImpl::createFromCoreGeometry(proxy, TextureRegionsPerMesh(1),
                                              util::Vector3<double>(min[0], min[1], min[2]), nullptr);
}

} // namespace vrdx
