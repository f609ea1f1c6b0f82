#pragma once
// A button of the UI. A press on it (the pointer goes down on it and comes up on it) calls an
// operation of a script, bound in the scene:
//
//   { "class": "UiButton", "fields": { "target": "managers",
//       "operation": "UIManager.BuyPortalIronOre", "argument": "portalIron" } }
//
// `operation` names a bindable operation (operation_table.h) as "<class>.<operation>", with
// the class named as scene files name classes. `target` names the node whose script of that
// class is called (a scene reference: the id of the node). `argument` names the node given to
// an operation that takes one; for an operation that takes none it is left out (or null).
// A scene or template load checks the binding and fails, naming the file and the field, for an
// unknown class or operation, a target node without a script of that class, a missing or a
// surplus argument, and for a button whose node has no UiRect.
//
// The button's hit area is its node's UiRect (ui_layout.h). See ui_input.h for which presses
// reach which button. The bound operation runs at the start point before the per-frame hooks of
// the frame whose input holds the release (Engine::QueueUiAction), if the button is still
// active and enabled then.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/field_table.h"
#include "platform/scene/load_check.h"
#include "platform/scene/operation_table.h"

class Script;

class UiButton final : public Component {
 public:
  Ref<Script> target;       // the script whose operation a press calls
  std::string operation;    // "<class>.<operation>"
  Ref<SceneNode> argument;  // the node an operation with an argument receives

  // What a press does: queues the bound operation as a UI action.
  void Press();

  // What the binding names right now: the operation, its class, the script and the argument.
  struct Binding {
    const ClassInfo* cls = nullptr;
    const OperationInfo* operation = nullptr;
    Script* script = nullptr;
    SceneNode* argument = nullptr;
  };
  // Resolves the binding. The target may name any script of the node that carries the script of
  // the operation's class; that one is the script called. False when the binding names nothing
  // sound: `field` is the field at fault and `what` says why.
  bool Resolve(Binding& out, std::string& field, std::string& what) const;

  // The load check: the binding resolves (the target then names the called script itself) and
  // the node has a UiRect.
  void CheckLoadedFields(LoadCheck& check);

  static void DescribeFields(FieldTableBuilder<UiButton>& b);

 private:
  // Calls the bound operation now; a binding that no longer resolves (its script or argument
  // is gone) writes one error and calls nothing.
  void Run();
};
