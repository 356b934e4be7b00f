//===- examples/host/Footprints.cpp - Footprints from WKT polygons --------===//
#include "Footprints.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace example {
namespace {

// Turns the WKT text of a polygon into flat vertex, index and face arrays, and can add texture
// coordinates spanning its bounding box. Reader is a cursor over the text whose calls skip leading
// blanks and move forward only past what they accept, so parsePolygonWKT reads as the grammar
// itself. Malformed text ends in std::invalid_argument. addPlanarUVs works on the finished
// vertices and so has to run after parsing.
class Reader {
public:
  explicit Reader(const std::string& text) : mText(text) {}

  void skipBlanks() {
    while (mPos < mText.size() && std::isspace(static_cast<unsigned char>(mText[mPos])))
      ++mPos;
  }
  bool take(char c) {
    skipBlanks();
    if (mPos < mText.size() && mText[mPos] == c) {
      ++mPos;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c))
      throw std::invalid_argument(std::string("expected '") + c + "' at column " + std::to_string(mPos + 1));
  }
  // The word must be given in upper case, as only the text is converted. On a mismatch the
  // position stays at the word's start; nothing checks that the word ends there.
  bool takeWord(const char* word) {
    skipBlanks();
    size_t n = 0;
    while (word[n] != '\0') {
      if (mPos + n >= mText.size() ||
          std::toupper(static_cast<unsigned char>(mText[mPos + n])) != static_cast<unsigned char>(word[n]))
        return false;
      ++n;
    }
    mPos += n;
    return true;
  }
  double number() {
    skipBlanks();
    const char* start = mText.c_str() + mPos;
    char* end = nullptr;
    // strtod leaves end at start when it finds no number; otherwise the distance between them is
    // the length consumed.
    const double value = std::strtod(start, &end);
    if (end == start)
      throw std::invalid_argument("expected a number at column " + std::to_string(mPos + 1));
    mPos += static_cast<size_t>(end - start);
    return value;
  }
  bool atEnd() {
    skipBlanks();
    return mPos == mText.size();
  }

private:
  // Only a reference is kept, so the text must outlive the reader.
  const std::string& mText;
  size_t mPos = 0;
};

} // namespace

Footprint parsePolygonWKT(const std::string& text) {
  Reader in(text);
  if (!in.takeWord("POLYGON"))
    throw std::invalid_argument("expected POLYGON");
  Footprint footprint;
  in.expect('(');
  do {
    in.expect('(');
    std::vector<double> ring;
    do {
      const double x = in.number();
      const double y = in.number();
      ring.push_back(x);
      ring.push_back(y);
    } while (in.take(','));
    in.expect(')');
    // WKT repeats the first point to close a ring, while a face here closes implicitly. Five
    // points with equal ends shrink from ten numbers to eight; a ring left open is accepted as it
    // is.
    if (ring.size() >= 4 && ring[0] == ring[ring.size() - 2] && ring[1] == ring[ring.size() - 1])
      ring.resize(ring.size() - 2);
    if (ring.size() < 6)
      throw std::invalid_argument("a ring needs at least three points");
    // Index of this ring's first vertex, since all rings share one vertex array: after a
    // four-point outer ring the next starts at 4.
    const auto first = static_cast<uint32_t>(footprint.vertices.size() / 3);
    for (size_t i = 0; i < ring.size(); i += 2) {
      // Plan point 40 30 becomes the vertex 40, 0, -30, lying in the ground plane.
      footprint.vertices.insert(footprint.vertices.end(), {ring[i], 0.0, -ring[i + 1]});
      footprint.indices.push_back(first + static_cast<uint32_t>(i / 2));
    }
    footprint.faceCounts.push_back(static_cast<uint32_t>(ring.size() / 2));
  } while (in.take(','));
  in.expect(')');
  if (!in.atEnd())
    throw std::invalid_argument("unexpected text after the polygon");
  // Two rings give holes 0, 1, 0xFFFFFFFF: the outer face, its hole, then the closing entry. A
  // single ring leaves the list empty.
  if (footprint.faceCounts.size() > 1) {
    for (uint32_t face = 0; face < footprint.faceCounts.size(); ++face)
      footprint.holes.push_back(face);
    footprint.holes.push_back(0xFFFFFFFFu);
  }
  return footprint;
}

void addPlanarUVs(Footprint& footprint) {
  const std::vector<double>& v = footprint.vertices;
  if (v.size() < 3)
    return;
  // Plan x is the model's x and plan y the model's -z.
  double minX = v[0], maxX = v[0], minY = -v[2], maxY = -v[2];
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    minX = std::min(minX, v[i]);
    maxX = std::max(maxX, v[i]);
    minY = std::min(minY, -v[i + 2]);
    maxY = std::max(maxY, -v[i + 2]);
  }
  const double width = maxX - minX;
  const double depth = maxY - minY;
  footprint.uvs.clear();
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    // With x running from 0 to 40, x = 10 maps to 0.25. A zero extent maps to 0 instead of
    // dividing by zero.
    footprint.uvs.push_back(width > 0 ? (v[i] - minX) / width : 0.0);
    footprint.uvs.push_back(depth > 0 ? (-v[i + 2] - minY) / depth : 0.0);
  }
  // One UV pair was added per vertex in the same order, so the vertex indices serve unchanged.
  footprint.uvIndices = footprint.indices;
}

const char* defaultFootprintWKT() {
  // The outer ring runs counter-clockwise and the hole clockwise; parsing gives eight vertices in
  // two faces of four.
  return "POLYGON ((0 0, 40 0, 40 30, 0 30, 0 0), (10 10, 10 20, 30 20, 30 10, 10 10))";
}

} // namespace example
