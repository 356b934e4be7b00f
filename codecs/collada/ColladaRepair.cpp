//===- codecs/collada/ColladaRepair.cpp - Two schema violations mended -----===//
#include "codecs/collada/ColladaRepair.h"

#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

namespace collada {

namespace {

using Warning = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

bool parse(tinyxml2::XMLDocument& document, const std::string& text, const ElementExtent& extent) {
  return document.Parse(text.data() + extent.start, extent.end - extent.start) == tinyxml2::XML_SUCCESS;
}

tinyxml2::XMLElement* newElement(tinyxml2::XMLDocument& document, const char* name, tinyxml2::XMLElement& parent) {
  tinyxml2::XMLElement* element = document.NewElement(name);
  parent.InsertEndChild(element);
  return element;
}

/// Puts the surface parameter (over \p imageId) and then its sampler first
/// into \p profile and answers the sampler's id.
std::string createSamplerSurfaceParams(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& profile,
                                       const std::string& imageId, const IdSource& ids) {
  const std::string id = ids();
  const std::string sampler = id + "-sampler";
  const std::string surface = id + "-surface";
  tinyxml2::XMLElement* samplerParam = document.NewElement("newparam");
  samplerParam->SetAttribute("sid", sampler.c_str());
  newElement(document, "source", *newElement(document, "sampler2D", *samplerParam))->SetText(surface.c_str());
  profile.InsertFirstChild(samplerParam);
  tinyxml2::XMLElement* surfaceParam = document.NewElement("newparam");
  surfaceParam->SetAttribute("sid", surface.c_str());
  tinyxml2::XMLElement* surfaceElement = newElement(document, "surface", *surfaceParam);
  surfaceElement->SetAttribute("type", "2D");
  newElement(document, "init_from", *surfaceElement)->SetText(imageId.c_str());
  profile.InsertFirstChild(surfaceParam);
  return sampler;
}

/// Collects, in document order, the `texture` elements naming an image, each
/// with the `profile_COMMON` last met before it.
void collectTextureReferences(tinyxml2::XMLElement& element, const std::unordered_set<std::string>& images,
                              tinyxml2::XMLElement*& profile,
                              std::vector<std::pair<tinyxml2::XMLElement*, tinyxml2::XMLElement*>>& found) {
  // Iterative: effects nest deep enough in hostile documents to exhaust the stack.
  std::vector<tinyxml2::XMLElement*> pending = {&element};
  while (!pending.empty()) {
    tinyxml2::XMLElement* current = pending.back();
    pending.pop_back();
    const char* name = current->Name();
    if (std::string(name) == "profile_COMMON") {
      profile = current;
    } else if (std::string(name) == "texture") {
      const char* image = current->Attribute("texture");
      if (image != nullptr && profile != nullptr && images.count(image) > 0)
        found.emplace_back(current, profile);
    }
    std::vector<tinyxml2::XMLElement*> children;
    for (tinyxml2::XMLElement* child = current->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
      children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

bool isXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The index text with each whole token "-1" replaced by "0", separators kept.
std::string replaceNegativeOnes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (isXmlSpace(text[i])) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && !isXmlSpace(text[end]))
      ++end;
    if (text.compare(i, end - i, "-1") == 0)
      out += '0';
    else
      out.append(text, i, end - i);
    i = end;
  }
  return out;
}

} // namespace

ElementExtent findElementExtent(const std::string& text, const std::string& name, size_t from) {
  ElementExtent extent;
  const std::string open = "<" + name;
  extent.start = text.find(open, from);
  if (extent.start == std::string::npos)
    return extent;
  const std::string close = "</" + name + ">";
  const size_t closing = text.find(close, extent.start + open.size());
  if (closing != std::string::npos)
    extent.end = closing + close.size();
  return extent;
}

std::string randomUuidText() {
  boost::uuids::random_generator generator;
  return boost::uuids::to_string(generator());
}

void repairTextureReferences(std::string& text, const IdSource& ids) {
  const ElementExtent imagesExtent = findElementExtent(text, "library_images", 0);
  if (!imagesExtent.found())
    return;
  tinyxml2::XMLDocument document;
  if (!parse(document, text, imagesExtent) || document.RootElement() == nullptr)
    return;
  std::unordered_set<std::string> images;
  for (const tinyxml2::XMLElement* image = document.RootElement()->FirstChildElement("image"); image != nullptr;
       image = image->NextSiblingElement("image"))
    if (const char* id = image->Attribute("id"))
      images.insert(id);
  if (images.empty())
    return;
  const ElementExtent effectsExtent = findElementExtent(text, "library_effects", 0);
  if (!effectsExtent.found() || !parse(document, text, effectsExtent) || document.RootElement() == nullptr)
    return;
  std::vector<std::pair<tinyxml2::XMLElement*, tinyxml2::XMLElement*>> references;
  tinyxml2::XMLElement* profile = nullptr;
  collectTextureReferences(*document.RootElement(), images, profile, references);
  if (references.empty())
    return;
  for (const auto& [texture, owner] : references) {
    const std::string image = texture->Attribute("texture");
    texture->SetAttribute("texture", createSamplerSurfaceParams(document, *owner, image, ids).c_str());
  }
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  text.replace(effectsExtent.start, effectsExtent.end - effectsExtent.start, printer.CStr());
  Warning("collada decoder: recovered from %1% <texture> schema violation(s).") % uint64_t(references.size());
}

void repairNegativeTriangleIndices(std::string& text) {
  std::string repaired;
  size_t copied = 0; // text before this position is in repaired
  uint64_t total = 0;
  bool broken = false;
  ElementExtent extent = findElementExtent(text, "triangles", 0);
  while (extent.found()) {
    tinyxml2::XMLDocument document;
    if (!parse(document, text, extent) || document.RootElement() == nullptr) {
      broken = true;
      break;
    }
    uint64_t count = 0;
    for (tinyxml2::XMLElement* p = document.RootElement()->FirstChildElement("p"); p != nullptr;
         p = p->NextSiblingElement("p")) {
      tinyxml2::XMLText* indices = p->FirstChild() != nullptr ? p->FirstChild()->ToText() : nullptr;
      if (indices == nullptr || std::string(indices->Value()).find('-') == std::string::npos)
        continue;
      indices->SetValue(replaceNegativeOnes(indices->Value()).c_str());
      ++count;
    }
    if (count != 0) {
      tinyxml2::XMLPrinter printer(nullptr, true);
      document.Print(&printer);
      repaired.append(text, copied, extent.start - copied);
      repaired.append(printer.CStr());
      copied = extent.end;
      total += count;
    }
    extent = findElementExtent(text, "triangles", extent.end);
  }
  if (total == 0)
    return;
  repaired.append(text, copied, std::string::npos);
  text = std::move(repaired);
  // A piece that does not parse ends the pass quietly; what was repaired before it stays.
  if (broken)
    return;
  Warning("collada decoder: recovered from %1% <triangles> schema violation(s) (negative indices).") % total;
}

namespace {

/// Calls \p visit with the start and end of every element \p name (its end
/// tag, or the end of the text); stops at the first true answer.
template <typename Visit> bool anyElement(const std::string& text, const std::string& name, Visit visit) {
  const std::string open = "<" + name;
  const std::string close = "</" + name + ">";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + open.size()))
    if (visit(at, std::min(text.find(close, at), text.size())))
      return true;
  return false;
}

/// Whether the tag starting at \p tag (before \p end) has the attribute \p name.
bool hasAttribute(const std::string& text, size_t tag, size_t end, const std::string& name) {
  const size_t tagEnd = std::min(text.find('>', tag), end);
  for (size_t t = text.find(name, tag + 1); t < tagEnd; t = text.find(name, t + name.size())) {
    // A whole attribute name: white space before, "=" after (white space allowed).
    if (!isXmlSpace(text[t - 1]))
      continue;
    size_t next = t + name.size();
    while (next < tagEnd && isXmlSpace(text[next]))
      ++next;
    if (next < tagEnd && text[next] == '=')
      return true;
  }
  return false;
}

/// Whether an `input` element between \p from and \p end names the semantic
/// \p semantic (the loader finds inputs by element name, exactly).
bool hasInput(const std::string& text, size_t from, size_t end, const std::string& semantic) {
  for (size_t tag = text.find("<input", from); tag < end; tag = text.find("<input", tag + 6)) {
    const size_t after = tag + 6;
    if (after >= text.size() || !(isXmlSpace(text[after]) || text[after] == '/' || text[after] == '>'))
      continue;
    const size_t tagEnd = std::min(text.find('>', tag), end);
    for (const char quote : {'"', '\''}) {
      const std::string attribute = std::string("semantic=") + quote + semantic + quote;
      const size_t found = text.find(attribute, tag);
      if (found < tagEnd && isXmlSpace(text[found - 1]))
        return true;
    }
  }
  return false;
}

/// The decimal value of the attribute \p name of the tag at \p tag (before
/// \p end): false when it is absent; \p value is SIZE_MAX when it is not a
/// plain decimal or does not fit.
bool countAttribute(const std::string& text, size_t tag, size_t end, const std::string& name, size_t& value) {
  const size_t tagEnd = std::min(text.find('>', tag), end);
  for (size_t t = text.find(name, tag + 1); t < tagEnd; t = text.find(name, t + name.size())) {
    if (!isXmlSpace(text[t - 1]))
      continue;
    size_t next = t + name.size();
    while (next < tagEnd && isXmlSpace(text[next]))
      ++next;
    if (next >= tagEnd || text[next] != '=')
      continue;
    ++next;
    while (next < tagEnd && isXmlSpace(text[next]))
      ++next;
    if (next >= tagEnd || (text[next] != '"' && text[next] != '\''))
      return value = SIZE_MAX, true;
    const char quote = text[next++];
    value = 0;
    bool digits = false;
    for (; next < tagEnd && text[next] != quote; ++next) {
      if (text[next] < '0' || text[next] > '9' || value > (SIZE_MAX - 9) / 10)
        return value = SIZE_MAX, true;
      value = value * 10 + size_t(text[next] - '0');
      digits = true;
    }
    if (!digits)
      value = SIZE_MAX;
    return true;
  }
  return false;
}

} // namespace

const char* findLoaderHazard(const std::string& text) {
  // A control character garbles the tag it stands in (the parser hands the
  // element on without its attributes), and the scans below would read the
  // attributes after it. UTF-16 text holds zero bytes by nature; the loader
  // decodes it, and these scans find nothing in it.
  const bool utf16 = text.size() >= 2 &&
                     (text[0] == '\0' || text[1] == '\0' || (uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE) ||
                      (uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF));
  if (!utf16)
    for (const char c : text)
      if (uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
        return "the document holds a control character XML does not allow";
  // The loader allocates an array's storage from its count before reading a
  // value; a value takes at least one character, so no sane count exceeds
  // the document's length.
  for (const char* array :
       {"float_array", "int_array", "bool_array", "Name_array", "IDREF_array", "SIDREF_array", "token_array"})
    if (anyElement(text, array, [&](size_t at, size_t end) {
          size_t count = 0;
          return !countAttribute(text, at, end, "count", count) || count > text.size();
        }))
      return "an array has no count or one larger than the document";
  if (anyElement(text, "accessor", [&](size_t at, size_t end) {
        for (size_t param = text.find("<param", at); param < end; param = text.find("<param", param + 6))
          if (!hasAttribute(text, param, end, "type"))
            return true;
        return false;
      }))
    return "an accessor parameter has no type";
  if (anyElement(text, "vertices", [&](size_t at, size_t end) { return !hasInput(text, at, end, "POSITION"); }))
    return "a vertices element has no POSITION input";
  static const char* const PRIMITIVES[] = {"triangles", "polygons", "polylist",  "trifans",
                                           "tristrips", "lines",    "linestrips"};
  if (anyElement(text, "mesh", [&](size_t at, size_t end) {
        size_t first = end;
        for (const char* primitive : PRIMITIVES)
          first = std::min(first, text.find(std::string("<") + primitive, at));
        return first < end && text.find("<vertices", at) >= first;
      }))
    return "a mesh has no vertices before its primitives";
  for (const char* primitive : PRIMITIVES)
    if (anyElement(text, primitive, [&](size_t at, size_t end) {
          const size_t indices = text.find("<p", at);
          return indices < end && !hasInput(text, at, end, "VERTEX");
        }))
      return "a primitive has no VERTEX input";
  return nullptr;
}

} // namespace collada
