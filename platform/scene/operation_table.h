#pragma once
// Tables of bindable operations: the member functions of a script class that scene content may
// bind to a control (a UI button's press). A class lists them next to its fields:
//
//   static void DescribeFields(FieldTableBuilder<Shop>& b) {
//     b.Field("price", &Shop::price).Operation("Buy", &Shop::Buy).Operation("Open", &Shop::Open);
//   }
//
// An operation takes no argument, or one node (`void Open(SceneNode& door)`).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SceneNode;

enum class OperationArgument : std::uint8_t {
  None,  // void F()
  Node,  // void F(SceneNode&)
};

struct OperationInfo {
  std::string name;
  OperationArgument argument = OperationArgument::None;
  // Calls the operation on `obj` (the object as its own class, as ClassInfo::self gives it);
  // `node` is the argument of an operation that takes one and is never null then.
  std::function<void(void* obj, SceneNode* node)> call;
};

struct OperationTable {
  std::vector<OperationInfo> operations;

  const OperationInfo* Find(std::string_view name) const {
    for (const auto& op : operations)
      if (op.name == name) return &op;
    return nullptr;
  }
  // "A, B, C": the names, in table order, for messages.
  std::string Names() const {
    std::string out;
    for (const auto& op : operations) out += (out.empty() ? "" : ", ") + op.name;
    return out;
  }
};

// How an argument kind reads in messages: "no argument", "a node".
inline const char* ArgumentText(OperationArgument argument) {
  return argument == OperationArgument::Node ? "a node" : "no argument";
}
