//===- tests/core/materials/CoreShaderTest.cpp - vrdx::Shader and its builder ===//
#include "core/materials/MaterialTestShader.h"
#include "support/OtherContent.h"
#include "support/Thrown.h"

#include "core/materials/CoreShader.h"
#include "vrdx/ShaderBuilder.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using vrdx::Shader;
using vrdx::ShaderBuilder;

const util::Shader& utilOf(const Shader& shader) {
  return dynamic_cast<const vrdx::CoreShader&>(shader).getShader();
}

// Test that builders start on the default shader, that equal definitions built apart are equal core shaders on
// one container, and that another key order gives unequal shaders.
TEST(CoreShader, BuiltShadersIntern) {
  ShaderBuilder first;
  ShaderBuilder second;
  EXPECT_EQ(vrdtest::KEY_I, first.addKey(L"i", Shader::KT_INT, 2)); // the default's key keeps its id
  for (ShaderBuilder* builder : {&first, &second}) {
    builder->setName(L"Built");
    EXPECT_EQ(5u, builder->addKey(L"x", Shader::KT_FLOAT, 1));
    EXPECT_EQ(6u, builder->addKey(L"y", Shader::KT_TEXTURE, 2));
  }
  const auto a = first.createShared();
  const auto b = second.createShared();
  EXPECT_TRUE(*a == *b);
  EXPECT_TRUE(a->equals(*b));
  EXPECT_FALSE(*a != *b);
  EXPECT_FALSE(*a < *b);
  EXPECT_EQ(&utilOf(*a).getDefinition(), &utilOf(*b).getDefinition());
  EXPECT_EQ(L"Built", a->getName());
  EXPECT_EQ(6u, a->getKeyIndex(L"y"));
  EXPECT_TRUE(a->hasKey(L"f"));
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"f", L"i", L"s", L"t", L"x", L"y"}), a->getKeyNames());
  EXPECT_EQ("unknown shader key: nope", vrdtest::thrownText<std::invalid_argument>([&] { a->getKeyIndex(L"nope"); }));

  ShaderBuilder reversed;
  reversed.setName(L"Built");
  reversed.addKey(L"y", Shader::KT_TEXTURE, 2);
  reversed.addKey(L"x", Shader::KT_FLOAT, 1);
  const auto c = reversed.createShared();
  EXPECT_FALSE(*a == *c);
  EXPECT_TRUE(*a != *c);
  EXPECT_NE(*a < *c, *c < *a);
}

// Test the builder: a type outside 0-4 adds KT_INT; createShared snapshots; createSharedAndReset hands the shader
// over and restarts on the default shader.
TEST(CoreShader, Builder) {
  ShaderBuilder builder;
  builder.addKey(L"seven", static_cast<Shader::KeyType>(7), 1);
  const uint64_t id = builder.createShared()->getKeyIndex(L"seven");
  EXPECT_EQ(util::KT_INT, (*utilOf(*builder.createShared()).getDefinition().mKeyTypes)[id].first);

  const auto snapshot = builder.createShared();
  builder.addKey(L"later", Shader::KT_BOOL, 1);
  EXPECT_FALSE(snapshot->hasKey(L"later"));
  const auto handedOver = builder.createSharedAndReset();
  EXPECT_TRUE(handedOver->hasKey(L"later"));
  EXPECT_TRUE(handedOver->hasKey(L"seven"));
  const auto restarted = builder.createShared();
  EXPECT_TRUE(*restarted == *Shader::getDefault());
  EXPECT_FALSE(restarted->hasKey(L"seven"));
  EXPECT_EQ(L"TestShader", restarted->getName());
}

// Test that ordering against content that is not a core shader throws std::bad_cast, while equality is false.
TEST(CoreShader, OrderAgainstOtherContent) {
  const vrdtest::OtherContent other;
  const auto shader = Shader::getDefault();
  EXPECT_FALSE(*shader == other);
  EXPECT_TRUE(*shader != other);
  EXPECT_THROW((void)(*shader < other), std::bad_cast);
}

} // namespace
