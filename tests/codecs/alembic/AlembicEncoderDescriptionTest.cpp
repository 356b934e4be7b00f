//===- tests/codecs/alembic/AlembicEncoderDescriptionTest.cpp - The encoder's options //
#include "codecs/alembic/AlembicEncoderInfo.h"

#include "support/OptionTexts.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the option table: the catalogue's texts for one key.
struct OptionRow {
  std::string key, type, defaultValue, label, description, order, groupId, groupName, extras;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    parts.push_back(part);
  if (!text.empty() && text.back() == separator)
    parts.emplace_back();
  return parts;
}

std::vector<OptionRow> readTable() {
  std::ifstream in(VRD_TEST_SOURCE_DIR "/codecs/alembic/data/alembic-encoder-options.tsv");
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

std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// The value text of a default as OptionTexts writes it; float arrays are
// listed here, which valueText leaves out.
std::string defaultText(const vrd::AttributeMap& map, const std::wstring& key) {
  if (map.getType(key.c_str()) == vrd::Attributable::PT_FLOAT_ARRAY) {
    size_t count = 0;
    const double* values = map.getFloatArray(key.c_str(), &count);
    std::string text = "float array ";
    for (size_t i = 0; i < count; ++i)
      text += (i > 0 ? "," : "") + vrdtest::shortestText(values[i]);
    return text;
  }
  return vrdtest::valueText(map, key.c_str());
}

// The annotations a row describes, in the annotators' order.
std::vector<std::string> expectedAnnotations(const OptionRow& row) {
  std::vector<std::string> texts = {"@Label(" + row.label + ")", "@Description(" + row.description + ")",
                                    "@Order(" + row.order + ")",
                                    "@Group(name=" + row.groupName + ", order=" + row.groupId + ")"};
  std::vector<std::string> flags;
  for (const std::string& extra : split(row.extras, ';')) {
    if (extra.rfind("range:", 0) == 0) {
      const std::vector<std::string> bounds = split(extra.substr(6), ':');
      texts.push_back("@Range(0=" + vrdtest::shortestText(std::stod(bounds[0])) +
                      ", 1=" + vrdtest::shortestText(std::stod(bounds[1])) + ")");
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

std::string expectedDefault(const OptionRow& row) {
  if (row.type == "float")
    return "float " + vrdtest::shortestText(std::stod(row.defaultValue));
  return row.type + " " + row.defaultValue;
}

} // namespace

// Test every option of the description against the table: default value and type, label, description, order,
// group (name and id), range, enumerants and flags, and that the description holds no other option.
TEST(AlembicEncoderDescription, OptionsFollowTheTable) {
  const std::vector<OptionRow> rows = readTable();
  ASSERT_EQ(15u, rows.size());
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(alembic::buildAlembicEncoderInfo());
  const vrd::AttributeMap* validated = nullptr;
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated));
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> defaults(validated);
  size_t count = 0;
  info->getDefaultOptionKeys(&count);
  EXPECT_EQ(rows.size(), count);
  for (const OptionRow& row : rows) {
    SCOPED_TRACE(row.key);
    const std::wstring key = wide(row.key);
    EXPECT_EQ(expectedDefault(row), defaultText(*defaults, key));
    EXPECT_EQ(defaults->getType(key.c_str()), info->getOptionType(key.c_str()));
    EXPECT_EQ(expectedAnnotations(row), vrdtest::annotationsOf(*info, key.c_str()));
  }
  EXPECT_STREQ(L"com.ostrell.vrd.codecs.AlembicEncoder", info->getID());
  EXPECT_STREQ(L"ALEMBIC (deprecated)", info->getName());
  EXPECT_STREQ(L"Encodes geometry into the alembic format.", info->getDescription());
  EXPECT_STREQ(L".abc;", info->getExtensions());
}
