//===- tests/core/processor/FileRowsTest.cpp - Files and tables of rules --===//
#include "AssetRowFixtures.h"

#include "core/values/Constants.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vrdproc::RowRun;

using FileWorld = vrdproc::AssetRowWorld;
using vrdproc::pushText;

// The function returns a copy of the text, which is enough to compare contents. Tests that check
// whether two calls share one object pass out to receive the string pointer itself.
std::wstring stringOf(RowRun& run, const char* name, const std::wstring& argument, GC::StringPtr* out = nullptr) {
  pushText(run, argument);
  run.call(name, "string");
  GC::StringPtr s = run.stack().popObjectAs<std::wstring>();
  if (out != nullptr)
    *out = s;
  return *s;
}

} // namespace

// Test fileExists: built-in names without a map entry (the scheme compared
// case-sensitively), unknown built-ins, mapped names, and that nothing is
// loaded or opened to answer.
TEST(FileRowsTest, FileExists) {
  // The fake world is a singleton shared by the tests, so streams counted earlier would spoil the
  // zero expected at the end.
  vrdtest::FakeWorld::get().reset();
  FileWorld world({{L"Builtin:cube", L"fake:Bc.txt"}, {L"a.txt", L"fake:a.txt"}, {L"bad.txt", L"::no uri"}});
  FileWorld empty(vrdtest::Entries{});
  struct Case {
    FileWorld* world;
    const wchar_t* name;
    bool exists;
  };
  // The empty world shows which names are answered without any map entry. "Builtin:cube" exists
  // only where the map lists it, and "assets/a.txt" does not match the key "a.txt". A sphere name
  // needs numbers that can be read: the long run of digits overflows every built-in integer type
  // and must simply give false.
  const Case cases[] = {
      {&empty, L"builtin:cube", true},
      {&empty, L"builtin:unknowntexture.png", true},
      {&empty, L"builtin:sphere_8_8", true},
      {&empty, L"Builtin:cube", false},
      {&world, L"Builtin:cube", true},
      {&empty, L"builtin:nope", false},
      {&empty, L"builtin:sphere_x_8", false},
      {&empty, L"builtin:sphere_99999999999999999999999_8", false},
      {&world, L"a.txt", true},
      {&world, L"assets/a.txt", false},
      {&world, L"missing.txt", false},
  };
  for (const Case& c : cases) {
    // Each case gets its own run, so the check for messages covers that one call only.
    RowRun run(c.world->mContext);
    pushText(run, c.name);
    EXPECT_EQ(run.boolOf("fileExists", "string"), c.exists) << util::toUTF8FromUTF16(c.name);
    EXPECT_TRUE(run.messages().empty());
  }
  EXPECT_EQ(vrdtest::FakeWorld::get().streamsOpened.load(), 0) << "nothing is loaded";
  EXPECT_EQ(world.mContext->mAssetCaches.mTextFiles.find(L"", L"a.txt"), nullptr) << "nothing is cached";
}

// Test both searches: sorted keys as text and as one row, no match, the
// shared objects of a repeated search, a context without a map, and a
// search that fails.
TEST(FileRowsTest, Searches) {
  // The keys are listed as b, a so that the answer "a;b;" can only come from sorting. Each key is
  // followed by a semicolon, the last one included.
  FileWorld world({{L"b", L"fake:b"}, {L"a", L"fake:a"}});
  RowRun run(world.mContext);
  GC::StringPtr first, second;
  EXPECT_EQ(stringOf(run, "fileSearch", L"Ext=", &first), L"a;b;");
  stringOf(run, "fileSearch", L"Ext=", &second);
  // Both pointers are still held here, so equal addresses mean one shared string and not memory
  // that was freed and used again.
  EXPECT_EQ(first.get(), second.get()) << "the search cache's own text";
  pushText(run, L"Ext=");
  const GC::StringArrayPtr keys = run.stringsOf("filesSearch", "string");
  EXPECT_EQ(run.texts(*keys), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(keys->rows(), 1u);
  pushText(run, L"Ext=");
  const GC::StringArrayPtr again = run.stringsOf("filesSearch", "string");
  ASSERT_EQ(again->size(), 2u);
  // Only the key strings must be shared; nothing is required of the two array objects around them.
  EXPECT_EQ((*again)[0].get(), (*keys)[0].get()) << "the same key strings";

  // Finding nothing is a normal result: it is empty and, unlike the failed search further down,
  // leaves no message. The empty array has zero rows, not one empty row.
  EXPECT_EQ(stringOf(run, "fileSearch", L"nothing*here"), L"");
  pushText(run, L"nothing*here");
  const GC::StringArrayPtr none = run.stringsOf("filesSearch", "string");
  EXPECT_EQ(none->size(), 0u);
  EXPECT_EQ(none->rows(), 0u);
  EXPECT_TRUE(run.messages().empty());

  // "(" makes an invalid regular expression: the search throws.
  GC::StringPtr failed;
  EXPECT_EQ(stringOf(run, "fileSearch", L"(", &failed), L"");
  // On failure the row returns the shared empty-string constant, which comparing pointers can tell
  // from a newly made empty string.
  EXPECT_EQ(failed.get(), GC::emptyString().get());
  pushText(run, L"(");
  EXPECT_EQ(run.stringsOf("filesSearch", "string").get(), GC::emptyStringArray().get());
  const std::vector<std::wstring> reported = run.messages();
  ASSERT_EQ(reported.size(), 2u);
  // A result of 0 from rfind with start position 0 means that the message begins with this text.
  // The exception's wording depends on the standard library, so only the prefix and the closing
  // quote are checked.
  EXPECT_EQ(reported[0].rfind(L"[Method: 'M'] fileSearch(): failed, returning ''. Exception caught: '", 0), 0u)
      << util::toUTF8FromUTF16(reported[0]);
  EXPECT_EQ(reported[1].rfind(L"[Method: 'M'] filesSearch(): failed, returning emtpy array. Exception caught: '", 0),
            0u)
      << util::toUTF8FromUTF16(reported[1]);
  EXPECT_EQ(reported[0].back(), L'\'');

  RowRun mapless;
  EXPECT_EQ(stringOf(mapless, "fileSearch", L"a"), L"");
  pushText(mapless, L"a");
  EXPECT_EQ(mapless.stringsOf("filesSearch", "string")->rows(), 0u);
}

// Test the readers: the text file's own string, the table's cells as
// strings (the same string objects) and as floats (the table's own vector,
// NaN for a cell that is no number), and a missing table.
TEST(FileRowsTest, Readers) {
  vrdtest::FakeWorld& fakes = vrdtest::FakeWorld::get();
  fakes.reset();
  fakes.serve(L"readme.txt", "read me\nplease");
  // The cells are stored row by row, so index 1 is the "x" that no float can represent.
  fakes.serve(L"t.csv", "1,x\n2,3\n");
  FileWorld world({{L"readme.txt", L"fake:readme.txt"}, {L"t.csv", L"fake:t.csv"}});
  RowRun run(world.mContext);
  GC::StringPtr text, again;
  EXPECT_EQ(stringOf(run, "readTextFile", L"readme.txt", &text), L"read me\nplease");
  stringOf(run, "readTextFile", L"readme.txt", &again);
  EXPECT_EQ(text.get(), again.get()) << "the loaded content's string, not a copy";

  pushText(run, L"t.csv");
  const GC::StringArrayPtr strings = run.stringsOf("readStringTable", "string");
  EXPECT_EQ(run.texts(*strings), (std::vector<std::wstring>{L"1", L"x", L"2", L"3"}));
  EXPECT_EQ(strings->rows(), 2u);
  pushText(run, L"t.csv");
  const GC::StringArrayPtr strings2 = run.stringsOf("readStringTable", "string");
  EXPECT_EQ((*strings2)[1].get(), (*strings)[1].get()) << "the table's cell strings";

  pushText(run, L"t.csv");
  run.call("readFloatTable", "string");
  const GC::FloatArrayPtr floats = run.stack().popObjectAs<GC::FloatArray>();
  ASSERT_EQ(floats->size(), 4u);
  EXPECT_EQ(floats->rows(), 2u);
  EXPECT_EQ((*floats)[0], 1.0);
  // NaN compares unequal even to itself, so this cell needs isnan where its neighbours use
  // EXPECT_EQ.
  EXPECT_TRUE(std::isnan((*floats)[1]));
  EXPECT_EQ((*floats)[2], 2.0);
  EXPECT_EQ((*floats)[3], 3.0);
  // Four elements in two rows print as 2x2. Each column is right-aligned to its longest cell after
  // three blanks, so "nan" makes the second column six characters wide.
  EXPECT_EQ(*floats->toString(), L"(2x2)\n   1   nan\n   2     3") << util::toUTF8FromUTF16(*floats->toString());
  pushText(run, L"t.csv");
  run.call("readFloatTable", "string");
  // Each call may wrap the data in a new array object, but the vector of converted values
  // underneath must be the same one.
  EXPECT_EQ(run.stack().popObjectAs<GC::FloatArray>()->sharedElements(), floats->sharedElements());
  EXPECT_TRUE(run.messages().empty());

  for (const char* reader : {"readStringTable", "readFloatTable"}) {
    // This name is neither mapped nor served, so both readers take their error path.
    pushText(run, L"t2.csv");
    run.call(reader, "string");
    const StackObject result = run.stack().popObject();
    // The two readers return different array types, so the object's kind decides which cast is
    // valid before rows and size are read.
    const uint64_t rows = result.kind() == ObjectKind::FLOAT_ARRAY ? result.as<GC::FloatArray>()->rows()
                                                                   : result.as<GC::StringArray>()->rows();
    const uint64_t size = result.kind() == ObjectKind::FLOAT_ARRAY ? result.as<GC::FloatArray>()->size()
                                                                   : result.as<GC::StringArray>()->size();
    EXPECT_EQ(rows, 0u) << reader;
    EXPECT_EQ(size, 0u) << reader;
    const std::vector<std::wstring> reported = run.messages();
    // Exactly one message is expected per reader, and the fatal check guards the access to the
    // first element below.
    ASSERT_EQ(reported.size(), 1u) << reader;
    EXPECT_NE(reported[0].find(L"Table file 't2.csv' (project ''): error, using empty table."), std::wstring::npos)
        << util::toUTF8FromUTF16(reported[0]);
  }
}

// Test that racing readFloatTable calls on one cached table share one
// converted vector.
TEST(FileRowsTest, RacingFloatTablesConvertOnce) {
  vrdtest::FakeWorld::get().reset();
  vrdtest::FakeWorld::get().serve(L"r.csv", "1,2\n3,4\n");
  FileWorld world(vrdtest::Entries{{L"r.csv", L"fake:r.csv"}});
  // The slots exist before any thread starts. Each thread writes only its own, so the vector never
  // reallocates and needs no lock.
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < seen.size(); ++k)
    threads.emplace_back([&, k] {
      // Every thread has its own run and stack; only the context with its cached table is shared,
      // which confines the race to loading and converting.
      RowRun run(world.mContext);
      pushText(run, L"r.csv");
      run.call("readFloatTable", "string");
      // Only the address is kept, for comparison; it is never dereferenced after the popped array
      // is gone.
      seen[k] = run.stack().popObjectAs<GC::FloatArray>()->sharedElements().get();
    });
  // Joining comes first because the results are read next, and because the threads use locals of
  // this function by reference.
  for (std::thread& t : threads)
    t.join();
  for (const void* elements : seen)
    EXPECT_EQ(elements, seen[0]);
}
