//===- tests/core/extensions/EncodeOptionsAnnotatorTest.cpp - Annotations ===//
#include "vrdx/EncodeOptionsAnnotator.h"

#include "core/extensions/DescriptionTestSupport.h"
#include "core/rules/RuleFileInfoImpl.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/StringEnum.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::makeMap;
using InfoPtr = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;

// Puts annotations on encoder descriptions through the annotator and the builder, then reads them
// back as a host would. describeOptions gives a builder the keys "opt", "other" and "/enc/layer";
// this has to come before annotating, because addAnnotation refuses a key found in neither map.
// annotationsOf copies the annotations of a created description into Read and Arg values, which
// the tests compare with the expected name and arguments. The later tests check what the builders
// keep or drop on create and createAndReset, and who releases annotations and arguments.
const vrdx::StringEnum::PodItem ERROR_HANDLING[] = {
    {0, L"none", L"No error handling."},
    {1, L"ignore", L"Ignore errors."},
    {2, L"report", L"Report errors."},
};

// An argument as a host reads it: key, type and the value of that type.
struct Arg {
  // Empty for an argument without a name, as in "@Label" or "@Order".
  std::wstring key;
  vrd::AnnotationArgumentType type;
  std::wstring string;
  // Also carries integer values: a per-layer default of 5 is expected back as an AAT_FLOAT of 5.0.
  double number;
  bool flag;
  // Compares the value fields of the other types too, so a string argument must also report 0.0
  // and false. The exact comparison of doubles works because the test values, such as 4.5 and
  // 0.25, have exact binary forms.
  bool operator==(const Arg& o) const {
    return key == o.key && type == o.type && string == o.string && number == o.number && flag == o.flag;
  }
};

// The number and flag are filled with 0.0 and false because operator== looks at them whatever the
// type is.
Arg str(const std::wstring& key, const std::wstring& value) {
  return {key, vrd::AAT_STR, value, 0.0, false};
}
// The text stays empty, which is what getString must answer for an AAT_FLOAT argument if the
// comparison is to succeed.
Arg num(const std::wstring& key, double value) {
  return {key, vrd::AAT_FLOAT, L"", value, false};
}
Arg flag(const std::wstring& key, bool value) {
  return {key, vrd::AAT_BOOL, L"", 0.0, value};
}

// GoogleTest finds this operator through the argument's namespace when a comparison of Arg vectors
// fails. It prints the key's length and not its text, since a narrow stream has no output operator
// for std::wstring.
std::ostream& operator<<(std::ostream& os, const Arg& a) {
  return os << "{type " << a.type << ", key size " << a.key.size() << ", " << a.number << ", " << a.flag << "}";
}

// One annotation copied into values of its own, so it stays readable after the description it came
// from is destroyed.
struct Read {
  std::wstring name;
  std::vector<Arg> args;
};

// Gives the annotations of one key in index order, which the tests rely on for the order of
// adding. A key without annotations has a count of 0 and gives an empty vector; the status is not
// looked at.
std::vector<Read> annotationsOf(const vrd::EncoderInfo& info, const wchar_t* key) {
  std::vector<Read> result;
  vrd::Status status = vrd::STATUS_OK;
  const size_t count = info.getNumAnnotations(key, &status);
  for (size_t i = 0; i < count; ++i) {
    const vrd::Annotation* a = info.getAnnotation(key, i);
    Read read{a->getName(), {}};
    for (size_t j = 0; j < a->getNumArguments(); ++j) {
      const vrd::AnnotationArgument* arg = a->getArgument(j);
      // Reads all three value getters whatever the type is, so a getter that answers something for
      // a type the argument does not have shows up in the comparison.
      read.args.push_back({arg->getKey(), arg->getType(), arg->getString(), arg->getFloat(), arg->getBool()});
    }
    result.push_back(read);
  }
  return result;
}

// Gives the builder its known keys. The maps from makeMap are handed over and not destroyed here.
// The lambdas return void because ASSERT_EQ leaves a function with a plain return.
void describeOptions(vrdx::EncoderInfoBuilder& builder) {
  builder.setID(L"com.example.Annotated");
  builder.setDefaultOptions(makeMap([](vrd::AttributeMapBuilder& b) {
    // The second key lets a test check that annotating "opt" leaves its neighbour alone.
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"opt", 1));
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"other", 1));
  }));
  builder.setInitialShapeAttributes(
      makeMap([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(L"/enc/layer", L"")); }));
}

// Test each annotator operation: the annotation's name and its arguments'
// keys, types and values in order.
TEST(EncodeOptionsAnnotator, Vocabulary) {
  using Op = std::function<void(vrdx::EncodeOptionsAnnotator&, const std::wstring&)>;
  // One annotator call with the single annotation it must produce; the operation text serves just
  // to name the row when a check fails.
  struct Row {
    const char* operation;
    // Takes the key as a parameter so that the same call runs for an option and for an initial
    // shape attribute.
    Op op;
    std::wstring name;
    std::vector<Arg> args;
  };
  // The range bounds come back under the keys "0" and "1", and an enumeration becomes "@Range"
  // too, with each item's name as key and its description as value; the item numbers do not
  // appear. The literal row guards an overload trap: L"base" is a pointer, which C++ converts to
  // bool in preference to std::wstring, so without an overload for it the layer default would
  // arrive as the flag true.
  const std::vector<Row> rows = {
      {"setLabel", [](auto& a, auto& k) { a.setLabel(k, L"Quality"); }, L"@Label", {str(L"", L"Quality")}},
      {"setDescription",
       [](auto& a, auto& k) { a.setDescription(k, L"How good"); },
       L"@Description",
       {str(L"", L"How good")}},
      {"setOrder", [](auto& a, auto& k) { a.setOrder(k, 4.5); }, L"@Order", {num(L"", 4.5)}},
      {"setGroup",
       [](auto& a, auto& k) { a.setGroup(k, L"General Settings", 3); },
       L"@Group",
       {str(L"name", L"General Settings"), num(L"order", 3.0)}},
      {"setRange", [](auto& a, auto& k) { a.setRange(k, 0, 10); }, L"@Range", {num(L"0", 0.0), num(L"1", 10.0)}},
      {"setEnumerants",
       [](auto& a, auto& k) { a.setEnumerants(k, vrdx::StringEnum(ERROR_HANDLING)); },
       L"@Range",
       {str(L"none", L"No error handling."), str(L"ignore", L"Ignore errors."), str(L"report", L"Report errors.")}},
      {"flagAsPoint2D", [](auto& a, auto& k) { a.flagAsPoint2D(k); }, L"@Point2D", {}},
      {"flagAsPoint3D", [](auto& a, auto& k) { a.flagAsPoint3D(k); }, L"@Point3D", {}},
      {"flagAsHidden", [](auto& a, auto& k) { a.flagAsHidden(k); }, L"@Hidden", {}},
      {"flagAsMandatory", [](auto& a, auto& k) { a.flagAsMandatory(k); }, L"@Mandatory", {}},
      {"flagAsPerLayer string",
       [](auto& a, auto& k) { a.flagAsPerLayer(k, std::wstring(L"base")); },
       L"@PerLayer",
       {str(L"layerDefault", L"base")}},
      {"flagAsPerLayer literal",
       [](auto& a, auto& k) { a.flagAsPerLayer(k, L"base"); },
       L"@PerLayer",
       {str(L"layerDefault", L"base")}},
      {"flagAsPerLayer bool",
       [](auto& a, auto& k) { a.flagAsPerLayer(k, true); },
       L"@PerLayer",
       {flag(L"layerDefault", true)}},
      {"flagAsPerLayer double",
       [](auto& a, auto& k) { a.flagAsPerLayer(k, 0.25); },
       L"@PerLayer",
       {num(L"layerDefault", 0.25)}},
      {"flagAsPerLayer int",
       [](auto& a, auto& k) { a.flagAsPerLayer(k, 5); },
       L"@PerLayer",
       {num(L"layerDefault", 5.0)}},
  };
  for (const Row& row : rows) {
    // Runs each row for a key from the default options and one from the initial shape attributes,
    // as annotations are accepted for both. The builder is new in each pass, so the count of 1
    // below cannot include annotations of an earlier row.
    for (const std::wstring key : {L"opt", L"/enc/layer"}) {
      vrdx::EncoderInfoBuilder builder;
      describeOptions(builder);
      vrdx::EncodeOptionsAnnotator annotator(builder);
      row.op(annotator, key);
      InfoPtr info(builder.create());
      const std::vector<Read> read = annotationsOf(*info, key.c_str());
      // Has to stop the test, because the next checks index read[0].
      ASSERT_EQ(1u, read.size()) << row.operation;
      EXPECT_EQ(row.name, read[0].name) << row.operation;
      EXPECT_EQ(row.args, read[0].args) << row.operation;
      // An annotation stored under the wrong key, or under every key, would be seen here.
      EXPECT_TRUE(annotationsOf(*info, L"other").empty()) << row.operation;
    }
  }
}

// Test that empty labels and descriptions add nothing, setOrder always adds,
// and an empty enumeration gives "@Range" without arguments.
TEST(EncodeOptionsAnnotator, EmptyValues) {
  vrdx::EncoderInfoBuilder builder;
  describeOptions(builder);
  vrdx::EncodeOptionsAnnotator annotator(builder);
  // Of these four calls only the last two leave something: the empty texts are dropped, while an
  // order of 0.0 is a real value and the empty enumeration still makes its annotation.
  annotator.setLabel(L"opt", L"");
  annotator.setDescription(L"opt", L"");
  annotator.setOrder(L"opt", 0.0);
  annotator.setEnumerants(L"opt", vrdx::StringEnum());
  InfoPtr info(builder.create());
  const std::vector<Read> read = annotationsOf(*info, L"opt");
  // Two annotations remain, so "@Order" moves up to index 0 although it was the third call.
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ(L"@Order", read[0].name);
  EXPECT_EQ(L"@Range", read[1].name);
  EXPECT_TRUE(read[1].args.empty());
}

// Test that the chained option annotator adds what the plain calls add, in
// the same order.
TEST(EncodeOptionsAnnotator, ChainEqualsPlainCalls) {
  const vrdx::StringEnum enumerants(ERROR_HANDLING);
  vrdx::EncoderInfoBuilder chained;
  describeOptions(chained);
  vrdx::EncodeOptionsAnnotator chainAnnotator(chained);
  const std::wstring key = L"opt";
  // Ten calls in a fixed order. The plain calls below must repeat the same order and values, since
  // the XML texts are compared as a whole.
  chainAnnotator.option(key)
      .setLabel(L"L")
      .setDescription(L"D")
      .setOrder(1)
      .setGroup(L"G", 2)
      .setRange(-1, 1)
      .setEnumerants(enumerants)
      .flagAsPoint2D()
      .flagAsPoint3D()
      .flagAsHidden()
      .flagAsMandatory();

  // Described by the same function as the first builder, so the two XML texts can differ only
  // through the annotations.
  vrdx::EncoderInfoBuilder plain;
  describeOptions(plain);
  vrdx::EncodeOptionsAnnotator a(plain);
  a.setLabel(key, L"L");
  a.setDescription(key, L"D");
  a.setOrder(key, 1);
  a.setGroup(key, L"G", 2);
  a.setRange(key, -1, 1);
  a.setEnumerants(key, enumerants);
  a.flagAsPoint2D(key);
  a.flagAsPoint3D(key);
  a.flagAsHidden(key);
  a.flagAsMandatory(key);

  InfoPtr fromChain(chained.create());
  InfoPtr fromPlain(plain.create());
  // Guards the comparison below, which would also succeed if both ways added nothing.
  EXPECT_EQ(10u, fromChain->getNumAnnotations(L"opt"));
  // Comparing the XML covers names, arguments and their order in one step.
  EXPECT_EQ(vrdtest::xmlOf(*fromPlain), vrdtest::xmlOf(*fromChain));
}

// Test that an unknown key is refused with the message and that the
// annotation stays the caller's (no leak, no double release).
TEST(EncodeOptionsAnnotator, UnknownKey) {
  vrdx::EncoderInfoBuilder builder;
  describeOptions(builder);
  // Held as a raw pointer because a refused annotation stays with the caller; an owning pointer
  // would hide who has to release it.
  const vrd::Annotation* annotation = vrdx::AnnotationBuilder::createAnnotation(L"@Hidden");
  try {
    // "k" is in neither map that describeOptions sets, so the builder throws before it takes the
    // annotation over.
    builder.addAnnotation(L"k", annotation);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("cannot annotate key 'k', it was not found in the options nor in the initial shape attributes.",
                 e.what());
  }
  // Reads the annotation after the refusal to show that the builder did not destroy it. The
  // destroy call that follows is then the one release it gets.
  EXPECT_STREQ(L"@Hidden", annotation->getName());
  annotation->destroy();

  // The annotator's own annotations are released when they are refused.
  vrdx::EncodeOptionsAnnotator annotator(builder);
  // Tries the refusal along three routes: an annotation with several arguments, a chained call and
  // a per-layer default.
  EXPECT_THROW(annotator.setGroup(L"k", L"G", 1), std::invalid_argument);
  EXPECT_THROW(annotator.option(L"k").setLabel(L"L"), std::invalid_argument);
  EXPECT_THROW(annotator.flagAsPerLayer(L"k", 1), std::invalid_argument);
  annotator.setRange(L"opt", 0, 1); // the refused group left no arguments behind
  InfoPtr info(builder.create());
  ASSERT_EQ(1u, info->getNumAnnotations(L"opt"));
  // The arguments are the bounds 0 and 1. Had the refused group left its name and order behind,
  // there would be at least four.
  EXPECT_EQ(2u, info->getAnnotation(L"opt", 0)->getNumArguments());
}

// Test the builder's setters as the description reports them.
TEST(EncoderInfoBuilder, Setters) {
  vrdx::EncoderInfoBuilder builder;
  builder.setType(vrd::CT_GEOMETRY);
  builder.setID(L"com.example.Obj");
  builder.setName(L"OBJ");
  builder.setDescription(L"Writes OBJ");
  builder.setMerit(3.0);
  builder.setExtensions(vrdx::FileExtensions(std::vector<std::wstring>{L".obj", L".mtl"}));
  // The order matters: the null passed next must leave this icon in place, which the check on
  // getIcons confirms further down.
  builder.setIcon("aWNvbg==");
  builder.setIcon(nullptr);
  InfoPtr info(builder.create());
  EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
  EXPECT_STREQ(L"com.example.Obj", info->getID());
  EXPECT_STREQ(L"OBJ", info->getName());
  EXPECT_STREQ(L"Writes OBJ", info->getDescription());
  EXPECT_EQ(3.0, info->getMerit());
  // Each extension is followed by a semicolon, the last one included.
  EXPECT_STREQ(L".obj;.mtl;", info->getExtensions());
  size_t count = 0;
  ASSERT_NE(nullptr, info->getIcons(&count));
  EXPECT_STREQ("aWNvbg==", info->getIcons(&count)[0]);

  try {
    // The missing dot makes the builder throw. The description created afterwards still lists both
    // former extensions, so the check comes before anything is replaced.
    builder.setExtension(L"obj");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("file extension must begin with a '.'", e.what());
  }
  InfoPtr unchanged(builder.create());
  EXPECT_STREQ(L".obj;.mtl;", unchanged->getExtensions());
  // Replaces the whole list: ".obj" and ".mtl" are gone afterwards.
  builder.setExtension(L".txt");
  InfoPtr single(builder.create());
  EXPECT_STREQ(L".txt;", single->getExtensions());
}

// Test that create gives independent descriptions and createAndReset starts
// the builder over.
TEST(EncoderInfoBuilder, CreateAndReset) {
  vrdx::EncoderInfoBuilder builder;
  describeOptions(builder);
  builder.setMerit(5.0);
  // The annotator is a temporary that is gone after this statement; the label has to live on in
  // the builder.
  vrdx::EncodeOptionsAnnotator(builder).setLabel(L"opt", L"Option");
  InfoPtr first(builder.create());
  InfoPtr second(builder.create());
  // These checks compare addresses, not contents: two descriptions from one builder must not share
  // annotations or key arrays, or releasing one would spoil the other.
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(first->getAnnotation(L"opt", 0), second->getAnnotation(L"opt", 0));
  size_t firstCount = 0;
  size_t secondCount = 0;
  EXPECT_NE(first->getDefaultOptionKeys(&firstCount), second->getDefaultOptionKeys(&secondCount));
  EXPECT_EQ(2u, secondCount);
  // Releases the first description before the second is read. The third one is made and released
  // inside the lambda, which returns its XML as a string of its own.
  first = InfoPtr();
  EXPECT_EQ(vrdtest::xmlOf(*second), [&] {
    InfoPtr third(builder.create());
    return vrdtest::xmlOf(*third);
  }());

  // The description taken still has the merit 5.0 and the label, while the next one made shows the
  // builder's starting values: merit 1000, no option keys and an empty ID.
  InfoPtr taken(builder.createAndReset());
  EXPECT_EQ(5.0, taken->getMerit());
  EXPECT_EQ(1u, taken->getNumAnnotations(L"opt"));
  InfoPtr fresh(builder.create());
  EXPECT_EQ(1000.0, fresh->getMerit());
  // Starts at 9 so that the 0 checked below must have been written by the call.
  size_t count = 9;
  fresh->getDefaultOptionKeys(&count);
  EXPECT_EQ(0u, count);
  EXPECT_STREQ(L"", fresh->getID());
}

// Test that createAndReset empties the annotation builder's name and
// arguments, and create leaves them.
TEST(AnnotationBuilder, CreateAndReset) {
  vrdx::AnnotationBuilder builder;
  builder.setName(L"@Mixed");
  builder.addString(L"s", L"text");
  builder.addFloat(L"f", 1.5);
  builder.addBool(L"b", true);
  // A null argument is skipped without an error, so the annotations below have three arguments and
  // not four.
  builder.addArgument(nullptr);
  // The order of the three calls is the test: the first must leave name and arguments for the
  // second, and the second must leave nothing for the third.
  const vrd::Annotation* kept = builder.create();
  const vrd::Annotation* taken = builder.createAndReset();
  const vrd::Annotation* empty = builder.create();
  for (const vrd::Annotation* a : {kept, taken}) {
    EXPECT_STREQ(L"@Mixed", a->getName());
    ASSERT_EQ(3u, a->getNumArguments());
    EXPECT_EQ(vrd::AAT_STR, a->getArgument(0)->getType());
    EXPECT_STREQ(L"text", a->getArgument(0)->getString());
    EXPECT_EQ(vrd::AAT_FLOAT, a->getArgument(1)->getType());
    EXPECT_EQ(1.5, a->getArgument(1)->getFloat());
    EXPECT_EQ(vrd::AAT_BOOL, a->getArgument(2)->getType());
    EXPECT_TRUE(a->getArgument(2)->getBool());
  }
  // Different addresses show that each annotation has argument objects of its own, so both can be
  // destroyed.
  EXPECT_NE(kept->getArgument(0), taken->getArgument(0));
  EXPECT_STREQ(L"", empty->getName());
  EXPECT_EQ(0u, empty->getNumArguments());
  // The builder gives up what it creates, so the test releases the three annotations itself.
  for (const vrd::Annotation* a : {kept, taken, empty})
    a->destroy();
}

// An argument of another implementation, which records its release.
class ForeignArgument : public vrd::AnnotationArgument {
public:
  // Keeps a reference to the caller's flag, which therefore must outlive the argument.
  explicit ForeignArgument(bool& released) : mReleased(released) {}
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat) const override {
    *resultSize = 1;
    if (stat != nullptr)
      *stat = vrd::STATUS_OK;
    return result;
  }
  vrd::AnnotationArgumentType getType() const override { return vrd::AAT_FLOAT; }
  const wchar_t* getKey() const override { return L"foreign"; }
  bool getBool() const override { return false; }
  double getFloat() const override { return 7.5; }
  const wchar_t* getString() const override { return L""; }

protected:
  // Protected, so the test cannot delete the object directly or place it on the stack; the flag
  // shows when its owner releases it.
  ~ForeignArgument() override { mReleased = true; }

private:
  bool& mReleased;
};

// Test that arguments handed over, of the core's class or another one, are
// owned by the builder and copied into the annotations it makes.
TEST(AnnotationBuilder, AddArgumentTakesOwnership) {
  bool released = false;
  // Declared outside the block because the annotation is read after the builder is gone.
  const vrd::Annotation* made = nullptr;
  {
    vrdx::AnnotationBuilder builder;
    builder.setName(L"@Args");
    // Neither argument is kept in a variable, as the builder becomes responsible for releasing
    // both.
    builder.addArgument(new AnnotationArgumentImpl(L"k", std::wstring(L"v")));
    builder.addArgument(new ForeignArgument(released));
    made = builder.create();
  }
  // The end of the block destroyed the builder and with it the foreign argument.
  EXPECT_TRUE(released);
  ASSERT_EQ(2u, made->getNumArguments());
  EXPECT_STREQ(L"v", made->getArgument(0)->getString());
  // The foreign object no longer exists here, so its key and its 7.5 must come from a copy made by
  // create.
  EXPECT_STREQ(L"foreign", made->getArgument(1)->getKey());
  EXPECT_EQ(7.5, made->getArgument(1)->getFloat());
  made->destroy();
}

} // namespace
