//===- tests/core/processor/BuiltinDispatchTest.cpp - Builtin calls by index ===//
#include "core/processor/BuiltinDispatch.h"

#include "ProcessorFixtures.h"

#include "core/processor/Processor.h"
#include "core/rules/OperandStack.h"
#include "core/shapes/Shape.h"
#include "core/values/Array.h"
#include "core/values/PrimitiveArrays.h"
#include "vrdx/SRLError.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdproc::makeContext;
using vrdproc::makeMethod;

// NaN compares unequal to itself, so the tests look for it with std::isnan. Infinity does equal
// itself and can go straight into EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// A processor in float-check \p mode running method "M", so that reports
/// carry a method part.
struct Running {
  // The mode is set before callMethod, so the check mode is in place by the time method "M" is
  // entered.
  explicit Running(int32_t mode) : method(makeMethod(L"M", 0, {}, 0)), processor(makeContext(), nullptr) {
    processor.mFloatCheck = mode;
    processor.callMethod(method);
  }
  // Copies the texts in the order they were recorded and drops the levels. A test that cares about
  // severity has to read mErrors itself, as the mode 1 case does.
  std::vector<std::wstring> messages() const {
    std::vector<std::wstring> out;
    for (const auto& e : processor.mErrors)
      out.push_back(e->message);
    return out;
  }
  // Members are built in declaration order and destroyed in reverse, so the method exists before
  // the processor starts on it and outlives the processor.
  SRB::Method method;
  vrdproc::TestProcessor processor;
};

// The size is read into n first because the order in which function arguments are evaluated is not
// fixed: reading it inside the call could happen after the vector was moved from. An empty list
// passes 0 as the second argument, any other list passes 1.
GC::FloatArrayPtr floats(std::vector<double> values) {
  const auto n = values.size();
  return GC::makeArray(std::make_shared<std::vector<double>>(std::move(values)), n == 0 ? 0 : 1);
}

// ---------------------------------------------------------------------------
// The registry table read independently of the generated signatures.

struct TableRow {
  // Parsed from the registry line rather than taken from the position in rows. The signature test
  // goes by position, while the test of every row dispatches by this value.
  uint32_t index;
  std::string name;
  std::vector<std::string> arguments; // descriptor tokens
  std::string result;
};

// Splits the argument part of a descriptor into one token per argument, keeping leading '[' marks
// with their element type. For example "[DLa/B;I" gives "[D", "La/B;" and "I". Each object name
// must end in ';', because that is how its end is found.
std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (text[j] == '[')
      ++j;
    j = text[j] == 'L' ? text.find(';', j) + 1 : j + 1;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

struct Table {
  std::vector<TableRow> rows;
  std::set<std::string> enums;
};

// The file is read once, on the first call, and later calls share the same constant table. If it
// cannot be opened the table stays empty; the row count at the start of
// SignatureCountsMatchTheRegistry then fails, whereas a loop over the rows would simply have
// nothing to do.
const Table& table() {
  static const Table t = [] {
    Table out;
    std::ifstream in(std::string(VRD_TEST_SOURCE_DIR) + "/tools/registry.tsv");
    std::string line;
    while (std::getline(in, line)) {
      // Each line holds up to four tab-separated fields that are used here. Fields missing from a
      // shorter line stay empty, and lines of a kind other than builtin or enum are skipped.
      std::istringstream fields(line);
      std::string kind, a, b, c;
      std::getline(fields, kind, '\t');
      std::getline(fields, a, '\t');
      std::getline(fields, b, '\t');
      std::getline(fields, c, '\t');
      if (kind == "builtin") {
        // The fourth field has the form "(arguments)result". For "(DI)D" the bracket closes at 3,
        // so the argument text is the two characters "DI" from position 1, and the result is the
        // "D" from position 4.
        const auto close = c.find(')');
        out.rows.push_back(
            {static_cast<uint32_t>(std::stoul(a)), b, tokens(c.substr(1, close - 1)), c.substr(close + 1)});
      } else if (kind == "enum") {
        out.enums.insert(a);
      }
    }
    return out;
  }();
  return t;
}

// The names whose float arguments reach the handler unchecked, and those
// whose float arrays are checked.
const std::set<std::string> kPlainFloatNames = {"_$add",       "_$createSplitNode",
                                                "_$dot_add",   "_$dot_div",
                                                "_$dot_eq",    "_$dot_geq",
                                                "_$dot_gt",    "_$dot_leq",
                                                "_$dot_lt",    "_$dot_mul",
                                                "_$dot_neq",   "_$dot_rem",
                                                "_$dot_sub",   "_$float",
                                                "_$getHandle", "_$item",
                                                "_$peekBool",  "_$peekBoolArray",
                                                "_$peekFloat", "_$peekFloatArray",
                                                "_$peekStr",   "_$peekStrArray",
                                                "bool",        "isNull",
                                                "isinf",       "isnan",
                                                "print",       "report",
                                                "set",         "setElems",
                                                "str"};
// Both this set and the one above are matched on the builtin's name alone, without its argument
// types, so all overloads of a name share one expectation.
const std::set<std::string> kCheckedArrayNames = {"abs",      "assetMetadata", "ceil",          "convert",
                                                  "envelope", "findFirst",     "floor",         "index",
                                                  "rint",     "setback",       "setbackToArea", "sum"};

// Strips the path and the closing ';', so "La/b/Edge;" gives "Edge", the form in which the enum
// names are looked up. A token without a slash keeps its leading 'L', since npos + 1 wraps to 0.
std::string simpleName(const std::string& token) {
  const auto slash = token.rfind('/');
  return token.substr(slash + 1, token.size() - slash - 2);
}

// Test that the generated signatures count the checked and plain float
// arguments and the checked float arrays as the table and the lists give.
TEST(BuiltinDispatchTest, SignatureCountsMatchTheRegistry) {
  // This has to stop the test on failure, because the loop below indexes the rows up to
  // kBuiltinCount.
  ASSERT_EQ(table().rows.size(), kBuiltinCount);
  int checked = 0, plain = 0, arrays = 0;
  for (uint32_t i = 0; i < kBuiltinCount; ++i) {
    const BuiltinSignature& row = BuiltinDispatch::signature(i);
    EXPECT_EQ(row.mName, table().rows[i].name) << i;
    for (std::size_t k = 0; k < row.mArgumentCount; ++k) {
      // Each comparison adds 0 or 1, so the three counters total the argument kinds over all rows.
      checked += row.mArguments[k] == BuiltinArgumentKind::FLOAT_CHECKED;
      plain += row.mArguments[k] == BuiltinArgumentKind::FLOAT;
      arrays += row.mArguments[k] == BuiltinArgumentKind::FLOAT_ARRAY_CHECKED;
    }
  }
  // These totals are fixed by hand. Adding, removing or reclassifying a float argument in the
  // registry changes them, and they must then be updated on purpose.
  EXPECT_EQ(checked, 292);
  EXPECT_EQ(plain, 121);
  EXPECT_EQ(arrays, 20);
  // This also pins the position of row 5, which a later test addresses by its bare number.
  EXPECT_EQ(BuiltinDispatch::rowName(5), "alignScopeToGeometry(UpAxisSelector,float,EdgeSelector)");
  EXPECT_EQ(BuiltinDispatch::rowName(542), "_$createArray(string[],StringArray[],bool[],int[])");
}

// What the recording row saw.
BuiltinArguments gSeen;
// kBuiltinCount is not the index of a row, so finding it here after a call means that the
// recording handler did not run.
uint32_t gSeenRow = kBuiltinCount;

// Fills all three result fields with different values, so that the value found on the stack shows
// which field the dispatch chose for the return letter. The row index is read while the handler
// runs, because a successful call resets it. The arguments are copied so they can be examined
// afterwards.
void recordingRow(Processor& processor, BuiltinArguments& arguments, BuiltinResult& result) {
  gSeenRow = processor.mBuiltinOperation;
  gSeen = arguments;
  result.mFloat = 2.5;
  result.mInt = 7;
  result.mObject = std::make_shared<std::wstring>(L"result");
}

/// Pushes one argument of \p token at position \p k (from 1); answers what
/// the handler must see.
struct Pushed {
  double f = 0;
  int32_t i = 0;
  StackObject o;
  // Tells which field holds the expectation: f for 'D', i for 'Z', 'I' and 'E', and o for 'L',
  // which covers strings, arrays and other objects.
  char letter = 0;
};

// Every letter except 'Z' and 'L' gets a value that depends on k, so arguments delivered in the
// wrong order show up as wrong values. The nan flag affects floats and float arrays; other tokens
// ignore it.
Pushed pushArgument(OperandStack& stack, const std::string& token, std::size_t k, bool nan) {
  Pushed p;
  if (token == "D") {
    // Position 1 gives 10.5 and position 3 gives 30.5.
    p.f = nan ? kNaN : 10.0 * k + 0.5;
    stack.pushDouble(p.f);
    p.letter = 'D';
  } else if (token == "Z") {
    // nonzero ints other than 1 are true
    stack.pushInt(k % 2 == 1 ? 7 : 0);
    // The value pushed is 7 or 0, but the handler must see a plain bool, so the expectation is 1
    // or 0: true at odd positions, false at even ones.
    p.i = k % 2 == 1 ? 1 : 0;
    p.letter = 'Z';
  } else if (token == "I") {
    // Negative values such as -6 at position 2 show that the sign survives the trip.
    p.i = -static_cast<int32_t>(k) * 3;
    stack.pushInt(p.i);
    p.letter = 'I';
  } else if (token[0] == 'L' && table().enums.count(simpleName(token))) {
    // The stack receives the constant object, while the handler must see its number, for example
    // 103 at position 3. Hence the separate letter 'E' with the expectation kept in i.
    auto constant = std::make_shared<SRB::Enum>();
    constant->mValue = 100 + static_cast<int32_t>(k);
    stack.pushObject(constant);
    p.i = constant->mValue;
    p.letter = 'E';
  } else {
    // The objects are placeholders whose identity is compared later. A '[' token gets an int array
    // whatever its element type, which is enough because the recording handler does not look
    // inside.
    if (token == "Ljava/lang/String;")
      p.o = std::make_shared<std::wstring>(L"s");
    else if (token == "Lcom/ostrell/gc/FloatArray;")
      p.o = floats({nan ? kNaN : 1.0});
    else if (token == "Lcom/ostrell/gc/BoolArray;")
      p.o = GC::makeArray(std::make_shared<std::vector<unsigned char>>(1, 1), 1);
    else if (token == "Lcom/ostrell/gc/StringArray;")
      p.o = GC::makeArray(std::make_shared<std::vector<GC::StringPtr>>(1), 1);
    else if (token[0] == '[')
      p.o = std::make_shared<GC::PrimitiveInts>(2, 0);
    else
      p.o = StackObject(); // split nodes and component data may be empty
    stack.pushObject(p.o);
    p.letter = 'L';
  }
  return p;
}

// Test every row with a recording handler: the arguments arrive in declared
// order and converted (enumeration constants as their values, nonzero ints
// as true), the result is pushed by the return letter, nothing else stays
// on the stack, and with NaN in every float argument mode 2 warns exactly
// at the checked positions.
TEST(BuiltinDispatchTest, EveryRowPopsConvertsCallsAndPushes) {
  // Each row runs twice, first with ordinary values and then with NaN in its floats and float
  // arrays. The clean pass expects no warnings.
  for (const TableRow& row : table().rows) {
    for (bool nan : {false, true}) {
      SCOPED_TRACE(BuiltinDispatch::rowName(row.index) + (nan ? " NaN" : ""));
      // Replaces the row's real handler until the end of this pass, so that the placeholders never
      // reach a kernel.
      ScopedBuiltinHandler guard(row.index, &recordingRow);
      Running run(2);
      OperandStack& stack = run.processor.mOperandStack;
      std::vector<Pushed> pushed;
      for (std::size_t k = 0; k < row.arguments.size(); ++k)
        pushed.push_back(pushArgument(stack, row.arguments[k], k + 1, nan));
      // Cleared before each call; otherwise the index left by the previous pass over the same row
      // would hide a handler that was not called.
      gSeenRow = kBuiltinCount;
      run.processor.callBuiltin(stack, row.index);
      ASSERT_EQ(gSeenRow, row.index);
      EXPECT_EQ(run.processor.mBuiltinOperation, Processor::NO_BUILTIN);

      // Collected in ascending position and reversed before the comparison. For atan2(float,float)
      // with two NaNs, the warning for parameter 2 must come before the one for parameter 1.
      std::vector<std::wstring> expectedWarnings;
      for (std::size_t k = 0; k < pushed.size(); ++k) {
        const Pushed& p = pushed[k];
        const std::string& token = row.arguments[k];
        const std::wstring position = std::to_wstring(k + 1);
        // Widening character by character is enough for the ASCII names. For row abs the prefix
        // reads "[Method: 'M'] abs(): ".
        const std::wstring prefix = L"[Method: 'M'] " + std::wstring(row.name.begin(), row.name.end()) + L"(): ";
        if (p.letter == 'D') {
          const bool checked = !kPlainFloatNames.count(row.name);
          // A checked float reaches the handler as 0, with one warning for its position.
          if (nan && checked) {
            EXPECT_EQ(gSeen.f(k), 0.0) << k;
            expectedWarnings.push_back(prefix + L"parameter " + position + L" is NaN, replacing it with 0.");
          } else if (nan) {
            // An unchecked float must arrive as NaN and adds no expected warning.
            EXPECT_TRUE(std::isnan(gSeen.f(k))) << k;
          } else {
            EXPECT_EQ(gSeen.f(k), p.f) << k;
          }
        } else if (p.letter == 'Z') {
          EXPECT_EQ(gSeen.z(k), p.i == 1) << k;
        } else if (p.letter == 'I' || p.letter == 'E') {
          EXPECT_EQ(gSeen.i(k), p.i) << k;
        } else if (token == "Lcom/ostrell/gc/FloatArray;" && nan && kCheckedArrayNames.count(row.name)) {
          // a checked copy; the caller's array keeps its NaN
          EXPECT_NE(gSeen.mObjects[k], p.o) << k;
          // Together with the line after it, this shows that the replacement was made in the copy.
          // The array holds a single NaN, so a single warning is expected.
          EXPECT_TRUE(std::isnan(p.o.as<GC::FloatArray>()->elements()[0]));
          EXPECT_EQ(gSeen.as<GC::FloatArray>(k)->elements()[0], 0.0);
          expectedWarnings.push_back(prefix + L"array parameter " + position + L" contains NaN, replacing it with 0.");
        } else {
          // The very same object must arrive, including float arrays of rows that do not check
          // them and checked arrays without NaN.
          EXPECT_EQ(gSeen.mObjects[k], p.o) << k;
        }
      }
      // the last argument is popped (and checked) first
      std::reverse(expectedWarnings.begin(), expectedWarnings.end());
      EXPECT_EQ(run.messages(), expectedWarnings);

      const std::string& r = row.result;
      // A row without a result must leave the stack empty, even though the recording handler
      // filled in all the result fields.
      if (r == "V") {
        EXPECT_EQ(stack.depth(), 0u);
        continue;
      }
      ASSERT_EQ(stack.depth(), 1u);
      // The handler set the int result to 7. A bool row must push it as 1, while an int row must
      // push 7 unchanged.
      if (r == "D")
        EXPECT_EQ(stack.popDouble(), 2.5);
      else if (r == "Z")
        EXPECT_EQ(stack.popInt(), 1);
      else if (r == "I")
        EXPECT_EQ(stack.popInt(), 7);
      else
        EXPECT_EQ(*stack.popObjectAs<std::wstring>(), L"result");
    }
  }
}

// Test the float check of one argument in the three modes and that rows 29
// and 653 and the unchecked rows pass values as they are.
TEST(BuiltinDispatchTest, FloatChecksFallOnTheListedArguments) {
  {
    // These cases run the real handler of row 0, so both the check and the kernel behind it take
    // part.
    Running run(2);
    run.processor.mOperandStack.pushDouble(kNaN);
    run.processor.callBuiltin(run.processor.mOperandStack, 0);
    EXPECT_EQ(run.processor.mOperandStack.popDouble(), 0.0);
    EXPECT_EQ(run.messages(),
              std::vector<std::wstring>{L"[Method: 'M'] abs(): parameter 1 is NaN, replacing it with 0."});
  }
  {
    // In mode 1 the check throws instead of replacing the value. The argument is already off the
    // stack by then, and the row index stays set because the call did not finish.
    Running run(1);
    run.processor.mOperandStack.pushDouble(kNaN);
    EXPECT_EQ(vrdtest::thrownText<std::exception>([&] { run.processor.callBuiltin(run.processor.mOperandStack, 0); }),
              "NaN check!");
    EXPECT_EQ(run.processor.mOperandStack.depth(), 0u);
    EXPECT_EQ(run.processor.mBuiltinOperation, 0u) << "kept until the processor is reset";
    ASSERT_EQ(run.processor.mErrors.size(), 1u);
    EXPECT_EQ(run.processor.mErrors[0]->level, vrd::SRLERROR_ERROR);
  }
  {
    // In mode 0 the NaN passes through the kernel and comes back without any report.
    Running run(0);
    run.processor.mOperandStack.pushDouble(kNaN);
    run.processor.callBuiltin(run.processor.mOperandStack, 0);
    EXPECT_TRUE(std::isnan(run.processor.mOperandStack.popDouble()));
    EXPECT_TRUE(run.messages().empty());
  }
  // The three calls share one processor, so the final look at the messages covers them all. The
  // size is 3 because NaN elements are counted like any others.
  for (int32_t mode : {0, 1, 2}) {
    Running run(mode);
    OperandStack& stack = run.processor.mOperandStack;
    stack.pushDouble(kNaN);
    run.processor.callBuiltin(stack, 653);
    EXPECT_TRUE(std::isnan(stack.popDouble())) << mode;
    stack.pushDouble(kInf);
    run.processor.callBuiltin(stack, 301); // print(float)
    EXPECT_EQ(stack.popDouble(), kInf) << mode;
    stack.pushObject(floats({kNaN, 1, kNaN}));
    run.processor.callBuiltin(stack, 465); // size(FloatArray)
    EXPECT_EQ(stack.popDouble(), 3.0);
    EXPECT_TRUE(run.messages().empty()) << mode;
  }
  // Row 29 turns an int into a bool, and any nonzero value counts as true: 5 and -1 both give 1.
  for (const auto& c : std::vector<std::pair<int32_t, int32_t>>{{5, 1}, {0, 0}, {-1, 1}}) {
    Running run(2);
    run.processor.mOperandStack.pushInt(c.first);
    run.processor.callBuiltin(run.processor.mOperandStack, 29);
    EXPECT_EQ(run.processor.mOperandStack.popInt(), c.second) << c.first;
  }
}

// Throws from inside the handler, at a point where the dispatch has already taken the arguments
// off the stack.
void failingRow(Processor&, BuiltinArguments&, BuiltinResult&) {
  throw std::runtime_error("row failed");
}

bool gMirror[3];
// Reads the arguments through the bool accessor and keeps what it returns, for comparison with the
// raw ints that were pushed.
void mirrorRow(Processor&, BuiltinArguments& a, BuiltinResult&) {
  for (int k = 0; k < 3; ++k)
    gMirror[k] = a.z(k);
}

// Test the positions named by warnings, the array check leaving the caller's
// array alone, bools from ints and a failing row.
TEST(BuiltinDispatchTest, PositionsCopiesBoolsAndFailures) {
  {
    // The position in a warning counts all arguments from 1, not just the floats. The only float
    // stands between two enumeration constants and is therefore named as parameter 2.
    ScopedBuiltinHandler guard(5, &recordingRow);
    Running run(2);
    OperandStack& stack = run.processor.mOperandStack;
    auto up = std::make_shared<SRB::Enum>();
    up->mValue = 3;
    auto edge = std::make_shared<SRB::Enum>();
    edge->mValue = 4;
    stack.pushObject(up);
    stack.pushDouble(kInf);
    stack.pushObject(edge);
    run.processor.callBuiltin(stack, 5);
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"[Method: 'M'] alignScopeToGeometry(): parameter 2 is "
                                                        L"INF, replacing it with 0."});
    EXPECT_EQ(gSeen.i(0), 3);
    EXPECT_EQ(gSeen.i(2), 4);
    // The recorded copy of the arguments is still alive here, so a count of 1 also shows that the
    // handler received the constant's number and not a reference to it.
    EXPECT_EQ(up.use_count(), 1) << "the dispatch dropped its reference to the constant";
  }
  {
    Running run(2);
    OperandStack& stack = run.processor.mOperandStack;
    // Both NaNs are replaced by 0, so the sum is 0 + 1 + 0 = 1. Each NaN element brings its own
    // warning, which makes two for one array.
    const auto values = floats({kNaN, 1, kNaN});
    stack.pushObject(values);
    run.processor.callBuiltin(stack, 496); // sum(FloatArray)
    EXPECT_EQ(stack.popDouble(), 1.0);
    EXPECT_EQ(run.messages().size(), 2u);
    EXPECT_TRUE(std::isnan(values->elements()[0]) && std::isnan(values->elements()[2]));
  }
  {
    ScopedBuiltinHandler guard(258, &mirrorRow);
    Running run(2);
    // The ints 0, 7 and 1 must arrive as false, true and true.
    for (int32_t v : {0, 7, 1})
      run.processor.mOperandStack.pushInt(v);
    run.processor.callBuiltin(run.processor.mOperandStack, 258);
    EXPECT_FALSE(gMirror[0]);
    EXPECT_TRUE(gMirror[1]);
    EXPECT_TRUE(gMirror[2]);
    EXPECT_EQ(run.processor.mOperandStack.depth(), 0u);
  }
  {
    ScopedBuiltinHandler guard(27, &failingRow); // atan2(float,float)
    Running run(2);
    OperandStack& stack = run.processor.mOperandStack;
    // The 9 lies beneath the two arguments. Finding it alone afterwards shows that exactly two
    // values were popped.
    stack.pushInt(9);
    stack.pushDouble(1);
    stack.pushDouble(2);
    EXPECT_EQ(vrdtest::thrownText<std::exception>([&] { run.processor.callBuiltin(stack, 27); }), "row failed");
    EXPECT_EQ(stack.depth(), 1u) << "arguments popped, nothing pushed";
    EXPECT_EQ(stack.popInt(), 9);
    EXPECT_EQ(run.processor.mBuiltinOperation, 27u);
  }
  // An index beyond the table makes callBuiltin return without doing anything. The value 12 is
  // planted beforehand so that any write to the current row index would show.
  for (uint32_t index : {725u, 4000u}) {
    Running run(2);
    run.processor.mOperandStack.pushDouble(1);
    run.processor.mBuiltinOperation = 12;
    run.processor.callBuiltin(run.processor.mOperandStack, index);
    EXPECT_EQ(run.processor.mOperandStack.depth(), 1u);
    EXPECT_EQ(run.processor.mBuiltinOperation, 12u);
  }
}

// Test kernels reached through the dispatch: their reports name the
// builtin, print writes to the run's text, array limits and rows not yet
// available fail with their texts, and empty references are refused.
TEST(BuiltinDispatchTest, KernelsThroughTheProcessor) {
  Running run(2);
  OperandStack& stack = run.processor.mOperandStack;
  stack.pushDouble(2);
  // Looking rows up by name and types keeps the test independent of their numbers. The float check
  // applies to arguments, not to results, so the NaN returned by asin reaches the stack.
  run.processor.callBuiltin(stack, BuiltinDispatch::findRow("asin", "float"));
  EXPECT_TRUE(std::isnan(stack.popDouble()));
  EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"[Method: 'M'] asin(): Invalid argument: 2.000000. Returning "
                                                      L"NaN. Argument must be in [-1,1]."});

  stack.pushObject(std::make_shared<std::wstring>(L"a"));
  run.processor.callBuiltin(stack, BuiltinDispatch::findRow("print", "string"));
  EXPECT_EQ(*stack.popObjectAs<std::wstring>(), L"a");
  // print adds a line break to the run's text and also returns its argument.
  EXPECT_EQ(run.processor.mPrintText, L"a\n");

  struct Failure {
    const char* name;
    const char* types;
    std::function<void(OperandStack&)> push;
    std::string text;
    std::size_t left = 0; ///< arguments beneath the failing one stay
  };
  // The expected depth defaults to 0, meaning that every argument was popped before the failure.
  const std::vector<Failure> failures = {
      {"_$createSequenceFloatArray", "float,float",
       [](OperandStack& s) {
         // The sequence from 0 to 100000 includes both ends, so it needs 100001 elements, one more
         // than the limit set below.
         s.pushDouble(0);
         s.pushDouble(100000);
       },
       "Array size 100001 exceeds maximum size 100000"},
      {"alignScopeToAxes", "AlignAxesSelector",
       [](OperandStack& s) {
         auto e = std::make_shared<SRB::Enum>();
         e->mValue = 28;
         s.pushObject(e);
       },
       "builtin alignScopeToAxes(AlignAxesSelector) not implemented"},
      {"len", "string", [](OperandStack& s) { s.pushObject(StackObject()); }, "SPU: len(): argument 1 is empty."},
      {"sum", "FloatArray", [](OperandStack& s) { s.pushObject(StackObject()); }, "SPU: sum(): argument 1 is empty."},
      {"find", "string,string,float",
       [](OperandStack& s) {
         // Arguments are popped from the last to the first. The float goes, then the empty string
         // at position 2 fails, and "x" stays on the stack, which is why one argument is left.
         s.pushObject(std::make_shared<std::wstring>(L"x"));
         s.pushObject(StackObject());
         s.pushDouble(0);
       },
       "SPU: find(): argument 2 is empty.", 1},
      {"len", "string", [](OperandStack& s) { s.pushObject(floats({1})); }, "SPU: operand stack type mismatch."},
  };
  // Each case gets its own processor, because a failed call leaves its row index set and may leave
  // arguments on the stack.
  for (const Failure& f : failures) {
    EnvironmentSettings settings;
    settings.maxArraySize = 100000;
    vrdproc::TestProcessor limited(makeContext(nullptr, settings), nullptr);
    f.push(limited.mOperandStack);
    const uint32_t index = BuiltinDispatch::findRow(f.name, f.types);
    // Without this, a misspelt name or type list could produce an index that callBuiltin silently
    // ignores, and the case would fail for a misleading reason.
    ASSERT_LT(index, kBuiltinCount) << f.name;
    EXPECT_EQ(vrdtest::thrownText<std::exception>([&] { limited.callBuiltin(limited.mOperandStack, index); }), f.text)
        << f.name;
    EXPECT_EQ(limited.mOperandStack.depth(), f.left) << f.name;
  }
}

// Test that the three report rows append to the run's lists in call order,
// keeping repeated keys and the caller's string objects, and that a float
// report takes NaN as it is, without a float-check warning.
TEST(BuiltinDispatchTest, ReportRowsAppendInCallOrder) {
  Running run(2);
  OperandStack& stack = run.processor.mOperandStack;
  // The key and the value are kept as shared objects so that the checks below can compare
  // pointers, which shows that the lists hold these objects and not copies of their text.
  const auto key = std::make_shared<std::wstring>(L"n");
  const auto value = std::make_shared<std::wstring>(L"lot");
  const uint32_t floatRow = BuiltinDispatch::findRow("report", "string,float");
  const uint32_t boolRow = BuiltinDispatch::findRow("report", "string,bool");
  const uint32_t stringRow = BuiltinDispatch::findRow("report", "string,string");
  // Pushes the key before the value, as the rows declare them. The report rows return nothing, so
  // the stack must be empty after each call.
  const auto call = [&](uint32_t row, const std::function<void()>& pushValue) {
    stack.pushObject(key);
    pushValue();
    run.processor.callBuiltin(stack, row);
    EXPECT_EQ(stack.depth(), 0u);
  };
  // The kinds are interleaved on purpose. Each list must keep the order of its own calls: the
  // floats 2.5 then NaN, the bools true then false.
  call(floatRow, [&] { stack.pushDouble(2.5); });
  call(boolRow, [&] { stack.pushInt(7); });
  call(stringRow, [&] { stack.pushObject(value); });
  call(floatRow, [&] { stack.pushDouble(kNaN); });
  call(boolRow, [&] { stack.pushInt(0); });

  const Processor& p = run.processor;
  ASSERT_EQ(p.mFloatReports.size(), 2u);
  EXPECT_EQ(p.mFloatReports[0].first, key);
  EXPECT_EQ(p.mFloatReports[0].second, 2.5);
  EXPECT_TRUE(std::isnan(p.mFloatReports[1].second));
  ASSERT_EQ(p.mBoolReports.size(), 2u);
  EXPECT_TRUE(p.mBoolReports[0].second);
  EXPECT_FALSE(p.mBoolReports[1].second);
  ASSERT_EQ(p.mStringReports.size(), 1u);
  EXPECT_EQ(p.mStringReports[0].first, key);
  EXPECT_EQ(p.mStringReports[0].second, value);
  EXPECT_TRUE(run.messages().empty());
  EXPECT_TRUE(p.mPrintText.empty());
}

double gInner = 0;
uint32_t gInnerOperation = 0;
// Works on the same operand stack as the outer call, whose own argument has already been popped.
// It pushes -4, row 0 turns that into 4, and popping it leaves the stack as it was. The row index
// is read after the inner call returns, when it must name the outer row again.
void nestedRow(Processor& processor, BuiltinArguments&, BuiltinResult& result) {
  // a builtin that runs another builtin through the dispatch, as compiled
  // size functions of split patterns do
  processor.mOperandStack.pushDouble(-4);
  processor.callBuiltin(processor.mOperandStack, 0);
  gInner = processor.mOperandStack.popDouble();
  gInnerOperation = processor.mBuiltinOperation;
  result.mFloat = gInner;
}

// Test that a nested dispatch restores the outer row's index.
TEST(BuiltinDispatchTest, NestedCallsRestoreTheOuterBuiltin) {
  ScopedBuiltinHandler guard(2, &nestedRow);
  Running run(2);
  run.processor.mOperandStack.pushDouble(0.5);
  run.processor.callBuiltin(run.processor.mOperandStack, 2);
  EXPECT_EQ(gInner, 4.0);
  // The inner call must put back the index it found, not NO_BUILTIN; otherwise later reports of
  // the outer builtin would lose their row.
  EXPECT_EQ(gInnerOperation, 2u);
  EXPECT_EQ(run.processor.mOperandStack.popDouble(), 4.0);
  EXPECT_EQ(run.processor.mBuiltinOperation, Processor::NO_BUILTIN);
}

// Test the guard and the installer's refusals.
TEST(BuiltinDispatchTest, InstallingRows) {
  // Relies on row 4 having no kernel. Once it gets one, this expectation needs another row.
  const BuiltinHandler before = BuiltinDispatch::handler(4);
  EXPECT_EQ(before, &BuiltinDispatch::notImplemented);
  {
    ScopedBuiltinHandler guard(4, &recordingRow);
    EXPECT_EQ(BuiltinDispatch::handler(4), &recordingRow);
  }
  EXPECT_EQ(BuiltinDispatch::handler(4), before);
  // The three refusals differ: an index outside the table throws out_of_range, while an empty
  // handler and a name with no overload for the given types throw invalid_argument.
  EXPECT_THROW(BuiltinDispatch::install(725, &recordingRow), std::out_of_range);
  EXPECT_THROW(BuiltinDispatch::install(3, nullptr), std::invalid_argument);
  EXPECT_THROW(BuiltinDispatch::install("abs", "bool", &recordingRow), std::invalid_argument);
}

// Test one row of each family of value kernels through the dispatch: the
// rows reach the kernel the name and types select.
TEST(BuiltinDispatchTest, ValueKernelFamilies) {
  // str builds a string object, and list builds the primitive double array that a "float[]"
  // argument expects, as opposed to the FloatArray made by floats.
  auto str = [](const wchar_t* t) { return StackObject(std::make_shared<std::wstring>(t)); };
  auto list = [](std::vector<double> v) { return StackObject(std::make_shared<GC::PrimitiveDoubles>(std::move(v))); };
  struct Case {
    const char* name;
    const char* types;
    std::function<void(OperandStack&)> push;
    std::function<void(OperandStack&)> check;
  };
  const std::vector<Case> cases = {
      {"_$lt", "string,string",
       [&](OperandStack& s) {
         s.pushObject(str(L"a"));
         s.pushObject(str(L"b"));
       },
       [](OperandStack& s) { EXPECT_EQ(s.popInt(), 1); }},
      {"_$dot_add", "FloatArray,float",
       [](OperandStack& s) {
         s.pushObject(floats({1, 2}));
         s.pushDouble(0.5);
       },
       [](OperandStack& s) {
         EXPECT_EQ(s.popObjectAs<GC::FloatArray>()->elements(), (std::vector<double>{1.5, 2.5}));
       }},
      {"_$item", "FloatArray,float",
       [](OperandStack& s) {
         // Items are counted from 0, so item 2 of {4, 5, 6} is 6.
         s.pushObject(floats({4, 5, 6}));
         s.pushDouble(2);
       },
       [](OperandStack& s) { EXPECT_EQ(s.popDouble(), 6.0); }},
      {"setElems", "FloatArray,float,float",
       [](OperandStack& s) {
         s.pushObject(floats({4, 5}));
         s.pushDouble(0);
         s.pushDouble(9);
       },
       [](OperandStack& s) {
         EXPECT_EQ(s.popObjectAs<GC::FloatArray>()->elements(), (std::vector<double>{9, 5}));
       }},
      {"sortIndices", "FloatArray",
       [](OperandStack& s) {
         // The result lists positions in ascending order of value: 1 is at position 1, 2 at
         // position 2 and 3 at position 0, giving {1, 2, 0}.
         s.pushObject(floats({3, 1, 2}));
       },
       [](OperandStack& s) {
         EXPECT_EQ(s.popObjectAs<GC::FloatArray>()->elements(), (std::vector<double>{1, 2, 0}));
       }},
      {"_$createArray", "float[],int",
       [&](OperandStack& s) {
         s.pushObject(list({7, 8}));
         s.pushInt(1);
       },
       [](OperandStack& s) {
         EXPECT_EQ(s.popObjectAs<GC::FloatArray>()->elements(), (std::vector<double>{7, 8}));
       }},
      {"bool", "string", [&](OperandStack& s) { s.pushObject(str(L"true")); },
       [](OperandStack& s) { EXPECT_EQ(s.popInt(), 1); }},
      {"_$float", "string", [&](OperandStack& s) { s.pushObject(str(L"2.5")); },
       [](OperandStack& s) { EXPECT_EQ(s.popDouble(), 2.5); }},
      {"index", "FloatArray,float",
       [](OperandStack& s) {
         s.pushObject(floats({4, 5}));
         s.pushDouble(5);
       },
       [](OperandStack& s) { EXPECT_EQ(s.popDouble(), 1.0); }},
  };
  // A fresh processor per case keeps messages and stack contents from carrying over. Each check
  // pops the result, so the stack must be empty afterwards.
  for (const Case& c : cases) {
    Running run(2);
    OperandStack& stack = run.processor.mOperandStack;
    c.push(stack);
    const uint32_t index = BuiltinDispatch::findRow(c.name, c.types);
    ASSERT_LT(index, kBuiltinCount) << c.name;
    EXPECT_NE(BuiltinDispatch::handler(index), &BuiltinDispatch::notImplemented) << c.name;
    run.processor.callBuiltin(stack, index);
    c.check(stack);
    EXPECT_EQ(stack.depth(), 0u) << c.name;
    EXPECT_TRUE(run.messages().empty()) << c.name;
  }
}

// Test the random rows over the processor: in a shape's rule they draw
// from the current shape's generator, so equal seeds give equal values.
TEST(BuiltinDispatchTest, RandomRowsDrawFromTheShape) {
  std::vector<double> first;
  // Both passes make the same calls in the same order on a newly built default Shape, so the two
  // generators start alike and must stay in step.
  for (int run = 0; run < 2; ++run) {
    Running r(2);
    r.processor.mDerivationMode = 1;
    r.processor.mShapeStack.push(std::make_unique<Shape>());
    OperandStack& stack = r.processor.mOperandStack;
    std::vector<double> values;
    r.processor.callBuiltin(stack, BuiltinDispatch::findRow("rand", ""));
    values.push_back(stack.popDouble());
    // The lower bound is pushed first. The result lies in the half-open range from 2 up to but not
    // including 3.
    stack.pushDouble(2);
    stack.pushDouble(3);
    r.processor.callBuiltin(stack, BuiltinDispatch::findRow("rand", "float,float"));
    values.push_back(stack.popDouble());
    EXPECT_GE(values[0], 0.0);
    EXPECT_LT(values[0], 1.0);
    EXPECT_GE(values[1], 2.0);
    EXPECT_LT(values[1], 3.0);
    // Probabilities 1 and 0 have a certain outcome, so these checks hold whatever number is drawn.
    for (const auto& c : std::vector<std::pair<double, int32_t>>{{1.0, 1}, {0.0, 0}}) {
      stack.pushDouble(c.first);
      r.processor.callBuiltin(stack, BuiltinDispatch::findRow("p", "float"));
      EXPECT_EQ(stack.popInt(), c.second);
    }
    // The first pass supplies the reference. Exact comparison of doubles is right here, because
    // equal generators must repeat the same values bit for bit.
    if (run == 0)
      first = values;
    else
      EXPECT_EQ(values, first);
  }
}

} // namespace
