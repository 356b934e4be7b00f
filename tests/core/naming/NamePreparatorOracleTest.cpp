//===- tests/core/naming/NamePreparatorOracleTest.cpp - Python model ---===//
#include "support/PythonOracle.h"

#include "vrdx/AsciiFileNamePreparator.h"
#include "vrdx/DefaultNamePreparator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An independent transcription of the naming rules: legalizing, the
// reserved names and the counters of a namespace.
const char* const kNamingModel = R"(
import sys
ILLEGAL = set('<>:"/\\|?*#[]@!')
RESERVED = {'con', 'nul', 'prn'} | {'com%d' % i for i in range(1, 10)} | {'lpt%d' % i for i in range(1, 10)}

def legalize(n, kind, ascii):
    if kind != 5:
        return n
    if ascii:
        n = ''.join(c if 32 <= ord(c) <= 126 else '_' for c in n)
    n = ''.join('_' if ord(c) < 32 or c in ILLEGAL else c for c in n)
    if n:
        if n[0] in '. ':
            n = '_' + n[1:]
        if n[-1] in '. ':
            n = n[:-1] + '_'
    if n in RESERVED:
        n += '_'
    return n

def unique(names, n, delimiter):
    if not n:
        n = 'unnamed'
    if n not in names:
        names[n] = 1
        return n
    j = names[n]
    while n + delimiter + str(j) in names:
        j += 1
    names[n] = j + 1
    candidate = n + delimiter + str(j)
    names[candidate] = 1
    return candidate

def uniquify(names, n, kind):
    if kind != 5:
        return unique(names, n, '_')
    dot = n.rfind('.')
    if dot < 0:
        return unique(names, n, '_')
    return unique(names, n[:dot], '_') + n[dot:]

spaces = [{}, {}]
out = []
for line in sys.stdin:
    fields = line.split()
    ascii, kind = int(fields[0]), int(fields[1])
    name = ''.join(chr(int(x, 16)) for x in fields[2:])
    result = uniquify(spaces[ascii], legalize(name, kind, ascii == 1), kind)
    out.append(' '.join('%x' % ord(c) for c in result))
sys.stdout.write('\n'.join(out) + '\n')
)";

/// Seeded names mixing letters, dots, blanks, separators, the characters
/// illegal in file names, control characters, reserved names, non-ASCII and
/// non-BMP characters; some are empty and some repeat earlier ones.
std::vector<std::wstring> randomNames(size_t count) {
  // The dot is listed twice, so it is drawn twice as often as any other piece. "_1" lets a drawn
  // name such as "a_1" meet one that a counter would produce. The NUL needs the count constructor,
  // since a plain literal would end at it and give an empty string.
  const std::vector<std::wstring> pieces = {L"a",      L"b",
                                            L"wall",   L"X",
                                            L".",      L".",
                                            L" ",      L"/",
                                            L"\\",     L"<",
                                            L">",      L":",
                                            L"\"",     L"|",
                                            L"?",      L"*",
                                            L"#",      L"[",
                                            L"]",      L"@",
                                            L"!",      std::wstring(1, L'\0'),
                                            L"\x01",   L"\t",
                                            L"\x1F",   L"nul",
                                            L"com1",   L"con",
                                            L"\u00e9", L"\u00df",
                                            L"\u4e2d", L"\U0001F600",
                                            L"_1",     L"png",
                                            L"~",      L"\x7F"};
  // The standard fixes the output of mt19937 for a given seed, so every run tests the same names.
  std::mt19937 random(61111);
  std::vector<std::wstring> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // Out of ten rolls, 0 gives an empty name, 1 to 3 repeat an earlier name (possibly an empty
    // one) and 4 to 9 build a new one. While the list is still empty, 1 to 3 build one too.
    const unsigned roll = random() % 10;
    if (roll == 0) {
      names.emplace_back();
    } else if (roll <= 3 && !names.empty()) {
      names.push_back(names[random() % names.size()]);
    } else {
      std::wstring name;
      for (unsigned n = 1 + random() % 6; n > 0; --n)
        name += pieces[random() % pieces.size()];
      names.push_back(name);
    }
  }
  return names;
}

// Puts a blank before each character, so "a." becomes " 61 2e" and an empty text stays empty.
std::string hexCodePoints(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), " %x", static_cast<unsigned>(c));
    out += buffer;
  }
  return out;
}

// Test both preparators against the Python model on 5,000 random names for
// kinds 0, 1 and 5 in one shared namespace each; file names come out free of
// separators, control characters and dots or blanks at either end, and the
// names of one kind in one namespace are distinct.
TEST(NamePreparatorOracle, RandomNamesMatchTheModel) {
  VRD_REQUIRE_PYTHON();
  const std::vector<std::wstring> names = randomNames(5000);
  const vrdx::DefaultNamePreparator plain;
  const vrdx::AsciiFileNamePreparator ascii;
  const vrdx::NamePreparator* preparators[] = {&plain, &ascii};
  // All three kinds share the namespace of their preparator, as they share spaces[ascii] in the
  // model; index 1 is the ASCII one on both sides.
  const vrdx::NamePreparator::NamespaceInfoPtr spaces[] = {plain.newNamespace(), ascii.newNamespace()};
  const uint32_t kinds[] = {0, 1, 5};

  std::string input;
  std::vector<std::string> actual;
  // Kept apart by kind because a file name registers only its base: kind 0 can hand out "a.png",
  // and kind 5 may then still return "a.png" after registering just "a".
  std::set<std::wstring> distinct[2][3];
  for (const std::wstring& name : names)
    for (int p = 0; p < 2; ++p)
      for (int k = 0; k < 3; ++k) {
        // Hex keeps blanks, tabs and control characters from splitting a field or line. The name
        // "a" as an ASCII file name is sent as "1 5 61"; an empty name leaves just the first two
        // fields.
        input += std::to_string(p) + " " + std::to_string(kinds[k]) + hexCodePoints(name) + "\n";
        const std::wstring result = preparators[p]->legalizedAndUniquified(name, kinds[k], spaces[p]);
        actual.push_back(hexCodePoints(result));
        EXPECT_TRUE(distinct[p][k].insert(result).second) << "repeated output" << actual.back();
        if (kinds[k] != 5)
          continue;
        // Stops the test here, because front() and back() below are undefined on an empty string.
        ASSERT_FALSE(result.empty());
        for (wchar_t c : result)
          EXPECT_TRUE(c >= 32 && c != L'/' && c != L'\\') << actual.back();
        for (wchar_t end : {result.front(), result.back()})
          EXPECT_TRUE(end != L'.' && end != L' ') << actual.back();
        // The upper bound also rules out 0x7F, which the plain preparator lets through.
        if (p == 1) {
          for (wchar_t c : result)
            EXPECT_TRUE(c >= 32 && c <= 126) << actual.back();
        }
      }

  // One run replays all calls in their original order, since each result depends on the names
  // already counted in its namespace.
  std::istringstream expected(vrdtest::runPython(kNamingModel, input));
  size_t line = 0;
  for (std::string text; std::getline(expected, text); ++line) {
    // Guards the index below in case the model prints more lines than there were calls.
    ASSERT_LT(line, actual.size());
    // The model joins its numbers without the leading blank that hexCodePoints writes, so it is
    // added here.
    EXPECT_EQ(" " + text, actual[line]) << "call " << line;
  }
  // Catches a model that stopped early or printed nothing, which the loop alone would accept.
  EXPECT_EQ(actual.size(), line);
}

} // namespace
