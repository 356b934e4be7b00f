//===- codecs/usd/usdio/CrateWriter.cpp - Layers as crate files -----------===//
#include "codecs/usd/usdio/CrateWriter.h"

#include "codecs/usd/usdio/CrateCoding.h"
#include "codecs/usd/usdio/CrateFormat.h"
#include "codecs/usd/usdio/FileOutput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

// Arrays of reals are copied as stored: the file is little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "crate files are little-endian");

namespace usdio {

namespace {

using namespace crate;

// Packs a value's 64-bit word: the type code from bit 48 up, the array and inline flags, and the
// payload below. With the inline flag the payload holds the value or a table index; without it, it
// is the offset in mOut where the data starts. Payload bits outside PAYLOAD_MASK are dropped, so
// callers narrow signed numbers before passing them.
uint64_t rep(CrateType type, bool inlined, bool array, uint64_t payload) {
  return (array ? ARRAY_BIT : 0) | (inlined ? INLINE_BIT : 0) | (uint64_t(type) << 48) | (payload & PAYLOAD_MASK);
}

// Maps a value type to its code in the file. The order of the tests matters: quaternions and
// matrices have more than one component too, so they must be picked out before the vector branch.
// A 2x2 matrix would otherwise be coded as a 4-vector, and 9 or 16 components would index past the
// vector table.
CrateType crateType(const ValueType& t) {
  if (t.quaternion)
    return t.scalar == Scalar::Double ? T_QUATD : t.scalar == Scalar::Float ? T_QUATF : T_QUATH;
  if (t.matrix)
    return t.components == 4 ? T_MATRIX2D : t.components == 9 ? T_MATRIX3D : T_MATRIX4D;
  if (t.components > 1) {
    static const CrateType vec[4][4] = {{T_VEC2D, T_VEC2F, T_VEC2H, T_VEC2I},
                                        {T_VEC3D, T_VEC3F, T_VEC3H, T_VEC3I},
                                        {T_VEC4D, T_VEC4F, T_VEC4H, T_VEC4I}};
    // The column follows the scalar kind, with integers as the fallback; the row is the component
    // count less two. A vector of three floats takes row 1, column 1, which is T_VEC3F.
    const size_t kind = t.scalar == Scalar::Double  ? 0
                        : t.scalar == Scalar::Float ? 1
                        : t.scalar == Scalar::Half  ? 2
                                                    : 3;
    return vec[t.components - 2][kind];
  }
  switch (t.scalar) {
  case Scalar::Bool: return T_BOOL;
  case Scalar::UChar: return T_UCHAR;
  case Scalar::Int: return T_INT;
  case Scalar::UInt: return T_UINT;
  case Scalar::Int64: return T_INT64;
  case Scalar::UInt64: return T_UINT64;
  case Scalar::Half: return T_HALF;
  case Scalar::Float: return T_FLOAT;
  case Scalar::Double: return T_DOUBLE;
  case Scalar::String: return T_STRING;
  case Scalar::Token: return T_TOKEN;
  case Scalar::Asset: return T_ASSET;
  case Scalar::Dictionary: return T_DICTIONARY;
  case Scalar::TimeCode: break;
  }
  // value() asks for the type code before it writes data, so a time code is refused before any of
  // its bytes reach the buffer. The exception leaves build() and no file is produced.
  throw std::invalid_argument("time codes cannot be written to crate version 0.8.0");
}

// The path tree: every spec path and every path a value names, with their
// ancestors; children in first-insertion order.
struct PathNode {
  // This is the text stored in the token table. The keys of byElement differ from it for
  // properties, which get a leading dot there.
  std::string element; // "A", "x:y", "{set=variant}", "[/B.c]"; empty for the root
  bool property = false;
  Path path;
  std::vector<size_t> children;
  std::map<std::string, size_t> byElement;
};

// Builds one crate in memory. It first gathers the paths into a tree and numbers them, then packs
// the specs: out-of-line values go straight into mOut, while tokens, strings, fields and field
// sets collect in tables. The tables are written after the values as sections, followed by the
// table of contents, whose offset is put into the bootstrap last. Since mOut starts at the file's
// first byte, its size is the offset of whatever is written next. A Builder serves for one build.
class Builder {
public:
  std::vector<uint8_t> build(const Layer& layer) {
    // Growing a buffer of large arrays copies it again and again.
    mOut.reserve(88 + 4096 + estimate(layer.rootPrims));
    // The bootstrap takes 88 bytes, zero until filled in. They must be there before the first
    // value is packed, because offsets are taken from the size of mOut. Assigning keeps the
    // capacity reserved above.
    mOut.assign(88, 0);
    std::memcpy(mOut.data(), MAGIC, 8);
    // Version 0.8.0. It fixes layouts used further down, such as 64-bit array counts and payloads
    // with a layer offset, so it cannot be changed by itself.
    mOut[8] = 0;
    mOut[9] = 8;
    mOut[10] = 0;

    // The empty token takes index 0, which is also the root's element. Property elements are
    // marked by a negated token index, and zero has no negative, so no named property may hold
    // index 0.
    token("");
    // The root must be node 0, since node() returns 0 for it without a lookup.
    mNodes.push_back(PathNode{"", false, Path::absoluteRoot(), {}, {}});
    // The tree must be complete before it is numbered, and numbered before packLayer(), whose
    // specs and values store path indices. A path added later would have no index, and pathIndex()
    // would throw.
    collectLayerPaths(layer);
    numberPaths(0);

    packLayer(layer);

    struct Section {
      const char* name;
      uint64_t start;
      uint64_t size;
    };
    std::vector<Section> sections;
    // Runs a writer and records where its bytes begin and how many there are, for the table of
    // contents. The sections come after packLayer() because packing still adds to the tables; the
    // writers themselves add no tokens, which is why TOKENS can go first.
    auto section = [&](const char* name, auto write) {
      const uint64_t start = mOut.size();
      write();
      sections.push_back({name, start, mOut.size() - start});
    };
    section(SECTION_TOKENS, [&] { writeTokens(); });
    section(SECTION_STRINGS, [&] {
      u64(mStrings.size());
      for (uint32_t t : mStrings)
        u32(t);
    });
    section(SECTION_FIELDS, [&] {
      u64(mFields.size());
      std::vector<int32_t> names;
      std::vector<uint8_t> reps;
      // Fields are stored by column: the name tokens as compressed integers, and the value words
      // as little-endian bytes compressed in one piece. Both columns must keep the order of
      // mFields, since field sets refer to fields by position.
      for (const auto& [name, value] : mFields) {
        names.push_back(static_cast<int32_t>(name));
        for (size_t i = 0; i < 8; ++i)
          reps.push_back(static_cast<uint8_t>(value >> (8 * i)));
      }
      blob(compressIntegers(names));
      blob(compressChunks(reps.data(), reps.size()));
    });
    section(SECTION_FIELDSETS, [&] {
      // The count includes the -1 that ends each set, as specs refer to positions in this flat
      // list and not to set numbers.
      u64(mFieldSets.size());
      blob(compressIntegers(mFieldSets));
    });
    section(SECTION_PATHS, [&] { writePaths(); });
    section(SECTION_SPECS, [&] {
      u64(mSpecs.size());
      // Three parallel columns: entry i of each one belongs to spec i.
      std::vector<int32_t> paths, fieldSets, types;
      for (const SpecRecord& s : mSpecs) {
        paths.push_back(static_cast<int32_t>(s.path));
        fieldSets.push_back(static_cast<int32_t>(s.fieldSet));
        types.push_back(s.type);
      }
      blob(compressIntegers(paths));
      blob(compressIntegers(fieldSets));
      blob(compressIntegers(types));
    });
    const uint64_t toc = mOut.size();
    u64(sections.size());
    for (const Section& s : sections) {
      char name[16] = {};
      // Copying at most 15 characters into a zeroed array of 16 leaves the name zero-terminated
      // and padded.
      std::strncpy(name, s.name, 15);
      mOut.insert(mOut.end(), name, name + 16);
      u64(s.start);
      u64(s.size);
    }
    // The table's offset is known only now, so it is patched into bytes 16 to 23 of the bootstrap,
    // lowest byte first.
    for (size_t i = 0; i < 8; ++i)
      mOut[16 + i] = static_cast<uint8_t>(toc >> (8 * i));
    // A member is not moved implicitly on return; without the move the whole file would be copied.
    // The builder is spent afterwards.
    return std::move(mOut);
  }

private:
  struct SpecRecord {
    uint32_t path;
    uint32_t fieldSet;
    int32_t type;
  };
  using Fields = std::vector<std::pair<uint32_t, uint64_t>>;

  // The bytes of a value's out-of-line data, roughly: each component at its
  // stored size (64-bit integers counted at 8, the others at 4).
  static size_t estimate(const Value& v) {
    // An empty value must leave here, before its type is dereferenced. Estimates serve just to
    // reserve memory, so a wrong one costs a reallocation or spare capacity and does not change
    // the output.
    if (v.isEmpty())
      return 0;
    const Scalar scalar = v.type()->scalar;
    return std::visit(
        [scalar](const auto& x) -> size_t {
          using T = std::decay_t<decltype(x)>;
          // Dictionaries count as nothing instead of being walked. Strings, tokens and assets
          // count as 4 bytes each, the size of a table index.
          if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::shared_ptr<const Dictionary>>)
            return 0;
          else if constexpr (std::is_same_v<T, std::vector<int64_t>>)
            return x.size() * (scalar == Scalar::Int64 ? 8 : 4);
          else if constexpr (std::is_same_v<T, std::vector<std::string>>)
            return x.size() * 4;
          else
            return x.size() * sizeof(typename T::value_type);
        },
        v.storage());
  }
  static size_t estimate(const std::list<PrimSpec>& prims) {
    size_t bytes = 0;
    for (const PrimSpec& p : prims)
      bytes += estimate(p);
    return bytes;
  }
  // Walks children and variants recursively. Each attribute adds 64 bytes as an allowance, and
  // each time sample 16: 8 for its time and 8 for its value word. Relationships and metadata are
  // not counted.
  static size_t estimate(const PrimSpec& p) {
    size_t bytes = estimate(p.children);
    for (const PropertySpec& property : p.properties)
      if (const auto* a = std::get_if<AttributeSpec>(&property)) {
        bytes += 64 + estimate(a->defaultValue);
        for (const auto& [time, sample] : a->timeSamples)
          bytes += 16 + estimate(sample);
      }
    for (const VariantSetSpec& set : p.variantSets)
      for (const VariantSpec& variant : set.variants)
        bytes += estimate(variant.prim);
    return bytes;
  }

  // --- bytes ----------------------------------------------------------
  void u8(uint8_t v) { mOut.push_back(v); }
  void u32(uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
      mOut.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (size_t i = 0; i < 8; ++i)
      mOut.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u64(bits);
  }
  // Writes a 64-bit byte count ahead of the data, so the length of a compressed block is known
  // before it is read.
  void blob(const std::vector<uint8_t>& bytes) {
    u64(bytes.size());
    mOut.insert(mOut.end(), bytes.begin(), bytes.end());
  }

  // --- tables ---------------------------------------------------------
  uint32_t token(const std::string& text) {
    const auto found = mTokenIndex.find(text);
    if (found != mTokenIndex.end())
      return found->second;
    const uint32_t index = static_cast<uint32_t>(mTokens.size());
    mTokens.push_back(text);
    mTokenIndex.emplace(text, index);
    return index;
  }
  // Strings go through two tables: the result is a position in mStrings, whose entry is a token
  // index. If "a" is token 5 and the first string used, string("a") returns 0 and mStrings[0] is
  // 5. The two kinds of index must not be mixed up.
  uint32_t string(const std::string& text) {
    const uint32_t t = token(text);
    const auto found = mStringIndex.find(t);
    if (found != mStringIndex.end())
      return found->second;
    const uint32_t index = static_cast<uint32_t>(mStrings.size());
    mStrings.push_back(t);
    mStringIndex.emplace(t, index);
    return index;
  }
  // An empty path, such as the prim path of an arc that names none, becomes NO_INDEX. Any other
  // path must have been collected and numbered beforehand; a miss means that the collecting
  // methods and the packing methods disagree.
  uint32_t pathIndex(const Path& path) {
    if (path.isEmpty())
      return NO_INDEX;
    const auto found = mPathIndex.find(path.getText());
    if (found == mPathIndex.end())
      throw std::logic_error("path missing from the tree: " + path.getText());
    return found->second;
  }

  // Finds or creates the node of a path and returns its position in mNodes. It recurses to the
  // parent first, so ancestors that have no spec of their own enter the tree as well. Asking again
  // for the same path gives the same node.
  size_t node(const Path& path) {
    if (path.isAbsoluteRoot())
      return 0;
    const size_t parent = node(path.getParentPath());
    const Path::Element& e = path.elements().back();
    std::string element;
    switch (e.kind) {
    case Path::ElementKind::Prim:
    case Path::ElementKind::Property: element = e.name; break;
    case Path::ElementKind::VariantSelection: element = "{" + e.name + "=" + e.variant + "}"; break;
    case Path::ElementKind::Target: element = "[" + e.name + "]"; break;
    }
    // A prim child and a property may share a name ("/A/b", "/A.b").
    const std::string key = (e.kind == Path::ElementKind::Property ? "." : "") + element;
    const auto found = mNodes[parent].byElement.find(key);
    if (found != mNodes[parent].byElement.end())
      return found->second;
    // The parent is held by index because push_back may move the nodes; a reference to it taken
    // before this would dangle.
    const size_t index = mNodes.size();
    mNodes.push_back(PathNode{element, e.kind == Path::ElementKind::Property, path, {}, {}});
    mNodes[parent].children.push_back(index);
    mNodes[parent].byElement.emplace(key, index);
    return index;
  }

  // Adds a node below the property for each listed target, such as "/A.b[/B.c]". packAttribute()
  // and packRelationship() add specs at these same paths and use listedItems() too, so the two
  // sides must keep to the same list.
  void collectTargets(const Path& property, const ListOp<Path>& op) {
    for (const Path& target : listedItems(op))
      node(property.appendTarget(target));
  }
  // Takes in deleted and ordered items as well, because pathListOp() writes those lists and needs
  // an index for each path. The paths are only queued here; collectLayerPaths() puts them into the
  // tree.
  void collectPaths(const ListOp<Path>& op) {
    for (const std::vector<Path>* items :
         {&op.explicitItems, &op.addedItems, &op.prependedItems, &op.appendedItems, &op.deletedItems, &op.orderedItems})
      for (const Path& p : *items)
        mReferenced.push_back(p);
  }
  template <typename Arc> void collectArcs(const ListOp<Arc>& op) {
    for (const std::vector<Arc>* items :
         {&op.explicitItems, &op.addedItems, &op.prependedItems, &op.appendedItems, &op.deletedItems, &op.orderedItems})
      for (const Arc& arc : *items)
        if (!arc.primPath.isEmpty())
          mReferenced.push_back(arc.primPath);
  }

  // The distinct items that an edit brings in, in order of first appearance; deleted and ordered
  // items are left out. Prepended A, B and appended B, C give A, B, C. The duplicates must go,
  // since each item becomes one spec and a path should not get two.
  static std::vector<Path> listedItems(const ListOp<Path>& op) {
    std::vector<Path> items;
    auto add = [&](const std::vector<Path>& list) {
      for (const Path& p : list)
        if (std::find(items.begin(), items.end(), p) == items.end())
          items.push_back(p);
    };
    add(op.explicitItems);
    add(op.addedItems);
    add(op.prependedItems);
    add(op.appendedItems);
    return items;
  }

  // Mirrors packPrim(): a path given a spec there must get its node here. The order of the calls,
  // with properties before children and children before variants, also sets the order of siblings
  // in the tree and thereby the path indices.
  void collectPrim(const PrimSpec& prim, const Path& path) {
    node(path);
    collectPaths(prim.inherits);
    collectPaths(prim.specializes);
    collectArcs(prim.references);
    collectArcs(prim.payloads);
    for (const PropertySpec& property : prim.properties) {
      const Path propertyPath = path.appendProperty(propertyName(property));
      node(propertyPath);
      if (const auto* a = std::get_if<AttributeSpec>(&property)) {
        collectTargets(propertyPath, a->connections);
        collectPaths(a->connections);
      } else {
        const auto& r = std::get<RelationshipSpec>(property);
        collectTargets(propertyPath, r.targets);
        collectPaths(r.targets);
      }
    }
    for (const PrimSpec& child : prim.children)
      collectPrim(child, path.appendChild(child.name));
    for (const VariantSetSpec& set : prim.variantSets) {
      // The set itself is addressed by a selection with an empty variant, "{set=}". Its spec is
      // added at this path, beside the nodes of its variants.
      node(path.appendVariantSelection(set.name, ""));
      for (const VariantSpec& variant : set.variants)
        collectPrim(variant.prim, path.appendVariantSelection(set.name, variant.name));
    }
  }

  void collectLayerPaths(const Layer& layer) {
    for (const PrimSpec& prim : layer.rootPrims)
      collectPrim(prim, Path::absoluteRoot().appendChild(prim.name));
    // Queued paths come after the walk over the prims, so a path that is merely mentioned early
    // does not move ahead of siblings that have specs.
    for (const Path& p : mReferenced)
      node(p);
  }

  // Depth first: the order of the path table, and of the tokens of the path
  // elements.
  void numberPaths(size_t index) {
    // A path's index is its position in mOrder, which differs from its position in mNodes. Parents
    // are numbered before their children, and a node's first child comes directly after it; the
    // jumps in writePaths() rely on this.
    mPathIndex.emplace(mNodes[index].path.getText(), static_cast<uint32_t>(mOrder.size()));
    mOrder.push_back(index);
    token(mNodes[index].element);
    for (size_t child : mNodes[index].children)
      numberPaths(child);
  }

  // Writes the tree as three parallel columns in depth-first order: path index, element token and
  // jump. Path indices were handed out in this order, so the first column is simply 0, 1, 2 and so
  // on.
  void writePaths() {
    const size_t n = mOrder.size();
    u64(n);
    std::vector<int32_t> pathIndexes(n), elements(n), jumps(n);
    // Sibling of each node in the depth-first order.
    std::vector<size_t> nextSibling(mNodes.size(), SIZE_MAX);
    for (const PathNode& parent : mNodes)
      for (size_t i = 0; i + 1 < parent.children.size(); ++i)
        nextSibling[parent.children[i]] = parent.children[i + 1];
    // The inverse of mOrder: from a node's index to its place in the depth-first order, needed to
    // turn a sibling into a distance.
    std::vector<size_t> position(mNodes.size());
    for (size_t i = 0; i < n; ++i)
      position[mOrder[i]] = i;
    for (size_t i = 0; i < n; ++i) {
      const PathNode& node = mNodes[mOrder[i]];
      pathIndexes[i] = static_cast<int32_t>(i);
      const int32_t t = static_cast<int32_t>(mTokenIndex.at(node.element));
      // The sign tells a property from a prim, which may have the same name and thus the same
      // token.
      elements[i] = node.property ? -t : t;
      const bool hasChild = !node.children.empty();
      const bool hasSibling = nextSibling[mOrder[i]] != SIZE_MAX;
      // A positive jump is the distance to the next sibling, with the child in the next slot; -1
      // means a child only, 0 a sibling only (the next slot), and -2 neither. For a root with A
      // and C, and B under A, the order is root, A, B, C and the jumps are -1, 2, -2, -2: A's
      // sibling C is at 3, less A's 1.
      if (hasChild && hasSibling)
        jumps[i] = static_cast<int32_t>(position[nextSibling[mOrder[i]]] - i);
      else if (hasChild)
        jumps[i] = -1;
      else if (hasSibling)
        jumps[i] = 0;
      else
        jumps[i] = -2;
    }
    // The count appears a second time ahead of the columns. Both are n because every path in the
    // table is also a node of the tree.
    u64(n);
    blob(compressIntegers(pathIndexes));
    blob(compressIntegers(elements));
    blob(compressIntegers(jumps));
  }

  // Joins the tokens in index order, each ended by a zero byte, which is the only thing separating
  // them. The uncompressed size goes ahead of the compressed size that blob() writes.
  void writeTokens() {
    u64(mTokens.size());
    std::vector<uint8_t> raw;
    for (const std::string& t : mTokens) {
      raw.insert(raw.end(), t.begin(), t.end());
      raw.push_back(0);
    }
    const std::vector<uint8_t> compressed = compressChunks(raw.data(), raw.size());
    u64(raw.size());
    blob(compressed);
  }

  // --- values ---------------------------------------------------------
  uint64_t here() const { return mOut.size(); }

  // Writes one component in the width its scalar kind has in the file, which may be narrower than
  // in memory: integers up to 32 bits are held as int64_t and lose their upper bits here, so -1 as
  // an Int becomes FFFFFFFF. Strings write a string index, but tokens and assets a token index.
  void component(const Value::Storage& s, Scalar scalar, size_t i) {
    switch (scalar) {
    case Scalar::Bool:
    case Scalar::UChar: u8(static_cast<uint8_t>(std::get<std::vector<int64_t>>(s)[i])); break;
    case Scalar::Int:
    case Scalar::UInt: u32(static_cast<uint32_t>(std::get<std::vector<int64_t>>(s)[i])); break;
    case Scalar::Int64: u64(static_cast<uint64_t>(std::get<std::vector<int64_t>>(s)[i])); break;
    case Scalar::UInt64: u64(std::get<std::vector<uint64_t>>(s)[i]); break;
    case Scalar::Half: {
      const uint16_t h = std::get<std::vector<uint16_t>>(s)[i];
      u8(static_cast<uint8_t>(h));
      u8(static_cast<uint8_t>(h >> 8));
      break;
    }
    case Scalar::Float: {
      uint32_t bits;
      std::memcpy(&bits, &std::get<std::vector<float>>(s)[i], 4);
      u32(bits);
      break;
    }
    case Scalar::Double:
    case Scalar::TimeCode: f64(std::get<std::vector<double>>(s)[i]); break;
    case Scalar::String: u32(string(std::get<std::vector<std::string>>(s)[i])); break;
    case Scalar::Token:
    case Scalar::Asset: u32(token(std::get<std::vector<std::string>>(s)[i])); break;
    case Scalar::Dictionary: break;
    }
  }

  // One element: a quaternion is written imaginary part first.
  void element(const Value::Storage& s, const ValueType& t, size_t first) {
    if (t.quaternion) {
      // In memory the real part comes first, so the stored order w, x, y, z goes out as x, y, z,
      // w.
      for (size_t i : {1, 2, 3, 0})
        component(s, t.scalar, first + i);
      return;
    }
    for (size_t i = 0; i < t.components; ++i)
      component(s, t.scalar, first + i);
  }

  // Returns the word for a value and appends its data to mOut when the word cannot hold it. Since
  // it may append, a caller must finish its calls to value() before taking the offset of its own
  // record.
  uint64_t value(const Value& v) {
    // An empty value is a blocked opinion.
    if (v.isEmpty())
      return rep(T_VALUE_BLOCK, true, false, 0);
    const ValueType& t = *v.type();
    const CrateType type = crateType(t);
    const Value::Storage& s = v.storage();
    if (t.scalar == Scalar::Dictionary)
      return dictionary(*std::get<std::shared_ptr<const Dictionary>>(s));
    if (v.isArray()) {
      const size_t count = v.elementCount();
      // An empty array has no data, and offset 0 stands for it. This also keeps bulk() from being
      // called with nothing to copy.
      if (count == 0)
        return rep(type, false, true, 0);
      // Arrays are stored uncompressed: a 64-bit count, then the elements. Three float triples at
      // offset 88 take 8 + 36 bytes, and the word carries the array flag, T_VEC3F and payload 88.
      const uint64_t at = here();
      u64(count);
      if (!bulk(s, t))
        for (size_t e = 0; e < count; ++e)
          element(s, t, e * t.components);
      return rep(type, false, true, at);
    }
    if (t.components == 1) {
      switch (t.scalar) {
      case Scalar::Bool:
      case Scalar::UChar:
      case Scalar::Int:
      // Narrowing to 32 bits first keeps the sign from spreading over the whole payload: -1 is
      // stored as FFFFFFFF.
      case Scalar::UInt: return rep(type, true, false, static_cast<uint32_t>(std::get<std::vector<int64_t>>(s)[0]));
      case Scalar::Half: return rep(type, true, false, std::get<std::vector<uint16_t>>(s)[0]);
      case Scalar::Float: {
        uint32_t bits;
        std::memcpy(&bits, &std::get<std::vector<float>>(s)[0], 4);
        return rep(type, true, false, bits);
      }
      case Scalar::Double: return doubleRep(std::get<std::vector<double>>(s)[0]);
      case Scalar::String: return rep(type, true, false, string(std::get<std::vector<std::string>>(s)[0]));
      case Scalar::Token:
      case Scalar::Asset: return rep(type, true, false, token(std::get<std::vector<std::string>>(s)[0]));
      default: break;
      }
    }
    // What remains is written out of line: 64-bit integers, vectors, matrices and quaternions,
    // even where a small one might have fitted in the payload.
    const uint64_t at = here();
    element(s, t, 0);
    return rep(type, false, false, at);
  }

  // Reals as they are stored (little-endian, as the file) and 32-bit
  // integers in one pass; false for the other kinds.
  bool bulk(const Value::Storage& s, const ValueType& t) {
    if (t.quaternion)
      return false;
    auto raw = [&](const void* data, size_t bytes) {
      const size_t start = mOut.size();
      mOut.resize(start + bytes);
      std::memcpy(&mOut[start], data, bytes);
    };
    if (const auto* f = std::get_if<std::vector<float>>(&s)) {
      raw(f->data(), f->size() * sizeof(float));
      return true;
    }
    if (const auto* d = std::get_if<std::vector<double>>(&s)) {
      raw(d->data(), d->size() * sizeof(double));
      return true;
    }
    if (const auto* h = std::get_if<std::vector<uint16_t>>(&s)) {
      raw(h->data(), h->size() * sizeof(uint16_t));
      return true;
    }
    if (t.scalar == Scalar::Int || t.scalar == Scalar::UInt) {
      const auto& ints = std::get<std::vector<int64_t>>(s);
      const size_t start = mOut.size();
      mOut.resize(start + ints.size() * 4);
      uint8_t* outPtr = &mOut[start];
      // Integers sit in memory as 64 bits, so a plain copy would give the wrong stride; each is
      // narrowed to its low four bytes.
      for (int64_t v : ints) {
        const uint32_t u = static_cast<uint32_t>(v);
        std::memcpy(outPtr, &u, 4);
        outPtr += 4;
      }
      return true;
    }
    return false;
  }

  // Stores a double inline as a float when the conversion loses nothing, and otherwise as 8 bytes
  // out of line. 0.5 survives and becomes the payload 3F000000; 0.1 does not. The word's type is
  // T_DOUBLE both ways, and the inline flag tells them apart.
  uint64_t doubleRep(double d) {
    const float f = static_cast<float>(d);
    const double back = static_cast<double>(f);
    // Comparing bytes and not values keeps the exact bit pattern: NaN is unequal to itself, and
    // the two zeros compare equal though their bits differ.
    if (std::memcmp(&back, &d, 8) == 0) {
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      return rep(T_DOUBLE, true, false, bits);
    }
    const uint64_t at = here();
    f64(d);
    return rep(T_DOUBLE, false, false, at);
  }

  // Nested values first, then the table: the key's string index, a jump of
  // 8 and the value's word, per entry in key order.
  uint64_t dictionary(const Dictionary& d) {
    std::vector<std::pair<uint32_t, uint64_t>> entries;
    for (const auto& [key, entry] : d)
      entries.emplace_back(string(key), value(entry));
    const uint64_t at = here();
    u64(entries.size());
    for (const auto& [key, word] : entries) {
      u32(key);
      // The jump is counted from its own first byte, so 8 leads to the word right behind it.
      u64(8);
      u64(word);
    }
    return rep(T_DICTIONARY, false, false, at);
  }

  // Writes a header byte with a flag for each kind of list present, then the non-empty lists, each
  // with a 64-bit count. The order of the lists is part of the format and is not the order in
  // which the flags are set. Two prepended tokens take 1 + 8 + 2 * 4 = 17 bytes. The item callback
  // may write its item but must not add other data to mOut.
  template <typename T, typename Item> uint64_t listOp(CrateType type, const ListOp<T>& op, Item item) {
    const uint64_t at = here();
    uint8_t header = 0;
    // The explicit flag stands apart from the list's own, so an explicit edit with no items, which
    // clears the list, differs from no edit at all.
    if (op.isExplicit)
      header |= LISTOP_EXPLICIT | (op.explicitItems.empty() ? 0 : LISTOP_HAS_EXPLICIT);
    if (!op.addedItems.empty())
      header |= LISTOP_HAS_ADDED;
    if (!op.deletedItems.empty())
      header |= LISTOP_HAS_DELETED;
    if (!op.orderedItems.empty())
      header |= LISTOP_HAS_ORDERED;
    if (!op.prependedItems.empty())
      header |= LISTOP_HAS_PREPENDED;
    if (!op.appendedItems.empty())
      header |= LISTOP_HAS_APPENDED;
    u8(header);
    for (const std::vector<T>* list : {&op.explicitItems, &op.addedItems, &op.prependedItems, &op.appendedItems,
                                       &op.deletedItems, &op.orderedItems}) {
      if (list->empty())
        continue;
      u64(list->size());
      for (const T& x : *list)
        item(x);
    }
    return rep(type, false, false, at);
  }

  uint64_t pathListOp(const ListOp<Path>& op) {
    return listOp(T_PATH_LIST_OP, op, [&](const Path& p) { u32(pathIndex(p)); });
  }

  uint64_t tokenVector(const std::vector<std::string>& items) {
    const uint64_t at = here();
    u64(items.size());
    for (const std::string& t : items)
      u32(token(t));
    return rep(T_TOKEN_VECTOR, false, false, at);
  }

  uint64_t pathVector(const std::vector<Path>& items) {
    const uint64_t at = here();
    u64(items.size());
    for (const Path& p : items)
      u32(pathIndex(p));
    return rep(T_PATH_VECTOR, false, false, at);
  }

  // Sample data goes first, then the block of times, then the record that refers to both. Both
  // loops run over the samples in the same order, which pairs word i with time i. Two samples take
  // 24 bytes for the times and 48 for the record, besides their own data. An empty sample becomes
  // a value block.
  uint64_t timeSamples(const TimeSamples& samples) {
    std::vector<uint64_t> words;
    for (const auto& [time, sample] : samples)
      words.push_back(value(sample));
    const uint64_t timesAt = here();
    u64(samples.size());
    for (const auto& [time, sample] : samples)
      f64(time);
    const uint64_t at = here();
    u64(8);
    u64(rep(T_DOUBLE_VECTOR, false, false, timesAt));
    u64(8);
    u64(words.size());
    for (uint64_t w : words)
      u64(w);
    return rep(T_TIME_SAMPLES, false, false, at);
  }

  void layerOffsetItem(const LayerOffset& o) {
    f64(o.offset);
    f64(o.scale);
  }

  // --- specs ----------------------------------------------------------
  void field(Fields& fields, const char* name, uint64_t word) { fields.emplace_back(token(name), word); }

  // Registers a spec and shares equal fields and equal field sets. A field is its name and word,
  // so inline values are shared, while equal data written at two offsets is not. Sets with fields
  // 0, 1 and 0, 2 lie in mFieldSets as 0, 1, -1, 0, 2, -1 and start at 0 and 3. A set without
  // fields is a lone -1, shared by later empty ones.
  void addSpec(const Path& path, SpecType type, const Fields& fields) {
    std::vector<int32_t> set;
    for (const auto& f : fields) {
      const auto found = mFieldIndex.find(f);
      uint32_t index;
      if (found != mFieldIndex.end()) {
        index = found->second;
      } else {
        index = static_cast<uint32_t>(mFields.size());
        mFields.push_back(f);
        mFieldIndex.emplace(f, index);
      }
      set.push_back(static_cast<int32_t>(index));
    }
    const auto found = mFieldSetIndex.find(set);
    uint32_t start;
    if (found != mFieldSetIndex.end()) {
      start = found->second;
    } else {
      start = static_cast<uint32_t>(mFieldSets.size());
      mFieldSets.insert(mFieldSets.end(), set.begin(), set.end());
      mFieldSets.push_back(-1);
      mFieldSetIndex.emplace(set, start);
    }
    mSpecs.push_back({pathIndex(path), start, type});
  }

  // Packs the layer's metadata as fields of the pseudo-root, then the prims below it. Unset
  // metadata gets no field, so a value left unset stays distinct from one set to zero.
  void packLayer(const Layer& layer) {
    Fields fields;
    if (!layer.documentation.empty())
      field(fields, "documentation", rep(T_STRING, true, false, string(layer.documentation)));
    if (!layer.customLayerData.empty())
      field(fields, "customLayerData", dictionary(layer.customLayerData));
    if (!layer.defaultPrim.empty())
      field(fields, "defaultPrim", rep(T_TOKEN, true, false, token(layer.defaultPrim)));
    if (layer.endTimeCode)
      field(fields, "endTimeCode", doubleRep(*layer.endTimeCode));
    if (layer.framesPerSecond)
      field(fields, "framesPerSecond", doubleRep(*layer.framesPerSecond));
    if (layer.metersPerUnit)
      field(fields, "metersPerUnit", doubleRep(*layer.metersPerUnit));
    if (layer.startTimeCode)
      field(fields, "startTimeCode", doubleRep(*layer.startTimeCode));
    if (!layer.subLayers.empty()) {
      uint64_t at = here();
      u64(layer.subLayers.size());
      for (const SubLayer& s : layer.subLayers)
        u32(string(s.assetPath));
      field(fields, "subLayers", rep(T_STRING_VECTOR, false, false, at));
      // The offset must be taken anew for the second vector. The two run in parallel: offset i
      // belongs to sublayer i.
      at = here();
      u64(layer.subLayers.size());
      for (const SubLayer& s : layer.subLayers)
        layerOffsetItem(s.layerOffset);
      field(fields, "subLayerOffsets", rep(T_LAYER_OFFSET_VECTOR, false, false, at));
    }
    if (layer.timeCodesPerSecond)
      field(fields, "timeCodesPerSecond", doubleRep(*layer.timeCodesPerSecond));
    if (!layer.upAxis.empty())
      field(fields, "upAxis", rep(T_TOKEN, true, false, token(layer.upAxis)));
    std::vector<std::string> children;
    for (const PrimSpec& prim : layer.rootPrims)
      children.push_back(prim.name);
    if (!children.empty())
      field(fields, "primChildren", tokenVector(children));
    addSpec(Path::absoluteRoot(), S_PSEUDO_ROOT, fields);
    for (const PrimSpec& prim : layer.rootPrims)
      packPrim(prim, Path::absoluteRoot().appendChild(prim.name), S_PRIM);
  }

  // Serves prims and variants alike, as a variant holds a prim's content; only the spec type and
  // path differ. The spec is added before those of its properties, children and variant sets.
  void packPrim(const PrimSpec& p, const Path& path, SpecType type) {
    Fields fields;
    // The enumerator's number is written as it stands, so the order of Specifier is bound to the
    // file format. Variability, by contrast, is mapped explicitly.
    field(fields, "specifier", rep(T_SPECIFIER, true, false, static_cast<uint32_t>(p.specifier)));
    if (!p.typeName.empty())
      field(fields, "typeName", rep(T_TOKEN, true, false, token(p.typeName)));
    if (!p.documentation.empty())
      field(fields, "documentation", rep(T_STRING, true, false, string(p.documentation)));
    if (p.active)
      field(fields, "active", rep(T_BOOL, true, false, *p.active ? 1 : 0));
    if (!p.apiSchemas.isEmpty())
      field(fields, "apiSchemas", listOp(T_TOKEN_LIST_OP, p.apiSchemas, [&](const std::string& t) { u32(token(t)); }));
    if (!p.customData.empty())
      field(fields, "customData", dictionary(p.customData));
    if (p.hidden)
      field(fields, "hidden", rep(T_BOOL, true, false, *p.hidden ? 1 : 0));
    if (!p.inherits.isEmpty())
      field(fields, "inheritPaths", pathListOp(p.inherits));
    if (p.instanceable)
      field(fields, "instanceable", rep(T_BOOL, true, false, *p.instanceable ? 1 : 0));
    if (!p.kind.empty())
      field(fields, "kind", rep(T_TOKEN, true, false, token(p.kind)));
    // An item takes 24 bytes: the string index of the asset, the path index, and a layer offset of
    // two doubles. References have the same layout plus 8 bytes for the size of their custom data,
    // 32 in all.
    if (!p.payloads.isEmpty())
      field(fields, "payload", listOp(T_PAYLOAD_LIST_OP, p.payloads, [&](const Payload& a) {
              u32(string(a.assetPath));
              u32(pathIndex(a.primPath));
              layerOffsetItem(a.layerOffset);
            }));
    if (!p.references.isEmpty())
      field(fields, "references", listOp(T_REFERENCE_LIST_OP, p.references, [&](const Reference& a) {
              u32(string(a.assetPath));
              u32(pathIndex(a.primPath));
              layerOffsetItem(a.layerOffset);
              u64(0); // customData: none
            }));
    if (!p.specializes.isEmpty())
      field(fields, "specializes", pathListOp(p.specializes));
    if (!p.variantSelections.empty()) {
      const uint64_t at = here();
      u64(p.variantSelections.size());
      for (const auto& [set, variant] : p.variantSelections) {
        u32(string(set));
        u32(string(variant));
      }
      field(fields, "variantSelection", rep(T_VARIANT_SELECTION_MAP, false, false, at));
    }
    if (!p.variantSetNames.isEmpty())
      field(fields, "variantSetNames",
            listOp(T_STRING_LIST_OP, p.variantSetNames, [&](const std::string& s) { u32(string(s)); }));
    std::vector<std::string> children, properties, sets;
    for (const PrimSpec& c : p.children)
      children.push_back(c.name);
    for (const PropertySpec& property : p.properties)
      properties.push_back(propertyName(property));
    for (const VariantSetSpec& s : p.variantSets)
      sets.push_back(s.name);
    if (!children.empty())
      field(fields, "primChildren", tokenVector(children));
    if (!properties.empty())
      field(fields, "properties", tokenVector(properties));
    if (!sets.empty())
      field(fields, "variantSetChildren", tokenVector(sets));
    if (!p.nameChildrenOrder.empty())
      field(fields, "primOrder", tokenVector(p.nameChildrenOrder));
    if (!p.propertyOrder.empty())
      field(fields, "propertyOrder", tokenVector(p.propertyOrder));
    addSpec(path, type, fields);

    for (const PropertySpec& property : p.properties) {
      const Path propertyPath = path.appendProperty(propertyName(property));
      if (const auto* a = std::get_if<AttributeSpec>(&property))
        packAttribute(*a, propertyPath);
      else
        packRelationship(std::get<RelationshipSpec>(property), propertyPath);
    }
    for (const PrimSpec& c : p.children)
      packPrim(c, path.appendChild(c.name), S_PRIM);
    for (const VariantSetSpec& s : p.variantSets) {
      std::vector<std::string> names;
      for (const VariantSpec& v : s.variants)
        names.push_back(v.name);
      Fields setFields;
      field(setFields, "variantChildren", tokenVector(names));
      // The set has a spec of its own, whose field lists the variant names; the variants follow as
      // specs at their own paths.
      addSpec(path.appendVariantSelection(s.name, ""), S_VARIANT_SET, setFields);
      for (const VariantSpec& v : s.variants)
        packPrim(v.prim, path.appendVariantSelection(s.name, v.name), S_VARIANT);
    }
  }

  void commonPropertyFields(Fields& fields, bool custom, Variability variability) {
    field(fields, "custom", rep(T_BOOL, true, false, custom ? 1 : 0));
    field(fields, "variability", rep(T_VARIABILITY, true, false, variability == Variability::Uniform ? 1 : 0));
  }

  void packAttribute(const AttributeSpec& a, const Path& path) {
    Fields fields;
    field(fields, "typeName", rep(T_TOKEN, true, false, token(a.typeName)));
    commonPropertyFields(fields, a.custom, a.variability);
    // An empty default writes no field unless it is marked as blocked; then value() turns the
    // empty value into a value block.
    if (!a.defaultValue.isEmpty() || a.defaultBlocked)
      field(fields, "default", value(a.defaultValue));
    if (!a.timeSamples.empty())
      field(fields, "timeSamples", timeSamples(a.timeSamples));
    // The targets serve both the children field and the specs below, so the two agree. An edit
    // that merely deletes connections still writes its paths, with an empty children list and no
    // target specs.
    const std::vector<Path> targets = listedItems(a.connections);
    if (!a.connections.isEmpty()) {
      field(fields, "connectionPaths", pathListOp(a.connections));
      field(fields, "connectionChildren", pathVector(targets));
    }
    if (!a.interpolation.empty())
      field(fields, "interpolation", rep(T_TOKEN, true, false, token(a.interpolation)));
    // Zero stands for an element size that is not set.
    if (a.elementSize != 0)
      field(fields, "elementSize", rep(T_INT, true, false, static_cast<uint32_t>(a.elementSize)));
    if (!a.customData.empty())
      field(fields, "customData", dictionary(a.customData));
    if (!a.documentation.empty())
      field(fields, "documentation", rep(T_STRING, true, false, string(a.documentation)));
    if (a.hidden)
      field(fields, "hidden", rep(T_BOOL, true, false, *a.hidden ? 1 : 0));
    addSpec(path, S_ATTRIBUTE, fields);
    for (const Path& target : targets)
      addSpec(path.appendTarget(target), S_CONNECTION, {});
  }

  // Follows the pattern of packAttribute(): the list edit, the distinct targets as children, then
  // a spec without fields per target, added after the relationship's own.
  void packRelationship(const RelationshipSpec& r, const Path& path) {
    Fields fields;
    commonPropertyFields(fields, r.custom, r.variability);
    const std::vector<Path> targets = listedItems(r.targets);
    if (!r.targets.isEmpty()) {
      field(fields, "targetPaths", pathListOp(r.targets));
      field(fields, "targetChildren", pathVector(targets));
    }
    if (!r.bindMaterialAs.empty())
      field(fields, "bindMaterialAs", rep(T_TOKEN, true, false, token(r.bindMaterialAs)));
    if (!r.customData.empty())
      field(fields, "customData", dictionary(r.customData));
    if (!r.documentation.empty())
      field(fields, "documentation", rep(T_STRING, true, false, string(r.documentation)));
    addSpec(path, S_RELATIONSHIP, fields);
    for (const Path& target : targets)
      addSpec(path.appendTarget(target), S_RELATIONSHIP_TARGET, {});
  }

  // The file so far; positions in it are file offsets, so bytes may be appended or patched but not
  // inserted or removed.
  std::vector<uint8_t> mOut;
  std::vector<std::string> mTokens;
  std::unordered_map<std::string, uint32_t> mTokenIndex;
  std::vector<uint32_t> mStrings;
  std::unordered_map<uint32_t, uint32_t> mStringIndex;
  // Nodes in order of creation, parents before children; mOrder lists these positions in
  // depth-first order.
  std::vector<PathNode> mNodes;
  std::vector<Path> mReferenced;
  std::vector<size_t> mOrder;
  std::unordered_map<std::string, uint32_t> mPathIndex;
  Fields mFields;
  std::map<std::pair<uint32_t, uint64_t>, uint32_t> mFieldIndex;
  // The sets end to end, each closed by -1; mFieldSetIndex finds the start of a set that is
  // already here.
  std::vector<int32_t> mFieldSets;
  std::map<std::vector<int32_t>, uint32_t> mFieldSetIndex;
  std::vector<SpecRecord> mSpecs;
};

} // namespace

// Takes a fresh Builder per call, since its tables and buffer belong to a single file.
std::vector<uint8_t> CrateWriter::write(const Layer& layer) {
  return Builder().build(layer);
}

void CrateWriter::writeFile(const Layer& layer, const std::string& path) {
  // The whole crate is built before the output is touched, so a layer that cannot be written
  // throws without changing the file at the path.
  const std::vector<uint8_t> bytes = write(layer);
  writeWholeFile(path, bytes.data(), bytes.size());
}

} // namespace usdio
