//===- codecs/usd/usdio/CrateReader.cpp - Crate files into a layer --------===//
#include "codecs/usd/usdio/CrateReader.h"

#include "codecs/usd/usdio/CrateCoding.h"
#include "codecs/usd/usdio/CrateFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

// Decodes a crate file held in memory into a Layer. Reader loads the tables first, each checked
// against the ones before it, then walks the specs in path-tree order and decodes the value words
// their fields name. Bytes are reached through bounds-checked cursors, and stored numbers are
// copied with memcpy as they lie, which is why the host must be little-endian. Faults throw Error
// with the file's identifier in front, while content the model has no place for is skipped with a
// warning. The Reader keeps its tables, a path cache and an element budget as shared state during
// one read.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "crate files are little-endian");

namespace usdio {

using namespace crate;

namespace {

// readBootstrap accepts major version 0 with a minor from 4 to 9, whatever the third version byte
// says. The atLeast checks further down choose layouts within this range.
constexpr uint32_t kOldestMinor = 4;
constexpr uint32_t kNewestMinor = 9;
// Marks a node without a parent. After readPaths just the root carries it, so comparing a parent
// with NONE is the test for the root throughout.
constexpr uint32_t NONE = 0xFFFFFFFFu;

std::string versionText(const uint8_t* v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

// What a crate type is in the model: its plain type name and storage.
struct TypeInfo {
  // The name that findValueType looks up and Value::make receives; for arrays "[]" is appended.
  const char* name;
  Scalar scalar;
  uint32_t components;
  size_t componentSize; // bytes of one stored component
};

// The table is indexed by the crate type number, so its rows must keep the order of CrateType from
// 0 to T_VEC4I. Row 0 is a placeholder that is not handed out. Strings, tokens and assets have
// size 4 because what is stored is an index. A null result means a structural type, which decode
// handles itself.
const TypeInfo* typeInfo(uint8_t type) {
  static const TypeInfo table[] = {
      {nullptr, Scalar::Bool, 0, 0},       {"bool", Scalar::Bool, 1, 1},       {"uchar", Scalar::UChar, 1, 1},
      {"int", Scalar::Int, 1, 4},          {"uint", Scalar::UInt, 1, 4},       {"int64", Scalar::Int64, 1, 8},
      {"uint64", Scalar::UInt64, 1, 8},    {"half", Scalar::Half, 1, 2},       {"float", Scalar::Float, 1, 4},
      {"double", Scalar::Double, 1, 8},    {"string", Scalar::String, 1, 4},   {"token", Scalar::Token, 1, 4},
      {"asset", Scalar::Asset, 1, 4},      {"matrix2d", Scalar::Double, 4, 8}, {"matrix3d", Scalar::Double, 9, 8},
      {"matrix4d", Scalar::Double, 16, 8}, {"quatd", Scalar::Double, 4, 8},    {"quatf", Scalar::Float, 4, 4},
      {"quath", Scalar::Half, 4, 2},       {"double2", Scalar::Double, 2, 8},  {"float2", Scalar::Float, 2, 4},
      {"half2", Scalar::Half, 2, 2},       {"int2", Scalar::Int, 2, 4},        {"double3", Scalar::Double, 3, 8},
      {"float3", Scalar::Float, 3, 4},     {"half3", Scalar::Half, 3, 2},      {"int3", Scalar::Int, 3, 4},
      {"double4", Scalar::Double, 4, 8},   {"float4", Scalar::Float, 4, 4},    {"half4", Scalar::Half, 4, 2},
      {"int4", Scalar::Int, 4, 4},
  };
  if (type >= 1 && type <= T_VEC4I)
    return &table[type];
  if (type == T_TIME_CODE) {
    static const TypeInfo timeCode = {"timecode", Scalar::TimeCode, 1, 8};
    return &timeCode;
  }
  return nullptr;
}

bool isQuaternion(uint8_t type) {
  return type == T_QUATD || type == T_QUATF || type == T_QUATH;
}
bool isMatrix(uint8_t type) {
  return type == T_MATRIX2D || type == T_MATRIX3D || type == T_MATRIX4D;
}

// A decoded value word: a model value, or one of the structural kinds.
struct Decoded {
  // Tells which of the members below decode filled in; the others keep their defaults. Callers
  // compare it through expect before they read a structural member.
  uint8_t type = 0;
  bool block = false;
  // Stays empty for structural types and value blocks, so isEmpty is how callers notice that no
  // plain value was decoded.
  Value value;
  // The raw payload of a specifier, variability or permission word. decode does not check its
  // range; the code that converts it to an enum does.
  uint64_t enumValue = 0;
  std::vector<std::string> texts; // token, string vectors
  std::vector<Path> paths;
  std::vector<double> doubles;
  std::vector<LayerOffset> offsets;
  // Shared by token and string list edits, so type alone tells which of the two was stored.
  ListOp<std::string> textOp;
  ListOp<Path> pathOp;
  ListOp<Reference> referenceOp;
  // Also carries a single payload, wrapped as an explicit list of one, so that primFields treats
  // both stored forms alike.
  ListOp<Payload> payloadOp;
  std::map<std::string, std::string> selections;
  TimeSamples samples;
  std::vector<double> blockedSamples; ///< times whose sample is a value block
};

// One path, held as its last element and the index of its parent. The nodes are indexed by path
// index, which need not match the order of the tree entries that define them.
struct PathNode {
  uint32_t parent = NONE;
  Path::ElementKind kind = Path::ElementKind::Prim;
  std::string name;
  // Empty for the node of a variant set itself, as in {look=}, and the variant's name in
  // {look=red}. defineElement and buildLayer tell the two apart by this.
  std::string variant;
  uint32_t depth = 0;
  uint32_t position = 0; // in the tree's order
  bool defined = false;
};

// The fieldSet is the position in mFieldSets where the run of field indexes starts, not the
// ordinal of a set.
struct Spec {
  uint32_t path;
  uint32_t fieldSet;
  int32_t type;
};

// Serves one file and one call of read. The bytes, the identifier and the warnings list are
// referred to, not copied, so they must outlive the object.
class Reader {
public:
  // The budget is 2^24 elements plus 256 per byte of file: a file of 1000 bytes may decode to
  // 16777216 + 256000 = 17033216 elements before spend refuses more.
  Reader(std::string_view bytes, const std::string& identifier, std::vector<std::string>* warnings)
      : mData(reinterpret_cast<const uint8_t*>(bytes.data())), mSize(bytes.size()), mIdentifier(identifier),
        mWarnings(warnings) {
    // Shared values may be named by many fields; the elements decoded in all
    // stay within a multiple of the file's size.
    mBudget = (uint64_t(1) << 24) + 256 * static_cast<uint64_t>(mSize);
  }

  // The order is needed, because each step checks its indexes against tables loaded earlier:
  // strings and fields name tokens, field sets name fields, path elements name tokens, and specs
  // name paths and field sets. The layer comes last, since value words may refer to tokens,
  // strings and paths.
  Layer read() {
    readBootstrap();
    readTableOfContents();
    readTokens();
    readStrings();
    readFields();
    readFieldSets();
    readPaths();
    readSpecs();
    return buildLayer();
  }

private:
  // --- faults and bytes -----------------------------------------------
  [[noreturn]] void fail(const std::string& reason) const { throw Error(mIdentifier + ": " + reason); }
  // Adds to the caller's list and lets reading go on. Without a list the text is dropped, so a
  // caller who passes null does not learn what was left out.
  void warn(const std::string& text) const {
    if (mWarnings != nullptr)
      mWarnings->push_back(mIdentifier + ": " + text);
  }
  // Called before the elements are built. The budget is not given back, so a value that many
  // fields share is charged again at each decoding.
  void spend(uint64_t items) {
    if (items > mBudget)
      fail("the values decode to more elements than a file of " + std::to_string(mSize) + " bytes may hold");
    mBudget -= items;
  }

  // A range of the file read front to back.
  struct Cursor {
    const Reader* reader;
    uint64_t pos;
    uint64_t end;
    // Kept as a bare pointer for messages, so it must point at text that outlives the cursor; the
    // callers pass string literals or the section name constants.
    const char* what;

    // Cannot wrap, because pos grows by amounts that need has checked against end, or is set to a
    // position from another checked cursor.
    uint64_t left() const { return end - pos; }
    void need(uint64_t n) const {
      if (n > left())
        reader->fail(std::string(what) + ": " + std::to_string(n) + " bytes wanted at offset " + std::to_string(pos) +
                     ", " + std::to_string(left()) + " left");
    }
    // Checks first and moves afterwards, so a failed take leaves pos where the message says it is.
    // The pointer refers into the file's bytes and owns nothing.
    const uint8_t* take(uint64_t n) {
      need(n);
      const uint8_t* p = reader->mData + pos;
      pos += n;
      return p;
    }
    template <typename T> T get() {
      T v;
      // Copied rather than read through a cast pointer, since values in the file need not be
      // aligned for T.
      std::memcpy(&v, take(sizeof(T)), sizeof(T));
      return v;
    }
    uint8_t u8() { return get<uint8_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    uint64_t u64() { return get<uint64_t>(); }
    int64_t i64() { return get<int64_t>(); }
    double f64() { return get<double>(); }
    /// A count of items of \p itemSize bytes each that must fit in what is left.
    uint64_t count(uint64_t n, uint64_t itemSize) const {
      // Divides instead of multiplying, so a huge n cannot wrap: with 100 bytes left and items of
      // 12 bytes, up to 8 items pass.
      if (itemSize != 0 && n > left() / itemSize)
        reader->fail(std::string(what) + ": " + std::to_string(n) + " items of " + std::to_string(itemSize) +
                     " bytes at offset " + std::to_string(pos) + " exceed the " + std::to_string(left()) +
                     " bytes left");
      return n;
    }
  };
  // A cursor made here runs to the end of the file, unlike one from section, which stops at its
  // section's end. An offset equal to the file size is accepted and gives an empty cursor.
  Cursor at(uint64_t offset, const char* what) const {
    if (offset > mSize)
      fail(std::string(what) + ": offset " + std::to_string(offset) + " is past the end of the file (" +
           std::to_string(mSize) + " bytes)");
    return Cursor{this, offset, mSize, what};
  }

  // --- structure ------------------------------------------------------
  void readBootstrap() {
    // The size is tested before the magic is compared, and the later fixed-offset reads of the
    // version and the table offset rely on it too.
    if (mSize < BOOTSTRAP_SIZE || std::memcmp(mData, MAGIC, sizeof MAGIC) != 0)
      fail("not a crate file (no PXR-USDC bootstrap)");
    std::memcpy(mVersion, mData + 8, 3);
    // The major byte and the minor byte decide, and the third does not: 0.8.1 is read like 0.8.0,
    // while 0.10.0 and 1.0.0 are refused.
    if (mVersion[0] != 0 || mVersion[1] > kNewestMinor)
      fail("crate version " + versionText(mVersion) + " is newer than the newest this reader knows, 0." +
           std::to_string(kNewestMinor) + ".0");
    if (mVersion[1] < kOldestMinor)
      fail("crate version " + versionText(mVersion) + " is older than the oldest this reader knows, 0." +
           std::to_string(kOldestMinor) + ".0");
  }
  // Compares the minor byte alone, which is enough because readBootstrap has already insisted on
  // major version 0.
  bool atLeast(uint32_t minor) const { return mVersion[1] >= minor; }

  void readTableOfContents() {
    Cursor boot = at(TOC_OFFSET_AT, "bootstrap");
    const uint64_t toc = boot.u64();
    if (toc < BOOTSTRAP_SIZE || toc >= mSize)
      fail("table of contents offset " + std::to_string(toc) + " outside the file");
    Cursor c = at(toc, "table of contents");
    // An entry is the 16-byte name, a 64-bit start and a 64-bit size, 32 bytes together, so the
    // count is checked before the loop starts.
    const uint64_t n = c.count(c.u64(), SECTION_NAME_SIZE + 16);
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* raw = c.take(SECTION_NAME_SIZE);
      // A name that fills its 16 bytes has no NUL, so the length search is capped at the field's
      // size.
      const std::string name(reinterpret_cast<const char*>(raw),
                             strnlen(reinterpret_cast<const char*>(raw), SECTION_NAME_SIZE));
      const uint64_t start = c.u64();
      const uint64_t size = c.u64();
      // start is compared first so that mSize - start cannot wrap; start + size could, for large
      // values from the file. section relies on this when it adds the two.
      if (start > mSize || size > mSize - start)
        fail("section " + name + " (" + std::to_string(size) + " bytes at " + std::to_string(start) +
             ") outside the file");
      // emplace leaves an existing entry alone, which is how a repeated name shows up.
      if (!mSections.emplace(name, std::make_pair(start, size)).second)
        fail("section " + name + " twice in the table of contents");
    }
  }

  // The cursor ends with the section, so reading past a short section fails instead of running on
  // into the next one.
  Cursor section(const char* name) const {
    const auto found = mSections.find(name);
    if (found == mSections.end())
      fail(std::string("no ") + name + " section");
    return Cursor{this, found->second.first, found->second.first + found->second.second, name};
  }

  // A compressed block: its size, then its bytes.
  template <typename T> std::vector<T> compressedInts(Cursor& c, uint64_t n) {
    const uint64_t size = c.u64();
    const uint8_t* data = c.take(size);
    try {
      // The decoder's messages know nothing of the file, so its Error is caught and thrown again
      // with the identifier and the cursor's name in front.
      return decompressIntegers<T>(data, static_cast<size_t>(size), n);
    } catch (const Error& e) {
      fail(std::string(c.what) + ": " + e.what());
    }
  }

  void readTokens() {
    Cursor c = section(SECTION_TOKENS);
    const uint64_t n = c.u64();
    const uint64_t rawSize = c.u64();
    const uint64_t compressedSize = c.u64();
    const uint8_t* data = c.take(compressedSize);
    // Every token ends with a NUL.
    if (n > rawSize)
      fail("TOKENS: " + std::to_string(n) + " tokens cannot fit in " + std::to_string(rawSize) + " bytes");
    std::vector<uint8_t> raw;
    try {
      raw = decompressChunksExactly(data, static_cast<size_t>(compressedSize), static_cast<size_t>(rawSize));
    } catch (const Error& e) {
      fail(std::string("TOKENS: ") + e.what());
    }
    // A nonzero n means at least one raw byte because of the check above, so back is valid here.
    if (n != 0 && raw.back() != 0)
      fail("TOKENS: the last token has no terminating NUL");
    mTokens.reserve(static_cast<size_t>(n));
    size_t start = 0;
    // Splits at the NULs: the bytes of "a", NUL, "bc", NUL with n = 2 give "a" and "bc". A NUL
    // right after another makes an empty token. The loop stops once n tokens are found, and too
    // few of them fail below.
    for (size_t i = 0; i < raw.size() && mTokens.size() < n; ++i)
      if (raw[i] == 0) {
        mTokens.emplace_back(reinterpret_cast<const char*>(raw.data() + start), i - start);
        start = i + 1;
      }
    if (mTokens.size() != n)
      fail("TOKENS: " + std::to_string(mTokens.size()) + " tokens, " + std::to_string(n) + " declared");
  }

  // The single bounds check for token indexes. Negative values cast to unsigned by the callers
  // become large and are refused here as well.
  const std::string& token(uint64_t index) const {
    if (index >= mTokens.size())
      fail("token index " + std::to_string(index) + " out of range (" + std::to_string(mTokens.size()) + " tokens)");
    return mTokens[static_cast<size_t>(index)];
  }
  // A string index leads to a token index, which leads to the text: if mStrings[2] is 7, string(2)
  // is token(7).
  const std::string& string(uint64_t index) const {
    if (index >= mStrings.size())
      fail("string index " + std::to_string(index) + " out of range (" + std::to_string(mStrings.size()) + " strings)");
    return token(mStrings[static_cast<size_t>(index)]);
  }

  void readStrings() {
    Cursor c = section(SECTION_STRINGS);
    const uint64_t n = c.count(c.u64(), 4);
    mStrings.resize(static_cast<size_t>(n));
    for (uint32_t& s : mStrings) {
      s = c.u32();
      // Called just for its bounds check, so that a bad string entry fails while the section is
      // loaded and not at some later value.
      token(s);
    }
  }

  // The section holds two parallel columns, the name token indexes and the 64-bit value words,
  // each compressed on its own. The words are kept undecoded here, because their meaning depends
  // on the field and on tables read later.
  void readFields() {
    Cursor c = section(SECTION_FIELDS);
    const uint64_t n = c.u64();
    const std::vector<int32_t> names = compressedInts<int32_t>(c, n);
    const uint64_t size = c.u64();
    const uint8_t* data = c.take(size);
    // Keeps n * 8 below from wrapping, which would ask the decompressor for the wrong size.
    if (n > std::numeric_limits<uint64_t>::max() / 8)
      fail("FIELDS: " + std::to_string(n) + " fields");
    std::vector<uint8_t> reps;
    try {
      reps = decompressChunksExactly(data, static_cast<size_t>(size), static_cast<size_t>(n * 8));
    } catch (const Error& e) {
      fail(std::string("FIELDS: ") + e.what());
    }
    mFields.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      token(static_cast<uint32_t>(names[i]));
      mFields[i].first = static_cast<uint32_t>(names[i]);
      std::memcpy(&mFields[i].second, reps.data() + 8 * i, 8);
    }
  }

  // The sets lie end to end, each closed by -1: 3, 5, -1, 2, -1 holds one set at position 0 with
  // fields 3 and 5 and another at position 3 with field 2.
  void readFieldSets() {
    Cursor c = section(SECTION_FIELDSETS);
    const uint64_t n = c.u64();
    mFieldSets = compressedInts<int32_t>(c, n);
    for (int32_t f : mFieldSets)
      if (f != -1 && (f < 0 || static_cast<size_t>(f) >= mFields.size()))
        fail("field index " + std::to_string(f) + " out of range (" + std::to_string(mFields.size()) + " fields)");
    // The final -1 guarantees that a walk from any valid position meets an end. fieldsOf depends
    // on this.
    if (!mFieldSets.empty() && mFieldSets.back() != -1)
      fail("the last field set is not terminated");
  }

  // Three columns describe the tree in depth-first order. A jump of -2 is a leaf, -1 has a child
  // next, 0 has a sibling next, and a positive jump has a child next and a sibling that many
  // entries on. For /, /A, /A.x, /B the jumps are -1, 2, -2, -2: entry 1 continues at 2 and leaves
  // entry 1 + 2 = 3 pending under the root.
  void readPaths() {
    Cursor c = section(SECTION_PATHS);
    const uint64_t n = c.u64();
    const uint64_t encoded = c.u64();
    if (encoded != n)
      fail("PATHS: " + std::to_string(encoded) + " tree entries for " + std::to_string(n) + " paths");
    const std::vector<int32_t> indexes = compressedInts<int32_t>(c, n);
    const std::vector<int32_t> elements = compressedInts<int32_t>(c, n);
    const std::vector<int32_t> jumps = compressedInts<int32_t>(c, n);
    mNodes.assign(indexes.size(), PathNode());
    // Tracks table entries, while node.defined tracks path indexes. Both are needed: a jump may
    // lead back to an entry, and two entries may name the same path.
    std::vector<uint8_t> visited(indexes.size(), 0);
    // The tree walked with a stack of sibling runs still to enter; the file
    // decides the depth, so nothing here recurses.
    std::vector<std::pair<uint64_t, uint32_t>> pending;
    if (n != 0)
      pending.emplace_back(0, NONE);
    uint32_t order = 0;
    while (!pending.empty()) {
      auto [i, parent] = pending.back();
      pending.pop_back();
      while (true) {
        if (i >= n)
          fail("PATHS: tree entry " + std::to_string(i) + " out of range");
        if (visited[i])
          fail("PATHS: tree entry " + std::to_string(i) + " entered twice");
        visited[i] = 1;
        const int32_t index = indexes[i];
        if (index < 0 || static_cast<uint64_t>(index) >= n)
          fail("PATHS: path index " + std::to_string(index) + " out of range");
        PathNode& node = mNodes[static_cast<size_t>(index)];
        if (node.defined)
          fail("PATHS: path " + std::to_string(index) + " defined twice");
        node.defined = true;
        // The number is given on entry, so a parent has a smaller position than its descendants.
        // buildLayer sorts the specs by it.
        node.position = order++;
        node.parent = parent;
        // Entry 0 starts with no parent and becomes the root, which gets no element text. It keeps
        // the default kind Prim, so later code must test for the root separately.
        if (parent == NONE) {
          if (i != 0)
            fail("PATHS: a second root at entry " + std::to_string(i));
        } else {
          defineElement(node, mNodes[parent], elements[i]);
        }
        const int32_t jump = jumps[i];
        if (jump < -2)
          fail("PATHS: bad jump " + std::to_string(jump) + " at entry " + std::to_string(i));
        const bool hasChild = jump > 0 || jump == -1;
        const bool hasSibling = jump >= 0;
        if (hasSibling && parent == NONE)
          fail("PATHS: the root has a sibling");
        if (hasChild && hasSibling) {
          // The next entry is the child, so a sibling one entry on would coincide with it; hence
          // at least 2. The upper test is written as n - i to avoid an addition that could wrap.
          if (jump < 2 || static_cast<uint64_t>(jump) >= n - i)
            fail("PATHS: sibling jump " + std::to_string(jump) + " at entry " + std::to_string(i) +
                 " outside the table");
          // The sibling waits with the current parent, since the loop goes down into the child
          // first and overwrites parent.
          pending.emplace_back(i + static_cast<uint64_t>(jump), parent);
        }
        if (hasChild) {
          parent = static_cast<uint32_t>(index);
          ++i;
        } else if (hasSibling) {
          ++i;
        } else {
          break;
        }
      }
    }
    // With n entries reached once each and n distinct path indexes among them, no node stays
    // undefined. path and buildLayer can then follow parents without further checks.
    for (uint64_t i = 0; i < n; ++i)
      if (!visited[i])
        fail("PATHS: tree entry " + std::to_string(i) + " never reached");
  }

  void defineElement(PathNode& node, const PathNode& parent, int32_t element) {
    node.depth = parent.depth + 1;
    // path rebuilds a text by walking up the parents, so the depth limit also bounds that work.
    if (node.depth > CrateReader::kMaxPathDepth)
      fail("PATHS: a path deeper than " + std::to_string(CrateReader::kMaxPathDepth) + " elements");
    const bool property = element < 0;
    // The sign separates properties from other elements: -7 is the property named by token 7, and
    // 7 is a prim, target or variant selection. Widening before the negation keeps the smallest
    // int32 from overflowing.
    const std::string& text = token(property ? -static_cast<int64_t>(element) : element);
    const bool parentIsProperty = parent.kind == Path::ElementKind::Property && parent.parent != NONE;
    const bool parentIsRoot = parent.parent == NONE;
    if (property) {
      // A property needs a prim or a variant selection above it; the root, another property and a
      // target are refused.
      if (parentIsRoot || parentIsProperty || parent.kind == Path::ElementKind::Target ||
          !isValidNamespacedIdentifier(text))
        fail("PATHS: property '" + text + "' where none may be");
      node.kind = Path::ElementKind::Property;
      node.name = text;
    } else if (!text.empty() && text.front() == '[') {
      // At least three characters means a nonempty path between the brackets, which are stripped
      // from the stored name.
      if (!parentIsProperty || text.size() < 3 || text.back() != ']')
        fail("PATHS: target '" + text + "' where none may be");
      node.kind = Path::ElementKind::Target;
      node.name = text.substr(1, text.size() - 2);
    } else if (!text.empty() && text.front() == '{') {
      const size_t eq = text.find('=');
      // The text must read {set=variant} under a prim. The variant may be empty, which stands for
      // the set itself; the set's name has to be a valid identifier.
      if (parentIsRoot || parent.kind != Path::ElementKind::Prim || eq == std::string::npos || text.back() != '}' ||
          !isValidIdentifier(text.substr(1, eq - 1)))
        fail("PATHS: variant selection '" + text + "' where none may be");
      node.kind = Path::ElementKind::VariantSelection;
      node.name = text.substr(1, eq - 1);
      node.variant = text.substr(eq + 1, text.size() - eq - 2);
    } else {
      // A prim may sit under the root, under a prim, or inside a variant. A selection with an
      // empty variant is a set and holds no prims.
      const bool underVariant = parent.kind == Path::ElementKind::VariantSelection && !parent.variant.empty();
      if ((!parentIsRoot && parent.kind != Path::ElementKind::Prim && !underVariant) || !isValidIdentifier(text))
        fail("PATHS: prim '" + text + "' where none may be");
      node.kind = Path::ElementKind::Prim;
      node.name = text;
    }
  }

  // The path of a node, made once: its text, then parsed (each element is
  // checked again there).
  const Path& path(uint64_t index) {
    if (index >= mNodes.size())
      fail("path index " + std::to_string(index) + " out of range (" + std::to_string(mNodes.size()) + " paths)");
    // Paths are built on first use, since many fields may name the same one. References into an
    // unordered_map survive later insertions, so an answer stays valid while more paths are added.
    const auto found = mPathCache.find(static_cast<uint32_t>(index));
    if (found != mPathCache.end())
      return found->second;
    std::vector<const PathNode*> chain;
    // Collects from the node up to, but without, the root; the loop below then appends in reverse.
    // For the root itself the chain is empty and the text stays empty.
    for (uint32_t i = static_cast<uint32_t>(index); mNodes[i].parent != NONE; i = mNodes[i].parent)
      chain.push_back(&mNodes[i]);
    std::string text;
    const PathNode* previous = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const PathNode& n = **it;
      switch (n.kind) {
      case Path::ElementKind::Prim:
        // A prim directly inside a variant follows the closing brace without a slash, as in
        // /A{look=red}B, while other prims get one.
        text += (previous != nullptr && previous->kind == Path::ElementKind::VariantSelection ? "" : "/") + n.name;
        break;
      case Path::ElementKind::Property: text += "." + n.name; break;
      case Path::ElementKind::VariantSelection: text += "{" + n.name + "=" + n.variant + "}"; break;
      case Path::ElementKind::Target: text += "[" + n.name + "]"; break;
      }
      previous = &n;
    }
    Path p;
    try {
      p = text.empty() ? Path::absoluteRoot() : Path::parse(text);
    } catch (const std::invalid_argument& e) {
      fail("path '" + text + "': " + e.what());
    }
    return mPathCache.emplace(static_cast<uint32_t>(index), std::move(p)).first->second;
  }
  // NO_INDEX is the file's way of storing no path. It must be caught here, because path would
  // refuse it as out of range.
  Path optionalPath(uint32_t index) { return index == NO_INDEX ? Path() : path(index); }

  // Three parallel columns again: path, start of the field set, and spec type. The type is not
  // checked here, since buildLayer warns about the ones it does not use.
  void readSpecs() {
    Cursor c = section(SECTION_SPECS);
    const uint64_t n = c.u64();
    const std::vector<int32_t> paths = compressedInts<int32_t>(c, n);
    const std::vector<int32_t> sets = compressedInts<int32_t>(c, n);
    const std::vector<int32_t> types = compressedInts<int32_t>(c, n);
    mSpecs.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      if (paths[i] < 0 || static_cast<size_t>(paths[i]) >= mNodes.size())
        fail("spec path index " + std::to_string(paths[i]) + " out of range");
      if (sets[i] < 0 || static_cast<size_t>(sets[i]) >= mFieldSets.size())
        fail("field set index " + std::to_string(sets[i]) + " out of range");
      mSpecs[i] = Spec{static_cast<uint32_t>(paths[i]), static_cast<uint32_t>(sets[i]), types[i]};
    }
  }

  // --- values ---------------------------------------------------------
  static uint8_t typeOf(uint64_t word) { return static_cast<uint8_t>(word >> 48); }

  // \p n little-endian \p Stored values at \p p, held as \p Held.
  // Filled without zeroing first: large arrays are read once, not twice.
  template <typename Stored, typename Held> static std::vector<Held> widened(const uint8_t* p, size_t n) {
    std::vector<Held> out;
    // Room is reserved up front, so the pushes below do not reallocate. The callers have already
    // checked that n values lie at p.
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      Stored v;
      std::memcpy(&v, p + sizeof(Stored) * i, sizeof(Stored));
      out.push_back(static_cast<Held>(v));
    }
    return out;
  }

  // \p count raw elements of \p info at \p c into storage.
  Value::Storage rawElements(Cursor& c, const TypeInfo& info, bool quaternion, uint64_t count) {
    const uint64_t components = count * info.components;
    c.count(components, info.componentSize);
    // Charged by component, not by element, and before the output vectors are allocated: one
    // matrix4d costs 16.
    spend(components);
    const size_t n = static_cast<size_t>(components);
    const uint8_t* p = c.take(components * info.componentSize);
    // Moves the last of each four components to the front: a stored 1, 2, 3, 9 becomes 9, 1, 2, 3.
    // Other types with the same scalar pass through unchanged, as the flag is false for them.
    auto quatOrder = [&](auto out) {
      // Stored imaginary part first; held real part first.
      if (quaternion)
        for (size_t e = 0; e + 4 <= out.size(); e += 4)
          std::rotate(out.begin() + static_cast<std::ptrdiff_t>(e), out.begin() + static_cast<std::ptrdiff_t>(e + 3),
                      out.begin() + static_cast<std::ptrdiff_t>(e + 4));
      return out;
    };
    switch (info.scalar) {
    case Scalar::Bool:
    case Scalar::UChar: {
      std::vector<int64_t> out(n);
      for (size_t i = 0; i < n; ++i)
        out[i] = p[i];
      // Any nonzero byte counts as true and is held as 1, so later comparisons see just 0 and 1.
      if (info.scalar == Scalar::Bool)
        for (int64_t& b : out)
          b = b != 0;
      return out;
    }
    case Scalar::Int: return widened<int32_t, int64_t>(p, n);
    case Scalar::UInt: return widened<uint32_t, int64_t>(p, n);
    case Scalar::Int64: return widened<int64_t, int64_t>(p, n);
    case Scalar::UInt64: return widened<uint64_t, uint64_t>(p, n);
    case Scalar::Half: return quatOrder(widened<uint16_t, uint16_t>(p, n));
    case Scalar::Float: return quatOrder(widened<float, float>(p, n));
    case Scalar::Double:
    case Scalar::TimeCode: return quatOrder(widened<double, double>(p, n));
    case Scalar::String:
    case Scalar::Token:
    case Scalar::Asset: {
      std::vector<std::string> out(n);
      for (size_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        // Strings take the extra step through the STRINGS table, while tokens and assets index the
        // tokens directly.
        out[i] = info.scalar == Scalar::String ? string(v) : token(v);
      }
      return out;
    }
    case Scalar::Dictionary: break;
    }
    fail("no elements of this type");
  }

  // Integer arrays: 32-bit ones coded as int32, 64-bit as int64.
  Value::Storage compressedIntegers(Cursor& c, const TypeInfo& info, uint64_t count) {
    // Charged before decompression, because a few compressed bytes can stand for a very long run
    // of equal differences.
    spend(count);
    if (info.scalar == Scalar::Int64 || info.scalar == Scalar::UInt64) {
      std::vector<int64_t> v = compressedInts<int64_t>(c, count);
      if (info.scalar == Scalar::Int64)
        return v;
      // The coding is signed. Converting back to unsigned restores the bits, so a decoded -1
      // becomes the largest uint64_t.
      return std::vector<uint64_t>(v.begin(), v.end());
    }
    const std::vector<int32_t> v = compressedInts<int32_t>(c, count);
    std::vector<int64_t> out(v.size());
    // Both kinds are held as int64_t, but unsigned ones must not carry a sign over: a decoded -1
    // means 4294967295 for uint and stays -1 for int.
    for (size_t i = 0; i < v.size(); ++i)
      out[i] = info.scalar == Scalar::UInt ? static_cast<int64_t>(static_cast<uint32_t>(v[i])) : v[i];
    return out;
  }

  // Real arrays: 'i', integers coded as int32; 't', a table of distinct
  // values and int32-coded indices into it.
  template <typename T, typename From> std::vector<T> realsFrom(Cursor& c, uint64_t count, From convert) {
    spend(count);
    const uint8_t code = c.u8();
    std::vector<T> out;
    if (code == 'i') {
      // This form stores reals that are whole numbers as integers; convert turns each one into T,
      // through floatToHalf for halves.
      const std::vector<int32_t> ints = compressedInts<int32_t>(c, count);
      out.resize(ints.size());
      for (size_t i = 0; i < ints.size(); ++i)
        out[i] = convert(ints[i]);
      return out;
    }
    if (code == 't') {
      // The size is read before count compares it with what is left, so the four bytes of the size
      // itself are not counted as table space.
      const uint64_t tableSize = c.count(c.u32(), sizeof(T));
      const std::vector<T> table = widened<T, T>(c.take(tableSize * sizeof(T)), static_cast<size_t>(tableSize));
      const std::vector<int32_t> indexes = compressedInts<int32_t>(c, count);
      out.resize(indexes.size());
      for (size_t i = 0; i < indexes.size(); ++i) {
        // The cast turns a negative index into a large one, so a single comparison covers both
        // ends of the range.
        const uint32_t k = static_cast<uint32_t>(indexes[i]);
        if (k >= table.size())
          fail("compressed reals: table index " + std::to_string(k) + " out of range (" + std::to_string(table.size()) +
               " entries)");
        out[i] = table[k];
      }
      return out;
    }
    fail("compressed reals: unknown form " + std::to_string(code));
  }

  Value::Storage compressedReals(Cursor& c, const TypeInfo& info, uint64_t count) {
    switch (info.scalar) {
    case Scalar::Half:
      return realsFrom<uint16_t>(c, count, [](int32_t v) { return floatToHalf(static_cast<float>(v)); });
    case Scalar::Float: return realsFrom<float>(c, count, [](int32_t v) { return static_cast<float>(v); });
    default: return realsFrom<double>(c, count, [](int32_t v) { return static_cast<double>(v); });
    }
  }

  // The attribute's role type where it fits (point3f for a float3), so that
  // the components are not copied again under the role's name.
  std::string valueTypeName(const TypeInfo& info, bool array) const {
    const ValueType* r = mRole;
    const ValueType* own = r != nullptr ? findValueType(info.name) : nullptr;
    // The role is used when shape and array-ness agree: point3f for a stored float3. Otherwise the
    // plain name is used, and withRole later accepts or refuses the value. mRole is null outside
    // an attribute's default and samples, so other fields get plain names.
    if (r != nullptr && own != nullptr && array == mRoleArray && r->scalar == own->scalar &&
        r->components == own->components && r->quaternion == own->quaternion && r->matrix == own->matrix)
      return std::string(r->name) + (array ? "[]" : "");
    return std::string(info.name) + (array ? "[]" : "");
  }

  Value makeValue(const TypeInfo& info, bool array, Value::Storage storage) {
    const std::string name = valueTypeName(info, array);
    // Value::make rejects unsuitable input with std::invalid_argument, which is turned into an
    // Error here so that callers of the reader meet one exception type.
    try {
      return Value::make(name, std::move(storage));
    } catch (const std::invalid_argument& e) {
      fail("a value of type " + name + ": " + e.what());
    }
  }

  Value arrayValue(uint64_t word, const TypeInfo& info) {
    const uint8_t type = typeOf(word);
    const uint64_t payload = word & PAYLOAD_MASK;
    if (word & INLINE_BIT)
      fail("an inlined array");
    // Offset 0 would be the bootstrap, so a zero payload can serve as the mark of an empty array,
    // and nothing is read for it.
    if (payload == 0)
      return makeValue(info, true, rawEmpty(info));
    Cursor c = at(payload, "array");
    // Minor version 7 and later store the count in 64 bits, earlier ones in 32. Reading the wrong
    // width would shift all elements that follow.
    const uint64_t count = atLeast(7) ? c.u64() : c.u32();
    // The bit alone does not decide: an array of fewer than 16 elements is read as raw elements
    // even when the bit is set, and so is one with several components per element.
    const bool compressed = (word & COMPRESSED_BIT) != 0 && count >= MIN_COMPRESSED_ARRAY_SIZE && info.components == 1;
    if (compressed) {
      const bool integer = info.scalar == Scalar::Int || info.scalar == Scalar::UInt || info.scalar == Scalar::Int64 ||
                           info.scalar == Scalar::UInt64;
      const bool real = info.scalar == Scalar::Half || info.scalar == Scalar::Float || info.scalar == Scalar::Double;
      if (integer && atLeast(5))
        return makeValue(info, true, compressedIntegers(c, info, count));
      if (real && atLeast(6))
        return makeValue(info, true, compressedReals(c, info, count));
      fail("a compressed array of " + std::string(info.name) + " in version " + versionText(mVersion));
    }
    return makeValue(info, true, rawElements(c, info, isQuaternion(type), count));
  }

  Value::Storage rawEmpty(const TypeInfo& info) {
    // An empty cursor lets rawElements choose the right storage type for the scalar without
    // touching the file.
    Cursor none{this, 0, 0, "array"};
    return rawElements(none, info, false, 0);
  }

  Value inlinedValue(uint64_t word, const TypeInfo& info) {
    const uint8_t type = typeOf(word);
    const uint64_t payload = word & PAYLOAD_MASK;
    // Scalars use the low 32 bits of the payload at most: a number directly, the bits of a float,
    // or a table index.
    const uint32_t low = static_cast<uint32_t>(payload);
    if (info.components == 1) {
      switch (info.scalar) {
      case Scalar::Bool: return makeValue(info, false, std::vector<int64_t>{low != 0 ? 1 : 0});
      case Scalar::UChar: return makeValue(info, false, std::vector<int64_t>{low & 0xFF});
      // Through int32_t first, so the sign is kept: 0xFFFFFFFF gives -1 here, while the unsigned
      // case below it gives 4294967295.
      case Scalar::Int: return makeValue(info, false, std::vector<int64_t>{static_cast<int32_t>(low)});
      case Scalar::UInt: return makeValue(info, false, std::vector<int64_t>{low});
      case Scalar::Half: return makeValue(info, false, std::vector<uint16_t>{static_cast<uint16_t>(low)});
      case Scalar::Float: {
        float f;
        std::memcpy(&f, &low, 4);
        return makeValue(info, false, std::vector<float>{f});
      }
      case Scalar::Double:
      case Scalar::TimeCode: {
        // Stored as the float that holds the double exactly.
        float f;
        std::memcpy(&f, &low, 4);
        return makeValue(info, false, std::vector<double>{static_cast<double>(f)});
      }
      case Scalar::String: return makeValue(info, false, std::vector<std::string>{string(low)});
      case Scalar::Token:
      case Scalar::Asset: return makeValue(info, false, std::vector<std::string>{token(low)});
      default: fail("an inlined " + std::string(info.name));
      }
    }
    if (isQuaternion(type))
      fail("an inlined quaternion");
    // Vectors of small integers: one int8 per component; matrices: their
    // diagonal as int8s, zero elsewhere.
    std::vector<double> components(info.components, 0.0);
    if (isMatrix(type)) {
      // From the component count 4, 9 or 16 to the dimension. The diagonal of a 3 by 3 matrix then
      // lands at 0, 4 and 8.
      const uint32_t dim = info.components == 4 ? 2 : info.components == 9 ? 3 : 4;
      for (uint32_t i = 0; i < dim; ++i)
        components[i * dim + i] = static_cast<int8_t>(payload >> (8 * i));
    } else {
      // Each component is one signed byte, lowest first: a payload of 0x00FF01 for three
      // components gives 1, -1, 0.
      for (uint32_t i = 0; i < info.components; ++i)
        components[i] = static_cast<int8_t>(payload >> (8 * i));
    }
    switch (info.scalar) {
    // The small integers went through double, which holds them exactly, so the conversion back
    // changes nothing.
    case Scalar::Int: return makeValue(info, false, std::vector<int64_t>(components.begin(), components.end()));
    case Scalar::Half: {
      std::vector<uint16_t> h;
      for (double d : components)
        h.push_back(floatToHalf(static_cast<float>(d)));
      return makeValue(info, false, h);
    }
    case Scalar::Float: return makeValue(info, false, std::vector<float>(components.begin(), components.end()));
    default: return makeValue(info, false, components);
    }
  }

  Value modelValue(uint64_t word, const TypeInfo& info, int depth) {
    const uint8_t type = typeOf(word);
    if (word & ARRAY_BIT)
      return arrayValue(word, info);
    if (word & INLINE_BIT)
      return inlinedValue(word, info);
    Cursor c = at(word & PAYLOAD_MASK, "value");
    (void)depth;
    return makeValue(info, false, rawElements(c, info, isQuaternion(type), 1));
  }

  Dictionary dictionaryAt(Cursor& c, int depth) {
    // depth grows with each nested value, so a dictionary whose entry leads back to itself ends in
    // this error instead of recursing on.
    if (depth > CrateReader::kMaxNesting)
      fail("dictionaries nested deeper than " + std::to_string(CrateReader::kMaxNesting) + " levels");
    // An entry takes at least 12 bytes: a 4-byte string index and an 8-byte jump.
    const uint64_t n = c.count(c.u64(), 12);
    spend(n);
    Dictionary d;
    for (uint64_t i = 0; i < n; ++i) {
      const std::string& key = string(c.u32());
      // Taken before the jump is read, because the jump counts from its own position: a jump of 8
      // stored at 100 leads to 108, right behind itself.
      const uint64_t jumpAt = c.pos;
      const int64_t jump = c.i64();
      if (jump < 0 || static_cast<uint64_t>(jump) > mSize - jumpAt)
        fail("dictionary entry '" + key + "': jump " + std::to_string(jump) + " outside the file");
      Cursor w = at(jumpAt + static_cast<uint64_t>(jump), "dictionary entry");
      const uint64_t word = w.u64();
      Decoded v = decode(word, depth + 1);
      // Neither a block nor a structural value fits into a Dictionary, so the entry is dropped
      // with a warning and the rest is still read.
      if (v.block) {
        warn("a value block in the dictionary entry '" + key + "' is left out");
      } else if (v.value.isEmpty()) {
        warn("the dictionary entry '" + key + "' of value type " + std::to_string(v.type) + " is left out");
      } else {
        d[key] = std::move(v.value);
      }
      // The next entry starts right behind this one's value word, not behind its jump. As jumps
      // are not negative, the position moves forward.
      c.pos = w.pos;
    }
    return d;
  }

  template <typename T, typename Item> ListOp<T> listOpAt(Cursor& c, Item item) {
    const uint8_t header = c.u8();
    ListOp<T> op;
    // Explicit items make the edit explicit, as the writers only list them then.
    op.isExplicit = (header & (LISTOP_EXPLICIT | LISTOP_HAS_EXPLICIT)) != 0;
    // The table's order is the order in which the lists lie in the file. It differs from the order
    // of the bits, so sorting it by bit would misread edits that hold several lists.
    const std::pair<uint8_t, std::vector<T>*> lists[] = {
        {LISTOP_HAS_EXPLICIT, &op.explicitItems},   {LISTOP_HAS_ADDED, &op.addedItems},
        {LISTOP_HAS_PREPENDED, &op.prependedItems}, {LISTOP_HAS_APPENDED, &op.appendedItems},
        {LISTOP_HAS_DELETED, &op.deletedItems},     {LISTOP_HAS_ORDERED, &op.orderedItems}};
    for (const auto& [bit, list] : lists) {
      if (!(header & bit))
        continue;
      // Four bytes is the smallest item read through here, an index. Larger items are checked
      // again while their own parts are read.
      const uint64_t n = c.count(c.u64(), 4);
      spend(n);
      list->reserve(static_cast<size_t>(n));
      for (uint64_t i = 0; i < n; ++i)
        list->push_back(item(c));
    }
    return op;
  }

  LayerOffset layerOffsetAt(Cursor& c) {
    LayerOffset o;
    // The offset comes first and the scale second, 16 bytes together, which is the item size the
    // offset vector passes to vectorAt.
    o.offset = c.f64();
    o.scale = c.f64();
    return o;
  }

  // withOffset differs by file version for a single payload, whereas payload list edits carry the
  // offset in each item.
  Payload payloadAt(Cursor& c, bool withOffset) {
    Payload p;
    p.assetPath = string(c.u32());
    p.primPath = optionalPath(c.u32());
    if (withOffset)
      p.layerOffset = layerOffsetAt(c);
    return p;
  }

  template <typename T> std::vector<T> vectorAt(Cursor& c, uint64_t itemSize, T (Reader::*item)(Cursor&)) {
    // itemSize is the stored size of one item and must match what the item function consumes,
    // otherwise the count check means little.
    const uint64_t n = c.count(c.u64(), itemSize);
    spend(n);
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n));
    for (uint64_t i = 0; i < n; ++i)
      out.push_back((this->*item)(c));
    return out;
  }
  std::string tokenItem(Cursor& c) { return token(c.u32()); }
  std::string stringItem(Cursor& c) { return string(c.u32()); }
  Path pathItem(Cursor& c) { return path(c.u32()); }

  // Turns one value word into a Decoded. Bits 48 to 55 give the type, the top bits say array,
  // inlined or compressed, and the low 48 bits hold either the value itself or a file offset.
  // Plain types go to modelValue; the rest is sorted out here.
  Decoded decode(uint64_t word, int depth) {
    Decoded d;
    d.type = typeOf(word);
    const uint64_t payload = word & PAYLOAD_MASK;
    if (const TypeInfo* info = typeInfo(d.type)) {
      if (d.type == T_TIME_CODE && !atLeast(9))
        fail("a time code in version " + versionText(mVersion));
      d.value = modelValue(word, *info, depth);
      return d;
    }
    if (word & ARRAY_BIT)
      fail("an array of value type " + std::to_string(d.type));
    const bool inlined = (word & INLINE_BIT) != 0;
    switch (d.type) {
    case T_SPECIFIER:
    case T_VARIABILITY:
    case T_PERMISSION:
      if (!inlined)
        fail("value type " + std::to_string(d.type) + " not inlined");
      // The number itself is the payload; what it may be depends on the field, so the range is
      // left to the caller.
      d.enumValue = payload;
      return d;
    case T_VALUE_BLOCK: d.block = true; return d;
    case T_DICTIONARY: {
      if (inlined) {
        // An inlined dictionary carries no entries, so its payload is not followed.
        d.value = Value::fromDictionary(Dictionary());
        return d;
      }
      Cursor c = at(payload, "dictionary");
      d.value = Value::fromDictionary(dictionaryAt(c, depth));
      return d;
    }
    default: break;
    }
    if (inlined)
      fail("an inlined value of type " + std::to_string(d.type));
    Cursor c = at(payload, "value");
    switch (d.type) {
    case T_TOKEN_LIST_OP: d.textOp = listOpAt<std::string>(c, [&](Cursor& k) { return token(k.u32()); }); break;
    case T_STRING_LIST_OP: d.textOp = listOpAt<std::string>(c, [&](Cursor& k) { return string(k.u32()); }); break;
    case T_PATH_LIST_OP: d.pathOp = listOpAt<Path>(c, [&](Cursor& k) { return path(k.u32()); }); break;
    case T_REFERENCE_LIST_OP:
      d.referenceOp = listOpAt<Reference>(c, [&](Cursor& k) {
        Reference r;
        r.assetPath = string(k.u32());
        r.primPath = optionalPath(k.u32());
        r.layerOffset = layerOffsetAt(k);
        // The dictionary is decoded even though the model drops it, because the next reference
        // starts behind it.
        if (!dictionaryAt(k, depth + 1).empty())
          warn("the custom data of a reference to '" + r.assetPath + "' is left out");
        return r;
      });
      break;
    case T_PAYLOAD_LIST_OP:
      if (!atLeast(8))
        fail("payload list edits in version " + versionText(mVersion));
      d.payloadOp = listOpAt<Payload>(c, [&](Cursor& k) { return payloadAt(k, true); });
      break;
    // A single payload becomes an explicit edit with one item. Its layer offset is present from
    // minor version 8 on.
    case T_PAYLOAD: d.payloadOp.setExplicit({payloadAt(c, atLeast(8))}); break;
    // Numeric list edits are read through, so a truncated one fails, but the result is not kept.
    // The value stays empty, and dictionaryAt then warns about it.
    case T_INT_LIST_OP:
    case T_UINT_LIST_OP: listOpAt<uint32_t>(c, [&](Cursor& k) { return k.u32(); }); break;
    case T_INT64_LIST_OP:
    case T_UINT64_LIST_OP: listOpAt<uint64_t>(c, [&](Cursor& k) { return k.u64(); }); break;
    case T_PATH_VECTOR: d.paths = vectorAt<Path>(c, 4, &Reader::pathItem); break;
    case T_TOKEN_VECTOR: d.texts = vectorAt<std::string>(c, 4, &Reader::tokenItem); break;
    case T_STRING_VECTOR: d.texts = vectorAt<std::string>(c, 4, &Reader::stringItem); break;
    case T_DOUBLE_VECTOR: {
      const uint64_t n = c.count(c.u64(), 8);
      spend(n);
      d.doubles = widened<double, double>(c.take(n * 8), static_cast<size_t>(n));
      break;
    }
    case T_LAYER_OFFSET_VECTOR: d.offsets = vectorAt<LayerOffset>(c, 16, &Reader::layerOffsetAt); break;
    case T_VARIANT_SELECTION_MAP: {
      const uint64_t n = c.count(c.u64(), 8);
      spend(n);
      for (uint64_t i = 0; i < n; ++i) {
        const std::string& set = string(c.u32());
        // A set that occurs twice keeps the later selection.
        d.selections[set] = string(c.u32());
      }
      break;
    }
    case T_TIME_SAMPLES: timeSamplesAt(c, d, depth); break;
    default: fail("value type " + std::to_string(d.type) + " is not read");
    }
    return d;
  }

  // A jump relative to where it is stored, then what it leads to.
  Cursor jumped(Cursor& c, const char* what) {
    // The start is noted before the read, since i64 moves the cursor and the jump counts from
    // where it is stored.
    const uint64_t jumpAt = c.pos;
    const int64_t jump = c.i64();
    if (jump < 0 || static_cast<uint64_t>(jump) > mSize - jumpAt)
      fail(std::string(what) + ": jump " + std::to_string(jump) + " outside the file");
    return at(jumpAt + static_cast<uint64_t>(jump), what);
  }

  void timeSamplesAt(Cursor& c, Decoded& d, int depth) {
    // Two jumps lead to the data: the first to the word for the times, and right behind that word
    // a second one to the values. That is why the second call gets timesWord and not c.
    Cursor timesWord = jumped(c, "time samples");
    const uint64_t word = timesWord.u64();
    std::vector<double> times;
    // The times come either as a vector of doubles or as a plain double array; other types are
    // refused.
    if (typeOf(word) == T_DOUBLE_VECTOR) {
      times = decode(word, depth + 1).doubles;
    } else if (typeOf(word) == T_DOUBLE && (word & ARRAY_BIT)) {
      // Just the storage is taken, so it does not matter under which type name makeValue files the
      // array.
      times = std::get<std::vector<double>>(arrayValue(word, *typeInfo(T_DOUBLE)).storage());
    } else {
      fail("time samples whose times are of value type " + std::to_string(typeOf(word)));
    }
    Cursor values = jumped(timesWord, "time sample values");
    const uint64_t n = values.count(values.u64(), 8);
    // Times and values are matched by position, so the two counts must agree before indexing
    // starts.
    if (n != times.size())
      fail("time samples: " + std::to_string(n) + " values for " + std::to_string(times.size()) + " times");
    for (uint64_t i = 0; i < n; ++i) {
      Decoded v = decode(values.u64(), depth + 1);
      // A blocked time is recorded apart from the samples, because an empty Value in samples would
      // look like a missing one. attributeFields merges the two.
      if (v.block) {
        d.blockedSamples.push_back(times[static_cast<size_t>(i)]);
        continue;
      }
      if (v.value.isEmpty())
        fail("a time sample of value type " + std::to_string(v.type));
      d.samples[times[static_cast<size_t>(i)]] = std::move(v.value);
    }
  }

  // --- the layer ------------------------------------------------------
  using Fields = std::vector<std::pair<std::string, uint64_t>>;

  // Walks from the spec's start to the next -1 and pairs each field's name with its undecoded
  // word. The words are decoded later, when the field is known to be wanted.
  Fields fieldsOf(const Spec& spec) {
    Fields out;
    for (size_t i = spec.fieldSet; i < mFieldSets.size(); ++i) {
      if (mFieldSets[i] == -1)
        return out;
      const auto& [name, word] = mFields[static_cast<size_t>(mFieldSets[i])];
      // The field functions assign each member once and rely on names being unique, so a repeat is
      // a fault and not an override.
      for (const auto& existing : out)
        if (existing.first == token(name))
          fail("field '" + token(name) + "' twice on one spec");
      out.emplace_back(token(name), word);
    }
    fail("field set " + std::to_string(spec.fieldSet) + " not terminated");
  }

  std::string where(uint32_t pathIndex) { return path(pathIndex).getText(); }

  std::string textOf(const Decoded& d, const std::string& field) {
    if (!d.value.isEmpty() && !d.value.isArray()) {
      // type is asked for after the empty test, as an empty value has no type to look at. A
      // scalar's storage holds one item, hence the index 0.
      const Scalar s = d.value.type()->scalar;
      if (s == Scalar::Token || s == Scalar::String || s == Scalar::Asset)
        return std::get<std::vector<std::string>>(d.value.storage())[0];
    }
    fail("the field '" + field + "' is not a token or string");
  }
  // Integers, floats, doubles and time codes are accepted and widened to double. A half, held as
  // uint16_t, and texts are refused, as are arrays and values with several components.
  double realOf(const Decoded& d, const std::string& field) {
    if (!d.value.isEmpty() && !d.value.isArray() && d.value.type()->components == 1)
      return std::visit(
          [&](const auto& v) -> double {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::vector<int64_t>> || std::is_same_v<V, std::vector<uint64_t>> ||
                          std::is_same_v<V, std::vector<float>> || std::is_same_v<V, std::vector<double>>)
              return static_cast<double>(v[0]);
            else
              fail("the field '" + field + "' is not a number");
          },
          d.value.storage());
    fail("the field '" + field + "' is not a number");
  }
  bool boolOf(const Decoded& d, const std::string& field) {
    if (!d.value.isEmpty() && !d.value.isArray() && d.value.type()->scalar == Scalar::Bool)
      return std::get<std::vector<int64_t>>(d.value.storage())[0] != 0;
    fail("the field '" + field + "' is not a bool");
  }
  Dictionary dictionaryOf(const Decoded& d, const std::string& field) {
    if (!d.value.isEmpty() && d.value.type()->scalar == Scalar::Dictionary)
      return *std::get<std::shared_ptr<const Dictionary>>(d.value.storage());
    fail("the field '" + field + "' is not a dictionary");
  }
  // Guards the structural members of Decoded: without it a field of the wrong type would silently
  // read as an empty list or a zero.
  void expect(const Decoded& d, uint8_t type, const std::string& field) {
    if (d.type != type)
      fail("the field '" + field + "' has value type " + std::to_string(d.type) + ", not " + std::to_string(type));
  }

  // \p value with the attribute's role name ("point3f[]" for a float3[]).
  Value withRole(Value value, const std::string& typeName, const std::string& what) {
    // An empty value has no type to compare, so it is passed back as it came.
    if (value.isEmpty())
      return value;
    const bool array = typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0;
    const ValueType* role = findValueType(array ? typeName.substr(0, typeName.size() - 2) : typeName);
    const ValueType* own = value.type();
    // Scalar, component count, quaternion and matrix must agree. A float3 may take the name
    // point3f, while a double3 or an array may not.
    if (role == nullptr || array != value.isArray() || role->scalar != own->scalar ||
        role->components != own->components || role->quaternion != own->quaternion || role->matrix != own->matrix)
      fail(what + ": a value of type " + value.typeName() + " for an attribute of type " + typeName);
    // makeValue has often given the role's name already; this early return then spares a copy of
    // the storage, which the line below would make.
    if (role == own)
      return value;
    return Value::make(typeName, value.storage());
  }

  // Gates decoding in primFields: a name missing here is skipped with a warning before its word is
  // touched. A newly supported field needs both an entry here and a branch there.
  static const std::vector<std::string>& primFieldNames() {
    static const std::vector<std::string> names = {
        "specifier",    "typeName",         "documentation",   "kind",         "active",      "hidden",
        "instanceable", "apiSchemas",       "customData",      "inheritPaths", "specializes", "references",
        "payload",      "variantSelection", "variantSetNames", "primChildren", "properties",  "variantSetChildren",
        "primOrder",    "propertyOrder"};
    return names;
  }
  static const std::vector<std::string>& layerFieldNames() {
    static const std::vector<std::string> names = {
        "documentation", "customLayerData",    "defaultPrim",     "upAxis",    "metersPerUnit",   "startTimeCode",
        "endTimeCode",   "timeCodesPerSecond", "framesPerSecond", "subLayers", "subLayerOffsets", "primChildren"};
    return names;
  }
  static const std::vector<std::string>& attributeFieldNames() {
    static const std::vector<std::string> names = {"custom",          "variability",   "default",     "timeSamples",
                                                   "connectionPaths", "interpolation", "elementSize", "customData",
                                                   "documentation",   "hidden"};
    return names;
  }
  static const std::vector<std::string>& relationshipFieldNames() {
    static const std::vector<std::string> names = {"custom", "variability", "targetPaths", "customData",
                                                   "documentation", "bindMaterialAs"};
    return names;
  }
  static bool isKnown(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Fills prim from its fields. The children, property and variant set orders go out through the
  // pointers, because the items they sort do not exist yet when the parent's spec is read.
  void primFields(PrimSpec& prim, const Fields& fields, const std::string& at, std::vector<std::string>* order,
                  std::vector<std::string>* propertyOrder, std::vector<std::string>* setOrder) {
    for (const auto& [name, word] : fields) {
      // Fields the model has no place for are not decoded: their value types
      // may be ones this reader does not know.
      if (!isKnown(primFieldNames(), name)) {
        warn("the field '" + name + "' on " + at + " is left out");
        continue;
      }
      Decoded d = decode(word, 0);
      if (name == "specifier") {
        expect(d, T_SPECIFIER, name);
        // Checked before the cast, since a number above 2 would name no Specifier.
        if (d.enumValue > 2)
          fail("specifier " + std::to_string(d.enumValue) + " on " + at);
        prim.specifier = static_cast<Specifier>(d.enumValue);
      } else if (name == "typeName") {
        prim.typeName = textOf(d, name);
      } else if (name == "documentation") {
        prim.documentation = textOf(d, name);
      } else if (name == "kind") {
        prim.kind = textOf(d, name);
      } else if (name == "active") {
        prim.active = boolOf(d, name);
      } else if (name == "hidden") {
        prim.hidden = boolOf(d, name);
      } else if (name == "instanceable") {
        prim.instanceable = boolOf(d, name);
      } else if (name == "apiSchemas") {
        expect(d, T_TOKEN_LIST_OP, name);
        prim.apiSchemas = d.textOp;
      } else if (name == "customData") {
        prim.customData = dictionaryOf(d, name);
      } else if (name == "inheritPaths") {
        expect(d, T_PATH_LIST_OP, name);
        prim.inherits = d.pathOp;
      } else if (name == "specializes") {
        expect(d, T_PATH_LIST_OP, name);
        prim.specializes = d.pathOp;
      } else if (name == "references") {
        expect(d, T_REFERENCE_LIST_OP, name);
        prim.references = d.referenceOp;
      } else if (name == "payload") {
        // Both stored forms are accepted, as decode has put either one into payloadOp. The inner
        // call then always fails and serves to word the message.
        if (d.type != T_PAYLOAD && d.type != T_PAYLOAD_LIST_OP)
          expect(d, T_PAYLOAD_LIST_OP, name);
        prim.payloads = d.payloadOp;
      } else if (name == "variantSelection") {
        expect(d, T_VARIANT_SELECTION_MAP, name);
        prim.variantSelections = d.selections;
      } else if (name == "variantSetNames") {
        expect(d, T_STRING_LIST_OP, name);
        prim.variantSetNames = d.textOp;
      } else if (name == "primChildren" && order != nullptr) {
        expect(d, T_TOKEN_VECTOR, name);
        *order = d.texts;
      } else if (name == "properties" && propertyOrder != nullptr) {
        expect(d, T_TOKEN_VECTOR, name);
        *propertyOrder = d.texts;
      } else if (name == "variantSetChildren" && setOrder != nullptr) {
        expect(d, T_TOKEN_VECTOR, name);
        *setOrder = d.texts;
      } else if (name == "primOrder") {
        // An authored reordering that belongs to the model, unlike primChildren, which is just the
        // stored order of the children.
        expect(d, T_TOKEN_VECTOR, name);
        prim.nameChildrenOrder = d.texts;
      } else if (name == "propertyOrder") {
        expect(d, T_TOKEN_VECTOR, name);
        prim.propertyOrder = d.texts;
      } else {
        warn("the field '" + name + "' on " + at + " is left out");
      }
    }
  }

  // Maps a field name to the Layer member it sets, or to null for other names, so the five
  // real-valued fields share one branch in layerFields.
  static std::optional<double> Layer::*layerReal(const std::string& name) {
    static const std::pair<const char*, std::optional<double> Layer::*> reals[] = {
        {"metersPerUnit", &Layer::metersPerUnit},
        {"startTimeCode", &Layer::startTimeCode},
        {"endTimeCode", &Layer::endTimeCode},
        {"timeCodesPerSecond", &Layer::timeCodesPerSecond},
        {"framesPerSecond", &Layer::framesPerSecond}};
    for (const auto& [field, member] : reals)
      if (name == field)
        return member;
    return nullptr;
  }

  // Sublayer paths and their offsets are separate fields that may come in either order, so both
  // are gathered first and paired after the loop.
  void layerFields(Layer& layer, const Fields& fields, std::vector<std::string>& order) {
    std::vector<std::string> subLayers;
    std::vector<LayerOffset> offsets;
    for (const auto& [name, word] : fields) {
      // Fields the model has no place for are not decoded: their value types
      // may be ones this reader does not know.
      if (!isKnown(layerFieldNames(), name)) {
        warn("the layer field '" + name + "' is left out");
        continue;
      }
      Decoded d = decode(word, 0);
      if (name == "documentation")
        layer.documentation = textOf(d, name);
      else if (name == "customLayerData")
        layer.customLayerData = dictionaryOf(d, name);
      else if (name == "defaultPrim")
        layer.defaultPrim = textOf(d, name);
      else if (name == "upAxis")
        layer.upAxis = textOf(d, name);
      else if (std::optional<double> Layer::*real = layerReal(name))
        layer.*real = realOf(d, name);
      else if (name == "subLayers") {
        expect(d, T_STRING_VECTOR, name);
        subLayers = d.texts;
      } else if (name == "subLayerOffsets") {
        expect(d, T_LAYER_OFFSET_VECTOR, name);
        offsets = d.offsets;
      } else if (name == "primChildren") {
        expect(d, T_TOKEN_VECTOR, name);
        order = d.texts;
      } else {
        warn("the layer field '" + name + "' is left out");
      }
    }
    // No offsets means that each sublayer gets a default LayerOffset. When there are some, they
    // are matched by position and the counts must agree.
    if (!offsets.empty() && offsets.size() != subLayers.size())
      fail(std::to_string(offsets.size()) + " sublayer offsets for " + std::to_string(subLayers.size()) + " sublayers");
    for (size_t i = 0; i < subLayers.size(); ++i)
      layer.subLayers.push_back(SubLayer{subLayers[i], offsets.empty() ? LayerOffset() : offsets[i]});
  }

  void attributeFields(AttributeSpec& a, const Fields& fields, const std::string& at) {
    // The type name is looked for in a pass of its own, because the default and the samples need
    // it and may come earlier in the field set.
    for (const auto& [name, word] : fields)
      if (name == "typeName")
        a.typeName = textOf(decode(word, 0), name);
    if (a.typeName.empty())
      fail("the attribute " + at + " has no type name");
    for (const auto& [name, word] : fields) {
      if (name == "typeName" || name == "connectionChildren")
        continue;
      if (name == "default" || name == "timeSamples") {
        // Tells makeValue which role to use while this field is decoded. A type of point3f[] sets
        // the flag and looks up point3f.
        mRoleArray = a.typeName.size() > 2 && a.typeName.compare(a.typeName.size() - 2, 2, "[]") == 0;
        mRole = findValueType(mRoleArray ? a.typeName.substr(0, a.typeName.size() - 2) : a.typeName);
      }
      // Fields the model has no place for are not decoded: their value types
      // may be ones this reader does not know.
      if (!isKnown(attributeFieldNames(), name)) {
        warn("the field '" + name + "' on " + at + " is left out");
        continue;
      }
      Decoded d = decode(word, 0);
      // Cleared right after decoding, so that customData and other fields do not pick up the
      // attribute's role name.
      mRole = nullptr;
      if (name == "custom") {
        a.custom = boolOf(d, name);
      } else if (name == "variability") {
        expect(d, T_VARIABILITY, name);
        // 1 is uniform; other numbers read as varying.
        a.variability = d.enumValue == 1 ? Variability::Uniform : Variability::Varying;
      } else if (name == "default") {
        // A blocked default is kept as a flag, distinct from an attribute without a default, which
        // leaves both members untouched.
        if (d.block)
          a.defaultBlocked = true;
        else if (d.value.isEmpty())
          fail("the default of " + at + " has value type " + std::to_string(d.type));
        else
          a.defaultValue = withRole(std::move(d.value), a.typeName, at);
      } else if (name == "timeSamples") {
        expect(d, T_TIME_SAMPLES, name);
        // Blocks go in first as empty values. A time that has both a block and a sample therefore
        // ends up with the sample.
        for (double time : d.blockedSamples)
          a.timeSamples[time] = Value();
        for (auto& [time, sample] : d.samples)
          a.timeSamples[time] = withRole(std::move(sample), a.typeName, at);
      } else if (name == "connectionPaths") {
        expect(d, T_PATH_LIST_OP, name);
        a.connections = d.pathOp;
      } else if (name == "interpolation") {
        a.interpolation = textOf(d, name);
      } else if (name == "elementSize") {
        a.elementSize = static_cast<int32_t>(realOf(d, name));
      } else if (name == "customData") {
        a.customData = dictionaryOf(d, name);
      } else if (name == "documentation") {
        a.documentation = textOf(d, name);
      } else if (name == "hidden") {
        a.hidden = boolOf(d, name);
      } else {
        warn("the field '" + name + "' on " + at + " is left out");
      }
    }
  }

  void relationshipFields(RelationshipSpec& r, const Fields& fields, const std::string& at) {
    for (const auto& [name, word] : fields) {
      // Skipped without a warning, as the targets themselves arrive through targetPaths.
      if (name == "targetChildren")
        continue;
      // Fields the model has no place for are not decoded: their value types
      // may be ones this reader does not know.
      if (!isKnown(relationshipFieldNames(), name)) {
        warn("the field '" + name + "' on " + at + " is left out");
        continue;
      }
      Decoded d = decode(word, 0);
      if (name == "custom") {
        r.custom = boolOf(d, name);
      } else if (name == "variability") {
        expect(d, T_VARIABILITY, name);
        r.variability = d.enumValue == 1 ? Variability::Uniform : Variability::Varying;
      } else if (name == "targetPaths") {
        expect(d, T_PATH_LIST_OP, name);
        r.targets = d.pathOp;
      } else if (name == "bindMaterialAs") {
        r.bindMaterialAs = textOf(d, name);
      } else if (name == "customData") {
        r.customData = dictionaryOf(d, name);
      } else if (name == "documentation") {
        r.documentation = textOf(d, name);
      } else {
        warn("the field '" + name + "' on " + at + " is left out");
      }
    }
  }

  template <typename T, typename Name>
  static void reorder(std::list<T>& items, const std::vector<std::string>& order, Name nameOf) {
    // No stored order leaves the items as they were read, in the order of the path tree.
    if (order.empty())
      return;
    std::unordered_map<std::string, size_t> rank;
    // emplace keeps the first rank of a name that is listed twice.
    for (size_t i = 0; i < order.size(); ++i)
      rank.emplace(order[i], i);
    auto rankOf = [&](const T& item) {
      const auto found = rank.find(nameOf(item));
      return found == rank.end() ? order.size() : found->second;
    };
    // list::sort is stable and relinks nodes without moving them. Items that are not listed share
    // the last rank and stay in reading order at the end, and pointers to the items remain valid.
    // For the order b, a the items a, x, b become b, a, x.
    items.sort([&](const T& a, const T& b) { return rankOf(a) < rankOf(b); });
  }

  // Finds or creates, because a variant's spec may come before the spec of its set, and either one
  // may be the first to need it.
  static VariantSetSpec& variantSet(PrimSpec& owner, const std::string& name) {
    for (VariantSetSpec& existing : owner.variantSets)
      if (existing.name == name)
        return existing;
    VariantSetSpec& set = owner.variantSets.emplace_back();
    set.name = name;
    return set;
  }

  struct Orders {
    // Names in stored order. A prim or variant uses all three lists; a variant set puts its
    // variant names into children.
    std::vector<std::string> children, properties, sets;
  };

  // Builds the layer top-down and sorts at the end. Each spec finds its owner through the prims
  // map, so a parent must have been handled before its children; the position order provides that,
  // whatever order the file stores the specs in.
  Layer buildLayer() {
    Layer layer;
    // Specs in the tree's order: parents before their children.
    std::vector<size_t> byPosition(mSpecs.size());
    for (size_t i = 0; i < byPosition.size(); ++i)
      byPosition[i] = i;
    std::sort(byPosition.begin(), byPosition.end(),
              [&](size_t a, size_t b) { return mNodes[mSpecs[a].path].position < mNodes[mSpecs[b].path].position; });
    // From path index to the prim built for it, variants included. The pointers stay good because
    // the owning containers are lists, where adding or sorting does not move elements.
    std::unordered_map<uint32_t, PrimSpec*> prims;
    std::unordered_map<uint32_t, uint8_t> seen;
    // Keyed by address, so that prims and variant sets can share one map.
    std::map<const void*, Orders> orders;
    Orders rootOrder;
    for (size_t s : byPosition) {
      const Spec& spec = mSpecs[s];
      const PathNode& node = mNodes[spec.path];
      // One spec per path: a second one would otherwise add a second prim or overwrite layer
      // fields.
      if (!seen.emplace(spec.path, 1).second)
        fail("two specs at " + where(spec.path));
      const Fields fields = fieldsOf(spec);
      // Looked up by the parent's path index. For a prim or property inside a variant that parent
      // is the variant's node, so the item lands in the variant's own prim.
      auto parentPrim = [&]() -> PrimSpec* {
        const auto found = prims.find(node.parent);
        if (found == prims.end())
          fail("the spec at " + where(spec.path) + " has no prim spec for its parent");
        return found->second;
      };
      switch (spec.type) {
      case S_PSEUDO_ROOT:
        if (node.parent != NONE)
          fail("a pseudo-root spec at " + where(spec.path));
        layerFields(layer, fields, rootOrder.children);
        break;
      case S_PRIM:
      case S_VARIANT: {
        const bool variant = spec.type == S_VARIANT;
        // The root has kind Prim as well, so the missing parent is tested first. A variant spec
        // needs a selection with a nonempty variant name; a set's spec has an empty one.
        if (node.parent == NONE || (node.kind != Path::ElementKind::Prim && !variant) ||
            (variant && (node.kind != Path::ElementKind::VariantSelection || node.variant.empty())))
          fail("a " + std::string(variant ? "variant" : "prim") + " spec at " + where(spec.path));
        PrimSpec* prim;
        if (variant) {
          VariantSpec& v = variantSet(*parentPrim(), node.name).variants.emplace_back();
          v.name = node.variant;
          // A variant's prim starts as an over, and a specifier field read below may still replace
          // it.
          v.prim.specifier = Specifier::Over;
          prim = &v.prim;
        } else if (mNodes[node.parent].parent == NONE) {
          // A parent without a parent is the root, so this prim belongs to the layer itself and
          // needs no prim spec above it.
          prim = &layer.rootPrims.emplace_back();
          prim->name = node.name;
        } else {
          prim = &parentPrim()->children.emplace_back();
          prim->name = node.name;
        }
        // Registered before later specs are handled, as they look this prim up as their parent.
        prims.emplace(spec.path, prim);
        Orders& o = orders[prim];
        primFields(*prim, fields, where(spec.path), &o.children, &o.properties, &o.sets);
        break;
      }
      case S_VARIANT_SET: {
        if (node.kind != Path::ElementKind::VariantSelection || !node.variant.empty())
          fail("a variant set spec at " + where(spec.path));
        // The stored order of the variants is filed under the set's address and applied after all
        // specs are in.
        VariantSetSpec* set = &variantSet(*parentPrim(), node.name);
        for (const auto& [name, word] : fields) {
          if (name == "variantChildren") {
            Decoded d = decode(word, 0);
            expect(d, T_TOKEN_VECTOR, name);
            orders[set].children = d.texts;
          } else {
            warn("the field '" + name + "' on " + where(spec.path) + " is left out");
          }
        }
        break;
      }
      case S_ATTRIBUTE:
      case S_RELATIONSHIP: {
        if (node.kind != Path::ElementKind::Property)
          fail("a property spec at " + where(spec.path));
        PrimSpec* owner = parentPrim();
        // Two path indexes may spell the same property, which the check by index above does not
        // notice, so the name is compared too.
        if (owner->findProperty(node.name) != nullptr)
          fail("two properties " + where(spec.path));
        if (spec.type == S_ATTRIBUTE) {
          AttributeSpec a;
          a.name = node.name;
          attributeFields(a, fields, where(spec.path));
          owner->properties.emplace_back(std::move(a));
        } else {
          RelationshipSpec r;
          r.name = node.name;
          relationshipFields(r, fields, where(spec.path));
          owner->properties.emplace_back(std::move(r));
        }
        break;
      }
      case S_CONNECTION:
      case S_RELATIONSHIP_TARGET:
        // Implied by the property's list edit.
        if (!fields.empty())
          warn("the fields of the target spec " + where(spec.path) + " are left out");
        break;
      default: warn("the spec of type " + std::to_string(spec.type) + " at " + where(spec.path) + " is left out");
      }
    }
    reorder(layer.rootPrims, rootOrder.children, [](const PrimSpec& p) { return p.name; });
    // Sorting waits until here because children are added after their parent's fields are read.
    // The map's own order does not matter, since each prim sorts just its own lists.
    for (auto& [index, prim] : prims) {
      (void)index;
      const Orders& o = orders[prim];
      reorder(prim->children, o.children, [](const PrimSpec& p) { return p.name; });
      reorder(prim->properties, o.properties, [](const PropertySpec& p) { return propertyName(p); });
      reorder(prim->variantSets, o.sets, [](const VariantSetSpec& v) { return v.name; });
      for (VariantSetSpec& set : prim->variantSets) {
        // Looked up with find, because a set known only from its variants has no stored order.
        const auto found = orders.find(&set);
        if (found != orders.end())
          reorder(set.variants, found->second.children, [](const VariantSpec& v) { return v.name; });
      }
    }
    return layer;
  }

  const uint8_t* mData;
  size_t mSize;
  // A reference to the caller's string, used in front of each message; it has to stay alive as
  // long as the Reader.
  const std::string& mIdentifier;
  std::vector<std::string>* mWarnings;
  uint64_t mBudget;
  // Set by attributeFields while a default or time samples are decoded, null otherwise. It reaches
  // valueTypeName as a member, which spares each decoding function a parameter.
  const ValueType* mRole = nullptr;
  bool mRoleArray = false;
  uint8_t mVersion[3] = {};
  // Start and size by section name, already checked to lie within the file.
  std::map<std::string, std::pair<uint64_t, uint64_t>> mSections;
  std::vector<std::string> mTokens;
  std::vector<uint32_t> mStrings;
  // Name token index and raw value word of each field; the index is checked, the word is not
  // decoded yet.
  std::vector<std::pair<uint32_t, uint64_t>> mFields;
  std::vector<int32_t> mFieldSets;
  std::vector<PathNode> mNodes;
  std::unordered_map<uint32_t, Path> mPathCache;
  std::vector<Spec> mSpecs;
};

} // namespace

// Looks at the first 8 bytes only. A file that passes may still be refused by readBootstrap for
// its size or version.
bool CrateReader::hasCrateMagic(std::string_view bytes) {
  return bytes.size() >= sizeof MAGIC && std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) == 0;
}

Layer CrateReader::read(std::string_view bytes, const std::string& identifier, std::vector<std::string>* warnings) {
  // The Reader lives for this one expression, so its references to bytes and identifier end before
  // the call returns.
  return Reader(bytes, identifier, warnings).read();
}

Layer CrateReader::readFile(const std::string& path, std::vector<std::string>* warnings) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw Error(path + ": cannot be opened");
  // The whole file is loaded first, because offsets in it may lead anywhere. The path then serves
  // as the identifier in messages.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    throw Error(path + ": cannot be read");
  return read(bytes, path, warnings);
}

} // namespace usdio
