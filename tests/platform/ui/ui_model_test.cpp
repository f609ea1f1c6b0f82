// The UI data model: scene files set every UI component, shaders are found by name, and a mesh
// renderer's own material is a copy that leaves the shared one alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/color_gradient.h"
#include "platform/ui/light.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_classes.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/world_sprite.h"
#include "tests/support/test_world.h"

namespace {

// A script holding a gradient, to show that gradients load as fields.
class GradientHolder : public Script {
 public:
  ColorGradient gradient;
  // Ties the key "gradient" in a scene file to the member, so that the nested object with its
  // colour and alpha keys can be loaded into it.
  static void DescribeFields(FieldTableBuilder<GradientHolder>& b) {
    b.Field("gradient", &GradientHolder::gradient);
  }
};

TEST(UiModel, SceneFilesSetEveryUiComponent) {
  // Scene text names its classes by string, so they are registered before it is read, the test's
  // own script included.
  RegisterUiClasses();
  ClassRegistry::Register<GradientHolder>();
  TestWorld w;
  const std::string text = R"({ "nodes": [ { "name": "N", "components": [
      { "class": "UiRect", "fields": { "anchoredPosition": [10, -4] } },
      { "class": "UiImage", "fields": { "color": [1, 0, 0, 0.5], "fillAmount": 0.25 } },
      { "class": "TextLabel", "fields": { "text": "+3", "color": [0, 1, 0, 1] } },
      { "class": "WorldSprite", "fields": { "color": [0, 0, 1, 1] } },
      { "class": "MeshRenderer", "fields": { "mesh": "capsule", "size": [0.8, 1.8, 0.8] } },
      { "class": "Light", "fields": { "color": [1, 1, 0, 1], "intensity": 2, "range": 7 } },
      { "class": "GradientHolder", "fields": { "gradient": {
          "colorKeys": [ { "color": [1, 0, 0, 1], "time": 0 }, { "color": [0, 0, 1, 1], "time": 1 } ],
          "alphaKeys": [ { "alpha": 0.5, "time": 0.3 } ] } } } ] } ] })";
  SceneBuilder b(w.engine());
  std::string error;
  // Reading fills the builder and Commit then hands over the nodes. ASSERT ends the test on a
  // failed read, showing the reader's message, before anything is committed.
  ASSERT_TRUE(ReadSceneText(b, text, "test", error)) << error;
  SceneNode& n = *b.Commit().at(0);
  EXPECT_EQ(n.GetComponent<UiRect>()->anchoredPosition, Vec2(10, -4));
  EXPECT_EQ(n.GetComponent<UiImage>()->color, Color(1, 0, 0, 0.5f));
  EXPECT_FLOAT_EQ(n.GetComponent<UiImage>()->FillAmount(), 0.25f);
  EXPECT_EQ(n.GetComponent<TextLabel>()->text, "+3");
  EXPECT_EQ(n.GetComponent<WorldSprite>()->color, Color(0, 0, 1, 1));
  ASSERT_NE(n.GetComponent<MeshRenderer>(), nullptr);
  // The file's text "capsule" arrives as an enum value, not as a string.
  EXPECT_EQ(n.GetComponent<MeshRenderer>()->mesh, PrimitiveMesh::Capsule);
  EXPECT_EQ(n.GetComponent<MeshRenderer>()->size, Vec3(0.8f, 1.8f, 0.8f));
  EXPECT_EQ(n.GetComponent<Light>()->color, Color(1, 1, 0, 1));
  EXPECT_FLOAT_EQ(n.GetComponent<Light>()->intensity, 2.0f);
  EXPECT_FLOAT_EQ(n.GetComponent<Light>()->range, 7.0f);
  const ColorGradient& g = n.GetComponent<GradientHolder>()->gradient;
  // ASSERT rather than EXPECT, because the next lines index into the keys and would run past the
  // end of a shorter list.
  ASSERT_EQ(g.colorKeys.size(), 2u);
  EXPECT_EQ(g.colorKeys[1].color, Color(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(g.colorKeys[1].time, 1.0f);
  ASSERT_EQ(g.alphaKeys.size(), 1u);
  EXPECT_FLOAT_EQ(g.alphaKeys[0].alpha, 0.5f);
}

// The missing material has to fail the read itself, so nothing is committed here, and the message
// must repeat the path that the scene file gave.
TEST(UiModel, SceneFileNamingAMissingMaterialFailsClearly) {
  RegisterUiClasses();
  TestWorld w;
  SceneBuilder b(w.engine());
  std::string error;
  EXPECT_FALSE(ReadSceneText(b, R"({ "nodes": [ { "name": "N", "components": [
          { "class": "UiImage", "fields": { "material": "Materials/Nowhere" } } ] } ] })",
                             "test", error));
  EXPECT_NE(error.find("Materials/Nowhere"), std::string::npos) << error;
}

// The mesh a renderer reads from a scene file, as the file names it; null: the field left out.
struct MeshCase {
  // Null leaves the field out of the scene text altogether, which differs from the name "none"
  // although both must give PrimitiveMesh::None.
  const char* name;
  PrimitiveMesh mesh;
};

TEST(UiModel, MeshRenderersReadTheirPrimitiveByNameAndDrawNoneByDefault) {
  RegisterUiClasses();
  // Only the first element spells out MeshCase: the list takes its type from that one, and the
  // bare braces after it convert to it.
  for (const MeshCase& c : {MeshCase{nullptr, PrimitiveMesh::None},
                            {"none", PrimitiveMesh::None},
                            {"box", PrimitiveMesh::Box},
                            {"sphere", PrimitiveMesh::Sphere},
                            {"capsule", PrimitiveMesh::Capsule},
                            {"cylinder", PrimitiveMesh::Cylinder},
                            {"plane", PrimitiveMesh::Plane}}) {
    // A new world and builder for each case, so that node 0 is the one this case has just
    // described.
    TestWorld w;
    SceneBuilder b(w.engine());
    std::string error;
    // For "box" this gives {"mesh": "box"}; for the null name it gives an empty object, and the
    // null pointer is never appended to a string.
    const std::string fields = c.name ? std::string(R"({"mesh": ")") + c.name + R"("})" : "{}";
    ASSERT_TRUE(ReadSceneText(
        b, R"({"nodes": [{"components": [{"class": "MeshRenderer", "fields": )" + fields + "}]}]}",
        "test", error))
        << error;
    const MeshRenderer* r = b.Commit().at(0)->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->mesh, c.mesh) << (c.name ? c.name : "left out");
    // No case sets a size, so each one also checks the default of one unit along every axis.
    EXPECT_EQ(r->size, Vec3::One()) << (c.name ? c.name : "left out");
  }
}

TEST(UiModel, AnUnknownMeshNameFailsTheLoadWithThePathAndTheName) {
  RegisterUiClasses();
  TestWorld w;
  SceneBuilder b(w.engine());
  std::string error;
  EXPECT_FALSE(ReadSceneText(b, R"({"nodes": [{"components": [
          {"class": "MeshRenderer", "fields": {"mesh": "teapot"}}]}]})",
                             "test", error));
  // The path counts from zero through the JSON: first node, first component, then the field. The
  // name is looked for with its quotes, so the message has to quote it.
  EXPECT_NE(error.find("/nodes/0/components/0/fields/mesh"), std::string::npos) << error;
  EXPECT_NE(error.find("\"teapot\""), std::string::npos) << error;
}

TEST(UiModel, ShadersAreFoundByNameAndUnknownNamesGiveAnEmptyReference) {
  for (const char* name : {"Velmo/Sprites/LinearAlphaGradient", "Velmo/Sprites/LinearGradient",
                           "Velmo/Sprites/RadialAlphaGradient"}) {
    ShaderRef s = ShaderRef::Find(name);
    ASSERT_FALSE(s.IsEmpty()) << name;
    EXPECT_EQ(s.Name(), name);
    // Looking the same name up again must give an equal reference, so references can be compared
    // instead of names.
    EXPECT_EQ(ShaderRef::Find(name), s);
  }
  EXPECT_TRUE(ShaderRef::Find("").IsEmpty());
  EXPECT_TRUE(ShaderRef::Find("No/Such/Shader").IsEmpty());
}

// Both renderers start on one shared material. The order matters: the checks that nothing has been
// copied yet come before the first call of Material(), which makes the copy.
TEST(UiModel, OwnMaterialIsACopyOfTheSharedOneMadeOnFirstAccess) {
  TestWorld w;
  auto shared = std::make_shared<RenderMaterial>(ShaderRef::Find("Standard"));
  shared->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
  MeshRenderer& a = w.engine().CreateNode("A").AddComponent<MeshRenderer>();
  MeshRenderer& b = w.engine().CreateNode("B").AddComponent<MeshRenderer>();
  a.sharedMaterial = MaterialRef(shared, "");
  b.sharedMaterial = MaterialRef(shared, "");
  EXPECT_FALSE(a.HasOwnMaterial());
  // Compares addresses, not contents: until it has its own material, a renderer draws the shared
  // object itself.
  EXPECT_EQ(a.DrawnMaterial(), shared.get());

  RenderMaterial& own = a.Material();
  // A second call returns the same object; a new copy each time would lose changes made through an
  // earlier reference.
  EXPECT_EQ(&own, &a.Material());
  EXPECT_EQ(own.color, shared->color);
  EXPECT_EQ(own.GetShader(), shared->GetShader());
  // Changing the copy must reach neither the shared material nor `b`, which still draws it, while
  // `a` now draws the changed copy.
  own.color = Color(1, 0, 0, 0.5f);
  EXPECT_EQ(shared->color, Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(b.DrawnMaterial()->color, Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(a.DrawnMaterial(), &own);
}

TEST(UiModel, MaterialPropertiesKeepTheOrderTheyWereFirstSet) {
  RenderMaterial m(ShaderRef::Find("Velmo/Sprites/LinearGradient"));
  m.SetColorArray("_Colors", {Color(1, 0, 0)});
  m.SetFloatArray("_Alphas", {1, 1});
  m.SetInt("_ColorCount", 1);
  // Setting a name again replaces its value but keeps its place. If it moved to the end, the order
  // below would read _Alphas, _ColorCount, _Colors.
  m.SetColorArray("_Colors", {Color(0, 1, 0)});
  EXPECT_EQ(m.PropertyOrder(), (std::vector<std::string>{"_Colors", "_Alphas", "_ColorCount"}));
  EXPECT_EQ(m.GetColorArray("_Colors")->at(0), Color(0, 1, 0));
  EXPECT_EQ(*m.GetInt("_ColorCount"), 1);
  // The array getters return pointers, and a property that was never set gives null rather than an
  // empty array.
  EXPECT_EQ(m.GetFloatArray("_Nothing"), nullptr);
}

}  // namespace
