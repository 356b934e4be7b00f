//===- tests/core/processor/CompiledRulesTest.cpp - Rules from fixture files ===//
#include "ProcessorFixtures.h"

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/rules/SRBFixtures.h"
#include "core/shapes/Shape.h"
#include "core/values/Constants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <string>

namespace {

double gArea = 0;
void areaRow(Processor&, BuiltinArguments&, BuiltinResult& r) {
  r.mFloat = gArea;
}
void handleRow(Processor&, BuiltinArguments&, BuiltinResult& r) {
  r.mFloat = 1;
}
void peekRow(Processor&, BuiltinArguments& a, BuiltinResult& r) {
  r.mFloat = a.f(0) == 1 ? 10.0 : -1.0;
}
double gExtruded = 0;
void extrudeRow(Processor&, BuiltinArguments& a, BuiltinResult&) {
  gExtruded = a.f(0);
}

std::shared_ptr<SRB> simple() {
  return testsrb::decodeModel(testsrb::fixtureBytes("Simple"), L"rules/Simple.srb");
}

// Test the reference rule file end to end: the instance gets the empty
// import prefix, the start rule reads the attribute through its handle,
// prints, extrudes and creates the successor its area selects, owned by the
// instance and with its arguments stored.
TEST(CompiledRulesTest, SimpleRunsItsStartRule) {
  ScopedBuiltinHandler handle(BuiltinDispatch::findRow("_$getHandle", "string"), &handleRow);
  ScopedBuiltinHandler peek(BuiltinDispatch::findRow("_$peekFloat", "float"), &peekRow);
  ScopedBuiltinHandler extrude(BuiltinDispatch::findRow("extrude", "float"), &extrudeRow);
  ScopedBuiltinHandler area(BuiltinDispatch::findRow("geometry$area", "AreaSelector"), &areaRow);
  const std::shared_ptr<SRB> model = simple();
  struct Case {
    double area;
    const wchar_t* rule;
    std::string arguments;
  };
  for (const Case& c : {Case{150, L"Default$Mass()V", ""}, Case{50, L"Default$Small(D)V", "2.5"}}) {
    gArea = c.area;
    gExtruded = 0;
    Processor processor(vrdproc::makeContext(model), false, false, nullptr);
    const std::shared_ptr<Object> instance = processor.instantiateRuleset();
    ASSERT_NE(instance, nullptr) << std::string(processor.mErrorText.begin(), processor.mErrorText.end());
    const SRB::Field* prefix = model->findField(L"_$importPrefix");
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(instance->getSharedValue(prefix), GC::emptyString());

    Shape shape;
    processor.run(&shape, model->findMethod(L"Default$Lot()V"), instance, nullptr, 1);
    EXPECT_EQ(processor.mError, 0) << std::string(processor.mErrorText.begin(), processor.mErrorText.end());
    EXPECT_EQ(processor.mPrintText, L"Lot: 10\n");
    EXPECT_EQ(gExtruded, 10.0);
    ASSERT_EQ(processor.mSuccessors.size(), 1u) << c.area;
    const Shape& successor = *processor.mSuccessors[0];
    EXPECT_EQ(successor.mRule, model->findMethod(c.rule));
    EXPECT_EQ(successor.mRuleOwner, instance);
    EXPECT_EQ(successor.mState, Shape::STATE_PENDING);
    EXPECT_EQ(successor.mStoredArguments.depth(), c.arguments.empty() ? 0u : 1u);
    if (!c.arguments.empty()) {
      EXPECT_EQ(successor.mStoredArguments.doubles().at(0), 2.5);
    }
  }
}

// Test that the attribute initialiser of the reference file calls exactly
// the height attribute.
TEST(CompiledRulesTest, ScanOfSimple) {
  const std::shared_ptr<SRB> model = simple();
  std::set<const SRB::Method*> methods;
  Processor::scanBytecode(*model, methods);
  EXPECT_EQ(methods, (std::set<const SRB::Method*>{model->findMethod(L"Default$height()D")}));
}

// Test random straight-line double methods against the results the JVM
// recorded for them when the fixture was built: every double bit for bit,
// every in-range truncation equal.
TEST(CompiledRulesTest, ArithmeticMatchesTheJvm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // the argument table of gen_jvm_oracle.py
  const std::pair<double, double> arguments[] = {{1.5, 2.25}, {-7.5, 2.0}, {0.0, -0.0}, {1e300, 1e-300},
                                                 {3.0, 3.0},  {-0.1, 1e9}, {2.0, nan},  {inf, -1.0}};
  const std::unique_ptr<SRB> model = testsrb::linkBytes(testsrb::fixtureBytes("JvmArith"));
  std::ifstream results(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/JvmArith.results.txt");
  std::string name, value;
  std::size_t row = 0, compared = 0;
  while (results >> name >> row >> value) {
    SCOPED_TRACE(name + " " + std::to_string(row));
    const bool isDouble = name[0] == 'f';
    const std::wstring key = std::wstring(name.begin(), name.end()) + (isDouble ? L"(DD)D" : L"(DD)I");
    const SRB::Method* method = model->findMethod(key);
    ASSERT_NE(method, nullptr);
    Processor processor(vrdproc::makeContext(), false, false, nullptr);
    processor.mOperandStack.pushDouble(arguments[row].first);
    processor.mOperandStack.pushDouble(arguments[row].second);
    processor.callMethod(*method);
    processor.interpret();
    if (isDouble) {
      const double result = processor.mOperandStack.popDouble();
      uint64_t bits = 0;
      std::memcpy(&bits, &result, sizeof bits);
      EXPECT_EQ(bits, std::stoull(value, nullptr, 16));
    } else if (value != "nan") {
      EXPECT_EQ(processor.mOperandStack.popInt(), std::stoi(value));
    }
    ++compared;
  }
  EXPECT_EQ(compared, 640u);
}

} // namespace
