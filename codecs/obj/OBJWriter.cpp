//===- codecs/obj/OBJWriter.cpp - OBJ text of finalized instances ---------===//
#include "codecs/obj/OBJWriter.h"

#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/URI.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace obj {

namespace {

// One line at a time, numbers formatted without the stream's locale.
class Line {
public:
  // writeTo leaves the text in place, so each new line has to begin with this call.
  void clear() { mText.clear(); }

  Line& operator<<(const wchar_t* text) {
    mText.append(text);
    return *this;
  }
  Line& operator<<(const std::wstring& text) {
    mText.append(text);
    return *this;
  }
  Line& operator<<(wchar_t c) {
    mText.push_back(c);
    return *this;
  }
  // The largest 64-bit value has 20 digits, so the conversion fits. std::to_chars writes no
  // terminator, which is why the end pointer is passed on.
  Line& operator<<(uint64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    appendAscii(digits, result.ptr);
    return *this;
  }

  /// \p value rounded to the precision's steps, in fixed notation with its
  /// digits; values closer to 0 than one step are 0, never "-0".
  void appendFixed(double value, const common::OutputPrecision& precision) {
    // The largest double has 309 digits before the point, which leaves room for the sign, the
    // point and the decimals.
    char digits[400];
    appendAscii(digits, formatFixed(value, precision, digits, digits + sizeof(digits)));
  }

  void writeTo(std::wostream& out) const { out.write(mText.data(), static_cast<std::streamsize>(mText.size())); }

private:
  // Widening character by character is enough here, since std::to_chars produces only ASCII.
  void appendAscii(const char* begin, const char* end) {
    for (const char* c = begin; c != end; ++c)
      mText.push_back(static_cast<wchar_t>(*c));
  }

  std::wstring mText;
};

// A count of 0 takes the singular, as in "# 0 face". The blank line after it separates the blocks
// of the file.
void writeCount(std::wostream& out, Line& line, uint64_t count, const wchar_t* singular, const wchar_t* plural) {
  line.clear();
  line << L"# " << count << (count > 1 ? plural : singular) << L"\n\n";
  line.writeTo(out);
}

// Coordinates lie flat as x, y, z; an incomplete triple at the end is dropped by the integer
// division.
void writeTriples(std::wostream& out, Line& line, const wchar_t* tag, const std::vector<double>& coords,
                  const common::OutputPrecision& precision) {
  const size_t count = coords.size() / 3;
  for (size_t i = 0; i < count; ++i) {
    line.clear();
    line << tag;
    for (size_t c = 0; c < 3; ++c) {
      line << L' ';
      line.appendFixed(coords[3 * i + c], precision);
    }
    line << L'\n';
    line.writeTo(out);
  }
}

// The order follows std::tm, where weekday 0 is Sunday and month 0 is January.
const wchar_t* const DAY_NAMES[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
const wchar_t* const MONTH_NAMES[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                      L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// Keeps the last two decimal digits, so 7 becomes "07".
std::wstring twoDigits(int value) {
  return std::wstring{static_cast<wchar_t>(L'0' + value / 10 % 10), static_cast<wchar_t>(L'0' + value % 10)};
}

} // namespace

// With a step of 0.01, a scale of 100 and 2 digits, 1.236 is scaled to 123.6, rounded to 124 and
// written as "1.24". The text gets no terminator; the caller uses the returned end.
char* formatFixed(double value, const common::OutputPrecision& precision, char* text, char* end) {
  // This test comes before the rounding, so 0.009 with a step of 0.01 becomes "0.00" although 0.01
  // is nearer. Assigning a positive 0 also removes the sign of small negative values.
  if (-precision.step < value && value < precision.step)
    value = 0.0;
  else if (precision.scale != 0.0)
    value = std::rint(value * precision.scale) * precision.step;
  const int decimals = static_cast<int>(precision.digits);
  const auto result = std::to_chars(text, end, value, std::chars_format::fixed, decimals);
  // When the text does not fit, the start is returned, which the caller sees as an empty text.
  return result.ec == std::errc() ? result.ptr : text;
}

// The names come from the tables above, so the text does not depend on the locale. A time that
// cannot be converted gives an empty string.
std::wstring formatCreationDate(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr)
    return std::wstring();
  std::wstring text;
  // The double remainder keeps the index within the table for negative values too: -1 becomes 6.
  text += DAY_NAMES[(local.tm_wday % 7 + 7) % 7];
  text += L' ';
  text += MONTH_NAMES[(local.tm_mon % 12 + 12) % 12];
  text += local.tm_mday < 10 ? L"  " : L" ";
  text += std::to_wstring(local.tm_mday);
  text += L' ' + twoDigits(local.tm_hour) + L':' + twoDigits(local.tm_min) + L':' + twoDigits(local.tm_sec) + L' ';
  text += std::to_wstring(local.tm_year + 1900);
  return text;
}

void writeOBJHeader(std::wostream& out, const std::wstring& applicationString, const std::wstring& creationDate,
                    const std::wstring* mtlBaseName) {
  out << L"# created with " << applicationString << L"\n";
  out << L"# creation date: " << creationDate << L"\n\n";
  if (mtlBaseName != nullptr)
    out << L"mtllib " << *mtlBaseName << L".mtl\n\n";
}

// Each mesh goes through the same steps: coordinates, names, faces, then the offsets and
// statistics. The faces use the offsets from before this mesh, so the order matters.
void writeOBJMeshes(std::wostream& out, const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                    const OBJTextSettings& settings, const OBJMeshNamer& namer, OBJFileStatistics* statistics) {
  // OBJ indices start at 1 and count through the whole file, while a mesh numbers its own entries
  // from 0. After a first mesh with 8 vertices vOff is 9, so vertex 0 of the second mesh is
  // written as 9.
  uint32_t vOff = 1;
  uint32_t nOff = 1;
  uint32_t tOff = 1;
  Line line;
  OBJMeshNames names;
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
    const std::shared_ptr<vrdx::Geometry>& geometry = instance.getGeometry();
    // An instance without geometry writes nothing, and the namer is not called for it.
    if (geometry == nullptr)
      continue;
    const std::shared_ptr<vrdx::URI> uri = geometry->getURI();
    const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes = geometry->getMeshes();
    for (size_t m = 0; m < meshes.size(); ++m) {
      const vrdx::Mesh& mesh = *meshes[m];
      line.clear();
      line << L"# mesh '" << mesh.getName() << L"' from geometry '";
      if (uri != nullptr)
        line << uri->wstring();
      line << L"'\n";
      line.writeTo(out);

      const std::vector<double>& vertices = mesh.getVertexCoords();
      const uint64_t nV = vertices.size() / 3;
      writeTriples(out, line, L"v", vertices, settings.vertexPrecision);
      writeCount(out, line, nV, L" vertex", L" vertices");

      const std::vector<double>& normals = mesh.getVertexNormalsCoords();
      const uint64_t nN = normals.size() / 3;
      if (nN > 0) {
        writeTriples(out, line, L"vn", normals, settings.normalPrecision);
        writeCount(out, line, nN, L" vertex normal", L" vertex normals");
      }

      // Stays 0 when no uvs are written. The faces then leave out their uv references and tOff
      // does not move, so indices never point at "vt" lines that are not there.
      uint64_t nT = 0;
      if (settings.writeUVs && mesh.getUVSetsCount() > 0) {
        const std::vector<double>& uvs = mesh.getUVCoords(0);
        nT = uvs.size() / 2;
        for (uint64_t i = 0; i < nT; ++i) {
          line.clear();
          line << L"vt ";
          line.appendFixed(uvs[2 * i], settings.uvPrecision);
          line << L' ';
          line.appendFixed(uvs[2 * i + 1], settings.uvPrecision);
          line << L'\n';
          line.writeTo(out);
        }
        if (nT > 0)
          writeCount(out, line, nT, L" texture coordinate", L" texture coordinates");
      }

      // The names object is reused, so without clearing, a name the namer leaves unset would carry
      // over from the previous mesh.
      names.group.clear();
      names.material.clear();
      // Called even when materials are switched off, since the group name is needed in either
      // case.
      namer(instance, m, names);
      line.clear();
      line << L"g " << names.group << L"\ns off\n";
      if (settings.includeMaterials)
        line << L"usemtl " << names.material << L'\n';
      line.writeTo(out);

      const uint32_t faceCount = mesh.getFaceCount();
      const bool faceUVs = nT > 0;
      for (uint32_t f = 0; f < faceCount; ++f) {
        const uint32_t corners = mesh.getFaceVertexCount(f);
        const uint32_t* vertexIndices = mesh.getFaceVertexIndices(f);
        // A null list stands for a face without normals, and likewise for uvs below. Otherwise
        // entry k of each list belongs to corner k.
        const uint32_t* normalIndices =
            mesh.getFaceVertexNormalCount(f) != 0 ? mesh.getFaceVertexNormalIndices(f) : nullptr;
        const uint32_t* uvIndices = faceUVs && mesh.getFaceUVCount(f, 0) != 0 ? mesh.getFaceUVIndices(f, 0) : nullptr;
        line.clear();
        line << L'f';
        for (uint32_t k = 0; k < corners; ++k) {
          // The cast picks the number overload; a 32-bit unsigned value would convert equally well
          // to wchar_t and make the call ambiguous.
          line << L' ' << static_cast<uint64_t>(vOff + vertexIndices[k]);
          if (uvIndices != nullptr) {
            line << L'/' << static_cast<uint64_t>(tOff + uvIndices[k]);
            if (normalIndices != nullptr)
              line << L'/' << static_cast<uint64_t>(nOff + normalIndices[k]);
          } else if (normalIndices != nullptr) {
            // The double slash keeps the uv place empty. With vertex 9, uv 5 and normal 3 a corner
            // reads "9/5/3", without the uv "9//3", without the normal "9/5" and with neither "9".
            line << L"//" << static_cast<uint64_t>(nOff + normalIndices[k]);
          }
        }
        line << L'\n';
        line.writeTo(out);
      }
      writeCount(out, line, faceCount, L" face", L" faces");

      // The offsets grow by the entries written, not by those the faces use, because a reader of
      // the file counts "v", "vn" and "vt" lines.
      vOff += static_cast<uint32_t>(nV);
      nOff += static_cast<uint32_t>(nN);
      tOff += static_cast<uint32_t>(nT);

      // One entry goes into each list per mesh, with an empty material name when materials are
      // off, so the same position describes the same mesh in all three.
      if (statistics != nullptr) {
        statistics->totalPolygons += faceCount;
        statistics->meshNames.push_back(mesh.getName());
        statistics->polygons.push_back(static_cast<int32_t>(faceCount));
        statistics->materials.push_back(settings.includeMaterials ? names.material : std::wstring());
      }
    }
  }
}

} // namespace obj
