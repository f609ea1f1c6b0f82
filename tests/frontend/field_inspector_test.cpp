// The inspector edits fields live through the field tables: a click on a boolean's box flips it,
// a drag on a number moves it, typing into a text field changes the text, and a component's
// field reaches the component. Dear ImGui runs without a window here, fed the mouse and keys.

#include "frontend/field_inspector.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>

#include "platform/ui/light.h"
#include "tests/support/test_world.h"

namespace {

struct Tunable {
  bool on = false;
  float speed = 1.0f;
  std::string label = "ab";

  static void DescribeFields(FieldTableBuilder<Tunable>& b) {
    b.Field("on", &Tunable::on).Field("speed", &Tunable::speed).Field("label", &Tunable::label);
  }
};

// The table of one field of Tunable, so that the last widget drawn is that field's.
FieldTable OneField(const char* name) {
  return FieldTable{{*RecordTableOf<Tunable>().Find(name)}};
}

class Inspector : public ::testing::Test {
 protected:
  Inspector() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {800, 600};
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Inspector() override { ImGui::DestroyContext(); }

  // One ImGui frame with the mouse at `mouse`, the left button `down`, drawing `body` in a
  // window; returns the middle of the last widget drawn.
  ImVec2 Frame(const std::function<void()>& body, ImVec2 mouse = {-1, -1}, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 300});
    ImGui::Begin("Inspector");
    body();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::End();
    ImGui::Render();
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  }
  // Presses at the middle of the last widget of `body`, drags 40 pixels to the right in steps
  // and lets go.
  void DragRight(const std::function<void()>& body) {
    Frame(body);
    const ImVec2 at = Frame(body);
    Frame(body, at, true);
    for (int dx = 4; dx <= 40; dx += 4) Frame(body, {at.x + static_cast<float>(dx), at.y}, true);
    Frame(body, {at.x + 40, at.y}, false);
  }
  // Presses and lets go at the middle of the last widget of `body`.
  ImVec2 Click(const std::function<void()>& body) {
    Frame(body);
    const ImVec2 at = Frame(body);
    Frame(body, at, true);
    Frame(body, at, false);
    return at;
  }
};

TEST_F(Inspector, AClickOnABooleansBoxFlipsIt) {
  Tunable t;
  const FieldTable table = OneField("on");
  Click([&] { InspectFields(table, &t); });
  EXPECT_TRUE(t.on);
}

TEST_F(Inspector, ADragOnANumberMovesItTheWayOfTheDrag) {
  Tunable t;
  const FieldTable table = OneField("speed");
  DragRight([&] { InspectFields(table, &t); });
  EXPECT_GT(t.speed, 1.5f);
}

TEST_F(Inspector, TypingIntoATextFieldChangesTheText) {
  Tunable t;
  const FieldTable table = OneField("label");
  auto body = [&] { InspectFields(table, &t); };
  const ImVec2 at = Click(body);
  ImGui::GetIO().AddInputCharactersUTF8("cd");
  Frame(body, at);
  Frame(body, at);
  EXPECT_EQ(t.label.size(), 4u);
  EXPECT_NE(t.label.find("cd"), std::string::npos) << t.label;
}

TEST_F(Inspector, AComponentsFieldEditsTheComponentThroughItsClassTable) {
  TestWorld w;
  Light& light = w.engine().CreateNode("lamp").AddComponent<Light>();
  const ClassInfo& cls = light.Class();
  ASSERT_NE(cls.fields.Find("range"), nullptr);
  DragRight([&] { InspectFields(FieldTable{{*cls.fields.Find("range")}}, cls.self(&light)); });
  EXPECT_GT(light.range, 10.5f);
}

}  // namespace
