#pragma once
// Scene files (with the templates they name) that no load may build, each with a fragment of the
// reason the load must give. Shared by the tests of the reader, of the engine's scene load and of
// the game's command, so that each layer refuses the same files the same way.

#include <ostream>
#include <string>
#include <vector>

namespace HostileSceneFiles {

// A further asset file of a case: its asset path ("Prefabs/Loop") and its text.
struct File {
  std::string asset;
  std::string text;
};

struct Case {
  const char* name;
  std::string scene;
  std::vector<File> templates;
  const char* reason;
};

// Test parameters print as their name.
inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// `text` repeated `count` times, `separator` in between.
inline std::string Repeat(const std::string& text, int count, const std::string& separator = "") {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? separator : "") + text;
  return out;
}

// A scene whose first node has children nested `depth` levels below it.
inline std::string NestedChildren(int depth) {
  return "{\"nodes\": [" + Repeat("{\"children\": [", depth) + "{}" + Repeat("]}", depth) + "]}";
}

// Templates T1..Tn: each root holds `fanOut` instances of the next, the last one is empty.
inline std::vector<File> TemplateChain(int count, int fanOut) {
  std::vector<File> files;
  for (int k = 1; k <= count; ++k) {
    const std::string next = "{\"template\": \"Prefabs/T" + std::to_string(k + 1) + "\"}";
    files.push_back(
        {"Prefabs/T" + std::to_string(k),
         "{\"root\": {\"children\": [" + (k < count ? Repeat(next, fanOut, ",") : "") + "]}}"});
  }
  return files;
}

inline std::vector<Case> All() {
  const std::string usesT1 = R"({"nodes": [{"template": "Prefabs/T1"}]})";
  return {
      {"NumberBeyondDouble",
       R"({"nodes": [{"position": [1e400, 0, 0]}]})",
       {},
       "/: a number is beyond the range of a double"},
      // The parser meets the number first: its range error, not the syntax error, is what it
      // raises.
      {"NumberBeyondDoubleBeforeASyntaxError",
       R"({"nodes": [{"position": [-1e400, 0, 0]}, {)",
       {},
       "/: a number is beyond the range of a double"},
      {"NumberBeyondDoubleInATemplate",
       R"({"nodes": [{"template": "Prefabs/Huge"}]})",
       {{"Prefabs/Huge", R"({"root": {"scale": [1, 1, 1e999]}})"}},
       "/nodes/0/template: template \"Prefabs/Huge\": "},
      {"NumberBeyondFloat",
       R"({"nodes": [{"position": [0, 1e39, 0]}]})",
       {},
       "/nodes/0/position: expected [x, y, z]"},
      {"ChildrenNestedFiftyThousandDeep",
       NestedChildren(50'000),
       {},
       "/: arrays and objects nest deeper than 600 levels"},
      {"ArraysNestedFiftyThousandDeep",
       "{\"nodes\": [" + Repeat("[", 50'000) + Repeat("]", 50'000) + "]}",
       {},
       "/: arrays and objects nest deeper than 600 levels"},
      {"ChildrenOneLevelPastTheLimit",
       NestedChildren(256),
       {},
       "/children/0: nodes nest deeper than 256 levels"},
      {"OneNodePastTheBudget",
       "{\"nodes\": [" + Repeat("{}", 100'001, ",") + "]}",
       {},
       "/nodes/100000: the load builds more than 100000 nodes"},
      // Six small files that would make a million nodes.
      {"TemplatesThatMultiply", usesT1, TemplateChain(6, 10),
       "the load builds more than 100000 nodes"},
      {"TemplatesNestedPastTheLimit", usesT1, TemplateChain(120, 1), "nest deeper than 256 levels"},
      {"TemplateThatContainsItselfTenTimes",
       R"({"nodes": [{"template": "Prefabs/Loop"}]})",
       {{"Prefabs/Loop", "{\"root\": {\"children\": [" +
                             Repeat(R"({"template": "Prefabs/Loop"})", 10, ",") + "]}}"}},
       "/nodes/0/template: template \"Prefabs/Loop\": /root/children/0/template: template "
       "\"Prefabs/Loop\": the template contains itself"},
      // Asset paths that would name a file outside the assets folder.
      {"TemplatePathWithANulToDevZero",
       R"({"nodes": [{"template": "/dev/zero\u0000"}]})",
       {},
       R"(/nodes/0/template: asset path "/dev/zero\u0000" refused: it is absolute)"},
      {"TemplatePathClimbingOut",
       R"({"nodes": [{"template": "../../../../../../etc/passwd"}]})",
       {},
       R"(/nodes/0/template: asset path "../../../../../../etc/passwd" refused: a ".." segment)"},
      // Cut at the NUL, the path would name the file of the template T1, which is there.
      {"TemplatePathWithANulInside", R"({"nodes": [{"template": "Prefabs/T1.json\u0000"}]})",
       TemplateChain(1, 0),
       R"(/nodes/0/template: asset path "Prefabs/T1.json\u0000" refused: "\u0000" at byte 16)"},
      {"TemplatePathWithBackslashes",
       R"({"nodes": [{"template": "Prefabs\\..\\..\\etc"}]})",
       {},
       R"(/nodes/0/template: asset path "Prefabs\\..\\..\\etc" refused: "\\" at byte 8)"},
      {"TemplatePathInATemplate",
       R"({"nodes": [{"template": "Prefabs/Outer"}]})",
       {{"Prefabs/Outer", R"({"root": {"children": [{"template": "/etc/passwd"}]}})"}},
       R"(/nodes/0/template: template "Prefabs/Outer": /root/children/0/template: )"
       R"(asset path "/etc/passwd" refused: it is absolute)"},
  };
}

}  // namespace HostileSceneFiles
