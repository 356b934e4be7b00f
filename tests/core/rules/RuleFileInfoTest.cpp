//===- tests/core/rules/RuleFileInfoTest.cpp - Rule-file descriptions -----===//
#include "core/rules/RuleFileInfoImpl.h"

#include "ClassFileBytes.h"
#include "core/rules/ClassInfo.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

namespace {

// Reads the whole fixture into memory first, so the class parser works on a string stream and no
// file stays open behind the returned ClassInfo.
std::unique_ptr<ClassInfo> readFixture(const std::string& name) {
  std::istringstream in(testsrb::readFile(testsrb::fixturePath(name + ".srb")));
  return std::make_unique<ClassInfo>(in);
}

// The ClassInfo dies when this returns while the description lives on in the caller, so
// createFromClass must copy every name and value it keeps. The raw pointer it answers is owned by
// the caller, hence the immediate wrapping.
std::unique_ptr<RuleFileInfoImpl> infoOf(const std::string& name) {
  auto ci = readFixture(name);
  return std::unique_ptr<RuleFileInfoImpl>(RuleFileInfoImpl::createFromClass(*ci));
}

// Takes any vrd::Object, so the tests can write a whole description, a single annotation or a
// single argument with it. It calls toXML twice: the first call, without a buffer, only asks for
// the size, and the second fills a buffer of that size.
std::string xmlOf(const vrd::Object& o) {
  size_t size = 0;
  vrd::Status st = vrd::STATUS_OK;
  o.toXML(nullptr, &size, &st);
  std::string buf(size, '\0');
  o.toXML(buf.data(), &size, &st);
  EXPECT_EQ(vrd::STATUS_OK, st);
  // The reported size counts the terminating zero. Dropping it lets the result compare equal to
  // plain string literals.
  buf.resize(size - 1);
  return buf;
}

// Answers the names in the order the description holds them, which is what the sorting test
// compares. Every entry must have a name, since a wstring is built from the pointer getName
// answers.
std::vector<std::wstring> names(const vrd::RuleFileInfo& info, bool rules) {
  std::vector<std::wstring> out;
  const size_t n = rules ? info.getNumRules() : info.getNumAttributes();
  for (size_t i = 0; i < n; ++i)
    out.emplace_back((rules ? info.getRule(i) : info.getAttribute(i))->getName());
  return out;
}

// Runs python3's XML parser on \p xml and answers, one line each, every
// element's tag and its attributes as tag|name=value|... in document order.
std::string parsedByPython(const std::string& xml) {
  // Input is read and output written as bytes: the parser decodes the XML itself, and the result
  // is UTF-8 whatever encoding the console has. Entities come back decoded, so a value written as
  // "it&apos;s" is answered as "it's".
  return vrdtest::runPython("import sys, xml.etree.ElementTree as E\n"
                            "for e in E.parse(sys.stdin.buffer).getroot().iter():\n"
                            "    sys.stdout.buffer.write(('|'.join([e.tag] + [k + '=' + v for k, v in "
                            "e.attrib.items()]) + '\\n').encode('utf-8'))\n",
                            xml);
}

// The line breaks belong to the format: one follows the opening and closing tag of an annotation
// list and the closing tag of an entry, but none follows parameters or arguments. The rules stand
// in sorted order: Small leads with its one parameter, and Lot, which carries "$StartRule", comes
// after Mass.
const char* const kSimpleXml =
    "<rulefileinfo><attributes>"
    "<entry returntype=\"float\" name=\"Default$height\"><parameters></parameters><annotations>\n"
    "<annotation name=\"_$ATTR\"><arguments></arguments></annotation>"
    "<annotation name=\"@Range\"><arguments><argument type=\"float\" key=\"min\" value=\"0\"/>"
    "<argument type=\"float\" key=\"max\" value=\"100\"/></arguments></annotation></annotations>\n"
    "</entry></attributes><rules>"
    "<entry returntype=\"void\" name=\"Default$Small\"><parameters>"
    "<parameter type=\"float\" name=\"w\"><annotations>\n</annotations>\n</parameter></parameters><annotations>\n"
    "<annotation name=\"_$RULE\"><arguments></arguments></annotation></annotations>\n</entry>"
    "<entry returntype=\"void\" name=\"Default$Mass\"><parameters></parameters><annotations>\n"
    "<annotation name=\"_$RULE\"><arguments></arguments></annotation></annotations>\n</entry>"
    "<entry returntype=\"void\" name=\"Default$Lot\"><parameters></parameters><annotations>\n"
    "<annotation name=\"_$RULE\"><arguments></arguments></annotation>"
    "<annotation name=\"$StartRule\"><arguments></arguments></annotation></annotations>\n</entry>"
    "</rules><annotations>\n"
    "<annotation name=\"@_VERSION\"><arguments><argument type=\"str\" key=\"srlc\" value=\"2.10\"/>"
    "<argument type=\"str\" key=\"srl\" value=\"2023.1\"/></arguments></annotation></annotations>\n"
    "</rulefileinfo>";

// Test that a class without SRL annotations gives the empty description.
TEST(RuleFileInfoImpl, NoAnnotationsGivesTheEmptyDescription) {
  auto info = infoOf("NoAnnotations");
  EXPECT_EQ(0u, info->getNumAttributes());
  EXPECT_EQ(0u, info->getNumRules());
  EXPECT_EQ("<rulefileinfo><attributes></attributes><rules></rules><annotations>\n</annotations>\n</rulefileinfo>",
            xmlOf(*info));
  // A default-constructed description must write the same text as one built from a class with
  // nothing to describe, so callers need not tell the two apart.
  RuleFileInfoImpl empty;
  EXPECT_EQ(xmlOf(*info), xmlOf(empty));
}

// Test that the reference rule file gives exactly its description, which python parses.
TEST(RuleFileInfoImpl, SimpleGivesItsExactXml) {
  auto info = infoOf("Simple");
  EXPECT_EQ(kSimpleXml, xmlOf(*info));
  // Both fixtures must give one and the same description, although they are separate class files.
  EXPECT_EQ(xmlOf(*info), xmlOf(*infoOf("SimpleFullFrames")));
  const std::string parsed = parsedByPython(xmlOf(*info));
  EXPECT_NE(std::string::npos, parsed.find("argument|type=float|key=max|value=100\n")) << parsed;
  EXPECT_NE(std::string::npos, parsed.find("entry|returntype=void|name=Default$Small\n")) << parsed;
  // Rule 0 is Small because the rules are sorted. Small's parameter has an empty annotation list,
  // which must read as zero annotations and not as a missing list.
  const vrd::RuleFileInfo::Entry* small = info->getRule(0);
  EXPECT_EQ(vrd::AAT_VOID, small->getReturnType());
  ASSERT_EQ(1u, small->getNumParameters());
  EXPECT_EQ(vrd::AAT_FLOAT, small->getParameter(0)->getType());
  EXPECT_EQ(0u, small->getParameter(0)->getNumAnnotations());
  // Annotation 0 is the marker "_$ATTR", which stays in the list, so "@Range" is found at index 1.
  // Its arguments keep their file order, min before max.
  const vrd::Annotation* range = info->getAttribute(0)->getAnnotation(1);
  EXPECT_STREQ(L"@Range", range->getName());
  ASSERT_EQ(2u, range->getNumArguments());
  EXPECT_STREQ(L"max", range->getArgument(1)->getKey());
  EXPECT_EQ(100.0, range->getArgument(1)->getFloat());
}

// Test that entries sort by group, parameter count, start-rule and order annotations, then by name.
TEST(RuleFileInfoImpl, SortingOfEntries) {
  // The expected lists pin the rank of the sort keys. Among the rules, Two with its two parameters
  // precedes None, and Start follows None. StartThenOrder and OrderThenStart land at opposite
  // ends, so treating such a pair of names alike would break this list.
  auto info = infoOf("Sorting");
  EXPECT_EQ(
      (std::vector<std::wstring>{L"Default$grouped", L"Default$alpha", L"Default$lib.sub.depth", L"Default$zeta"}),
      names(*info, false));
  EXPECT_EQ((std::vector<std::wstring>{L"Default$StartThenOrder", L"Default$Two", L"Default$None", L"Default$Start",
                                       L"Default$OrderThenStart"}),
            names(*info, true));
  const vrd::RuleFileInfo::Entry* two = info->getRule(1);
  ASSERT_EQ(2u, two->getNumParameters());
  EXPECT_STREQ(L"a", two->getParameter(0)->getName());
  EXPECT_EQ(vrd::AAT_FLOAT, two->getParameter(0)->getType());
  EXPECT_STREQ(L"b", two->getParameter(1)->getName());
  EXPECT_EQ(vrd::AAT_STR, two->getParameter(1)->getType());
}

// Builds an entry with just the fields that compareEntries is tested on. A null name or group
// leaves the field unset, which is different from setting it to an empty text.
EntryImpl entry(const wchar_t* name, double sortOrder, double groupOrder, const wchar_t* group) {
  EntryImpl e;
  if (name)
    e.mName = name;
  e.mSortOrder = sortOrder;
  e.mGroupOrder = groupOrder;
  if (group)
    e.mGroupName = group;
  return e;
}

// Test that the comparison follows group order, group name, sort order and name.
TEST(RuleFileInfoImpl, CompareEntries) {
  // DBL_MAX is the order of an entry that has none, as copyFrom also leaves it. Any real group
  // order is smaller, so grouped entries come before ungrouped ones.
  const double none = DBL_MAX;
  // Each row lets one key decide against the keys after it. In the first, group order 2 beats
  // DBL_MAX although the other entry has the lower sort order, -5, and the smaller name. In the
  // second, the orders tie and "AB" precedes "AC" although "x" follows "a". A missing name
  // compares as equal, and a longer name follows its own prefix. The last row expects character
  // codes to decide, not a language's alphabet: U+00E9 is 233 and "z" is 122.
  struct Case {
    EntryImpl a, b;
    int expected;
  } cases[] = {
      {entry(L"x", 0, 2, L"AB"), entry(L"a", -5, none, nullptr), -1},
      {entry(L"x", 0, 2, L"AB"), entry(L"a", 0, 2, L"AC"), -1},
      {entry(L"x", -2, none, nullptr), entry(L"a", 0, none, nullptr), -1},
      {entry(L"b", 0, none, nullptr), entry(L"a", 0, none, nullptr), 1},
      {entry(L"ab", 0, none, nullptr), entry(L"a", 0, none, nullptr), 1},
      {entry(nullptr, 0, none, nullptr), entry(L"a", 0, none, nullptr), 0},
      {entry(L"a", 1e6, none, nullptr), entry(L"z", 0, none, nullptr), 1},
      {entry(L"\u00e9", 0, none, nullptr), entry(L"z", 0, none, nullptr), 1},
  };
  // Swapping the arguments must flip the sign, since a sort needs a consistent order. The results
  // are compared as exactly -1, 0 or 1, so an implementation answering some other negative or
  // positive number would fail.
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, compareEntries(c.a, c.b));
    EXPECT_EQ(-c.expected, compareEntries(c.b, c.a));
  }
}

// Test that parameter names come from the local-variable table, shifted for instance methods, else paramN.
TEST(RuleFileInfoImpl, ParameterNames) {
  auto old = infoOf("OldStyle");
  // Rules and attributes are counted together, so the check holds however the three entries are
  // split between the two lists.
  ASSERT_EQ(3u, old->getNumRules() + old->getNumAttributes());
  const vrd::RuleFileInfo::Entry* part = nullptr;
  for (size_t i = 0; i < old->getNumRules(); ++i)
    if (std::wstring(old->getRule(i)->getName()) == L"Default$Part")
      part = old->getRule(i);
  // Stops here if the rule is not found, because the lines below dereference the pointer.
  ASSERT_NE(nullptr, part);
  EXPECT_STREQ(L"w", part->getParameter(0)->getName());
  EXPECT_STREQ(L"label", part->getParameter(1)->getName());

  // Renaming the table's attribute name makes it an unknown attribute.
  std::string bytes = testsrb::readFile(testsrb::fixturePath("Sorting.srb"));
  // Both names have 18 characters, so the length stored before the text stays right and the rest
  // of the class file still parses.
  const std::string from = "LocalVariableTable", to = "LocalVariableTablX";
  const size_t at = bytes.find(from);
  ASSERT_NE(std::string::npos, at);
  bytes.replace(at, from.size(), to);
  std::istringstream in(bytes);
  ClassInfo ci(in);
  std::unique_ptr<RuleFileInfoImpl> info(RuleFileInfoImpl::createFromClass(ci));
  // Part of Sorting's expected order: Default$Two is the second rule there. The assertion on its
  // name makes a changed order fail here, before the parameters of another rule are read.
  const vrd::RuleFileInfo::Entry* two = info->getRule(1);
  ASSERT_STREQ(L"Default$Two", two->getName());
  // The made-up names count from 0 over the declared parameters. The receiver of an instance
  // method takes no number.
  EXPECT_STREQ(L"param0", two->getParameter(0)->getName());
  EXPECT_STREQ(L"param1", two->getParameter(1)->getName());
}

// Builds a description holding only annotations. The leading "@Other" carries a "srlc" of 9.9 as a
// decoy: a reader that goes by the argument key alone, without checking the annotation's name,
// would answer 9.9 in each case.
std::unique_ptr<RuleFileInfoImpl> withVersion(const std::vector<std::pair<std::wstring, std::wstring>>& args) {
  auto info = std::make_unique<RuleFileInfoImpl>();
  AnnotationImpl other;
  other.mName = L"@Other";
  other.mArguments.emplace_back(L"srlc", std::wstring(L"9.9"));
  info->mAnnotations.push_back(other);
  AnnotationImpl v;
  v.mName = L"@_VERSION";
  for (const auto& [k, s] : args)
    v.mArguments.emplace_back(k, s);
  info->mAnnotations.push_back(v);
  return info;
}

// Test that versions are read from "@_VERSION", with defaults only when both are missing.
TEST(RuleFileInfoImpl, ReadVersions) {
  // One argument present is enough to switch the defaults off: the missing version then reads 0.0
  // and no warning is added. A missing minor number reads as 0, so "2" gives 2.0. Text that is not
  // a number gives 0.0, a third number is ignored, and of two "srlc" arguments the later one
  // counts, here 2.3.
  struct Case {
    std::vector<std::pair<std::wstring, std::wstring>> args;
    util::Version compiler, language;
  } cases[] = {
      {{{L"srlc", L"2.10"}, {L"srl", L"2023.1"}}, {2, 10}, {2023, 1}},
      {{{L"srl", L"2023.1"}}, {0, 0}, {2023, 1}},
      {{{L"srlc", L"2"}}, {2, 0}, {0, 0}},
      {{{L"srlc", L"x"}}, {0, 0}, {0, 0}},
      {{{L"srlc", L"2.10.3"}}, {2, 10}, {0, 0}},
      {{{L"srlc", L"1.5"}, {L"srlc", L"2.3"}}, {2, 3}, {0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> warnings;
    const auto [compiler, language] = RuleFileInfoImpl::readVersions(*withVersion(c.args), warnings);
    EXPECT_EQ(c.compiler, compiler);
    EXPECT_EQ(c.language, language);
    EXPECT_TRUE(warnings.empty());
  }
  std::vector<std::wstring> warnings;
  // Without any "@_VERSION" both versions take their defaults, 1.0 and 2013.0, and a single
  // warning covers the two.
  RuleFileInfoImpl none;
  const auto [compiler, language] = RuleFileInfoImpl::readVersions(none, warnings);
  EXPECT_EQ((util::Version{1, 0}), compiler);
  EXPECT_EQ((util::Version{2013, 0}), language);
  // Uses the same vector again, so its warning must be appended after the first. The assumed 1.0
  // is below the current major number 2, which warns but does not throw.
  checkCompilerVersion(compiler, warnings);
  EXPECT_EQ((std::vector<std::wstring>{
                L"No SRL and SRLC versions found - assuming unreleased SRL 2013.0 and SRLC 1.0",
                L"Potentially problematic SRLC version 1.0 : major number smaller than current (2.10). Recompiling "
                L"with current SRL Compiler is recommended."}),
            warnings);
}

// Test that compiler versions pass, warn or throw with the exact texts.
TEST(RuleFileInfoImpl, CheckCompilerVersions) {
  // The current version is 2.10. An older minor number, as in 2.0, passes silently, a newer one
  // only warns, and a newer major number throws. The parts compare as numbers: 2.11 is newer than
  // 2.10, and 2.0 is older.
  std::vector<std::wstring> warnings;
  checkCompilerVersion({2, 10}, warnings);
  checkCompilerVersion({2, 0}, warnings);
  EXPECT_TRUE(warnings.empty());
  checkCompilerVersion({2, 11}, warnings);
  EXPECT_EQ(std::vector<std::wstring>{L"Potentially unsupported SRLC version 2.11 : newer than current (2.10)"},
            warnings);
  try {
    checkCompilerVersion({3, 0}, warnings);
    // FAIL returns from the test, so a missing exception is reported here and the later checks do
    // not run.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("Unsupported SRLC version 3.0 : major number larger than current (2.10)", e.what());
  }
  EXPECT_NO_THROW(checkSameCompilerVersion({2, 10}, {2, 10}));
  try {
    // The comparison with the main file is stricter than checkCompilerVersion. An older minor
    // number of the same major is accepted there, as 2.0 above shows, but here 2.9 is refused
    // beside 2.10.
    checkSameCompilerVersion({2, 9}, {2, 10});
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("Unsupported SRLC version 2.9: incompatible with main SRB (2.10)", e.what());
  }
}

// Test that attribute types are entered with their rewritten names, up to the first unknown type.
TEST(RuleFileInfoImpl, RegisterAttributeTypes) {
  // Each attribute is entered under two keys with the same type number: its full name and the part
  // after "$". For Default$height these are "Default$height" and "height".
  AttributeTypeTable table;
  RuleFileInfoImpl::registerAttributeTypes(*infoOf("Simple"), table, {2, 10});
  EXPECT_EQ((AttributeTypeTable{{L"Default$height", 2}, {L"height", 2}}), table);

  // The whole map is compared below, so entries left from the previous call would make the check
  // fail.
  table.clear();
  try {
    RuleFileInfoImpl::registerAttributeTypes(*infoOf("IntAttr"), table, {2, 10});
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("Attribute Default$n has unknown type 4", e.what());
  }
  // The exception does not undo anything: a and b were entered before n was reached and stay in
  // the table. A caller that catches the error must expect a partly filled table.
  EXPECT_EQ((AttributeTypeTable{{L"Default$a", 2}, {L"a", 2}, {L"Default$b", 1}, {L"b", 1}}), table);

  // an old compiler also enters the name after the last "."
  table.clear();
  RuleFileInfoImpl::registerAttributeTypes(*infoOf("Sorting"), table, {1, 1});
  // With compiler 1.1 one attribute yields three keys: the full name, the part after "$"
  // ("lib.sub.depth") and the part after the last "." ("depth").
  EXPECT_EQ(2, table.at(L"Default$lib.sub.depth"));
  EXPECT_EQ(2, table.at(L"lib.sub.depth"));
  EXPECT_EQ(2, table.at(L"depth"));
}

// Test that "@Hidden" on import fields gives the hide-all flag or the hidden names.
TEST(RuleFileInfoImpl, ReadHiddenAnnotation) {
  auto ci = readFixture("Hidden");
  ASSERT_EQ(3u, ci->fields.size());
  // The field initial is the flag's value before the call, which shows that the flag is written
  // both ways: the first row turns it from false to true, and the second from true to false
  // because single names are given. In the third row it stays true and no name is added.
  struct Case {
    bool initial;
    bool hideAll;
    std::set<std::wstring> names;
  } expected[] = {{false, true, {}}, {true, false, {L"a", L"b"}}, {true, true, {}}};
  for (size_t i = 0; i < 3; ++i) {
    bool hideAll = expected[i].initial;
    std::set<std::wstring> hidden;
    readHiddenAnnotation(*ci->fields[i], hideAll, hidden);
    EXPECT_EQ(expected[i].hideAll, hideAll) << i;
    EXPECT_EQ(expected[i].names, hidden) << i;
  }
}

// Test that copying an entry inserts the prefix and adds "@Hidden" at most once.
TEST(RuleFileInfoImpl, EntryCopyFrom) {
  // The source has a sort order, a group order and a group name on purpose: the copy must come out
  // without all three, and with unset values in the source that could not be seen.
  EntryImpl src = entry(L"Default$h", -3, 2, L"G");
  src.mReturnType = vrd::AAT_FLOAT;
  src.mParameters.emplace_back();
  src.mAnnotations.emplace_back(L"_$ATTR", std::vector<const AnnotationArgumentImpl*>{});
  const std::wstring prefix = L"lib.";
  // The prefix goes directly after the "$", so "Default$h" becomes "Default$lib.h". A name without
  // "$" gets it in front. A null prefix leaves the name as it is. The annotation count is 1 for
  // the copied marker plus 1 for "@Hidden". In the last row the source already has "@Hidden", and
  // the count must stay 2.
  struct Case {
    const wchar_t* name;
    const std::wstring* prefix;
    bool hidden;
    bool sourceHasHidden;
    const wchar_t* expectedName;
    size_t expectedAnnotations;
  } cases[] = {
      {L"Default$h", &prefix, false, false, L"Default$lib.h", 1},
      {L"plain", &prefix, false, false, L"lib.plain", 1},
      {L"A$b$c", nullptr, true, false, L"A$b$c", 2},
      {L"A$b", &prefix, true, true, L"A$lib.b", 2},
  };
  for (const auto& c : cases) {
    EntryImpl s = src;
    s.mName = c.name;
    if (c.sourceHasHidden)
      s.mAnnotations.emplace_back(L"@Hidden", std::vector<const AnnotationArgumentImpl*>{});
    EntryImpl copy;
    copy.copyFrom(s, c.prefix, c.hidden);
    EXPECT_STREQ(c.expectedName, copy.getName());
    ASSERT_EQ(c.expectedAnnotations, copy.getNumAnnotations()) << c.name;
    // "@Hidden" is expected last, after the annotations taken from the source. When it is not
    // asked for, the last one is the source's own marker.
    EXPECT_STREQ(c.hidden ? L"@Hidden" : L"_$ATTR", copy.getAnnotation(c.expectedAnnotations - 1)->getName());
    EXPECT_EQ(vrd::AAT_FLOAT, copy.getReturnType());
    EXPECT_EQ(1u, copy.getNumParameters());
    EXPECT_EQ(DBL_MAX, copy.mSortOrder);
    EXPECT_EQ(DBL_MAX, copy.mGroupOrder);
    EXPECT_FALSE(copy.mGroupName.has_value());
  }
}

// Checks the XML of the Escape fixture, written under \p locale.
void checkEscapeXml(const std::locale& locale) {
  // Declared outside the block so that both outlive the locale change. Reading the class and
  // writing the XML happen under the given locale, while the checks and the python run happen
  // after the former one is back.
  std::unique_ptr<RuleFileInfoImpl> info;
  std::string xml;
  {
    vrdtest::ScopedGlobalLocale scoped(locale);
    info = infoOf("Escape");
    xml = xmlOf(*info);
  }
  // Floats are written with six significant digits, so the large value becomes 1.23457e+06. A
  // locale that groups digits or uses a decimal comma must not alter it or the 0.5. Characters
  // beyond ASCII are written as UTF-8 bytes, for example U+00E9 as C3 A9. An argument without a
  // key has no key attribute at all, and a value of an unsupported type is written as "?" in both
  // places.
  const std::string annotation = "<annotation name=\"a&quot;&lt;&amp;&apos;&gt;b\"><arguments>"
                                 "<argument type=\"str\" key=\"k&lt;&amp;&gt;\" value=\"it&apos;s &amp; co\"/>"
                                 "<argument type=\"str\" value=\"caf\xC3\xA9 \xE2\x82\xAC\"/>"
                                 "<argument type=\"float\" key=\"half\" value=\"0.5\"/>"
                                 "<argument type=\"float\" key=\"big\" value=\"1.23457e+06\"/>"
                                 "<argument type=\"bool\" key=\"flag\" value=\"true\"/>"
                                 "<argument type=\"?\" key=\"odd\" value=\"?\"/>"
                                 "</arguments></annotation>";
  EXPECT_NE(std::string::npos, xml.find(annotation)) << xml;
  EXPECT_NE(std::string::npos, xml.find("<entry returntype=\"str\" name=\"Default$text\">")) << xml;
  const std::string parsed = parsedByPython(xml);
  for (const char* line :
       {"annotation|name=a\"<&'>b\n", "argument|type=str|key=k<&>|value=it's & co\n",
        "argument|type=str|value=caf\xC3\xA9 \xE2\x82\xAC\n", "argument|type=float|key=big|value=1.23457e+06\n"})
    EXPECT_NE(std::string::npos, parsed.find(line)) << line << "\n" << parsed;
  const vrd::Annotation* a = info->getAttribute(0)->getAnnotation(1);
  EXPECT_STREQ(L"a\"<&'>b", a->getName());
  EXPECT_STREQ(L"caf\u00e9 \u20ac", a->getArgument(1)->getString());
  // A missing key reads as an empty text through the interface and not as null, although the XML
  // leaves the attribute out.
  EXPECT_STREQ(L"", a->getArgument(1)->getKey());
}

// Test that argument values and names are written escaped, in UTF-8, locale-free, and parse back the same.
TEST(RuleFileInfoImpl, ArgumentValuesAndEscapingUnderGroupingLocale) {
  checkEscapeXml(vrdtest::makeGroupingLocale());
}

// Test that the XML is the same under the German locale.
TEST(RuleFileInfoImpl, ArgumentValuesAndEscapingUnderGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  checkEscapeXml(*german);
}

// Test that toXML follows the string-buffer rule.
TEST(RuleFileInfoImpl, ToXmlBuffer) {
  auto info = infoOf("Simple");
  const std::string text = kSimpleXml;
  // With size 0 nothing may be written, not even the terminating zero. The call still reports the
  // needed size, text plus one, and answers with the truncated status.
  size_t size = 0;
  vrd::Status st = vrd::STATUS_OK;
  char untouched = 'x';
  info->toXML(&untouched, &size, &st);
  EXPECT_EQ(text.size() + 1, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, st);
  EXPECT_EQ('x', untouched);
  // Filled with "y" so that a byte left unwritten would show. The comparison below includes the
  // terminating zero. The status must also return to OK here, since st still holds the truncated
  // status from the call before.
  std::string buf(size, 'y');
  info->toXML(buf.data(), &size, &st);
  EXPECT_EQ(vrd::STATUS_OK, st);
  EXPECT_EQ(text + '\0', buf);
  // With room for one character only the terminating zero fits. The second element stands behind
  // the stated size and proves that nothing is written past it. The call then overwrites size with
  // the needed length, so a caller must set it anew before reusing a small buffer.
  char one[2] = {'z', 'z'};
  size = 1;
  info->toXML(one, &size, &st);
  EXPECT_EQ('\0', one[0]);
  EXPECT_EQ('z', one[1]);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, st);
  EXPECT_EQ(text.size() + 1, size);

  // An element that is counted but not filled has no name and no known type. It must still be
  // written, as "(null)" and "?", instead of failing on the null name.
  RuleFileInfoImpl unnamed;
  unnamed.reserve(1, 0);
  unnamed.setAttributeCount(1);
  EXPECT_EQ("<rulefileinfo><attributes><entry returntype=\"?\" name=\"(null)\"><parameters></parameters>"
            "<annotations>\n</annotations>\n</entry></attributes><rules></rules><annotations>\n</annotations>\n"
            "</rulefileinfo>",
            xmlOf(unnamed));

  // Parts can be written on their own and give the same text they have inside a whole description.
  AnnotationArgumentImpl arg(L"k", 0.5);
  EXPECT_EQ("<argument type=\"float\" key=\"k\" value=\"0.5\"/>", xmlOf(arg));
  AnnotationImpl ann(L"n", arg);
  EXPECT_EQ("<annotation name=\"n\"><arguments><argument type=\"float\" key=\"k\" value=\"0.5\"/></arguments>"
            "</annotation>",
            xmlOf(ann));
}

// Test that copies are deep and reserve keeps the entries in use.
TEST(RuleFileInfoImpl, CreateAndReserve) {
  auto info = infoOf("Simple");
  std::unique_ptr<RuleFileInfoImpl> copy(info->create());
  EXPECT_EQ(xmlOf(*info), xmlOf(*copy));
  // A copy made by create has a capacity equal to its number of entries, 1 attribute and 3 rules.
  EXPECT_EQ(1u, copy->getAttributeCapacity());
  EXPECT_EQ(3u, copy->getRuleCapacity());
  EXPECT_NE(info->getRule(0), copy->getRule(0));
  // The source is destroyed before the copy is read, so a name shared between the two would now
  // point to freed memory.
  info.reset();
  EXPECT_STREQ(L"Default$Small", copy->getRule(0)->getName());

  // Each list is treated by itself: the attributes grow from 1 to 3, while the request for 2 rules
  // is below the present 3 and changes nothing.
  copy->reserve(3, 2);
  EXPECT_EQ(3u, copy->getAttributeCapacity());
  EXPECT_EQ(3u, copy->getRuleCapacity());
  // Element 1 lies within the capacity but not yet within the count. It is filled first and
  // counted afterwards, so no unnamed attribute becomes visible in between. The copied marker and
  // "@Range" take indexes 0 and 1, which puts "@Hidden" at 2.
  copy->attributeAt(1).copyFrom(copy->attributeAt(0), nullptr, true);
  copy->setAttributeCount(2);
  EXPECT_EQ(2u, copy->getNumAttributes());
  EXPECT_STREQ(L"@Hidden", copy->getAttribute(1)->getAnnotation(2)->getName());
  // The count may not exceed the reserved capacity, 3 here.
  EXPECT_THROW(copy->setAttributeCount(4), std::out_of_range);
  EXPECT_EQ(kSimpleXml, xmlOf(*infoOf("Simple")));

  // a description as built from a class has capacity 0: a smaller request keeps every entry
  auto built = infoOf("Simple");
  // The capacity then reads 2 although three rules remain in use. Code must not take the capacity
  // as an upper limit for the number of entries.
  built->reserve(0, 2);
  EXPECT_EQ(2u, built->getRuleCapacity());
  EXPECT_EQ(kSimpleXml, xmlOf(*built));
}

} // namespace

namespace {

// Test that a method carrying two markers (a malformed file) leaves no entry
// without a name: the element its first marker took is dropped.
TEST(RuleFileInfoImpl, MarkerSlotsNoMethodFilledAreDropped) {
  auto plain = infoOf("Simple");
  std::string bytes = testsrb::readFile(testsrb::fixturePath("Simple.srb"));
  // The attribute's "@Range" annotation becomes a second marker, "_$RULE".
  const std::string from = "@Range", to = "_$RULE";
  // Both names have six characters, so the stored length stays valid. The method that was an
  // attribute now carries "_$ATTR" and "_$RULE" together.
  const size_t at = bytes.find(from);
  ASSERT_NE(std::string::npos, at);
  bytes.replace(at, from.size(), to);
  std::istringstream in(bytes);
  ClassInfo ci(in);
  std::unique_ptr<RuleFileInfoImpl> info(RuleFileInfoImpl::createFromClass(ci));

  // The method counts only as what its second marker says. From 1 attribute and 3 rules the
  // description goes to 0 attributes and 4 rules.
  EXPECT_EQ(plain->getNumAttributes() - 1, info->getNumAttributes());
  EXPECT_EQ(plain->getNumRules() + 1, info->getNumRules());
  for (size_t i = 0; i < info->getNumAttributes(); ++i)
    EXPECT_NE(nullptr, info->getAttribute(i)->getName()) << "attribute " << i;
  for (size_t i = 0; i < info->getNumRules(); ++i)
    EXPECT_NE(nullptr, info->getRule(i)->getName()) << "rule " << i;
}

} // namespace
