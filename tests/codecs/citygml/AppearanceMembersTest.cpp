//===- tests/codecs/citygml/AppearanceMembersTest.cpp - Surface data ------===//
#include "codecs/citygml/AppearanceMembers.h"

#include "NodeSnippets.h"

#include "../common/InitializedRuntimeTest.h"

#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::id;
using vrdtest::line;
using vrdtest::snippet;

// Materials need the runtime's built-in shader.
class BasicMaterialAppearanceMember : public vrdtest::InitializedRuntimeTest {};
// Builds materials and textures in memory, gives them to the two kinds of appearance member and
// compares the XML text they write. The tests cover two questions: which materials a member stands
// for (matches) and what it writes for the targets added to it. Output is checked in two forms,
// chosen by the number passed to snippet, 2 or 3; the second carries generated ids, so a
// CountingIds object is set up before it. Like the material tests, the texture tests build
// materials and so need the initialized runtime.
class TextureAppearanceMember : public vrdtest::InitializedRuntimeTest {};

// Without a callback the material keeps the builder's defaults. The check is needed because
// calling an empty std::function throws.
std::shared_ptr<vrdx::Material> makeMaterialWith(const std::function<void(vrdx::MaterialBuilder&)>& set = {}) {
  vrdx::MaterialBuilder builder;
  if (set)
    set(builder);
  return builder.createSharedAndReset();
}

// One RGBA8 pixel, hence four bytes, which are handed to the builder and not deleted here. Each
// call makes a new texture object, even for a URI used before; the texture member's test relies on
// that.
std::shared_ptr<vrdx::Texture> validTextureAt(const wchar_t* uri) {
  vrdx::TextureBuilder builder;
  return builder.createTexture(vrdx::URI::create(uri), 1, 1, vrdx::Texture::RGBA8, new uint8_t[4]{1, 2, 3, 4});
}

// Zero size and no pixels make a texture object that exists but is not valid, which is a different
// case from a null pointer in the map.
std::shared_ptr<vrdx::Texture> invalidPixelTexture() {
  vrdx::TextureBuilder builder;
  return builder.createTexture(vrdx::URI::create(L"memory://none.raw"), 0, 0, vrdx::Texture::RGBA8, nullptr);
}

std::shared_ptr<vrdx::Material> texturedMaterial(const std::shared_ptr<vrdx::Texture>& texture, const wchar_t* name) {
  return makeMaterialWith([&](vrdx::MaterialBuilder& b) {
    b.diffuseMap({texture}, {L"t.png"});
    b.name(name);
  });
}

// Writes a material in form 2 and cuts out the text between the opening tag and the next angle
// bracket. The 22 is the length of that opening tag with its brackets and changes with the
// element's name.
std::string ambientIntensityText(const std::vector<double>& ambient, const std::vector<double>& diffuse) {
  gml::BasicMaterialAppearanceMemberNode member(makeMaterialWith([&](vrdx::MaterialBuilder& b) {
    b.ambientColor(ambient);
    b.diffuseColor(diffuse);
  }));
  const std::string text = snippet(2, [&](gml::XmlWriter& w) { member.write(w); });
  const size_t at = text.find("<app:ambientIntensity>") + 22;
  return text.substr(at, text.find('<', at) - at);
}

// The same cut for an element given by name; the 2 added to its length stands for the two
// brackets.
std::string x3dScalarText(const std::function<void(vrdx::MaterialBuilder&)>& set, const std::string& element) {
  gml::BasicMaterialAppearanceMemberNode member(makeMaterialWith(set));
  const std::string text = snippet(2, [&](gml::XmlWriter& w) { member.write(w); });
  const size_t at = text.find("<" + element + ">") + element.size() + 2;
  return text.substr(at, text.find('<', at) - at);
}

// Test ambient intensity, transparency and shininess as written.
TEST_F(BasicMaterialAppearanceMember, WritesScalars) {
  // The intensity is ambient divided by diffuse: 0.2 / 0.8 gives 0.25. Black diffuse with some
  // ambient gives 1 instead of a division by zero, and 0.9 / 0.1 would be 9 and is cut to 1.
  EXPECT_EQ("0.250000", ambientIntensityText({0.2, 0.2, 0.2}, {0.8, 0.8, 0.8}));
  EXPECT_EQ("1.000000", ambientIntensityText({0.2, 0.2, 0.2}, {0, 0, 0}));
  EXPECT_EQ("0.000000", ambientIntensityText({0, 0, 0}, {0.8, 0.8, 0.8}));
  EXPECT_EQ("1.000000", ambientIntensityText({0.9, 0.9, 0.9}, {0.1, 0.1, 0.1}));
  // Transparency is 1 minus opacity, so 0.3 gives 0.7, while 1.5 would give -0.5 and is raised to
  // 0. Shininess is capped at 1, so 64 is written as 1.
  EXPECT_EQ("0.700000", x3dScalarText([](vrdx::MaterialBuilder& b) { b.opacity(0.3); }, "app:transparency"));
  EXPECT_EQ("0.000000", x3dScalarText([](vrdx::MaterialBuilder& b) { b.opacity(1.5); }, "app:transparency"));
  EXPECT_EQ("1.000000", x3dScalarText([](vrdx::MaterialBuilder& b) { b.shininess(64); }, "app:shininess"));
  EXPECT_EQ("0.300000", x3dScalarText([](vrdx::MaterialBuilder& b) { b.opacity(0.7); }, "app:transparency"));
}

// Test which materials one material member stands for.
TEST_F(BasicMaterialAppearanceMember, Matches) {
  auto base = [](vrdx::MaterialBuilder& b) {
    b.name(L"m");
    b.ambientColor({0.2, 0.2, 0.2});
    b.diffuseColor({0.8, 0.8, 0.8});
  };
  const gml::BasicMaterialAppearanceMemberNode member(makeMaterialWith([&](vrdx::MaterialBuilder& b) {
    base(b);
    b.shininess(64);
  }));
  // The change runs last and so overrides the base values. Each material below thus differs from
  // the member's in just the property its callback sets.
  auto with = [&](const std::function<void(vrdx::MaterialBuilder&)>& change) {
    return makeMaterialWith([&](vrdx::MaterialBuilder& b) {
      base(b);
      b.shininess(64);
      change(b);
    });
  };
  // 64 is already written as 1, and 100 counts as equal to it, so a difference in shininess beyond
  // the cap does not split the member.
  EXPECT_TRUE(member.matches(with([](vrdx::MaterialBuilder& b) { b.shininess(100); })));
  EXPECT_TRUE(member.matches(with([](vrdx::MaterialBuilder&) {})));
  EXPECT_FALSE(member.matches(nullptr));
  // Null is handled differently in the two places: matches answers false, the constructor throws.
  EXPECT_THROW(gml::BasicMaterialAppearanceMemberNode(nullptr), std::invalid_argument);
  EXPECT_FALSE(member.matches(with([](vrdx::MaterialBuilder& b) { b.name(L"n"); })));
  EXPECT_FALSE(member.matches(with([](vrdx::MaterialBuilder& b) { b.diffuseColor({0.8, 0.8, 0.7}); })));
  EXPECT_FALSE(member.matches(with([](vrdx::MaterialBuilder& b) { b.specularColor({0.5, 0.5, 0.5}); })));
  EXPECT_FALSE(member.matches(with([](vrdx::MaterialBuilder& b) { b.emissiveColor({0.5, 0.5, 0.5}); })));
  EXPECT_FALSE(member.matches(with([](vrdx::MaterialBuilder& b) { b.ambientColor({0.4, 0.4, 0.4}); })));
  EXPECT_FALSE(member.matches(with([](vrdx::MaterialBuilder& b) { b.opacity(0.5); })));

  // A textured material belongs to a texture member; an invalid texture
  // alone leaves the material untextured.
  const auto texture = validTextureAt(L"memory://a.raw");
  EXPECT_FALSE(member.matches(with([&](vrdx::MaterialBuilder& b) { b.diffuseMap({texture}, {L"a"}); })));
  EXPECT_TRUE(member.matches(with([&](vrdx::MaterialBuilder& b) { b.diffuseMap({invalidPixelTexture()}, {L"a"}); })));
  // The whole map is searched, not just its first slot: null and invalid entries are passed over,
  // and one valid texture in a later slot is enough.
  EXPECT_FALSE(gml::hasUsableDiffuseTexture(with([&](vrdx::MaterialBuilder& b) {
    b.diffuseMap({nullptr, invalidPixelTexture()}, {L"", L"a"});
  })));
  EXPECT_TRUE(gml::hasUsableDiffuseTexture(with([&](vrdx::MaterialBuilder& b) {
    b.diffuseMap({invalidPixelTexture(), texture}, {L"a", L"b"});
  })));
  EXPECT_FALSE(gml::hasUsableDiffuseTexture(nullptr));

  // A NaN matches nothing, not even its own material.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The member is compared with the very material it was made from. A shortcut that accepts equal
  // pointers would therefore break this, as would a clamp that turns the NaN into a number before
  // comparing.
  for (const auto& change : std::vector<std::function<void(vrdx::MaterialBuilder&)>>{
           [&](vrdx::MaterialBuilder& b) { b.diffuseColor({nan, 0, 0}); },
           [&](vrdx::MaterialBuilder& b) { b.shininess(nan); },
           [&](vrdx::MaterialBuilder& b) { b.opacity(nan); },
       }) {
    const auto odd = with(change);
    EXPECT_FALSE(gml::BasicMaterialAppearanceMemberNode(odd).matches(odd));
  }

  // Float rounding decides.
  const gml::BasicMaterialAppearanceMemberNode seven(with([](vrdx::MaterialBuilder& b) { b.opacity(0.7); }));
  // Near 0.7 neighbouring floats lie about 6e-8 apart. The difference of 1e-9 disappears in the
  // conversion, while 0.7001 remains a different float.
  EXPECT_TRUE(seven.matches(with([](vrdx::MaterialBuilder& b) { b.opacity(0.700000001); })));
  EXPECT_FALSE(seven.matches(with([](vrdx::MaterialBuilder& b) { b.opacity(0.7001); })));
}

// A unit square with three levels of texture data: coordinates and face indices, coordinates that
// the face does not refer to, or no UV set at all. The second flag has no effect if the first is
// false.
std::shared_ptr<vrdx::Mesh> uvQuad(bool uvs = true, bool faceUvs = true) {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords(std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  if (uvs)
    builder.addUVCoords(0, std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1});
  const uint32_t f = builder.addFace();
  // Vertex and UV index are the same for each corner, so the face's texture coordinates come out
  // in the order in which they were added.
  for (uint32_t i = 0; i < 4; ++i) {
    builder.addFaceVertexIndex(f, i);
    if (uvs && faceUvs)
      builder.addFaceUVIndex(f, 0, i);
  }
  return builder.createSharedAndReset();
}

// Test the X3D member's targets and forms.
TEST_F(BasicMaterialAppearanceMember, WritesForms) {
  const auto mesh = uvQuad();
  gml::BasicMaterialAppearanceMemberNode member(makeMaterialWith([](vrdx::MaterialBuilder& b) {
    b.ambientColor({0.2, 0.2, 0.2});
    b.diffuseColor({0.8, 0.8, 0.8});
    b.emissiveColor({0, 0.5, 1});
    b.specularColor({0.25, 0.125, 1e-7});
    b.shininess(0.5);
    b.opacity(0.75);
  }));
  // Three calls with two different ids, out of order: the output lists a_poly0 and then b_poly1
  // once each. The ring ids do not appear in this member's output.
  member.addTarget(L"b_poly1", L"r1", *mesh, 0);
  member.addTarget(L"a_poly0", L"r0", *mesh, 0);
  member.addTarget(L"b_poly1", L"r2", *mesh, 0);
  // Both forms share this body; only the opening tag differs, by the id. Scalars have six
  // decimals, such as 0.250000 for an opacity of 0.75, while colours use the short form, so 1e-7
  // appears as 1e-07.
  const auto body = [](int d, const std::string& x3d) {
    return line(d, x3d) + line(d, "<app:ambientIntensity>0.250000</app:ambientIntensity>") +
           line(d, "<app:diffuseColor>0.8 0.8 0.8</app:diffuseColor>") +
           line(d, "<app:emissiveColor>0 0.5 1</app:emissiveColor>") +
           line(d, "<app:specularColor>0.25 0.125 1e-07</app:specularColor>") +
           line(d, "<app:shininess>0.500000</app:shininess>") +
           line(d, "<app:transparency>0.250000</app:transparency>") + line(d, "<app:target>a_poly0</app:target>") +
           line(d, "<app:target>b_poly1</app:target>") + line(d, "</app:X3DMaterial>");
  };
  EXPECT_EQ(line(1, "<app:surfaceDataMember>") + body(2, "<app:X3DMaterial>") + line(1, "</app:surfaceDataMember>"),
            snippet(2, [&](gml::XmlWriter& w) { member.write(w); }));
  // Has to exist before the form 3 text is written, whose first generated id is expected to be
  // id(1).
  const vrdtest::CountingIds ids;
  EXPECT_EQ(line(1, "<app:surfaceData>") + body(2, "<app:X3DMaterial gml:id=\"" + id(1) + "\">") +
                line(1, "</app:surfaceData>"),
            snippet(3, [&](gml::XmlWriter& w) { member.write(w); }));

  // Empty target ids (patches) collapse into one empty target.
  gml::BasicMaterialAppearanceMemberNode patches(makeMaterialWith());
  patches.addTarget(L"", L"r1", *mesh, 0);
  patches.addTarget(L"", L"r2", *mesh, 0);
  const std::string text = snippet(2, [&](gml::XmlWriter& w) { patches.write(w); });
  // Checked in the stored targets as well as in the text, so the collapse happens when targets are
  // added and not only on writing.
  EXPECT_EQ(1u, patches.mTargets.size());
  EXPECT_NE(std::string::npos, text.find("  <app:target></app:target>\n")) << text;

  // A colour shorter than three components is padded with zeros.
  gml::BasicMaterialAppearanceMemberNode shortColour(makeMaterialWith([](vrdx::MaterialBuilder& b) {
    b.diffuseColor({0.5});
  }));
  const std::string padded = snippet(2, [&](gml::XmlWriter& w) { shortColour.write(w); });
  EXPECT_NE(std::string::npos, padded.find("<app:diffuseColor>0.5 0 0</app:diffuseColor>")) << padded;
}

// Test the texture member: matching by texture content, coordinates,
// errors, and both forms.
TEST_F(TextureAppearanceMember, MatchesAndWrites) {
  const auto texture = validTextureAt(L"memory://a.raw");
  const auto first = texturedMaterial(texture, L"one");
  const gml::TextureAppearanceMemberNode shared(L"one", gml::firstValidDiffuseTexture(*first), L"tex/a.png");
  // The texture decides and the material's name does not: "two" matches a member named "one". The
  // next line uses a separate texture object with the same URI and the same pixels, and that one
  // does not match.
  EXPECT_TRUE(shared.matches(texturedMaterial(texture, L"two")));
  EXPECT_FALSE(shared.matches(texturedMaterial(validTextureAt(L"memory://a.raw"), L"one")));
  EXPECT_FALSE(shared.matches(makeMaterialWith()));
  EXPECT_FALSE(shared.matches(texturedMaterial(invalidPixelTexture(), L"one")));
  EXPECT_FALSE(shared.matches(nullptr));

  gml::TextureAppearanceMemberNode member(L"one", texture, L"tex/a.png");
  // Unlike the X3D member, this one keeps repeated targets: two equal calls give two coordinate
  // lists and later two target elements.
  member.addTarget(L"p_poly0", L"p_poly0.r", *uvQuad(), 0);
  member.addTarget(L"p_poly0", L"p_poly0.r", *uvQuad(), 0);
  // The mesh has a UV set but its face has no UV indices. That is no error: the list is added
  // without coordinates.
  member.addTarget(L"", L"r", *uvQuad(true, false), 0);
  try {
    member.addTarget(L"x", L"y", *uvQuad(false), 0);
    // Reached only if the call does not throw. An exception of another type is not caught here and
    // fails the test through the framework.
    ADD_FAILURE() << "no error";
  } catch (const std::range_error& e) {
    EXPECT_STREQ("illegal uvset", e.what());
  }
  // Four calls but three lists: the call that threw left nothing behind.
  ASSERT_EQ(3u, member.mTexCoordLists.size());
  EXPECT_EQ((std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1}), member.mTexCoordLists[0].coordinates);
  EXPECT_TRUE(member.mTexCoordLists[2].coordinates.empty());

  // The stored list has four pairs, the written one five: the first pair is repeated to close the
  // ring. Numbers have three decimals, and a space follows the last one too.
  const std::string uv = "0.000 0.000 1.000 0.000 1.000 1.000 0.000 1.000 0.000 0.000 ";
  std::string expected2 = line(1, "<app:surfaceDataMember>") + line(2, "<app:ParameterizedTexture>") +
                          line(2, "<app:imageURI>tex/a.png</app:imageURI>") + line(2, "<app:wrapMode>wrap</app:wrapMode>");
  for (const auto& [target, ring, coordinates] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"p_poly0", "p_poly0.r", uv}, {"p_poly0", "p_poly0.r", uv}, {"", "r", ""}})
    expected2 += line(3, "<app:target uri=\"" + target + "\">") + line(4, "<app:TexCoordList>") +
                 line(4, "<app:textureCoordinates ring=\"" + ring + "\">") +
                 line(4, coordinates + "</app:textureCoordinates>") + line(4, "</app:TexCoordList>") +
                 line(3, "</app:target>");
  expected2 += line(2, "</app:ParameterizedTexture>") + line(1, "</app:surfaceDataMember>");
  EXPECT_EQ(expected2, snippet(2, [&](gml::XmlWriter& w) { member.write(w); }));

  const vrdtest::CountingIds ids;
  // The texture element takes the first id, so the counting for the targets below starts at 2.
  std::string expected3 = line(1, "<app:surfaceData>") +
                          line(2, "<app:ParameterizedTexture gml:id=\"" + id(1) + "\">") +
                          line(2, "<app:imageURI>tex/a.png</app:imageURI>") +
                          line(2, "<app:wrapMode>wrap</app:wrapMode>");
  // Each target uses up two ids, one for its association and the next for its coordinate list: 2
  // and 3, then 4 and 5, then 6 and 7.
  int next = 2;
  for (const auto& [target, ring, coordinates] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"p_poly0", "p_poly0.r", uv}, {"p_poly0", "p_poly0.r", uv}, {"", "r", ""}}) {
    // Form 2 carries the target and the ring as attributes; here both are elements of their own,
    // and the ring follows the coordinates.
    expected3 += line(3, "<app:textureParameterization>") +
                 line(4, "<app:TextureAssociation gml:id=\"" + id(next) + "\">") +
                 line(4, "<app:target>" + target + "</app:target>") + line(5, "<app:textureParameterization>") +
                 line(6, "<app:TexCoordList gml:id=\"" + id(next + 1) + "\">") +
                 line(6, "<app:textureCoordinates>") + line(6, coordinates + "</app:textureCoordinates>") +
                 line(6, "<app:ring>" + ring + "</app:ring>") + line(6, "</app:TexCoordList>") +
                 line(5, "</app:textureParameterization>") + line(4, "</app:TextureAssociation>") +
                 line(3, "</app:textureParameterization>");
    next += 2;
  }
  expected3 += line(2, "</app:ParameterizedTexture>") + line(1, "</app:surfaceData>");
  EXPECT_EQ(expected3, snippet(3, [&](gml::XmlWriter& w) { member.write(w); }));
}

} // namespace
