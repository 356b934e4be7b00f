//===- tests/codecs/common/EncoderOptionTable.h - Option tables of encoder descriptions ===//
//
// An encoder's options transcribed as a tab-separated table (key, type,
// default, label, description, order, group id, group name, extras) and
// the checks of a description against it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_COMMON_ENCODEROPTIONTABLE_H
#define VRD_TESTS_CODECS_COMMON_ENCODEROPTIONTABLE_H

#include "support/OptionTexts.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

// One line of the option table: the catalogue's texts for one key.
struct OptionRow {
  std::string key, type, defaultValue, label, description, order, groupId, groupName, extras;
};

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    parts.push_back(part);
  if (!text.empty() && text.back() == separator)
    parts.emplace_back();
  return parts;
}

/// The rows of the tab-separated option table \p path (lines starting with
/// "#" are comments).
inline std::vector<OptionRow> readOptionTable(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good());
  std::vector<OptionRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> f = split(line, '\t');
    f.resize(9);
    rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
  }
  return rows;
}

/// A row of a table whose fourth column lists the option's annotations in
/// the order they are set, "|"-separated, as annotationsOf renders them.
struct AnnotatedOptionRow {
  OptionRow row;
  std::string key, type, defaultValue;
  std::vector<std::string> annotations;
};

/// The rows of such a table (readOptionTable files the fourth column as the
/// label).
inline std::vector<AnnotatedOptionRow> readAnnotatedOptionTable(const std::string& path) {
  std::vector<AnnotatedOptionRow> options;
  for (const OptionRow& row : readOptionTable(path)) {
    std::vector<std::string> annotations;
    if (!row.label.empty())
      annotations = split(row.label, '|');
    options.push_back({row, row.key, row.type, row.defaultValue, annotations});
  }
  return options;
}

inline std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// The value text of a default as OptionTexts writes it; float and string
// arrays are listed here ("float array 0,0,0", "string array a,b"), which
// valueText leaves out.
inline std::string defaultText(const vrd::AttributeMap& map, const std::wstring& key) {
  if (map.getType(key.c_str()) == vrd::Attributable::PT_FLOAT_ARRAY) {
    size_t count = 0;
    const double* values = map.getFloatArray(key.c_str(), &count);
    std::string text = "float array ";
    for (size_t i = 0; i < count; ++i)
      text += (i > 0 ? "," : "") + shortestText(values[i]);
    return text;
  }
  if (map.getType(key.c_str()) == vrd::Attributable::PT_STRING_ARRAY) {
    size_t count = 0;
    const wchar_t* const* items = map.getStringArray(key.c_str(), &count);
    std::string text = "string array ";
    for (size_t i = 0; i < count; ++i)
      text += (i > 0 ? "," : "") + utf8Text(items[i]);
    return text;
  }
  return valueText(map, key.c_str());
}

// The annotations a row describes, in the annotators' order.
inline std::vector<std::string> expectedAnnotations(const OptionRow& row) {
  std::vector<std::string> texts = {"@Label(" + row.label + ")", "@Description(" + row.description + ")",
                                    "@Order(" + row.order + ")",
                                    "@Group(name=" + row.groupName + ", order=" + row.groupId + ")"};
  std::vector<std::string> flags;
  for (const std::string& extra : split(row.extras, ';')) {
    if (extra.rfind("range:", 0) == 0) {
      const std::vector<std::string> bounds = split(extra.substr(6), ':');
      texts.push_back("@Range(0=" + shortestText(std::stod(bounds[0])) + ", 1=" + shortestText(std::stod(bounds[1])) +
                      ")");
    } else if (extra.rfind("enum:", 0) == 0) {
      std::string text = "@Range(";
      const std::vector<std::string> items = split(extra.substr(5), '|');
      for (size_t i = 0; i < items.size(); ++i) {
        const std::vector<std::string> item = split(items[i], '=');
        text += (i > 0 ? ", " : "") + item[1] + "=" + item[2];
      }
      texts.push_back(text + ")");
    } else if (extra == "point3d") {
      flags.push_back("@Point3D");
    } else if (extra == "hidden") {
      flags.push_back("@Hidden");
    }
  }
  texts.insert(texts.end(), flags.begin(), flags.end());
  return texts;
}

inline std::string expectedDefault(const OptionRow& row) {
  if (row.type == "float")
    return "float " + shortestText(std::stod(row.defaultValue));
  return row.type + " " + row.defaultValue;
}

/// Every option of \p info against \p rows, each row giving its key, its
/// default text (\p defaultOf) and its annotations in the order they are set
/// (\p annotationsOfRow); each default's type, and no other option.
template <typename Row, typename DefaultOf, typename AnnotationsOf>
void expectEachOption(const vrd::EncoderInfo& info, const std::vector<Row>& rows, DefaultOf defaultOf,
                      AnnotationsOf annotationsOfRow) {
  const vrd::AttributeMap* validated = nullptr;
  ASSERT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(nullptr, &validated));
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> defaults(validated);
  size_t count = 0;
  info.getDefaultOptionKeys(&count);
  EXPECT_EQ(rows.size(), count);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const std::wstring key = wide(row.key);
    EXPECT_EQ(defaultOf(row), defaultText(*defaults, key));
    EXPECT_EQ(defaults->getType(key.c_str()), info.getOptionType(key.c_str()));
    EXPECT_EQ(annotationsOfRow(row), annotationsOf(info, key.c_str()));
  }
}

/// Every option of \p info against \p rows: default value and type, label,
/// description, order, group, range, enumerants and flags, and no other option.
inline void expectOptionsFollowTable(const vrd::EncoderInfo& info, const std::vector<OptionRow>& rows) {
  expectEachOption(info, rows, expectedDefault, expectedAnnotations);
}

/// Every default of \p info against \p rows (value with its type) and the
/// annotations of each in the order they are set, and no other option.
inline void expectAnnotatedOptionsFollowTable(const vrd::EncoderInfo& info,
                                              const std::vector<AnnotatedOptionRow>& rows) {
  expectEachOption(
      info, rows, [](const AnnotatedOptionRow& row) { return row.type + " " + row.defaultValue; },
      [](const AnnotatedOptionRow& row) { return row.annotations; });
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_ENCODEROPTIONTABLE_H
