/*
 * Turns a press into a call of a script operation named by text in the scene. Press only queues
 * the work; Run does it later, if the button is still active and enabled. The load check and Run
 * both go through Resolve, so a binding is judged by the same rules at load and at each press.
 */
#include "platform/ui/ui_button.h"

#include "platform/core/log.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"
#include "platform/scene/script.h"
#include "platform/ui/ui_rect.h"

void UiButton::Press() {
  // The action holds a Ref rather than a bare pointer because the button may be gone by the time
  // the queue runs.
  Node().GetEngine().QueueUiAction([self = Ref<UiButton>(this)] {
    UiButton* button = self.Get();
    if (button && button->IsActiveAndEnabled()) button->Run();
  });
}

// Each stage sets `field` before its checks, so a failure names the field at fault. `out` is
// written only on success.
bool UiButton::Resolve(Binding& out, std::string& field, std::string& what) const {
  field = "operation";
  // Splitting at the last dot lets a class name contain dots: "a.b.Run" gives class "a.b" and
  // operation "Run". ".Run" and "Run." are refused.
  const auto dot = operation.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == operation.size()) {
    what = "expected \"<class>.<operation>\", not \"" + operation + "\"";
    return false;
  }
  const std::string className = operation.substr(0, dot);
  const std::string name = operation.substr(dot + 1);
  const ClassInfo* cls = ClassRegistry::Find(className);
  if (!cls || !cls->isScript) {
    what = "unknown script class \"" + className + "\"";
    return false;
  }
  const OperationInfo* op = cls->operations.Find(name);
  if (!op) {
    what = cls->name + " has no operation \"" + name + "\"" +
           (cls->operations.operations.empty() ? " (it has none)"
                                               : " (it has " + cls->operations.Names() + ")");
    return false;
  }

  field = "target";
  Script* script = target.Get();
  if (!script) {
    what = "the target of " + operation + " is empty";
    return false;
  }
  // The target may be a different script on the right node, so the node is searched for one of the
  // wanted class.
  if (!cls->isInstance(script)) {
    script = static_cast<Script*>(detail::FindComponentOn(&script->Node(), *cls));
    if (!script) {
      what = "node \"" + target->Node().Name() + "\" has no " + cls->name + " for " + operation;
      return false;
    }
  }

  field = "argument";
  SceneNode* node = argument.Get();
  if (op->argument == OperationArgument::Node && !node) {
    what = operation + " takes a node, and the argument is empty";
    return false;
  }
  if (op->argument == OperationArgument::None && node) {
    what = operation + " takes no argument, and one is given";
    return false;
  }
  out = Binding{cls, op, script, op->argument == OperationArgument::Node ? node : nullptr};
  field.clear();
  return true;
}

void UiButton::CheckLoadedFields(LoadCheck& check) {
  Binding binding;
  std::string field, what;
  if (!Resolve(binding, field, what)) return check.Fail(field, what);
  // Storing the script found lets later calls of Resolve pass the instance test directly, without
  // searching the node.
  target = binding.script;
  if (!Node().GetComponent<UiRect>())
    check.Fail("", "a UiButton needs a UiRect on its node, its hit area");
}

// Resolves again instead of keeping the result from load, since the target, the argument or the
// operation text may have changed since then.
void UiButton::Run() {
  Binding binding;
  std::string field, what;
  if (!Resolve(binding, field, what)) {
    Log::Error("UiButton on \"" + Node().Name() + "\": " + field + ": " + what);
    return;
  }
  binding.operation->call(binding.cls->self(binding.script), binding.argument);
}

void UiButton::DescribeFields(FieldTableBuilder<UiButton>& b) {
  b.Field("target", &UiButton::target)
      .Field("operation", &UiButton::operation)
      .Field("argument", &UiButton::argument);
}
