/*
 * Turns field tables into ImGui widgets that edit the object's values in place. Field picks a
 * widget by the field's kind and recurses through ListField and InspectFields for nested lists and
 * records, passing back whether something was edited. InspectNode and the enabled checkbox instead
 * edit copies and hand them to setters. ImGui's ID stack keeps widgets with equal labels apart, so
 * each PushID needs its PopID.
 */
#include "frontend/field_inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "platform/core/color.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/class_info.h"
#include "platform/scene/scene_node.h"

namespace {

// Declared ahead because ListField and Field call each other.
bool Field(const char* label, const FieldType& type, void* p);

std::string RefName(const FieldType& type, void* p) {
  // The object is narrowed to the kind the field asks for, and "(?)" stands for one that does not
  // fit. A component reads as its class and its node, such as "Light on Lamp".
  Object* o = type.getRef(p);
  if (!o) return "(empty)";
  if (type.kind == FieldKind::NodeRef) {
    const SceneNode* n = detail::AsNode(o);
    return n ? n->Name() : "(?)";
  }
  const Component* c = detail::AsComponent(o);
  return c ? c->Class().name + " on " + c->Node().Name() : "(?)";
}

bool EnumField(const char* label, const FieldType& type, void* p) {
  // Reads and writes go through getInt and setInt, so nothing here depends on how the enumeration
  // is stored.
  int value = type.getInt(p);
  if (!type.enumNames) {
    if (!ImGui::InputInt(label, &value)) return false;
    type.setInt(p, value);
    return true;
  }
  // A value that matches no name shows "?" and stays as it is until an entry is picked. If two
  // names share a value, the later one is shown.
  const char* current = "?";
  for (const auto& [name, v] : type.enumNames->values)
    if (v == value) current = name.c_str();
  bool changed = false;
  if (ImGui::BeginCombo(label, current)) {
    for (const auto& [name, v] : type.enumNames->values)
      if (ImGui::Selectable(name.c_str(), v == value)) {
        type.setInt(p, v);
        changed = true;
      }
    ImGui::EndCombo();
  }
  return changed;
}

bool ListField(const char* label, const FieldType& type, void* p) {
  const std::size_t n = type.size(p);
  const std::string title = std::string(label) + " [" + std::to_string(n) + "]";
  // The plain label serves as the ID and the title is only displayed, so a change in the element
  // count does not fold the list.
  if (!ImGui::TreeNode(label, "%s", title.c_str())) return false;
  bool changed = false;
  for (std::size_t i = 0; i < n; ++i) {
    ImGui::PushID(static_cast<int>(i));
    // The |= evaluates its right side even when changed is already true, so the remaining elements
    // are still drawn after an edit.
    changed |= Field(("[" + std::to_string(i) + "]").c_str(), *type.element, type.at(p, i));
    ImGui::PopID();
  }
  ImGui::TreePop();
  return changed;
}

// The casts are unchecked: p must point at a value of exactly the type that kind names.
bool Field(const char* label, const FieldType& type, void* p) {
  switch (type.kind) {
    case FieldKind::Bool:
      return ImGui::Checkbox(label, static_cast<bool*>(p));
    case FieldKind::Int:
      return ImGui::InputInt(label, static_cast<int*>(p));
    case FieldKind::Float:
      return ImGui::DragFloat(label, static_cast<float*>(p), 0.05f);
    case FieldKind::String:
      return ImGui::InputText(label, static_cast<std::string*>(p));
    case FieldKind::Vec2:
      // The widget writes consecutive floats from this address, so the vector's members must lie
      // side by side in order. The Vec3 and Color cases rely on the same.
      return ImGui::DragFloat2(label, &static_cast<Vec2*>(p)->x, 0.05f);
    case FieldKind::Vec3:
      return ImGui::DragFloat3(label, &static_cast<Vec3*>(p)->x, 0.05f);
    case FieldKind::Color:
      return ImGui::ColorEdit4(label, &static_cast<Color*>(p)->r);
    case FieldKind::Quat: {
      Quat& q = *static_cast<Quat*>(p);
      // The angles are derived anew on each draw and written back only after an edit, so merely
      // looking at a rotation does not alter it through conversion.
      Vec3 euler = q.EulerAngles();
      if (!ImGui::DragFloat3(label, &euler.x, 0.5f)) return false;
      q = Quat::Euler(euler);
      return true;
    }
    case FieldKind::Enum:
      return EnumField(label, type, p);
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef:
      ImGui::LabelText(label, "%s", RefName(type, p).c_str());
      return false;
    case FieldKind::Asset: {
      const std::string path = type.getAssetPath(p);
      ImGui::LabelText(label, "%s", path.empty() ? "(none)" : path.c_str());
      return false;
    }
    case FieldKind::List:
      return ListField(label, type, p);
    case FieldKind::Record: {
      if (!ImGui::TreeNode(label)) return false;
      const bool changed = InspectFields(type.record(), p);
      ImGui::TreePop();
      return changed;
    }
  }
  return false;
}

}  // namespace

bool InspectFields(const FieldTable& table, void* object) {
  bool changed = false;
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const FieldInfo& f = table.fields[i];
    // The index serves as the ID, so fields with the same name do not share widget state.
    ImGui::PushID(static_cast<int>(i));
    changed |= Field(f.name.c_str(), *f.type, f.access(object));
    ImGui::PopID();
  }
  return changed;
}

bool InspectComponent(Component& component) {
  const ClassInfo& cls = component.Class();
  // The labels below are the same for every component, so the address tells apart two components
  // of one class.
  ImGui::PushID(&component);
  bool changed = false;
  bool enabled = component.Enabled();
  if (ImGui::Checkbox("##enabled", &enabled)) {
    component.SetEnabled(enabled);
    changed = true;
  }
  ImGui::SameLine();
  if (ImGui::TreeNodeEx("component", ImGuiTreeNodeFlags_DefaultOpen, "%s", cls.name.c_str())) {
    if (cls.fields.fields.empty()) ImGui::TextDisabled("no fields");
    // The table's accessors are given the pointer that cls.self returns, not the Component pointer
    // itself.
    changed |= InspectFields(cls.fields, cls.self(&component));
    ImGui::TreePop();
  }
  ImGui::PopID();
  return changed;
}

void InspectNode(SceneNode& node) {
  // Each property is read into a local copy and goes back through its setter only on a frame that
  // edits it, so untouched values are not rewritten.
  std::string name = node.Name();
  if (ImGui::InputText("name", &name)) node.SetName(name);
  std::string tag = node.Tag();
  if (ImGui::InputText("tag", &tag)) node.SetTag(tag);
  bool active = node.ActiveSelf();
  if (ImGui::Checkbox("active", &active)) node.SetActive(active);
  Vec3 position = node.LocalPosition();
  if (ImGui::DragFloat3("position", &position.x, 0.05f)) node.SetLocalPosition(position);
  Vec3 euler = node.LocalEulerAngles();
  if (ImGui::DragFloat3("rotation", &euler.x, 0.5f)) node.SetLocalEulerAngles(euler);
  Vec3 scale = node.LocalScale();
  if (ImGui::DragFloat3("scale", &scale.x, 0.02f)) node.SetLocalScale(scale);
  ImGui::Separator();
  for (const auto& c : node.Components())
    if (!c->MarkedForRemoval()) InspectComponent(*c);
}
