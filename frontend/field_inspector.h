#pragma once
// Dear ImGui widgets that show and edit a node and its components live, through each class's
// field table (the same table that loads scenes): booleans, numbers, texts, vectors, colours,
// rotations (as Euler angles), enumerations by name, lists and records; references and assets
// read only. Called inside an ImGui window.

#include "platform/scene/field_table.h"

class SceneNode;
class Component;

// Widgets for every field of `table` on `object` (an object of the table's class, or a record).
// True when a value was changed.
bool InspectFields(const FieldTable& table, void* object);
// A component's enabled flag and fields under its class's name.
bool InspectComponent(Component& component);
// A node's name, tag, active flag, local pose and components.
void InspectNode(SceneNode& node);
