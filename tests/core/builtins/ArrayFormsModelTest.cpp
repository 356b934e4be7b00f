//===- tests/core/builtins/ArrayFormsModelTest.cpp - Python model ---------===//
#include "core/builtins/ArrayUpdate.h"

#include "support/PythonOracle.h"
#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace {

using namespace testvalues;

// One argument of a form: a number, an index array or a mask.
struct Arg {
  char tag; // 'f' number, 'i' index array, 'm' mask
  double number = 0;
  GC::FloatArrayPtr indices;
  GC::BoolArrayPtr mask;
};

struct Case {
  std::string op; // "item" or "set"
  int form;
  std::int32_t limit;
  GC::FloatArrayPtr array;
  std::vector<Arg> args;
  bool valueIsArray = false;
  double value = 0;
  GC::FloatArrayPtr values;
};

// The bits as the model's signed 64-bit integer.
std::string bitsText(double x) {
  return std::to_string(static_cast<std::int64_t>(bitsOf(x)));
}

template <typename T> void writeArray(std::ostream& out, const GC::Array<T>& a) {
  out << ' ' << a.rows() << ' ' << a.size();
  for (const T& e : a.elements())
    out << ' ' << pythonFloatText(static_cast<double>(e));
}

std::string caseLine(const Case& c) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << c.op << ' ' << c.form << ' ' << GC::arraySizeLimit(c.limit);
  writeArray(out, *c.array);
  out << ' ' << c.args.size();
  for (const Arg& a : c.args) {
    out << ' ' << a.tag;
    if (a.tag == 'f')
      out << ' ' << pythonFloatText(a.number);
    else if (a.tag == 'i')
      writeArray(out, *a.indices);
    else
      writeArray(out, *a.mask);
  }
  if (c.op == "set") {
    if (c.valueIsArray) {
      out << " a";
      writeArray(out, *c.values);
    } else {
      out << " f " << pythonFloatText(c.value);
    }
  }
  return out.str();
}

std::string resultLine(const GC::FloatArrayPtr& r) {
  std::string line = "R " + std::to_string(r->rows());
  for (double x : r->elements())
    line += " " + bitsText(x);
  return line;
}

// Calls the overload of c's form and answers the result line.
std::string run(const Case& c) {
  RecordingEnv env;
  env.maxSize = c.limit;
  const auto& a = c.array;
  const Arg* x = c.args.data();
  try {
    if (c.op == "item") {
      switch (c.form) {
      case 1: return "V " + bitsText(GC::item(a, x[0].number));
      case 2: return "V " + bitsText(GC::item(a, x[0].number, x[1].number));
      case 3: return resultLine(GC::item(a, x[0].indices));
      case 4: return resultLine(GC::item(a, x[0].mask));
      case 5: return resultLine(GC::item(a, x[0].indices, x[1].number));
      case 6: return resultLine(GC::item(a, x[0].mask, x[1].number));
      case 7: return resultLine(GC::item(a, x[0].number, x[1].indices));
      case 8: return resultLine(GC::item(a, x[0].number, x[1].mask));
      case 9: return resultLine(GC::item(env, a, x[0].indices, x[1].indices));
      case 10: return resultLine(GC::item(env, a, x[0].mask, x[1].indices));
      case 11: return resultLine(GC::item(env, a, x[0].indices, x[1].mask));
      default: return resultLine(GC::item(env, a, x[0].mask, x[1].mask));
      }
    }
    GC::FloatArrayPtr r;
    const auto set = [&](auto&& call) { r = c.valueIsArray ? call(c.values) : call(c.value); };
    switch (c.form) {
    case 1: r = GC::setElems(env, a, x[0].number, c.value); break;
    case 2: r = GC::setElems(env, a, x[0].number, x[1].number, c.value); break;
    case 3: set([&](const auto& v) { return GC::setElems(env, a, x[0].indices, v); }); break;
    case 4: set([&](const auto& v) { return GC::setElems(env, a, x[0].mask, v); }); break;
    case 5: set([&](const auto& v) { return GC::setElems(env, a, x[0].indices, x[1].number, v); }); break;
    case 6: set([&](const auto& v) { return GC::setElems(env, a, x[0].mask, x[1].number, v); }); break;
    case 7: set([&](const auto& v) { return GC::setElems(env, a, x[0].number, x[1].indices, v); }); break;
    case 8: set([&](const auto& v) { return GC::setElems(env, a, x[0].number, x[1].mask, v); }); break;
    case 9: set([&](const auto& v) { return GC::setElems(env, a, x[0].indices, x[1].indices, v); }); break;
    case 10: set([&](const auto& v) { return GC::setElems(env, a, x[0].mask, x[1].indices, v); }); break;
    case 11: set([&](const auto& v) { return GC::setElems(env, a, x[0].indices, x[1].mask, v); }); break;
    default: set([&](const auto& v) { return GC::setElems(env, a, x[0].mask, x[1].mask, v); }); break;
    }
    if (r == a)
      return "S";
    if (!r->empty() && &r->elements() == &a->elements())
      return "shares the argument's list";
    return resultLine(r);
  } catch (const std::runtime_error& e) {
    return std::string("E ") + e.what();
  }
}

class CaseMaker {
public:
  explicit CaseMaker(unsigned seed) : mRandom(seed) {}

  Case make() {
    Case c;
    c.op = pick(2) == 0 ? "item" : "set";
    c.form = 1 + static_cast<int>(pick(12));
    const std::int32_t limits[] = {100000, 12, 0, -3};
    c.limit = limits[pick(4)];
    const std::uint64_t rows = pick(5);
    const std::uint64_t columns = rows == 0 ? 0 : 1 + pick(3);
    c.array = floats(smallValues(rows * columns), rows);
    // Forms by argument kinds: f number, i index array, m mask.
    static const char* const kinds[] = {"f", "ff", "i", "m", "if", "mf", "fi", "fm", "ii", "mi", "im", "mm"};
    for (const char* k = kinds[c.form - 1]; *k; ++k)
      c.args.push_back(arg(*k));
    if (c.op == "set") {
      c.valueIsArray = c.form > 2 && pick(2) == 0;
      c.value = 90 + static_cast<double>(pick(10));
      if (c.valueIsArray)
        c.values = valueArray(c);
    }
    return c;
  }

private:
  std::uint64_t pick(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(mRandom); }

  double position() {
    static const double table[] = {kNaN, kInf, -kInf, -0.6, -0.5, 0.5, 1.5, 2.5, 0, 1, 2, 3, 4, 5, 6, 7, 1e300};
    return table[pick(sizeof table / sizeof table[0])];
  }

  std::vector<double> smallValues(std::uint64_t n) {
    std::vector<double> v(n);
    for (double& x : v)
      x = 1 + static_cast<double>(pick(9));
    return v;
  }

  Arg arg(char kind) {
    Arg a;
    a.tag = kind;
    if (kind == 'f') {
      a.number = position();
    } else if (kind == 'i') {
      const std::uint64_t n = pick(5);
      std::vector<double> v(n);
      for (double& x : v)
        x = position();
      a.indices = floats(v, n > 1 && pick(2) == 0 ? n : 1);
    } else {
      const std::uint64_t n = pick(6);
      std::vector<unsigned char> v(n);
      for (unsigned char& b : v)
        b = pick(3) == 0 ? 0 : 1;
      a.mask = bools(v);
    }
    return a;
  }

  static std::uint64_t countOf(const Arg& a) {
    if (a.tag == 'i')
      return a.indices->size();
    std::uint64_t n = 0;
    for (unsigned char b : a.mask->elements())
      n += b;
    return n;
  }

  GC::FloatArrayPtr valueArray(const Case& c) {
    const bool grid = c.form >= 9;
    if (pick(4) == 0) {
      const std::uint64_t n = pick(5);
      return floats(smallValues(n), n == 0 ? 0 : (pick(2) == 0 ? n : 1));
    }
    if (grid) {
      const std::uint64_t r = countOf(c.args[0]);
      const std::uint64_t k = countOf(c.args[1]);
      return floats(smallValues(r * k), r);
    }
    const Arg& index = c.form == 7 || c.form == 8 ? c.args[1] : c.args[0];
    return floats(smallValues(countOf(index)));
  }

  std::mt19937_64 mRandom;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// "V", "R", "S", or "E" and the first two words of the error.
std::string outcomeKind(const std::string& line) {
  if (line.rfind("E ", 0) != 0)
    return line.substr(0, 1);
  return line.substr(0, line.find(' ', line.find(' ', 2) + 1));
}

// Test that every _$item and setElems form agrees with a Python model of the rules: elements, rows, identity, errors.
TEST(ArrayFormsModel, AgreesWithPythonModel) {
  VRD_REQUIRE_PYTHON();
  CaseMaker maker(20261216);
  std::vector<Case> cases;
  std::string input;
  for (int i = 0; i < 6000; ++i) {
    cases.push_back(maker.make());
    input += caseLine(cases.back()) + "\n";
  }
  const std::string output = vrdtest::runPython(
      readFile(std::string(VRD_TEST_SOURCE_DIR) + "/core/builtins/oracles/array_forms_model.py"), input);
  std::istringstream lines(output);
  std::string expected;
  int mismatches = 0;
  std::map<std::string, int> kinds;
  for (const Case& c : cases) {
    ASSERT_TRUE(std::getline(lines, expected));
    ++kinds[outcomeKind(expected)];
    const std::string actual = run(c);
    if (trimmed(expected) != trimmed(actual) && ++mismatches <= 10)
      ADD_FAILURE() << caseLine(c) << "\n  model: " << expected << "\n  ours:  " << actual;
  }
  EXPECT_EQ(0, mismatches);
  // The cases reach every outcome: values, results, the argument itself and each error.
  for (const char* kind : {"V", "R", "S", "E Array size", "E Array sizes", "E Array dimensions"})
    EXPECT_GT(kinds[kind], 20) << kind;
}

} // namespace
