//===- codecs/usd/usdio/UsdaWriter.cpp - Layers as USDA text --------------===//
#include "codecs/usd/usdio/UsdaWriter.h"

#include "codecs/usd/usdio/FileOutput.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace usdio {

namespace {

// Turns a layer into USDA text by appending to one string from top to bottom. UsdaWriter::write
// reserves space from a size estimate and hands the string to a Writer, which puts out the layer
// metadata and then walks the prims recursively: header, metadata, properties, children, variant
// sets. List edits funnel through one helper that fixes their order and keywords, and values go
// down from array to element to single component. The free functions at the top format numbers,
// quoted strings, asset paths and prim paths. Many Writer methods continue a line their caller
// began, so which of them writes the indent and which the line feed matters when changing any of
// them.
template <typename T> void appendReal(std::string& out, T value) {
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    // The shortest round-trip text of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308, so the result of to_chars needs no error check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
  }
}

// T decides the precision: 0.1f gives "0.1" as a float, but widened to double first it would give
// "0.10000000149011612".
template <typename T> std::string shortestReal(T value) {
  std::string text;
  appendReal(text, value);
  return text;
}

// The longest 64-bit integer takes 20 characters with its sign, so 32 are enough.
template <typename T> void appendInteger(std::string& out, T value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

// Widens an IEEE half to a float by rebuilding the bits. Each half has an exact float, so nothing
// is rounded before the number is printed.
float halfToFloat(uint16_t bits) {
  const uint32_t sign = (bits & 0x8000u) << 16;
  const uint32_t exponent = (bits >> 10) & 0x1Fu;
  const uint32_t mantissa = bits & 0x3FFu;
  uint32_t result;
  if (exponent == 0x1F) {
    // Infinity and NaN: the float exponent is all ones too. Keeping the mantissa bits keeps a NaN
    // a NaN, while 0x7C00 becomes 0x7F800000, infinity.
    result = sign | 0x7F800000u | (mantissa << 13);
  } else if (exponent != 0) {
    // The exponent bias goes from 15 to 127, hence 112. For 0x3C00 the exponent 15 becomes 127 and
    // the result is 0x3F800000, which is 1.0.
    result = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    // Keeps the sign of a zero: 0x8000 becomes -0.0.
    result = sign;
  } else {
    // Subnormal: exact as a float, m · 2^-24.
    const float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
    std::memcpy(&result, &magnitude, sizeof(result));
    // The magnitude was computed without a sign, so the sign bit is put in afterwards.
    result |= sign;
  }
  float f;
  std::memcpy(&f, &result, sizeof(f));
  return f;
}

void appendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    // Plain char may be signed. Without the cast the bytes of UTF-8 sequences could be negative,
    // pass the test for control characters below and index outside the digits.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (u < 0x20 || u == 0x7F) {
        static const char digits[] = "0123456789abcdef";
        // Two hex digits, high half first: the byte 0x1B becomes \x1b.
        out += "\\x";
        out += digits[u >> 4];
        out += digits[u & 15];
      } else {
        out += c;
      }
    }
  }
  out += '"';
}

void appendAsset(std::string& out, const std::string& path) {
  if (path.find('@') == std::string::npos) {
    out += '@';
    out += path;
    out += '@';
    return;
  }
  out += "@@@";
  for (size_t i = 0; i < path.size(); ++i) {
    // compare clips the three characters at the end of the path, so no bounds check is needed. The
    // path a@@@b is written as @@@a\@@@b@@@.
    if (path.compare(i, 3, "@@@") == 0) {
      out += "\\@@@";
      // Together with the loop's own increment this steps over all three characters.
      i += 2;
    } else {
      out += path[i];
    }
  }
  out += "@@@";
}

void appendPath(std::string& out, const Path& path) {
  out += '<';
  out += path.getText();
  out += '>';
}

void appendIndent(std::string& out, int level) {
  out.append(static_cast<size_t>(level) * 4, ' ');
}

// Appends to a string it does not own and keeps no other state, so the nesting level travels as a
// parameter. The methods named after a field write whole lines; primMetadata,
// relationshipMetadata, dictionary, value and layerOffset continue the current line and leave its
// end to the caller.
class Writer {
public:
  explicit Writer(std::string& out) : mOut(out) {}

  void layer(const Layer& l) {
    mOut += "#usda 1.0\n";
    // The fields below are reached only when hasMetadata() is true, so a field added here has to
    // be counted there as well or it can be lost.
    if (l.hasMetadata()) {
      mOut += "(\n";
      if (!l.documentation.empty())
        stringField(1, "doc", l.documentation);
      if (!l.customLayerData.empty())
        dictionaryField(1, "customLayerData", l.customLayerData);
      if (!l.defaultPrim.empty())
        stringField(1, "defaultPrim", l.defaultPrim);
      // The numbers are optionals: a time code set to 0 is written, one that was not set is left
      // out.
      if (l.endTimeCode)
        realField(1, "endTimeCode", *l.endTimeCode);
      if (l.framesPerSecond)
        realField(1, "framesPerSecond", *l.framesPerSecond);
      if (l.metersPerUnit)
        realField(1, "metersPerUnit", *l.metersPerUnit);
      if (l.startTimeCode)
        realField(1, "startTimeCode", *l.startTimeCode);
      if (!l.subLayers.empty()) {
        appendIndent(mOut, 1);
        mOut += "subLayers = [\n";
        for (size_t i = 0; i < l.subLayers.size(); ++i) {
          appendIndent(mOut, 2);
          appendAsset(mOut, l.subLayers[i].assetPath);
          layerOffset(l.subLayers[i].layerOffset);
          // The comma comes after the layer offset, and the last entry gets none.
          mOut += i + 1 < l.subLayers.size() ? ",\n" : "\n";
        }
        appendIndent(mOut, 1);
        mOut += "]\n";
      }
      if (l.timeCodesPerSecond)
        realField(1, "timeCodesPerSecond", *l.timeCodesPerSecond);
      if (!l.upAxis.empty())
        stringField(1, "upAxis", l.upAxis);
      mOut += ")\n";
    }
    for (const PrimSpec& prim : l.rootPrims) {
      mOut += '\n';
      primSpec(0, prim);
    }
  }

private:
  void primSpec(int level, const PrimSpec& p) {
    appendIndent(mOut, level);
    // Whatever is neither Def nor Over is written as a class.
    mOut += p.specifier == Specifier::Def ? "def" : p.specifier == Specifier::Over ? "over" : "class";
    if (!p.typeName.empty()) {
      mOut += ' ';
      mOut += p.typeName;
    }
    mOut += ' ';
    appendQuoted(mOut, p.name);
    primMetadata(level, p);
    mOut += '\n';
    primBody(level, p);
  }

  // Begins with a space on the line that holds the name and ends at ")" without a line feed. A
  // prim goes on with a new line and its brace, a variant with its brace on the same line.
  void primMetadata(int level, const PrimSpec& p) {
    if (!p.hasMetadata())
      return;
    mOut += " (\n";
    const int inner = level + 1;
    if (!p.documentation.empty())
      stringField(inner, "doc", p.documentation);
    // An optional bool is written whenever it is set, even when false; unset and false are
    // different opinions in a layer.
    if (p.active)
      boolField(inner, "active", *p.active);
    // No emptiness check is needed for list edits: listOpLines calls back for nothing when the
    // edit is not explicit and its lists are empty.
    tokenListOp(inner, "apiSchemas", p.apiSchemas);
    if (!p.customData.empty())
      dictionaryField(inner, "customData", p.customData);
    if (p.hidden)
      boolField(inner, "hidden", *p.hidden);
    pathListOp(inner, "inherits", p.inherits);
    if (p.instanceable)
      boolField(inner, "instanceable", *p.instanceable);
    if (!p.kind.empty())
      stringField(inner, "kind", p.kind);
    arcListOp(inner, "payload", p.payloads);
    arcListOp(inner, "references", p.references);
    pathListOp(inner, "specializes", p.specializes);
    if (!p.variantSelections.empty()) {
      appendIndent(mOut, inner);
      mOut += "variants = {\n";
      for (const auto& [set, variant] : p.variantSelections) {
        appendIndent(mOut, inner + 1);
        mOut += "string ";
        mOut += set;
        mOut += " = ";
        appendQuoted(mOut, variant);
        mOut += '\n';
      }
      appendIndent(mOut, inner);
      mOut += "}\n";
    }
    // These are the names of the sets as a list edit; the contents of the sets are written by
    // primBody.
    tokenListOp(inner, "variantSets", p.variantSetNames);
    appendIndent(mOut, level);
    mOut += ')';
  }

  // Writes the braces and all between them, each on lines of its own. It recurses through primSpec
  // for children and through variantBody for variants, so the depth of the stack follows the depth
  // of the layer.
  void primBody(int level, const PrimSpec& p) {
    appendIndent(mOut, level);
    mOut += "{\n";
    reorderLine(level + 1, "nameChildren", p.nameChildrenOrder);
    reorderLine(level + 1, "properties", p.propertyOrder);
    for (const PropertySpec& property : p.properties) {
      if (const auto* attribute = std::get_if<AttributeSpec>(&property))
        attributeSpec(level + 1, *attribute);
      else
        relationshipSpec(level + 1, std::get<RelationshipSpec>(property));
    }
    // True while nothing has been written after the opening brace. It carries over from the
    // children to the variant sets, so blank lines separate blocks but none follows the brace: a
    // prim holding two children and nothing else gets one blank line, between them.
    bool first = p.properties.empty() && p.nameChildrenOrder.empty() && p.propertyOrder.empty();
    for (const PrimSpec& child : p.children) {
      if (!first)
        mOut += '\n';
      first = false;
      primSpec(level + 1, child);
    }
    for (const VariantSetSpec& set : p.variantSets) {
      if (!first)
        mOut += '\n';
      first = false;
      appendIndent(mOut, level + 1);
      mOut += "variantSet ";
      appendQuoted(mOut, set.name);
      mOut += " = {\n";
      for (const VariantSpec& variant : set.variants) {
        appendIndent(mOut, level + 2);
        appendQuoted(mOut, variant.name);
        // A variant keeps its metadata and contents in a PrimSpec, but its header is the quoted
        // variant name, without specifier or type.
        primMetadata(level + 2, variant.prim);
        mOut += " {\n";
        variantBody(level + 2, variant.prim);
        appendIndent(mOut, level + 2);
        mOut += "}\n";
      }
      appendIndent(mOut, level + 1);
      mOut += "}\n";
    }
    appendIndent(mOut, level);
    mOut += "}\n";
  }

  void reorderLine(int level, const char* what, const std::vector<std::string>& names) {
    if (names.empty())
      return;
    appendIndent(mOut, level);
    mOut += "reorder ";
    mOut += what;
    mOut += " = [";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i != 0)
        mOut += ", ";
      appendQuoted(mOut, names[i]);
    }
    mOut += "]\n";
  }

  // The inside of a variant's braces, whose opening brace is already out.
  void variantBody(int level, const PrimSpec& p) {
    // primBody writes its own braces, so the text goes into a separate string first and the lines
    // between the braces are copied out of it.
    std::string inner;
    {
      Writer nested(inner);
      nested.primBody(level, p);
    }
    // Drop the nested "{\n" and "}\n" lines: the variant writes its own.
    const size_t open = inner.find('\n');
    // The search starts before the final line feed and so finds the one ending the line above "}".
    // At level 0, "{\n    int a\n}\n" has open 1 and close 11, and the ten characters from 2 on
    // are copied. For the empty body "{\n}\n" both are 1 and nothing is copied.
    const size_t close = inner.rfind('\n', inner.size() - 2);
    mOut.append(inner, open + 1, close - open);
  }

  // Leaves the line open after the name, for the caller to add a value, ".timeSamples" or
  // ".connect".
  void declaration(int level, bool custom, Variability variability, const std::string& type, const std::string& name) {
    appendIndent(mOut, level);
    if (custom)
      mOut += "custom ";
    if (variability == Variability::Uniform)
      mOut += "uniform ";
    mOut += type;
    mOut += ' ';
    mOut += name;
  }

  // Has to name each field that attributeSpec writes in parentheses; one missing here would be
  // dropped when it is the only one set. For hidden it is being set that counts, so an explicit
  // false is written.
  static bool hasFieldMetadata(const AttributeSpec& a) {
    return !a.interpolation.empty() || a.elementSize != 0 || !a.customData.empty() || !a.documentation.empty() ||
           a.hidden.has_value();
  }

  // One attribute can take several lines, each repeating the declaration: one for the default and
  // metadata, one block for time samples, and one line for each kind of connection edit.
  void attributeSpec(int level, const AttributeSpec& a) {
    const bool metadata = hasFieldMetadata(a);
    // Metadata forces this line even without a default, because only this line carries the
    // parentheses. An attribute with no value, samples or connections gets a bare declaration, or
    // it would vanish from the text. One with time samples alone starts at its ".timeSamples"
    // block.
    if (!a.defaultValue.isEmpty() || a.defaultBlocked || metadata ||
        (a.timeSamples.empty() && a.connections.isEmpty())) {
      declaration(level, a.custom, a.variability, a.typeName, a.name);
      // A default value takes precedence over the blocked flag when both are set.
      if (!a.defaultValue.isEmpty()) {
        mOut += " = ";
        value(level, a.defaultValue);
      } else if (a.defaultBlocked) {
        mOut += " = None";
      }
      if (metadata) {
        mOut += " (\n";
        if (!a.customData.empty())
          dictionaryField(level + 1, "customData", a.customData);
        if (!a.documentation.empty())
          stringField(level + 1, "doc", a.documentation);
        if (a.elementSize != 0) {
          appendIndent(mOut, level + 1);
          mOut += "elementSize = ";
          appendInteger(mOut, a.elementSize);
          mOut += '\n';
        }
        if (a.hidden)
          boolField(level + 1, "hidden", *a.hidden);
        if (!a.interpolation.empty())
          stringField(level + 1, "interpolation", a.interpolation);
        appendIndent(mOut, level);
        mOut += ')';
      }
      mOut += '\n';
    }
    if (!a.timeSamples.empty()) {
      declaration(level, a.custom, a.variability, a.typeName, a.name);
      mOut += ".timeSamples = {\n";
      for (const auto& [time, sample] : a.timeSamples) {
        appendIndent(mOut, level + 1);
        mOut += formatDouble(time);
        mOut += ": ";
        // An empty sample stands for a blocked time and is written as None; value() needs a type
        // and could not take it.
        if (sample.isEmpty())
          mOut += "None";
        else
          value(level + 1, sample);
        mOut += ",\n";
      }
      appendIndent(mOut, level);
      mOut += "}\n";
    }
    listOpLines(a.connections, [&](const char* keyword, const std::vector<Path>& items) {
      if (*keyword != '\0') {
        appendIndent(mOut, level);
        mOut += keyword;
        mOut += ' ';
        // The indent is already out in front of the keyword, so the declaration is asked for level
        // 0, giving lines such as "prepend float a.connect = </M.x>".
        declaration(0, a.custom, a.variability, a.typeName, a.name);
      } else {
        declaration(level, a.custom, a.variability, a.typeName, a.name);
      }
      mOut += ".connect = ";
      pathItems(items);
      mOut += '\n';
    });
  }

  void relationshipSpec(int level, const RelationshipSpec& r) {
    // The edit keyword comes before custom, uniform and rel, as in "prepend custom rel r".
    auto head = [&](const char* keyword) {
      appendIndent(mOut, level);
      if (*keyword != '\0') {
        mOut += keyword;
        mOut += ' ';
      }
      if (r.custom)
        mOut += "custom ";
      if (r.variability == Variability::Uniform)
        mOut += "uniform ";
      mOut += "rel ";
      mOut += r.name;
    };
    // Without targets listOpLines might call back for nothing, so the bare declaration is written
    // here to keep the relationship and its metadata.
    if (r.targets.isEmpty()) {
      head("");
      relationshipMetadata(level, r);
      mOut += '\n';
      return;
    }
    // Several edits give several lines for the same relationship; the metadata goes on the first
    // of them, not on each.
    bool metadataWritten = false;
    listOpLines(r.targets, [&](const char* keyword, const std::vector<Path>& items) {
      head(keyword);
      mOut += " = ";
      pathItems(items);
      if (!metadataWritten)
        relationshipMetadata(level, r);
      metadataWritten = true;
      mOut += '\n';
    });
  }

  void relationshipMetadata(int level, const RelationshipSpec& r) {
    if (r.customData.empty() && r.documentation.empty() && r.bindMaterialAs.empty())
      return;
    mOut += " (\n";
    if (!r.bindMaterialAs.empty())
      stringField(level + 1, "bindMaterialAs", r.bindMaterialAs);
    if (!r.customData.empty())
      dictionaryField(level + 1, "customData", r.customData);
    if (!r.documentation.empty())
      stringField(level + 1, "doc", r.documentation);
    appendIndent(mOut, level);
    mOut += ')';
  }

  // Calls emit once for each list to be written, with the keyword or "" for an explicit list. An
  // explicit edit hides the other lists and is emitted even when empty, so that "= []" can say
  // that there are no items; the other lists are skipped when empty.
  template <typename T, typename Emit> static void listOpLines(const ListOp<T>& op, Emit emit) {
    if (op.isExplicit) {
      emit("", op.explicitItems);
      return;
    }
    if (!op.deletedItems.empty())
      emit("delete", op.deletedItems);
    if (!op.addedItems.empty())
      emit("add", op.addedItems);
    if (!op.prependedItems.empty())
      emit("prepend", op.prependedItems);
    if (!op.appendedItems.empty())
      emit("append", op.appendedItems);
    if (!op.orderedItems.empty())
      emit("reorder", op.orderedItems);
  }

  void pathItems(const std::vector<Path>& items) {
    // Zero items must keep the brackets: "[]" is an explicit empty list, while no text at all
    // would leave the line unfinished.
    if (items.size() == 1) {
      appendPath(mOut, items[0]);
      return;
    }
    mOut += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i != 0)
        mOut += ", ";
      appendPath(mOut, items[i]);
    }
    mOut += ']';
  }

  void keywordPrefix(int level, const char* keyword) {
    appendIndent(mOut, level);
    if (*keyword != '\0') {
      mOut += keyword;
      mOut += ' ';
    }
  }

  // Unlike paths, tokens keep their brackets even for a single item: prepend apiSchemas = ["A"].
  void tokenListOp(int level, const char* field, const ListOp<std::string>& op) {
    listOpLines(op, [&](const char* keyword, const std::vector<std::string>& items) {
      keywordPrefix(level, keyword);
      mOut += field;
      mOut += " = [";
      for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0)
          mOut += ", ";
        appendQuoted(mOut, items[i]);
      }
      mOut += "]\n";
    });
  }

  void pathListOp(int level, const char* field, const ListOp<Path>& op) {
    listOpLines(op, [&](const char* keyword, const std::vector<Path>& items) {
      keywordPrefix(level, keyword);
      mOut += field;
      mOut += " = ";
      pathItems(items);
      mOut += '\n';
    });
  }

  // Works for any arc type with assetPath, primPath and layerOffset. Either path may be missing:
  // both give @a.usda@</World>, and an arc within the layer gives just </World>.
  template <typename Arc> void arcListOp(int level, const char* field, const ListOp<Arc>& op) {
    listOpLines(op, [&](const char* keyword, const std::vector<Arc>& items) {
      keywordPrefix(level, keyword);
      mOut += field;
      mOut += " = ";
      if (items.size() != 1)
        mOut += '[';
      for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0)
          mOut += ", ";
        if (!items[i].assetPath.empty())
          appendAsset(mOut, items[i].assetPath);
        if (!items[i].primPath.isEmpty())
          appendPath(mOut, items[i].primPath);
        layerOffset(items[i].layerOffset);
      }
      if (items.size() != 1)
        mOut += ']';
      mOut += '\n';
    });
  }

  void layerOffset(const LayerOffset& o) {
    if (o.isIdentity())
      return;
    mOut += " (";
    // Only the parts that differ from the identity are written: offset 10 with scale 0.5 gives "
    // (offset = 10; scale = 0.5)", scale 2 alone gives " (scale = 2)".
    if (o.offset != 0.0) {
      mOut += "offset = ";
      mOut += formatDouble(o.offset);
    }
    if (o.scale != 1.0) {
      if (o.offset != 0.0)
        mOut += "; ";
      mOut += "scale = ";
      mOut += formatDouble(o.scale);
    }
    mOut += ')';
  }

  void stringField(int level, const char* field, const std::string& text) {
    appendIndent(mOut, level);
    mOut += field;
    mOut += " = ";
    appendQuoted(mOut, text);
    mOut += '\n';
  }

  void realField(int level, const char* field, double v) {
    appendIndent(mOut, level);
    mOut += field;
    mOut += " = ";
    mOut += formatDouble(v);
    mOut += '\n';
  }

  void boolField(int level, const char* field, bool v) {
    appendIndent(mOut, level);
    mOut += field;
    mOut += v ? " = true\n" : " = false\n";
  }

  void dictionaryField(int level, const char* field, const Dictionary& d) {
    appendIndent(mOut, level);
    mOut += field;
    mOut += " = ";
    dictionary(level, d);
    mOut += '\n';
  }

  // Starts on the current line and ends at "}" without a line feed, so it serves both a field and
  // an entry nested in another dictionary. Nesting runs through value(), which calls back here.
  void dictionary(int level, const Dictionary& d) {
    mOut += "{\n";
    for (const auto& [key, entry] : d) {
      appendIndent(mOut, level + 1);
      mOut += entry.typeName();
      mOut += ' ';
      // A key that is no identifier, for example one with a space in it, has to be quoted to stay
      // one key.
      if (isValidIdentifier(key))
        mOut += key;
      else
        appendQuoted(mOut, key);
      mOut += " = ";
      value(level + 1, entry);
      mOut += '\n';
    }
    appendIndent(mOut, level);
    mOut += '}';
  }

  // The type is dereferenced at once, so the value must have one; attributeSpec tests isEmpty()
  // before it calls here.
  void value(int level, const Value& v) {
    const ValueType& type = *v.type();
    // A dictionary is held through a shared pointer, not in a vector of components, so it has to
    // leave before the element loop.
    if (type.scalar == Scalar::Dictionary) {
      dictionary(level, *std::get<std::shared_ptr<const Dictionary>>(v.storage()));
      return;
    }
    const size_t elements = v.elementCount();
    // The brackets depend on the type and not on the count: an array of one is "[5]", an empty one
    // "[]".
    if (v.isArray())
      mOut += '[';
    for (size_t e = 0; e < elements; ++e) {
      if (e != 0)
        mOut += ", ";
      // Components lie flat in one vector, so element 2 of a float3 array starts at index 6.
      element(type, v.storage(), e * type.components);
    }
    if (v.isArray())
      mOut += ']';
  }

  void element(const ValueType& type, const Value::Storage& s, size_t first) {
    if (type.components == 1) {
      component(type.scalar, s, first);
      return;
    }
    // Has to come before the tuple case: a 2 by 2 matrix and a four-component tuple have the same
    // count, but one is "( (1, 0), (0, 1) )" and the other "(1, 0, 0, 1)".
    if (type.matrix) {
      const size_t n = type.components == 4 ? 2 : type.components == 9 ? 3 : 4;
      mOut += "( ";
      for (size_t row = 0; row < n; ++row) {
        if (row != 0)
          mOut += ", ";
        mOut += '(';
        for (size_t col = 0; col < n; ++col) {
          if (col != 0)
            mOut += ", ";
          // Rows are stored one after another. In the second 4 by 4 matrix of an array first is
          // 16, so row 1, column 2 is at 16 + 4 + 2 = 22.
          component(type.scalar, s, first + row * n + col);
        }
        mOut += ')';
      }
      mOut += " )";
      return;
    }
    mOut += '(';
    for (size_t i = 0; i < type.components; ++i) {
      if (i != 0)
        mOut += ", ";
      component(type.scalar, s, first + i);
    }
    mOut += ')';
  }

  // The scalar type picks the vector to read. std::get throws std::bad_variant_access when the
  // storage holds another one, so these cases must agree with how Value stores each type.
  void component(Scalar scalar, const Value::Storage& s, size_t i) {
    switch (scalar) {
    case Scalar::Bool: mOut += std::get<std::vector<int64_t>>(s)[i] != 0 ? '1' : '0'; break;
    case Scalar::UChar:
    case Scalar::Int:
    case Scalar::UInt:
    case Scalar::Int64: appendInteger(mOut, std::get<std::vector<int64_t>>(s)[i]); break;
    case Scalar::UInt64: appendInteger(mOut, std::get<std::vector<uint64_t>>(s)[i]); break;
    case Scalar::Half: appendReal(mOut, halfToFloat(std::get<std::vector<uint16_t>>(s)[i])); break;
    case Scalar::Float: appendReal(mOut, std::get<std::vector<float>>(s)[i]); break;
    case Scalar::Double:
    case Scalar::TimeCode: appendReal(mOut, std::get<std::vector<double>>(s)[i]); break;
    case Scalar::String:
    case Scalar::Token: appendQuoted(mOut, std::get<std::vector<std::string>>(s)[i]); break;
    case Scalar::Asset: appendAsset(mOut, std::get<std::vector<std::string>>(s)[i]); break;
    // Dictionaries are handled in value() and have no components to write.
    case Scalar::Dictionary: break;
    }
  }

  // Must outlive the Writer. variantBody relies on this being a reference when it points a second
  // Writer at a local string.
  std::string& mOut;
};

// Counts stored components, not elements: a thousand float3 values count as 3000. Empty values and
// dictionaries count as 0.
size_t componentCount(const Value& v) {
  return std::visit(
      [](const auto& x) -> size_t {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::shared_ptr<const Dictionary>>)
          return 0;
        else
          return x.size();
      },
      v.storage());
}

// About the text of the layer's values: twelve characters a component.
size_t textEstimate(const std::list<PrimSpec>& prims) {
  size_t bytes = 0;
  for (const PrimSpec& p : prims) {
    bytes += 256 + textEstimate(p.children);
    for (const PropertySpec& property : p.properties)
      if (const auto* a = std::get_if<AttributeSpec>(&property)) {
        // A thousand float3 values reserve 64 + 12 * 3000 = 36064 bytes. The figure only steers
        // the reservation; the string still grows when the text is longer.
        bytes += 64 + 12 * componentCount(a->defaultValue);
        for (const auto& [time, sample] : a->timeSamples)
          bytes += 16 + 12 * componentCount(sample);
      }
  }
  return bytes;
}

} // namespace

std::string formatFloat(float value) {
  return shortestReal(value);
}

std::string formatDouble(double value) {
  return shortestReal(value);
}

std::string UsdaWriter::write(const Layer& layer) {
  std::string out;
  // Growing a text of large arrays copies it again and again.
  out.reserve(4096 + textEstimate(layer.rootPrims));
  Writer(out).layer(layer);
  return out;
}

void UsdaWriter::writeFile(const Layer& layer, const std::string& path) {
  // The whole text exists before the file is touched, so an exception while formatting leaves the
  // file at the path as it was.
  const std::string text = write(layer);
  writeWholeFile(path, text.data(), text.size());
}

} // namespace usdio
