//===- tests/codecs/usd/StageDump.h - The canonical text of a composed stage ===//
//
// What tests compare composed stages by, written so that an expected dump
// can be written by hand from the layers:
//
//   traversal                    the prims the default predicate widened by
//   /                            instance proxies walks, in order
//   /A
//   prims                        every composed prim, depth first in
//   /A Xform def active instance namespace order: path, type ("-" for none),
//                                specifier, then the flags that hold of
//                                "inactive", "abstract", "undefined",
//                                "instance", "proxy"
//     x float varying default=1 earliest=2
//     inputs:c color3f varying default=- earliest=- connect=</S.outputs:rgb>
//     rel material:binding targets=</M> bindMaterialAs=strongerThanDescendants
//
// Properties come in the prim's property order, values in the shortest text
// that reads back to the same number ("-" for no value), tuples in
// parentheses, arrays in brackets, strings and tokens quoted, assets in @.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_USD_STAGEDUMP_H
#define VRD_TESTS_CODECS_USD_STAGEDUMP_H

#include "codecs/usd/usdio/PrimRange.h"
#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/UsdaWriter.h"
#include "codecs/usd/usdio/ValueNumbers.h"

#include <string>
#include <type_traits>
#include <vector>

namespace usdtest {

inline std::string valueText(const usdio::Value& v) {
  if (v.isEmpty())
    return "-";
  const usdio::ValueType& t = *v.type();
  std::vector<std::string> parts;
  std::visit(
      [&](const auto& items) {
        using T = std::decay_t<decltype(items)>;
        if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          for (const std::string& s : items)
            parts.push_back(t.scalar == usdio::Scalar::Asset ? "@" + s + "@" : "\"" + s + "\"");
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          for (float x : items)
            parts.push_back(usdio::formatFloat(x));
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          for (double x : items)
            parts.push_back(usdio::formatDouble(x));
        } else if constexpr (std::is_same_v<T, std::vector<uint16_t>>) {
          for (uint16_t x : items)
            parts.push_back(usdio::formatFloat(static_cast<float>(usdio::halfToDouble(x))));
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>> || std::is_same_v<T, std::vector<uint64_t>>) {
          for (auto x : items)
            parts.push_back(t.scalar == usdio::Scalar::Bool ? (x != 0 ? "true" : "false") : std::to_string(x));
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const usdio::Dictionary>>) {
          std::string d = "{";
          for (const auto& [key, value] : *items)
            d += (d.size() > 1 ? ", " : "") + key + ": " + valueText(value);
          parts.push_back(d + "}");
        }
      },
      v.storage());
  const size_t n = t.components;
  std::vector<std::string> elements;
  for (size_t i = 0; i + n <= parts.size(); i += n) {
    if (n == 1) {
      elements.push_back(parts[i]);
      continue;
    }
    std::string e = "(";
    for (size_t j = 0; j < n; ++j)
      e += (j != 0 ? ", " : "") + parts[i + j];
    elements.push_back(e + ")");
  }
  if (!v.isArray())
    return elements.empty() ? "-" : elements.front();
  std::string a = "[";
  for (size_t i = 0; i < elements.size(); ++i)
    a += (i != 0 ? ", " : "") + elements[i];
  return a + "]";
}

inline std::string pathList(const std::vector<usdio::Path>& paths) {
  std::string out;
  for (const usdio::Path& p : paths)
    out += (out.empty() ? "<" : ",<") + p.getText() + ">";
  return out;
}

inline void dumpPrim(const usdio::StagePrim& prim, std::string& out) {
  out += prim.getPath().getText();
  out += ' ';
  out += prim.getTypeName().empty() ? "-" : prim.getTypeName();
  const usdio::Specifier s = prim.getSpecifier();
  out += s == usdio::Specifier::Def ? " def" : s == usdio::Specifier::Over ? " over" : " class";
  if (!prim.isActive())
    out += " inactive";
  if (prim.isAbstract())
    out += " abstract";
  if (!prim.isDefined())
    out += " undefined";
  if (prim.isInstance())
    out += " instance";
  if (prim.isInstanceProxy())
    out += " proxy";
  out += '\n';
  for (const std::string& name : prim.getPropertyNames()) {
    out += "  ";
    if (usdio::Attribute a = prim.getAttribute(name)) {
      usdio::Value d, e;
      a.get(d, usdio::TimeCode::Default());
      a.get(e, usdio::TimeCode::EarliestTime());
      out +=
          name + " " + a.getTypeName() + (a.getVariability() == usdio::Variability::Uniform ? " uniform" : " varying");
      out += " default=" + valueText(d) + " earliest=" + valueText(e);
      const std::vector<usdio::Path> connections = a.getConnections();
      if (!connections.empty())
        out += " connect=" + pathList(connections);
    } else if (usdio::Relationship r = prim.getRelationship(name)) {
      out += "rel " + name + " targets=" + pathList(r.getTargets());
      if (!r.getBindMaterialAs().empty())
        out += " bindMaterialAs=" + r.getBindMaterialAs();
    }
    out += '\n';
  }
  for (const usdio::StagePrim& child : prim.getChildren())
    dumpPrim(child, out);
}

inline std::string dumpStage(const usdio::Stage& stage) {
  std::string out = "traversal\n";
  for (const usdio::StagePrim& prim :
       usdio::PrimRange(stage.getPseudoRoot(), usdio::PrimPredicate::withInstanceProxies()))
    out += prim.getPath().getText() + "\n";
  out += "prims\n";
  for (const usdio::StagePrim& child : stage.getPseudoRoot().getChildren())
    dumpPrim(child, out);
  return out;
}

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_STAGEDUMP_H
