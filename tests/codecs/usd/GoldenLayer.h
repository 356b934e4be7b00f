//===- tests/codecs/usd/GoldenLayer.h - The golden layer built in code ----===//
//
// The model of tests/data/usd/golden.usda, authored through the stage and
// the geometry and shading calls, in the order the file lists it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_USD_GOLDENLAYER_H
#define VRD_TESTS_CODECS_USD_GOLDENLAYER_H

#include "codecs/usd/usdio/GeomAuthoring.h"
#include "codecs/usd/usdio/ShadeAuthoring.h"
#include "codecs/usd/usdio/Stage.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace usdtest {

// Turns a literal into a Path so that the builders here and the tests can write prim paths
// ("/World/Body") and property paths ("/A.x") in place.
inline usdio::Path path(const char* text) {
  return usdio::Path::parse(text);
}

// Fills the stage with the model that the tests compare with golden.usda, so a value changed here
// has to change in that file too. The caller creates the stage and saves it afterwards; nothing is
// written to disk here.
inline void buildGoldenLayer(usdio::Stage& stage) {
  using usdio::Value;
  using usdio::Variability;
  // Taken by reference, so the metadata set below lands in the stage's own layer and is there when
  // the caller saves.
  usdio::Layer& layer = stage.getRootLayer();
  layer.documentation = "Every construct of the layer model, written by hand.";
  layer.customLayerData["creator"] = Value::fromString("tests");
  layer.customLayerData["version"] = Value::fromInt(2);
  layer.endTimeCode = 10;
  layer.framesPerSecond = 24;
  layer.startTimeCode = 0;
  // Neither number is that of an identity offset (0 and scale 1), so dropping the offset would
  // change the model.
  layer.subLayers.push_back({"./base.usda", {5.0, 2.0}});
  layer.timeCodesPerSecond = 24;
  stage.setMetersPerUnit(1.0);
  stage.setUpAxis("Y");

  usdio::Prim world = usdio::defineXform(stage, path("/World"));
  stage.setDefaultPrim(world);
  usdio::setKind(world, "assembly");
  // The text holds quotes, a backslash, a line break and a two-byte UTF-8 letter, so a text form
  // has to escape and unescape it correctly. The hex escapes stand last because a hex digit after
  // them would be read as part of the escape.
  usdio::setDefault(world.createAttribute("Plenwick:Object:label", "string", true),
                    Value::fromString("say \"hi\" \\ done\nnext caf\xc3\xa9"));
  usdio::setDefault(world.createAttribute("Plenwick:Rule:RandomSeed", "int", true), Value::fromInt(7));
  // 0.1 has no exact binary form, and its nearest double differs from its nearest float. Together
  // with the float ratio below it shows a value stored or printed at the wrong precision.
  usdio::setDefault(world.createAttribute("Plenwick:Rule:User:height", "double", true), Value::fromDouble(0.1));
  usdio::setDefault(world.createAttribute("Plenwick:Rule:User:flag", "bool", true), Value::fromBool(true));
  usdio::setDefault(world.createAttribute("Plenwick:Rule:User:ratio", "float", true, Variability::Uniform),
                    Value::fromFloat(0.1f));
  usdio::setDefault(world.createAttribute("st0", "float2"), Value::make("float2", std::vector<float>{0.5f, -0.25f}));
  usdio::setDefault(world.createAttribute("tint", "color3f"),
                    Value::make("color3f", std::vector<float>{1.0f, 0.5f, 0.0f}));
  usdio::setDefault(world.createAttribute("purpose", "token"), Value::fromToken("render"));
  // Text layers delimit asset paths with @, so a path containing one needs the longer @@@
  // delimiter.
  usdio::setDefault(world.createAttribute("texture", "asset"), Value::fromAsset("tex@home.png"));
  // Sixteen numbers row by row: an identity matrix with the translation (2, 3, 4) in its last row.
  usdio::makeMatrixXform(world, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1});
  // Elements are passed as int64_t although the type is int[]; the bool[] below and the uchar[] of
  // the edits layer are passed the same way.
  usdio::setDefault(world.createAttribute("Plenwick:Reports:count", "int[]", true),
                    Value::make("int[]", std::vector<int64_t>{1, 2, 3}));
  const double inf = std::numeric_limits<double>::infinity();
  // Covers the awkward doubles: an inexact fraction, small and large exponents, negative zero,
  // both infinities and NaN. NaN is unequal to itself under ==, so comparing layers that hold this
  // array needs more than a plain comparison of doubles.
  usdio::setDefault(world.createAttribute("Plenwick:Reports:area", "double[]", true),
                    Value::make("double[]", std::vector<double>{0.1, 1e-7, 1e21, -0.0, inf, -inf,
                                                                std::numeric_limits<double>::quiet_NaN()}));
  usdio::setDefault(world.createAttribute("Plenwick:Reports:ok", "bool[]", true),
                    Value::make("bool[]", std::vector<int64_t>{1, 0}));
  usdio::setDefault(world.createAttribute("Plenwick:Reports:names", "string[]", true),
                    Value::make("string[]", std::vector<std::string>{"a", "b"}));
  usdio::AttributeSpec& offset = world.createAttribute("offset", "double3", true);
  // The later time is set first, so the order of the calls is not the order of the times.
  usdio::setTimeSample(offset, 2.5, Value::make("double3", std::vector<double>{1, 2, 3}));
  usdio::setTimeSample(offset, 0.0, Value::make("double3", std::vector<double>{0, 0, 0}));

  usdio::Prim body = usdio::defineMesh(stage, path("/World/Body"));
  usdio::applyAPISchema(body, "MaterialBindingAPI");
  usdio::Dictionary nested;
  nested["x"] = Value::fromDouble(1.5);
  body.spec().customData["note"] = Value::fromString("n");
  body.spec().customData["nested"] = Value::fromDictionary(nested);
  body.spec().instanceable = true;
  body.addReference({"./part.usda", path("/Part"), {10.0, 2.0}});
  // Four corners of a unit square as flat x, y, z triples, spanning (0, 0, 0) to (1, 1, 0). Extent
  // and mesh points both use this vector, so the two agree.
  const std::vector<float> points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  usdio::setExtent(body, points);
  // One face of four corners. The counts have to add up to the number of indices on the next line,
  // here 4.
  usdio::setFaceVertexCounts(body, {4});
  usdio::setFaceVertexIndices(body, {0, 1, 2, 3});
  // The binding names its target by path alone; the material itself is defined further down.
  usdio::bindMaterial(body, path("/Materials/Red"));
  usdio::AttributeSpec& normals = body.createAttribute("normals", "normal3f[]");
  // Face-varying data has one entry per face corner: 4 corners times 3 floats gives these 12.
  usdio::setDefault(normals, Value::make("normal3f[]", std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  normals.interpolation = "faceVarying";
  usdio::setMeshPoints(body, points);
  const std::vector<int32_t> stIndices = {0, 1, 2, 3};
  usdio::createPrimvar(body, "st", "texCoord2f[]", "faceVarying",
                       Value::make("texCoord2f[]", std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}), &stIndices);
  usdio::setSubdivisionScheme(body, "none");
  // Face 0 is the only face, so the subset covers the whole mesh.
  usdio::createMaterialBindSubset(stage, body, "subset0", {0}, path("/Materials/Red"));

  stage.definePrim(path("/World/Overrides")).spec().specifier = usdio::Specifier::Over;

  usdio::Prim variants = stage.definePrim(path("/World/Variants"));
  // The selection, the set name and the set itself are stored separately, so "look" must be
  // spelled alike in all three places.
  variants.spec().variantSelections["look"] = "red";
  variants.spec().variantSetNames.prepend("look");
  usdio::VariantSetSpec& look = variants.spec().variantSets.emplace_back();
  look.name = "look";
  usdio::VariantSpec& red = look.variants.emplace_back();
  red.name = "red";
  red.prim.specifier = usdio::Specifier::Over;
  usdio::AttributeSpec redTint;
  redTint.name = "tint";
  redTint.typeName = "color3f";
  redTint.defaultValue = Value::make("color3f", std::vector<float>{1, 0, 0});
  // The attribute is copied into the variant here, so it must be complete by now; later changes to
  // redTint would not reach the layer.
  red.prim.properties.emplace_back(redTint);

  usdio::Prim templ = stage.definePrim(path("/Template"));
  templ.spec().specifier = usdio::Specifier::Class;
  usdio::setDefault(templ.createAttribute("data", "float3[]"),
                    Value::make("float3[]", std::vector<float>{0.1f, 0.2f, 0.3f}));

  stage.definePrim(path("/Materials"));
  usdio::Prim material = usdio::defineMaterial(stage, path("/Materials/Red"));
  usdio::Prim surface = usdio::defineShader(stage, path("/Materials/Red/Surface"));
  usdio::Prim texture = usdio::defineShader(stage, path("/Materials/Red/Texture"));
  usdio::setShaderId(texture, "UsdUVTexture");
  usdio::setDefault(usdio::createInput(texture, "file", "asset"), Value::fromAsset("textures/red.png"));
  usdio::createOutput(texture, "rgb", "float3");
  usdio::setShaderId(surface, "UsdPreviewSurface");
  // Needs the texture shader and its "rgb" output, both made above, since the connection refers to
  // them.
  usdio::connectToSource(usdio::createInput(surface, "diffuseColor", "color3f"), texture, "rgb");
  usdio::setDefault(usdio::createInput(surface, "roughness", "float"), Value::fromFloat(0.5f));
  usdio::createOutput(surface, "surface", "token");
  usdio::setSurfaceOutput(material, surface);
}

/// A small layer of list edits of every kind, arcs and metadata the golden
/// layer does not have.
inline void buildEditsLayer(usdio::Stage& stage) {
  usdio::Prim a = stage.definePrim(path("/A/B/C"), "Mesh");
  usdio::RelationshipSpec& rel = a.createRelationship("r", true);
  // Deleted and appended items are filled directly, leaving the list an edit; setExplicit, used
  // for specializes below, gives a full list instead.
  rel.targets.deletedItems = {path("/X")};
  rel.targets.appendedItems = {path("/Y"), path("/Z")};
  usdio::AttributeSpec& attr = a.createAttribute("c", "float");
  attr.connections.prependedItems = {path("/A.x")};
  attr.connections.orderedItems = {path("/A.x"), path("/A.y")};
  attr.elementSize = 2;
  attr.documentation = "two";
  attr.hidden = true;
  a.spec().inherits.appendedItems = {path("/Template")};
  a.spec().specializes.setExplicit({path("/Base")});
  a.spec().payloads.prepend({"p.usda", usdio::Path(), {}});
  a.spec().active = false;
  a.spec().hidden = false;
  a.spec().documentation = "doc";
  a.spec().apiSchemas.addedItems = {"X"};
  a.spec().apiSchemas.deletedItems = {"Y"};
  usdio::AttributeSpec& q = a.createAttribute("q", "quatf");
  usdio::setDefault(q, usdio::Value::make("quatf", std::vector<float>{1, 0.5f, 0.25f, 0.125f}));
  usdio::AttributeSpec& h = a.createAttribute("h", "half3[]");
  // Halves are passed as their 16-bit patterns: 1.0, 0.5 and the smallest subnormal, 2^-24.
  usdio::setDefault(h, usdio::Value::make("half3[]", std::vector<uint16_t>{0x3C00, 0x3800, 0x0001}));
  usdio::AttributeSpec& m = a.createAttribute("m", "matrix2d");
  usdio::setDefault(m, usdio::Value::make("matrix2d", std::vector<double>{1, 2, 3, 4.5}));
  usdio::AttributeSpec& big = a.createAttribute("big", "int64");
  // -(2^40) does not fit in 32 bits. The cast comes before the shift because shifting a 32-bit int
  // by 40 is undefined.
  usdio::setDefault(big, usdio::Value::make("int64", std::vector<int64_t>{-(int64_t(1) << 40)}));
  usdio::AttributeSpec& u = a.createAttribute("u", "uchar[]");
  usdio::setDefault(u, usdio::Value::make("uchar[]", std::vector<int64_t>{0, 255}));
  usdio::AttributeSpec& e = a.createAttribute("e", "token[]");
  // An empty array is still a value with a type, unlike an attribute without a default.
  usdio::setDefault(e, usdio::Value::make("token[]", std::vector<std::string>{}));
  usdio::AttributeSpec& d = a.createAttribute("d", "double");
  usdio::setDefault(d, usdio::Value::fromDouble(0.1));
  // Value blocks, reorders and a binding strength.
  usdio::AttributeSpec& blocked = a.createAttribute("blocked", "float");
  blocked.defaultBlocked = true;
  blocked.timeSamples[1] = usdio::Value::fromFloat(2);
  // An empty Value blocks the sample at time 2, while time 1 keeps its number.
  blocked.timeSamples[2] = usdio::Value();
  a.spec().nameChildrenOrder = {"Z", "Y"};
  // The reverse of the order in which "c" and "d" were created above.
  a.spec().propertyOrder = {"d", "c"};
  usdio::RelationshipSpec& binding = a.createRelationship("material:binding");
  binding.targets.setExplicit({path("/Materials/Red")});
  binding.bindMaterialAs = "strongerThanDescendants";
}

} // namespace usdtest

#endif // VRD_TESTS_CODECS_USD_GOLDENLAYER_H
