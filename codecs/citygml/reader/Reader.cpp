//===- codecs/citygml/reader/Reader.cpp - CityGML documents into a model ---===//
#include "codecs/citygml/reader/Reader.h"

#include "codecs/citygml/reader/Appearances.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>

namespace gml {
namespace reader {

namespace {

// Reads a CityGML document from a stream through libxml2's push parser and builds a Model from it.
// Each SAX callback reaches a Parser, which keeps one Frame per open element: startElement
// classifies the element from its name and its parent's kind, characters collects numbers or text,
// and endElement stores the result and pops the frame. The ring, token, text and attribute being
// read live in members shared by these three. Hrefs are only recorded during the parse and
// resolved after it, because they may point forward; appearances follow last, as they use the
// resolved polygon lists.
constexpr size_t NONE = std::numeric_limits<size_t>::max();
// A read that yields fewer bytes than this marks the end of the input in run.
constexpr size_t CHUNK_BYTES = 65536;
// Limits the recursion through references to references, which could otherwise use up the call
// stack.
constexpr size_t MAX_REFERENCE_DEPTH = 64;
// The cache is searched linearly for each element, so a document with very many namespaces must
// not lengthen it without bound.
constexpr size_t MAX_CACHED_NAMESPACES = 64;
constexpr const char* GML_URI = "http://www.opengis.net/gml";
constexpr const char* GML32_URI = "http://www.opengis.net/gml/3.2";
constexpr const char* XLINK_URI = "http://www.w3.org/1999/xlink";

// What an element was recognized as. Children are judged by their parent's kind, so a LinearRing
// counts only below a ring property, and that only below a polygon. Elements left at Other do not
// interrupt the enclosing object or geometry, which are inherited.
enum class Kind {
  Other,
  CityModel,
  Object,
  Geometry,
  Polygon,
  RingProperty, // gml:exterior / gml:interior of a polygon
  LinearRing,
  PosList,
  Pos,
  Coordinates,
  GenericAttribute2,
  GenericContainer3, // core:genericAttribute
  GenericAttribute3,
  GenericName,
  GenericValue,
  BoundedBy,
  Envelope,
  Corner,
};

// The state of one open element. A new frame copies the enclosing object, geometry and polygon,
// the dimension and the skip, noObjects and appearance flags from its parent; name, kind and
// counters are its own.
struct Frame {
  std::string name; // lower-case qualified name
  size_t index = 0; // position among the parent's element children
  size_t childCount = 0;
  Kind kind = Kind::Other;
  size_t object = NONE;   // nearest enclosing city object
  size_t geometry = NONE; // nearest enclosing geometry
  size_t polygon = NONE;  // nearest enclosing polygon
  // Position of that city object's frame in the stack. Paths and the level of detail are read from
  // the frames after it.
  size_t objectFrame = NONE;
  int srsDimension = 0; // 0 none given, -1 not usable
  bool skip = false;    // implicit geometry, attribute sets, unread appearance content
  // Set in appearances and generic attributes, where an element with a capital initial is not a
  // city object.
  bool noObjects = false;
  bool appearance = false; // inside an app:Appearance
  bool appearanceText = false; // its text goes to the appearance reader
  std::string appearanceLocal; // the local name as written, inside an appearance
  bool interior = false; // for RingProperty
};

// One contribution to a geometry: either a polygon read in place, or an href with polygon left at
// NONE until references are resolved.
struct Entry {
  size_t polygon = NONE;
  std::string href;
};

// Changes only the letters A to Z, independent of the locale, so the bytes of other UTF-8
// characters pass unchanged.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// xs:double: an optional sign, digits with an optional fraction and
// exponent, or INF, -INF, NaN; a leading "+" is taken too.
bool parseDouble(std::string_view text, double& value) {
  if (text == "INF" || text == "+INF") {
    value = std::numeric_limits<double>::infinity();
    return true;
  }
  if (text == "-INF") {
    value = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (text == "NaN") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (!text.empty() && text[0] == '+')
    text.remove_prefix(1);
  // The first character after the sign is checked by hand because std::from_chars would also take
  // spellings such as "inf" and "nan" in any case. "-.5" passes, "-inf" does not.
  const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= first || !((text[first] >= '0' && text[first] <= '9') || text[first] == '.'))
    return false;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12.5m" is refused, not read as 12.5.
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseInt(std::string_view text, int32_t& value) {
  if (!text.empty() && text[0] == '+')
    text.remove_prefix(1);
  if (text.empty() || text[0] == '+')
    return false;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number outside 32 bits, such as 3000000000, fails here and is not wrapped.
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The result is a view into the argument, so the text it came from must outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isWhite(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isWhite(text.back()))
    text.remove_suffix(1);
  return text;
}

// A third child named "bldg:boundedby" gives "bldg:boundedby[2]\", as the index starts at 0.
std::string segment(const Frame& frame) {
  return frame.name + "[" + std::to_string(frame.index) + "]\\";
}

// Reads a single document: run moves the model out at its end. The vocabulary and limits are held
// by reference and must outlive the parser.
class Parser {
public:
  Parser(const Vocabulary& vocabulary, const Limits& limits) : mVocabulary(vocabulary), mLimits(limits) {
    // startElement refuses to go past maxDepth, so the stack never has to reallocate.
    mFrames.reserve(limits.maxDepth + 2);
  }

  Model run(std::istream& stream);

  // SAX callbacks (through the static trampolines below).
  void startElement(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int attributeCount,
                    const xmlChar** attributes);
  void endElement();
  void characters(const char* text, size_t length);
  void refuse(const std::string& reason);
  void noteError(const xmlError* error);

  // Not owned here. It is set and freed within run, so it is valid only while that runs.
  xmlParserCtxtPtr mContext = nullptr;
  std::exception_ptr mException;

private:
  // Views into libxml2's buffers, good only during the start callback. Whatever is kept longer
  // must be copied into a string.
  struct Attributes {
    std::string_view id, href, srsDimension, srsName, name, cs, ts, decimal, uri, ring;
  };
  static Attributes readAttributes(int count, const xmlChar** attributes);

  enum class Namespace { Other, Gml, Module };
  struct NamespaceEntry {
    const xmlChar* uri = nullptr;
    Namespace space = Namespace::Other;
    std::string prefix;
  };
  std::vector<NamespaceEntry> mNamespaces;
  // Holds the current namespace once the cache is full, so that startElement can point to an entry
  // either way.
  NamespaceEntry mUncached;
  void startRing();
  void endRing(const Frame& frame);
  void flushToken();
  void takeNumber(double value);
  void endTuple();
  void endPositions(const Frame& frame);
  void ringFault(const std::string& why);
  std::string pathBelowObject(size_t fromFrame) const;
  unsigned lodOfOpenProperties(size_t fromFrame) const;
  void resolveReferences();
  void addGeometry(Frame& frame, const Attributes& attributes, bool reference);

  const Vocabulary& mVocabulary;
  const Limits& mLimits;
  Model mModel;
  AppearanceReader mAppearances{mModel};
  std::vector<Frame> mFrames;
  // Runs parallel to mModel.geometries, so both must grow together, as in addGeometry.
  std::vector<std::vector<Entry>> mEntries; // per geometry, in document order
  // Becomes true when a polygon gets an exterior ring with positions. Polygons left at false stay
  // in the model but are put in no geometry's list.
  std::vector<bool> mPolygonKept;           // per polygon
  // Filled with emplace, so the first element with a given id keeps it and later duplicates are
  // not found by id.
  std::unordered_map<std::string, size_t> mPolygonIds;
  std::unordered_map<std::string, size_t> mGeometryIds;
  // Counts the recorded hrefs; it enters the expansion budget.
  size_t mReferences = 0;
  // The parser's own reason for stopping, reported in preference to libxml2's error.
  std::string mStopReason;
  std::string mFirstError;

  // The ring being read.
  bool mInRing = false;
  bool mRingBad = false;
  Ring mRing;
  // Numbers of the element being read.
  char mToken[80];
  // The token outlives a single characters call, because libxml2 may deliver one number in several
  // pieces.
  size_t mTokenLength = 0;
  bool mTokenTooLong = false;
  bool mNumberContext = false;
  int mTupleSize = 3; // posList: the dimension
  double mTuple[3];
  // Counts on past the three stored values, so that a position with too many coordinates is
  // noticed.
  size_t mTupleCount = 0;
  char mCs = ',', mTs = ' ', mDecimal = '.';
  // Envelope corners.
  double mCorner[3];
  size_t mCornerCount = 0;
  bool mCornerBad = false;
  bool mCornersValid[2] = {false, false};
  size_t mCornerIndex = 0;
  std::string mEnvelopeSrs;
  // Text of generic attributes.
  bool mTextContext = false;
  std::string mText;
  bool mTextTruncated = false;
  std::string mAttributeName;
  std::string mAttributeValue;
  bool mHasValue = false;
  Attribute::Type mAttributeType = Attribute::Type::String;
  size_t mAttributeObject = NONE;
};

// Works only after run has stored the parser in the context's _private field, which it does before
// any input is parsed.
Parser* parserOf(void* context) {
  return static_cast<Parser*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// No exception may cross libxml2's C frames: each callback stores it and
// stops the parse; readDocument rethrows it.
template <typename F> void guarded(void* context, F&& body) {
  Parser* parser = parserOf(context);
  // Callbacks that still arrive after a failure do nothing, so the first exception is the one
  // rethrown.
  if (parser->mException)
    return;
  try {
    body(*parser);
  } catch (...) {
    parser->mException = std::current_exception();
    xmlStopParser(parser->mContext);
  }
}

void onStartElement(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int,
                    const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
  guarded(context, [&](Parser& p) { p.startElement(localname, prefix, uri, attributeCount, attributes); });
}

void onEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  guarded(context, [&](Parser& p) { p.endElement(); });
}

void onCharacters(void* context, const xmlChar* text, int length) {
  guarded(context, [&](Parser& p) { p.characters(reinterpret_cast<const char*>(text), static_cast<size_t>(length)); });
}

// CityGML needs no DTD; one could declare entities that expand without
// bound or name local files and remote URLs.
void onInternalSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  guarded(context, [&](Parser& p) { p.refuse("document type declarations are not accepted"); });
}

// Answers that no entity is known, so a reference to one brings in no replacement text.
xmlEntityPtr onGetEntity(void*, const xmlChar*) {
  return nullptr;
}

// Gives no input for external entities, so none is opened.
xmlParserInputPtr onResolveEntity(void*, const xmlChar*, const xmlChar*) {
  return nullptr;
}

void onStructuredError(void* context, xmlErrorPtr error) {
  if (context == nullptr || error == nullptr)
    return;
  parserOf(context)->noteError(error);
}

// libxml2 passes attribute values as a begin and an end pointer without a terminating NUL, so the
// length must come from the two.
std::string_view view(const xmlChar* begin, const xmlChar* end) {
  return std::string_view(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
}

// Prefix and namespace URI are null for an element that has none; they become empty views here.
std::string_view view(const xmlChar* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

} // namespace

void Parser::noteError(const xmlError* error) {
  // Warnings are ignored. Only the first error is kept, since later ones are often just
  // consequences of it.
  if (!mFirstError.empty() || error->level < XML_ERR_ERROR)
    return;
  mFirstError = trimmed(error->message != nullptr ? error->message : "malformed document");
  if (error->line > 0)
    mFirstError += " (line " + std::to_string(error->line) + ")";
}

void Parser::refuse(const std::string& reason) {
  // The first reason wins. Stopping does not unwind the caller, so startElement still has to
  // return after calling this.
  if (mStopReason.empty())
    mStopReason = reason;
  xmlStopParser(mContext);
}

Parser::Attributes Parser::readAttributes(int count, const xmlChar** attributes) {
  Attributes out;
  for (int i = 0; i < count; ++i) {
    // Each attribute takes five pointers: local name, prefix, namespace URI, value begin and value
    // end. The third attribute therefore starts at offset 10.
    const xmlChar** a = attributes + 5 * i;
    const std::string_view local = view(a[0]);
    const std::string_view uri = view(a[2]);
    const std::string_view value = view(a[3], a[4]);
    // The attributes taken here have no namespace, while id counts only in a GML namespace and
    // href only in the XLink one. A plain "id" is ignored.
    if (uri.empty()) {
      if (local == "srsDimension")
        out.srsDimension = value;
      else if (local == "srsName")
        out.srsName = value;
      else if (local == "name")
        out.name = value;
      else if (local == "cs")
        out.cs = value;
      else if (local == "ts")
        out.ts = value;
      else if (local == "decimal")
        out.decimal = value;
      else if (local == "uri")
        out.uri = value;
      else if (local == "ring")
        out.ring = value;
    } else if (local == "id" && (uri == GML_URI || uri == GML32_URI)) {
      out.id = value;
    } else if (local == "href" && uri == XLINK_URI) {
      out.href = value;
    }
  }
  return out;
}

std::string Parser::pathBelowObject(size_t fromFrame) const {
  std::string path;
  for (size_t i = fromFrame; i < mFrames.size(); ++i)
    path += segment(mFrames[i]);
  return path;
}

// Searches from the innermost frame outwards, so the nearest property decides. In
// "bldg:lod2multisurface" the match is at 4 and the digit at 8, which gives 2. With no match the
// answer is 0, the same as for level 0.
unsigned Parser::lodOfOpenProperties(size_t fromFrame) const {
  for (size_t i = mFrames.size(); i-- > fromFrame;) {
    const std::string& name = mFrames[i].name;
    const size_t at = name.find(":lod");
    if (at != std::string::npos && at + 4 < name.size() && name[at + 4] >= '0' && name[at + 4] <= '5')
      return static_cast<unsigned>(name[at + 4] - '0');
  }
  return 0;
}

// Records a geometry and makes the frame stand for it, so that elements below attach to it. The
// frame must lie inside a city object, whose index is used unchecked. With reference set, the
// property element itself becomes a geometry whose only initial entry is its href.
void Parser::addGeometry(Frame& frame, const Attributes& attributes, bool reference) {
  const size_t index = mModel.geometries.size();
  mModel.geometries.emplace_back();
  mEntries.emplace_back();
  Geometry& geometry = mModel.geometries.back();
  geometry.id = std::string(attributes.id.substr(0, mLimits.maxTextBytes));
  const size_t from = frame.objectFrame + 1;
  geometry.lod = lodOfOpenProperties(from);
  // At this point frame.geometry is still the one inherited from the parent; it is replaced only
  // at the end.
  if (frame.geometry != NONE) {
    // Between two geometries only GML properties stand, which the
    // encoder's geometry nodes write again: the child's own segment, by
    // its position among the parent's child geometries.
    Geometry& parent = mModel.geometries[frame.geometry];
    geometry.path = frame.name + "[" + std::to_string(parent.children.size()) + "]\\";
    parent.children.push_back(index);
  } else {
    geometry.path = pathBelowObject(from);
    mModel.objects[frame.object].geometries.push_back(index);
  }
  if (!geometry.id.empty())
    mGeometryIds.emplace(geometry.id, index);
  if (reference) {
    mEntries[index].push_back(Entry{NONE, std::string(attributes.href.substr(0, mLimits.maxTextBytes))});
    ++mReferences;
  }
  frame.kind = Kind::Geometry;
  frame.geometry = index;
}

void Parser::startElement(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int attributeCount,
                          const xmlChar** attributes) {
  // Checked before the push, so the stack never holds more than maxDepth frames.
  if (mFrames.size() >= mLimits.maxDepth) {
    refuse("element depth exceeds " + std::to_string(mLimits.maxDepth));
    return;
  }
  // Text of a mixed-content parent does not run on across its children.
  flushToken();
  const std::string_view local = view(localname);
  const std::string_view ns = view(uri);
  // libxml2 interns namespace URIs in its dictionary: one look-up per URI
  // text of the document, then by address.
  Namespace space = Namespace::Other;
  std::string prefixText;
  const NamespaceEntry* known = nullptr;
  for (const NamespaceEntry& entry : mNamespaces)
    if (entry.uri == uri) {
      known = &entry;
      break;
    }
  if (known == nullptr) {
    // First meeting with this namespace. Only GML and the vocabulary's modules get a prefix of
    // their own; any other namespace stays Other.
    NamespaceEntry entry;
    entry.uri = uri;
    if (ns == GML_URI || ns == GML32_URI) {
      entry.space = Namespace::Gml;
      entry.prefix = "gml";
    } else if (const auto found = mVocabulary.modulePrefixes.find(std::string(ns));
               found != mVocabulary.modulePrefixes.end()) {
      entry.space = Namespace::Module;
      entry.prefix = found->second;
    }
    if (mNamespaces.size() < MAX_CACHED_NAMESPACES)
      mNamespaces.push_back(entry);
    mUncached = entry;
    // When the entry was cached it is the last one. When the cache was full the last one has a
    // different address, because the search above found no match.
    known = mNamespaces.empty() || mNamespaces.back().uri != uri ? &mUncached : &mNamespaces.back();
  }
  space = known->space;
  // Known namespaces use the fixed prefix, so names and paths do not depend on the prefixes a
  // document happens to choose.
  prefixText = space == Namespace::Other ? std::string(view(prefix)) : known->prefix;

  Frame frame;
  if (!mFrames.empty()) {
    Frame& parent = mFrames.back();
    // Every element child is counted, skipped ones included, so the index is the true position
    // among the siblings.
    frame.index = parent.childCount++;
    frame.object = parent.object;
    frame.geometry = parent.geometry;
    frame.polygon = parent.polygon;
    frame.objectFrame = parent.objectFrame;
    // A dimension given on an outer element, such as the polygon, thus holds for position lists
    // below it until another element gives its own.
    frame.srsDimension = parent.srsDimension;
    frame.skip = parent.skip;
    frame.noObjects = parent.noObjects;
    frame.appearance = parent.appearance;
  }
  frame.name = asciiLower(prefixText.empty() ? std::string(local) : prefixText + ":" + std::string(local));
  const Attributes attrs = readAttributes(attributeCount, attributes);
  if (!attrs.srsDimension.empty()) {
    int32_t dimension = 0;
    // An unusable dimension is only noted here. It becomes a fault when a position list relies on
    // it.
    frame.srsDimension = parseInt(attrs.srsDimension, dimension) && (dimension == 2 || dimension == 3)
                             ? static_cast<int>(dimension)
                             : -1;
  }
  // Must be read before the push; afterwards the last frame is the element itself.
  const Kind parentKind = mFrames.empty() ? Kind::Other : mFrames.back().kind;
  mFrames.push_back(std::move(frame));
  Frame& f = mFrames.back();
  // Skipped elements keep their frame, so that each end tag still pops its own start.
  if (f.skip)
    return;

  const bool upper = !local.empty() && local[0] >= 'A' && local[0] <= 'Z';
  if (f.appearance && !(space == Namespace::Module && prefixText == "app")) {
    f.skip = true; // GML names, descriptions and the like of surface data
    return;
  }
  if (space == Namespace::Module) {
    if (prefixText == "app") {
      f.noObjects = true;
      if (!f.appearance && local != "Appearance")
        return; // 2.0 app:appearanceMember, app:appearance
      f.appearance = true;
      // The appearance reader compares names with their case intact, while frame.name is in lower
      // case.
      f.appearanceLocal = std::string(local);
      // The depth includes the frame just pushed. endElement passes the size before popping, so
      // both calls give the same number for one element.
      switch (mAppearances.startElement(local, attrs.id.substr(0, mLimits.maxTextBytes),
                                        attrs.href.substr(0, mLimits.maxTextBytes),
                                        attrs.uri.substr(0, mLimits.maxTextBytes),
                                        attrs.ring.substr(0, mLimits.maxTextBytes), mFrames.size())) {
      case AppearanceReader::Role::Skip: f.skip = true; break;
      case AppearanceReader::Role::Enter: break;
      case AppearanceReader::Role::Text:
        f.appearanceText = true;
        mTextContext = true;
        mText.clear();
        mTextTruncated = false;
        break;
      }
      return;
    }
    if (prefixText == "core" && (local == "appearanceMember" || local == "appearance")) {
      f.noObjects = true;
      return;
    }
    if (prefixText == "core" && local == "CityModel") {
      f.kind = Kind::CityModel;
      return;
    }
    if (prefixText == "core" && local == "ImplicitGeometry") {
      const std::string path = f.objectFrame == NONE ? segment(f) : pathBelowObject(f.objectFrame + 1);
      mModel.warnings.push_back("Implicit geometry at '" + path + "' is not decoded.");
      f.skip = true;
      return;
    }
    if (prefixText == "core" && local == "genericAttribute") {
      f.kind = Kind::GenericContainer3;
      f.noObjects = true;
      return;
    }
    if (prefixText == "gen") {
      if (local == "genericAttributeSet" || local == "GenericAttributeSet") {
        f.skip = true;
        return;
      }
      // The first table holds the elements that stand directly in an object and carry their name
      // as an attribute. The second holds those inside core:genericAttribute, whose name is a
      // child element.
      static const struct {
        std::string_view name;
        Attribute::Type type;
      } TYPES2[] = {{"stringAttribute", Attribute::Type::String}, {"intAttribute", Attribute::Type::Integer},
                    {"doubleAttribute", Attribute::Type::Double}, {"dateAttribute", Attribute::Type::String},
                    {"uriAttribute", Attribute::Type::String},    {"measureAttribute", Attribute::Type::Double}},
        TYPES3[] = {{"StringAttribute", Attribute::Type::String}, {"IntAttribute", Attribute::Type::Integer},
                    {"DoubleAttribute", Attribute::Type::Double}, {"DateAttribute", Attribute::Type::String},
                    {"UriAttribute", Attribute::Type::String},    {"MeasureAttribute", Attribute::Type::Double},
                    {"CodeAttribute", Attribute::Type::String}};
      if (f.object != NONE && !f.noObjects) {
        for (const auto& t : TYPES2)
          if (local == t.name) {
            f.kind = Kind::GenericAttribute2;
            mAttributeName = std::string(attrs.name.substr(0, mLimits.maxTextBytes));
            mAttributeType = t.type;
            mAttributeObject = f.object;
            // Cleared so that an attribute without a value cannot take over the previous one's.
            mHasValue = false;
            mAttributeValue.clear();
            return;
          }
      }
      if (parentKind == Kind::GenericContainer3 && f.object != NONE) {
        for (const auto& t : TYPES3)
          if (local == t.name) {
            f.kind = Kind::GenericAttribute3;
            mAttributeName.clear();
            mAttributeType = t.type;
            mAttributeObject = f.object;
            mHasValue = false;
            mAttributeValue.clear();
            return;
          }
      }
      if ((parentKind == Kind::GenericAttribute2 && local == "value") ||
          (parentKind == Kind::GenericAttribute3 && (local == "value" || local == "name"))) {
        f.kind = local == "name" ? Kind::GenericName : Kind::GenericValue;
        mTextContext = true;
        mText.clear();
        mTextTruncated = false;
        return;
      }
    }
    // A module element with a capital initial is taken as a city object, one with a small initial
    // as a property. Addresses and external references are exceptions.
    if (upper && !f.noObjects && !(prefixText == "core" && (local == "Address" || local == "ExternalReference"))) {
      const size_t index = mModel.objects.size();
      mModel.objects.emplace_back();
      CityObject& object = mModel.objects.back();
      object.id = std::string(attrs.id.substr(0, mLimits.maxTextBytes));
      if (f.object == NONE) {
        // Root objects are found by their index alone: it must be unique
        // among them, so it counts root objects, not siblings.
        object.path = f.name + "[" + std::to_string(mModel.roots.size()) + "]\\";
        mModel.roots.push_back(index);
      } else {
        object.path = pathBelowObject(f.objectFrame + 1);
        mModel.objects[f.object].children.push_back(index);
      }
      f.kind = Kind::Object;
      f.object = index;
      // The object's own position in the stack, so paths of its contents start one frame after it.
      f.objectFrame = mFrames.size() - 1;
      // An object nested below a geometry starts afresh: its geometries belong to it and not to
      // the outer geometry.
      f.geometry = NONE;
      f.polygon = NONE;
      return;
    }
    // A level-of-detail property that refers to its geometry elsewhere.
    if (!attrs.href.empty() && f.object != NONE && f.geometry == NONE && parentKind == Kind::Object &&
        f.name.find(":lod") != std::string::npos) {
      addGeometry(f, attrs, true);
      return;
    }
  }

  if (space == Namespace::Gml) {
    if (local == "boundedBy" && (parentKind == Kind::Object || parentKind == Kind::CityModel)) {
      f.kind = Kind::BoundedBy;
      return;
    }
    if (local == "Envelope" && parentKind == Kind::BoundedBy) {
      f.kind = Kind::Envelope;
      mEnvelopeSrs = std::string(attrs.srsName.substr(0, mLimits.maxTextBytes));
      // Reset per envelope, so a missing corner cannot pass as valid because of an earlier
      // envelope.
      mCornersValid[0] = mCornersValid[1] = false;
      return;
    }
    if ((local == "lowerCorner" || local == "upperCorner") && parentKind == Kind::Envelope) {
      f.kind = Kind::Corner;
      mCornerIndex = local == "lowerCorner" ? 0 : 1;
      mCornerCount = 0;
      mCornerBad = false;
      mNumberContext = true;
      return;
    }
    if (f.object == NONE)
      return;
    // Inside a polygon no new geometry is opened.
    if (mVocabulary.geometryTypes.count(std::string(local)) != 0 && f.polygon == NONE) {
      addGeometry(f, attrs, false);
      return;
    }
    if ((local == "Polygon" || local == "PolygonPatch" || local == "Triangle") && f.geometry != NONE &&
        f.polygon == NONE) {
      const size_t index = mModel.polygons.size();
      mModel.polygons.emplace_back();
      mPolygonKept.push_back(false);
      mModel.polygons.back().id = std::string(attrs.id.substr(0, mLimits.maxTextBytes));
      // Without this check all polygons lacking an id would compete for the empty key.
      if (!mModel.polygons.back().id.empty())
        mPolygonIds.emplace(mModel.polygons.back().id, index);
      mEntries[f.geometry].push_back(Entry{index, {}});
      f.kind = Kind::Polygon;
      f.polygon = index;
      return;
    }
    if ((local == "exterior" || local == "interior") && parentKind == Kind::Polygon) {
      f.kind = Kind::RingProperty;
      f.interior = local == "interior";
      return;
    }
    if (local == "LinearRing" && parentKind == Kind::RingProperty) {
      f.kind = Kind::LinearRing;
      // startRing replaces mRing, so the id has to be set after it.
      startRing();
      mRing.id = std::string(attrs.id.substr(0, mLimits.maxTextBytes));
      return;
    }
    if (parentKind == Kind::LinearRing && mInRing) {
      if (local == "posList") {
        f.kind = Kind::PosList;
        // A dimension of -1 marks the ring as bad at once, and no tuple is ever completed for it.
        mTupleSize = f.srsDimension == 0 ? 3 : f.srsDimension;
        if (f.srsDimension < 0)
          ringFault("has an srsDimension other than 2 or 3");
        mTupleCount = 0;
        mNumberContext = true;
      } else if (local == "pos") {
        f.kind = Kind::Pos;
        mTupleSize = 3;
        mTupleCount = 0;
        mNumberContext = true;
      } else if (local == "coordinates") {
        f.kind = Kind::Coordinates;
        // A separator must be exactly one byte long; otherwise the default is used.
        mCs = attrs.cs.size() == 1 ? attrs.cs[0] : ',';
        mTs = attrs.ts.size() == 1 ? attrs.ts[0] : ' ';
        mDecimal = attrs.decimal.size() == 1 ? attrs.decimal[0] : '.';
        mTupleSize = 3;
        mTupleCount = 0;
        mNumberContext = true;
      }
      return;
    }
    // A member or patch that refers to a polygon or a geometry elsewhere.
    if (!attrs.href.empty() && f.geometry != NONE && f.polygon == NONE) {
      mEntries[f.geometry].push_back(Entry{NONE, std::string(attrs.href.substr(0, mLimits.maxTextBytes))});
      ++mReferences;
    }
  }
}

void Parser::startRing() {
  mInRing = true;
  mRingBad = false;
  mRing = Ring();
}

void Parser::ringFault(const std::string& why) {
  // One warning per ring: the flag is set on the first fault and cleared by startRing.
  if (!mRingBad)
    mModel.warnings.push_back("Ring '" + mRing.id + "' " + why + "; the ring is dropped.");
  mRingBad = true;
}

void Parser::takeNumber(double value) {
  const Kind kind = mFrames.back().kind;
  if (kind == Kind::Corner) {
    // A corner has room for three values. Further or non-finite ones mark it bad, and the count
    // goes on.
    if (mCornerCount < 3 && std::isfinite(value))
      mCorner[mCornerCount] = value;
    else
      mCornerBad = true;
    ++mCornerCount;
    return;
  }
  if (!std::isfinite(value)) {
    ringFault("has a coordinate that is not a finite number");
    return;
  }
  if (mTupleCount < 3)
    mTuple[mTupleCount] = value;
  ++mTupleCount;
  // Only a position list ends its positions by count. With dimension 2, "1 2 3 4" gives two
  // positions; the other forms end them by separator or end tag.
  if (kind == Kind::PosList && mTupleCount == static_cast<size_t>(mTupleSize))
    endTuple();
}

void Parser::endTuple() {
  // Repeated white space ends a position more than once, so an empty one is no fault.
  if (mTupleCount == 0)
    return;
  if (!mRingBad) {
    if (mTupleCount == 2 || mTupleCount == 3) {
      mRing.positions.push_back(mTuple[0]);
      mRing.positions.push_back(mTuple[1]);
      // Positions are stored as three values each; a missing third coordinate becomes 0.
      mRing.positions.push_back(mTupleCount == 3 ? mTuple[2] : 0.0);
    } else {
      ringFault("has a position with " + std::to_string(mTupleCount) + " coordinates");
    }
  }
  mTupleCount = 0;
}

void Parser::flushToken() {
  if (!mNumberContext || (mTokenLength == 0 && !mTokenTooLong))
    return;
  const bool tooLong = mTokenTooLong;
  const std::string_view token(mToken, mTokenLength);
  // The token is cleared before it is judged, so the next number starts empty even after a fault.
  mTokenLength = 0;
  mTokenTooLong = false;
  double value = 0.0;
  if (tooLong || !parseDouble(token, value)) {
    // The frame on top decides whom a fault hits, so this must run before that frame is pushed
    // over or popped.
    if (mFrames.back().kind == Kind::Corner)
      mCornerBad = true;
    else
      ringFault("has a coordinate that is not a number");
    return;
  }
  takeNumber(value);
}

void Parser::characters(const char* text, size_t length) {
  if (mFrames.empty() || mFrames.back().skip)
    return;
  if (mTextContext) {
    // The inner minimum keeps the subtraction from wrapping. With a limit of 10 and 8 bytes held,
    // 5 more bytes leave room for 2 and set the truncation flag.
    const size_t room = mLimits.maxTextBytes - std::min(mLimits.maxTextBytes, mText.size());
    if (length > room)
      mTextTruncated = true;
    mText.append(text, std::min(length, room));
    return;
  }
  if (!mNumberContext)
    return;
  const Kind kind = mFrames.back().kind;
  const bool coordinates = kind == Kind::Coordinates;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    // In "1,2,3 4,5,6" a comma ends a number and the space ends the position as well. Separators
    // are tested before the decimal sign, so they win if a document gives both the same character.
    const bool tupleEnd = isWhite(c) || (coordinates && c == mTs);
    if (tupleEnd || (coordinates && c == mCs)) {
      flushToken();
      if (tupleEnd && coordinates)
        endTuple();
      continue;
    }
    if (coordinates && c == mDecimal)
      c = '.';
    // Both the configured limit and the buffer size apply. A longer token is flagged and refused
    // as a whole, not read from its first part.
    if (mTokenLength < mLimits.maxTokenBytes && mTokenLength < sizeof mToken)
      mToken[mTokenLength++] = c;
    else
      mTokenTooLong = true;
  }
}

void Parser::endPositions(const Frame& frame) {
  flushToken();
  if (frame.kind == Kind::PosList) {
    // Seven numbers at dimension 3 leave one over, and the whole ring is dropped for it.
    if (mTupleCount != 0)
      ringFault("has a position list that ends inside a position");
    mTupleCount = 0;
  } else {
    endTuple();
  }
  mNumberContext = false;
}

void Parser::endRing(const Frame& frame) {
  mInRing = false;
  // The ring's own frame is still on the stack, so the one before it is the exterior or interior
  // property. startElement opens a ring only below such a parent.
  const Frame& property = mFrames[mFrames.size() - 2];
  if (mRingBad || frame.polygon == NONE)
    return;
  Polygon& polygon = mModel.polygons[frame.polygon];
  // A bad interior ring costs only that hole, while without a usable exterior the polygon is not
  // kept. Another exterior replaces the former.
  if (!property.interior) {
    polygon.exterior = std::move(mRing);
    mPolygonKept[frame.polygon] = !polygon.exterior.positions.empty();
  } else if (!mRing.positions.empty()) {
    polygon.interiors.push_back(std::move(mRing));
  }
}

void Parser::endElement() {
  if (mFrames.empty())
    return;
  // The frame is popped only at the very end, because the handlers called below look at the top of
  // the stack.
  Frame& f = mFrames.back();
  if (f.appearance && !f.skip) {
    if (f.appearanceText) {
      mTextContext = false;
      if (mTextTruncated)
        mModel.warnings.push_back("Appearance text longer than " + std::to_string(mLimits.maxTextBytes) +
                                  " bytes is cut.");
    }
    mAppearances.endElement(f.appearanceLocal, f.appearanceText ? mText : std::string(), mFrames.size());
  }
  if (!f.skip) {
    switch (f.kind) {
    case Kind::PosList:
    case Kind::Pos:
    case Kind::Coordinates: endPositions(f); break;
    case Kind::LinearRing: endRing(f); break;
    case Kind::Corner:
      flushToken();
      mNumberContext = false;
      // Two or three finite values make a corner valid.
      mCornersValid[mCornerIndex] = !mCornerBad && (mCornerCount == 2 || mCornerCount == 3);
      break;
    case Kind::Envelope: {
      // From the top the stack holds the envelope, its boundedBy and then the owner, hence the
      // third from the end.
      const Kind owner = mFrames.size() >= 3 ? mFrames[mFrames.size() - 3].kind : Kind::Other;
      Envelope* envelope = owner == Kind::Object      ? &mModel.objects[f.object].envelope
                           : owner == Kind::CityModel ? &mModel.envelope
                                                      : nullptr;
      if (envelope != nullptr) {
        envelope->valid = mCornersValid[0] && mCornersValid[1];
        envelope->srsName = mEnvelopeSrs;
      }
      break;
    }
    case Kind::GenericName:
    case Kind::GenericValue:
      mTextContext = false;
      if (mTextTruncated)
        mModel.warnings.push_back("Generic attribute text longer than " + std::to_string(mLimits.maxTextBytes) +
                                  " bytes is cut.");
      if (f.kind == Kind::GenericName) {
        mAttributeName = std::string(trimmed(mText));
      } else {
        // The value keeps its white space, unlike the name; it is trimmed only for reading a
        // number.
        mAttributeValue = mText;
        mHasValue = true;
      }
      break;
    case Kind::GenericAttribute2:
    case Kind::GenericAttribute3:
      // An attribute without a name or without a value element is left out.
      if (mHasValue && !mAttributeName.empty() && mAttributeObject != NONE) {
        Attribute attribute;
        attribute.text = mAttributeValue;
        const std::string_view value = trimmed(mAttributeValue);
        // A value that does not parse as its type stays a text, not a
        // made-up 0.
        if (mAttributeType == Attribute::Type::Double && parseDouble(value, attribute.number))
          attribute.type = Attribute::Type::Double;
        else if (mAttributeType == Attribute::Type::Integer && parseInt(value, attribute.integer))
          attribute.type = Attribute::Type::Integer;
        // If an object gives the same attribute name twice, the later one replaces the earlier.
        mModel.objects[mAttributeObject].attributes[mAttributeName] = std::move(attribute);
      }
      mAttributeObject = NONE;
      break;
    default: break;
    }
  }
  mFrames.pop_back();
}

void Parser::resolveReferences() {
  size_t polygonsRead = 0;
  for (const bool kept : mPolygonKept)
    polygonsRead += kept ? 1 : 0;
  // With a factor of 10, 100 kept polygons and 20 references the budget is 1200. Tying it to the
  // document's size keeps nested references from multiplying without bound.
  const size_t budget = mLimits.xlinkFactor * (polygonsRead + mReferences);
  size_t spent = 0;
  bool limitWarned = false;
  bool cycleWarned = false;
  // 0 unresolved, 1 resolving, 2 resolved: a geometry referred to while it
  // is being resolved is a cycle.
  std::vector<uint8_t> state(mModel.geometries.size(), 0);

  // Fills in the polygon list of each geometry depth first. All calls share one budget, one set of
  // warnings and one state table, held by reference.
  struct Resolver {
    Parser& p;
    size_t budget;
    size_t& spent;
    bool& limitWarned;
    bool& cycleWarned;
    std::vector<uint8_t>& state;

    bool charge(size_t n) {
      if (spent + n > budget) {
        if (!limitWarned)
          p.mModel.warnings.push_back("Too many xlink expansions (more than " + std::to_string(budget) +
                                      "); further references are dropped.");
        limitWarned = true;
        return false;
      }
      spent += n;
      return true;
    }

    // Appends the polygons of a geometry and of its nested children. It resolves each first, so
    // references inside the target are followed too. A geometry still being resolved has an empty
    // list and so adds nothing.
    void collectSubtree(size_t g, std::vector<size_t>& out, size_t depth) {
      resolve(g, depth);
      const Geometry& geometry = p.mModel.geometries[g];
      // Charged before copying, so a list that is too large is never appended.
      if (!charge(geometry.polygons.size()))
        return;
      out.insert(out.end(), geometry.polygons.begin(), geometry.polygons.end());
      for (const size_t child : geometry.children)
        collectSubtree(child, out, depth + 1);
    }

    void resolve(size_t g, size_t depth) {
      // Covers finished geometries, which are not built twice, and those in progress, which would
      // recurse without end.
      if (state[g] != 0)
        return;
      state[g] = 1;
      std::vector<size_t> polygons;
      for (const Entry& entry : p.mEntries[g]) {
        if (entry.polygon != NONE) {
          // Polygons read in place cost nothing; only references are charged.
          if (p.mPolygonKept[entry.polygon])
            polygons.push_back(entry.polygon);
          continue;
        }
        // Once the limit is reached further references are passed over, but the loop goes on to
        // collect the geometry's own polygons.
        if (limitWarned || !charge(1))
          continue;
        const std::string id = !entry.href.empty() && entry.href[0] == '#' ? entry.href.substr(1) : entry.href;
        if (const auto polygon = p.mPolygonIds.find(id); polygon != p.mPolygonIds.end()) {
          // A reference to a polygon costs two units, one for following it and one for the polygon
          // added.
          if (p.mPolygonKept[polygon->second] && charge(1))
            polygons.push_back(polygon->second);
          continue;
        }
        const auto target = p.mGeometryIds.find(id);
        if (target == p.mGeometryIds.end()) {
          p.mModel.warnings.push_back("Unresolved xlink reference '" + entry.href + "'.");
          continue;
        }
        // References nested too deeply are dropped like cycles and share their single warning.
        if (state[target->second] == 1 || depth >= MAX_REFERENCE_DEPTH) {
          if (!cycleWarned)
            p.mModel.warnings.push_back("Cyclic xlink reference '" + entry.href + "' is not followed.");
          cycleWarned = true;
          continue;
        }
        collectSubtree(target->second, polygons, depth + 1);
      }
      // Built in a local list and stored at the end, so an unfinished geometry never shows a
      // partial result.
      p.mModel.geometries[g].polygons = std::move(polygons);
      state[g] = 2;
    }
  };
  Resolver resolver{*this, budget, spent, limitWarned, cycleWarned, state};
  for (size_t g = 0; g < mModel.geometries.size(); ++g)
    resolver.resolve(g, 0);
}

Model Parser::run(std::istream& stream) {
  xmlSAXHandler handler;
  // Clears every callback, so events without a handler below are ignored.
  std::memset(&handler, 0, sizeof handler);
  // libxml2 uses the namespace-aware element callbacks only when this value is set.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = onStartElement;
  handler.endElementNs = onEndElement;
  handler.characters = onCharacters;
  handler.cdataBlock = onCharacters;
  handler.internalSubset = onInternalSubset;
  handler.getEntity = onGetEntity;
  handler.resolveEntity = onResolveEntity;
  handler.serror = onStructuredError;

  std::unique_ptr<char[]> chunk(new char[CHUNK_BYTES]);
  stream.read(chunk.get(), static_cast<std::streamsize>(CHUNK_BYTES));
  std::streamsize got = stream.gcount();
  // Created with zero bytes of input, so nothing is parsed before the context knows its parser.
  mContext = xmlCreatePushParserCtxt(&handler, nullptr, chunk.get(), 0, nullptr);
  if (mContext == nullptr)
    throw ReadError("cannot create an XML parser");
  // Frees the context on every way out, including the throws below.
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> owner(mContext, xmlFreeParserCtxt);
  // Callbacks get the context as their user data and find the parser
  // through it. Options: no network, and neither entity substitution nor
  // DTD loading nor the huge-document mode.
  mContext->_private = this;
  mContext->userData = mContext;
  xmlCtxtUseOptions(mContext, XML_PARSE_NONET);

  bool stopped = false;
  for (;;) {
    // An empty stream is the last chunk as well; it goes to libxml2, which reports the missing
    // document.
    const bool last = got < static_cast<std::streamsize>(CHUNK_BYTES) || !stream;
    xmlParseChunk(mContext, chunk.get(), static_cast<int>(got), last ? 1 : 0);
    if (mException || !mStopReason.empty() || mContext->disableSAX != 0 || mContext->wellFormed == 0) {
      stopped = true;
      break;
    }
    if (last)
      break;
    stream.read(chunk.get(), static_cast<std::streamsize>(CHUNK_BYTES));
    got = stream.gcount();
    // Reached when the input length is an exact multiple of the chunk size. libxml2 still has to
    // be told that the document ends, so it gets an empty final chunk.
    if (got == 0) {
      xmlParseChunk(mContext, chunk.get(), 0, 1);
      if (mException || !mStopReason.empty() || mContext->wellFormed == 0)
        stopped = true;
      break;
    }
  }
  // The order sets which cause is reported: an exception from a callback, then the parser's own
  // refusal, then libxml2's first error.
  if (mException)
    std::rethrow_exception(mException);
  if (!mStopReason.empty())
    throw ReadError(mStopReason);
  if (stopped || mContext->wellFormed == 0)
    throw ReadError(mFirstError.empty() ? std::string("malformed document") : mFirstError);
  // Has to come before the appearances, which read the polygon lists that this step fills.
  resolveReferences();
  mAppearances.resolve(mPolygonIds, mGeometryIds, mLimits.xlinkFactor);
  // A member is not moved implicitly on return, so without std::move the whole model would be
  // copied.
  return std::move(mModel);
}

// Runs libxml2's global setup. Call it before several threads start to parse.
void initializeParser() {
  xmlInitParser();
}

// Throws ReadError for malformed or refused input and passes on exceptions raised while the model
// was built.
Model readDocument(std::istream& stream, const Vocabulary& vocabulary, const Limits& limits) {
  Parser parser(vocabulary, limits);
  return parser.run(stream);
}

} // namespace reader
} // namespace gml
