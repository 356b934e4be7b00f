//===- tests/core/values/AttributeSeedTest.cpp - Attribute generator seeds ===//
#include "core/values/AttributeSeed.h"

#include "support/PythonOracle.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

// Test the seeds of two known initialisers, with and without an import prefix.
TEST(AttributeSeed, KnownSeeds) {
  // The two calls differ only in the prefix, so the gap between 348582 and 472894 shows that the
  // prefix feeds the hash through the qualified name.
  EXPECT_EQ(348582u, GC::attributeSeed(L"Default$height", L"()D", L"", 1234));
  EXPECT_EQ(472894u, GC::attributeSeed(L"Default$height", L"()D", L"lib.", 1234));
  // The prefix goes in right after the first "$", or at the start if there is none; then each "."
  // turns into "$". So "Default$height" with "lib." passes through "Default$lib.height".
  EXPECT_EQ(L"Default$lib$height", GC::qualifiedMethodName(L"Default$height", L"lib."));
  EXPECT_EQ(L"a$b$height", GC::qualifiedMethodName(L"height", L"a.b."));
  EXPECT_EQ(L"Default$height", GC::qualifiedMethodName(L"Default$height", L""));
}

// Texts hold 0 to 11 pieces, so empty names and names with no "$" or several occur. No piece is a
// tab or newline, which would break the line format sent to the model.
std::wstring randomText(std::mt19937& rng, bool withNonBMP) {
  static const wchar_t pieces[] = L"Default$lib.abcXYZ_09$.\u00e9\u4e2d";
  std::wstring text;
  const size_t length = rng() % 12;
  // The - 1 keeps the terminating null out of the draw.
  for (size_t i = 0; i < length; ++i)
    text += pieces[rng() % (sizeof(pieces) / sizeof(wchar_t) - 1)];
  if (withNonBMP)
    text.insert(text.size() / 2, 1, static_cast<wchar_t>(0x1F600 + rng() % 64));
  return text;
}

// Test that the seed equals a python model hashing the UTF-16-LE code units,
// surrogate pairs included, over random names, descriptors, prefixes and shape seeds.
TEST(AttributeSeed, MatchesPythonModel) {
  VRD_REQUIRE_PYTHON();
  std::mt19937 rng(7);
  std::ostringstream input;
  std::ostringstream ours;
  for (int i = 0; i < 100; ++i) {
    const std::wstring name = randomText(rng, i % 4 == 0);
    const std::wstring descriptor = randomText(rng, i % 7 == 0);
    // An empty prefix leaves the name untouched, dots included.
    const std::wstring prefix = i % 3 == 0 ? std::wstring() : randomText(rng, i % 5 == 0);
    // Every tenth shape seed lies near the top of 32 bits, so that adding the folded hash wraps
    // before the modulo: 10 + 4294967295 gives 9.
    const uint32_t shapeSeed = i % 10 == 0 ? 4294967295u - static_cast<uint32_t>(i) : rng() % 714025;
    input << util::toOSNarrowFromUTF16(name) << '\t' << util::toOSNarrowFromUTF16(descriptor) << '\t'
          << util::toOSNarrowFromUTF16(prefix) << '\t' << shapeSeed << '\n';
    ours << GC::attributeSeed(name, descriptor, prefix, shapeSeed) << '\n';
  }
  // Python integers do not overflow, so the masks imitate 64-bit and 32-bit wrapping.
  const std::string model = R"(
import sys
MASK = (1 << 64) - 1
def combine(s, v): return s ^ ((v + 0x9e3779b9 + ((s << 6) & MASK) + (s >> 2)) & MASK)
def text_hash(t):
    b = t.encode('utf-16-le')
    h = 0
    for i in range(0, len(b), 2):
        h = combine(h, b[i] | (b[i + 1] << 8))
    return h
for line in sys.stdin.buffer.read().decode('utf-8').split('\n')[:-1]:
    name, descriptor, prefix, shape_seed = line.split('\t')
    dollar = name.find('$')
    part = name[:dollar] if dollar >= 0 else ''
    qualified = name
    if prefix:
        at = dollar + 1 if dollar >= 0 else 0
        qualified = (name[:at] + prefix + name[at:]).replace('.', '$')
    s = combine(combine(combine(0, text_hash(part)), text_hash(qualified)), text_hash(descriptor))
    folded = (s >> 32) ^ (s & 0xffffffff)
    print(((folded + int(shape_seed)) & 0xffffffff) % 714025)
)";
  EXPECT_EQ(vrdtest::runPython(model, input.str()), ours.str());
}

} // namespace
