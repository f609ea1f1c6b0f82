/*
 * Writes scene and template files into a temporary assets folder, loads them, and compares the
 * resulting nodes, fields and references, or the error text, with what is expected. The SceneFiles
 * fixture registers the script classes and points the engine at the folder; a scene test then
 * writes its files, sets a build list, calls LoadScene and reads LastLoadError. Parameterized
 * suites built on the fixture run the same steps over tables of broken scenes, hostile scenes,
 * template chains and special files. Failed loads are also checked for what they leave behind: the
 * scene that was there before must stay. Other tests load right up to the node and depth limits
 * and just past the size limit.
 */
#include "platform/scene/scene_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/scene/asset_file.h"
#include "platform/scene/layers.h"
#include "platform/scene/load_check.h"
#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "tests/platform/core/special_files.h"
#include "tests/platform/scene/hostile_scene_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace {

// The gap between 0 and 3 matters: the number 1 lies within the range but is not declared, and a
// file that uses it must be refused.
enum class Mood { Calm = 0, Angry = 3 };
// The pointer is never read. Its type alone selects this overload, and the static table keeps the
// returned reference valid.
const EnumNames& EnumNamesOf(Mood*) {
  static const EnumNames names{{{"Calm", 0}, {"Angry", 3}}};
  return names;
}

// A plain struct rather than a component. Its own DescribeFields lets it serve as the element type
// of a list field such as Walker::path.
struct Waypoint {
  Vec3 at;
  float wait = 0;
  static void DescribeFields(FieldTableBuilder<Waypoint>& b) {
    b.Field("at", &Waypoint::at).Field("wait", &Waypoint::wait);
  }
};

// Only target is required. A scene that uses a Walker to show some other error must therefore
// still set target, or the load would stop on the empty reference instead.
struct Walker : Script {
  float speed = 1;
  int lives = 3;
  Mood mood = Mood::Calm;
  Ref<SceneNode> target;
  Ref<Walker> buddy;
  TemplateRef spawn;
  std::vector<Waypoint> path;
  static void DescribeFields(FieldTableBuilder<Walker>& b) {
    b.Field("speed", &Walker::speed)
        .Field("lives", &Walker::lives)
        .Field("mood", &Walker::mood)
        .Field("target", &Walker::target, kRequired)
        .Field("buddy", &Walker::buddy)
        .Field("spawn", &Walker::spawn)
        .Field("path", &Walker::path);
  }
};

// A script with a check of its loaded fields: at least two posts, and a next fence with no
// fewer posts than this one.
struct Fence : Script {
  // The default is the smallest count the check accepts, so a fence whose file leaves posts out
  // passes that part.
  int posts = 2;
  Ref<Fence> next;
  static void DescribeFields(FieldTableBuilder<Fence>& b) {
    b.Field("posts", &Fence::posts).Field("next", &Fence::next);
  }
  void CheckLoadedFields(LoadCheck& check) const {
    if (posts < 2) check.Fail("posts", "a fence needs at least 2 posts");
    const Fence* following = next.Get();
    // The last fence of a row has no next one and skips this comparison. Equal counts pass: after
    // a fence of 3 posts, one of 3 or 5 is accepted and one of 2 is refused.
    if (following && following->posts < posts)
      check.Fail("next", "the next fence has " + std::to_string(following->posts) + " posts");
  }
};

// A required template, and a check of the fields as a whole: no more spawns than the limit.
struct Spawner : Script {
  TemplateRef spawn;
  int count = 0;
  int limit = 0;
  static void DescribeFields(FieldTableBuilder<Spawner>& b) {
    b.Field("spawn", &Spawner::spawn, kRequired)
        .Field("count", &Spawner::count)
        .Field("limit", &Spawner::limit);
  }
  void CheckLoadedFields(LoadCheck& check) const {
    // Reaching the limit is allowed: count 2 with limit 2 loads, count 3 with limit 2 is refused.
    // The defaults of 0 and 0 pass as well.
    if (count > limit)
      check.Fail("count",
                 "count " + std::to_string(count) + " exceeds the limit " + std::to_string(limit));
  }
};

class SceneFiles : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so within one process the same classes are
  // registered repeatedly.
  SceneFiles() : world(Settings()) {
    ClassRegistry::Register<Walker>();
    ClassRegistry::Register<Fence>();
    ClassRegistry::Register<Spawner>();
  }
  EngineSettings Settings() {
    EngineSettings s;
    s.assetsDir = dir.Path();
    return s;
  }
  // The file of a scene or template asset path.
  std::filesystem::path File(const std::string& asset) const {
    // Asset paths carry no extension: "Scenes/Test" becomes Scenes/Test.json in the temporary
    // folder. Expected messages are built with this function too, so they match the full path that
    // the engine reports.
    return dir.Path() / (asset + ".json");
  }
  void Write(const std::string& asset, const std::string& text) {
    // An output stream does not create folders, and a failed open would pass unnoticed here. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // a load starts.
    std::filesystem::create_directories(File(asset).parent_path());
    std::ofstream(File(asset)) << text;
  }
  // Must be declared before world: world is initialized from Settings(), which reads the folder's
  // path. In reverse order, world is also destroyed before the folder object.
  ScopedTempDir dir{"bricklands-assets-"};
  TestWorld world;
};

// References point both ways through the file: goal is declared before its user, w2 after it and
// as a child of the node that names it. The two path entries give their vector once as an array
// and once as an object, and both forms must load.
constexpr const char* kGoodScene = R"({"nodes": [
  {"id": "goal", "name": "Goal", "tag": "Finish", "position": [1, 2, 3]},
  {"id": "w", "name": "Walker", "rotation": [0, 90, 0], "layer": "Ground",
   "components": [{"class": "Walker", "fields": {
     "speed": 2.5, "lives": -7, "mood": "Angry", "target": "goal", "buddy": "w2", "spawn": "Prefabs/Coin",
     "path": [{"at": [1, 0, 0], "wait": 0.5}, {"at": {"x": 2, "y": 0, "z": 0}}]}}],
   "children": [{"id": "w2", "name": "Buddy", "active": false,
                 "components": [{"class": "Walker", "fields": {"target": "goal"}}]}]}
]})";

// The Walker targets the template's own root. That satisfies the required field and lets a test
// see whether each clone refers to itself.
constexpr const char* kCoin = R"({"root": {"id": "coin", "name": "Coin",
  "components": [{"class": "Walker", "fields": {"target": "coin", "speed": 4}}],
  "children": [{"id": "shine", "name": "Shine"}]}})";

TEST_F(SceneFiles, LoadsNodesComponentsAndReferences) {
  Write("Scenes/Test", kGoodScene);
  Write("Prefabs/Coin", kCoin);
  // LoadScene takes the name from the build list, and the entry leads from that name to the asset
  // path of the file.
  world.engine().SetBuildList({{.name = "Test", .file = "Scenes/Test", .build = {}}});
  ASSERT_TRUE(world.engine().LoadScene("Test"));
  ASSERT_EQ(world.engine().LastLoadError(), "");
  SceneNode* walkerNode = world.engine().FindNode("Walker");
  ASSERT_NE(walkerNode, nullptr);
  auto* w = walkerNode->GetComponent<Walker>();
  ASSERT_NE(w, nullptr);
  // Exact comparison works because 2.5 has an exact binary form, as do 0.5 and 4 further down.
  EXPECT_EQ(w->speed, 2.5f);
  EXPECT_EQ(w->lives, -7);
  EXPECT_EQ(w->mood, Mood::Angry);
  EXPECT_EQ(w->target.Get(), world.engine().FindNode("Goal"));
  // The file gives only the node id "w2". As the field is a Ref<Walker>, it resolves to the Walker
  // component on that node.
  EXPECT_EQ(w->buddy.Get(), walkerNode->FindChild("Buddy")->GetComponent<Walker>());
  ASSERT_EQ(w->path.size(), 2u);
  EXPECT_EQ(w->path[0].wait, 0.5f);
  EXPECT_EQ(w->path[1].at, Vec3(2, 0, 0));
  EXPECT_EQ(walkerNode->Layer(), Layers::NameToLayer("Ground"));
  EXPECT_FALSE(walkerNode->FindChild("Buddy")->ActiveSelf());
  EXPECT_TRUE(world.engine().FindNode("Goal")->CompareTag("Finish"));

  // Instantiation remaps references inside the template to the clone.
  ASSERT_TRUE(w->spawn);
  SceneNode* a = w->spawn->Instantiate(Vec3{5, 0, 0});
  SceneNode* b = w->spawn->Instantiate(Vec3{6, 0, 0});
  ASSERT_TRUE(a && b);
  // With two clones alive, each must target its own root. A reference left on the template, or
  // shared between the clones, would fail one of these lines.
  EXPECT_EQ(a->GetComponent<Walker>()->target.Get(), a);
  EXPECT_EQ(b->GetComponent<Walker>()->target.Get(), b);
  EXPECT_EQ(a->Position(), Vec3(5, 0, 0));
  EXPECT_EQ(a->GetComponent<Walker>()->speed, 4.0f);
}

TEST_F(SceneFiles, ARequiredAssetThatIsSetAndFieldsThatPassTheirCheckLoad) {
  Write("Prefabs/Coin", kCoin);
  Write(
      "Scenes/Spawn",
      R"({"nodes": [{"name": "S", "components": [{"class": "Spawner", "fields": {"spawn": "Prefabs/Coin", "count": 2, "limit": 2}}]}]})");
  world.engine().SetBuildList({{.name = "Spawn", .file = "Scenes/Spawn", .build = {}}});
  ASSERT_TRUE(world.engine().LoadScene("Spawn"));
  ASSERT_EQ(world.engine().LastLoadError(), "");
  const auto* s = world.engine().FindNode("S")->GetComponent<Spawner>();
  EXPECT_EQ(s->spawn.Path(), "Prefabs/Coin");
  EXPECT_EQ(s->count, 2);
}

struct BadCase {
  const char* name;
  std::string scene;
  const char* error;  // expected end of the message after the file name
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

// A scene of one node "a" whose Walker targets it and holds `fields` besides.
std::string WalkerScene(const std::string& fields) {
  // The text in fields follows a comma, so it must hold at least one key. For example, "lives":
  // 1.5 gives {"target": "a", "lives": 1.5}.
  return R"({"nodes": [{"id": "a", "components": [{"class": "Walker", "fields": {"target": "a", )" +
         fields + "}}]}]}";
}

class BrokenScenes : public SceneFiles, public testing::WithParamInterface<BadCase> {};

TEST_P(BrokenScenes, FailWithFileAndPathAndKeepTheCurrentScene) {
  // Written for every case because one row spawns this template with a count above the limit. The
  // asset has to load there, so that the count is what gets refused.
  Write("Prefabs/Coin", kCoin);
  Write("Scenes/Bad", GetParam().scene);
  // Stands for the current scene. If a failed load cleared the engine first, the lookup below
  // would find nothing.
  world.engine().CreateNode("survivor-of-failed-load");
  world.engine().SetBuildList({{.name = "Bad", .file = "Scenes/Bad", .build = {}}});
  world.engine().LoadScene("Bad");
  const std::string& error = world.engine().LastLoadError();
  EXPECT_NE(error.find("Bad.json: "), std::string::npos) << error;
  // The expected text may match anywhere in the message. Rows can thus give only its tail, such as
  // "fields/mood: integer out of range", or stop before details like the byte position of
  // malformed JSON.
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_NE(world.engine().FindNode("survivor-of-failed-load"), nullptr);
  // A failed load is logged once, however many levels the error passes through on its way up.
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
}

// Indices in the paths count from 0, so the empty first node in load_check_of_a_second_component
// moves the fence to /nodes/1/components/1. The numeric rows lie just outside their types:
// 99999999999 does not fit in 32 bits, 18446744073709551615 is the largest unsigned 64-bit value,
// and -1e39 is beyond the float range of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScenes,
    testing::Values(
        BadCase{"malformed", R"({"nodes": [)", "/: malformed JSON at byte"},
        BadCase{"no_nodes", R"({"things": []})", "/things: unknown key"},
        BadCase{"unknown_class", R"({"nodes": [{"components": [{"class": "Nope"}]}]})",
                "/nodes/0/components/0/class: unknown class \"Nope\""},
        BadCase{"unknown_field", WalkerScene(R"("sped": 1)"),
                "/nodes/0/components/0/fields/sped: unknown field"},
        BadCase{"wrong_type", WalkerScene(R"("speed": "fast")"),
                "/nodes/0/components/0/fields/speed: expected float"},
        BadCase{
            "dangling_id",
            R"({"nodes": [{"components": [{"class": "Walker", "fields": {"target": "ghost"}}]}]})",
            "/nodes/0/components/0/fields/target: no node with id \"ghost\""},
        BadCase{"required_empty", R"({"nodes": [{"components": [{"class": "Walker"}]}]})",
                "/nodes/0/components/0/fields/target: required reference Walker.target is empty"},
        BadCase{
            "required_asset_empty",
            R"({"nodes": [{"components": [{"class": "Spawner", "fields": {"count": 1, "limit": 1}}]}]})",
            "/nodes/0/components/0/fields/spawn: required asset Spawner.spawn is empty"},
        BadCase{
            "fields_refused_as_a_whole",
            R"({"nodes": [{"components": [{"class": "Spawner", "fields": {"spawn": "Prefabs/Coin", "count": 3, "limit": 2}}]}]})",
            "/nodes/0/components/0/fields/count: count 3 exceeds the limit 2"},
        BadCase{
            "wrong_kind_of_node",
            R"({"nodes": [{"id": "a"}, {"id": "b", "components": [{"class": "Walker", "fields": {"target": "a", "buddy": "a"}}]}]})",
            "/nodes/1/components/0/fields/buddy: node \"a\" has no Walker"},
        BadCase{"missing_asset", WalkerScene(R"("spawn": "Prefabs/None")"),
                "/nodes/0/components/0/fields/spawn: template \"Prefabs/None\": "},
        BadCase{"asset_path_climbing_out", WalkerScene(R"("spawn": "../Prefabs/Coin")"),
                "/nodes/0/components/0/fields/spawn: asset path \"../Prefabs/Coin\" refused: a "
                "\"..\" segment at byte 1"},
        BadCase{"bad_vector", R"({"nodes": [{"position": [1, 2]}]})",
                "/nodes/0/position: expected [x, y, z]"},
        BadCase{"duplicate_id", R"({"nodes": [{"id": "a"}, {"id": "a"}]})",
                "/nodes/1/id: duplicate id"},
        BadCase{"int_overflow", WalkerScene(R"("mood": 99999999999)"),
                "fields/mood: integer out of range"},
        BadCase{"enum_number_not_declared", WalkerScene(R"("mood": 1)"),
                "/nodes/0/components/0/fields/mood: 1 is not a value of Mood"},
        BadCase{"enum_negative_number", WalkerScene(R"("mood": -1)"),
                "fields/mood: -1 is not a value of Mood"},
        BadCase{"enum_name_not_declared", WalkerScene(R"("mood": "Sad")"),
                "fields/mood: unknown Mood value \"Sad\""},
        BadCase{"load_check_of_a_class",
                R"({"nodes": [{"components": [{"class": "Fence", "fields": {"posts": 1}}]}]})",
                "/nodes/0/components/0/fields/posts: a fence needs at least 2 posts"},
        BadCase{"load_check_of_a_second_component",
                R"({"nodes": [{}, {"id": "a", "components": [
                  {"class": "Walker", "fields": {"target": "a"}},
                  {"class": "Fence", "fields": {"posts": 1}}]}]})",
                "/nodes/1/components/1/fields/posts: a fence needs at least 2 posts"},
        // Above the signed 64-bit range the parser keeps the integer unsigned.
        BadCase{"int_beyond_signed_64_bits", WalkerScene(R"("lives": 18446744073709551615)"),
                "fields/lives: integer out of range"},
        BadCase{"enum_beyond_signed_64_bits", WalkerScene(R"("mood": 18446744073709551615)"),
                "fields/mood: integer out of range"},
        BadCase{"int_with_a_fraction", WalkerScene(R"("lives": 1.5)"),
                "fields/lives: expected int"},
        BadCase{"float_beyond_float", WalkerScene(R"("speed": -1e39)"),
                "fields/speed: expected float"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs every hostile case twice: once through the reader alone with a bare builder, and once
// through a full engine load from disk.
class HostileScenes : public SceneFiles,
                      public testing::WithParamInterface<HostileSceneFiles::Case> {
 protected:
  void WriteTemplates() {
    // The templates must be on disk before the scene is read, since its text can refer to them by
    // asset path.
    for (const auto& f : GetParam().templates) Write(f.asset, f.text);
  }
};

TEST_P(HostileScenes, TheReaderRefusesTheTextAndKeepsNothing) {
  WriteTemplates();
  SceneBuilder builder(world.engine());
  std::string error;
  // The text is passed in directly, so "Hostile.json" is only the label that the message starts
  // with; no such file is written.
  EXPECT_FALSE(ReadSceneText(builder, GetParam().scene, "Hostile.json", error));
  // rfind with position 0 can match only at the very start, which makes this a test for the
  // prefix.
  EXPECT_EQ(error.rfind("Hostile.json: ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_TRUE(builder.Roots().empty());
}

TEST_P(HostileScenes, TheLoadFailsNamingTheFileAndTheEngineRunsOnWithItsScene) {
  WriteTemplates();
  Write("Scenes/Hostile", GetParam().scene);
  world.engine().CreateNode("survivor-of-failed-load");
  world.engine().SetBuildList({{.name = "Hostile", .file = "Scenes/Hostile", .build = {}}});
  world.engine().LoadScene("Hostile");
  const std::string error = world.engine().LastLoadError();
  EXPECT_EQ(error.rfind(File("Scenes/Hostile").string() + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
  // One frame after the failure shows that the engine still runs. Afterwards the node made before
  // the load must be the only root.
  world.Step();
  ASSERT_EQ(world.engine().Roots().size(), 1u);
  EXPECT_EQ(world.engine().Roots()[0]->Name(), "survivor-of-failed-load");
  // The hostile scene has index 0 in the build list. The value -1 shows that the failed load did
  // not make it the current scene.
  EXPECT_EQ(world.engine().SceneIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileScenes, testing::ValuesIn(HostileSceneFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFiles, LoadsUpToTheNodeBudgetAndTheDepthLimit) {
  using HostileSceneFiles::Repeat;
  // "{}" is a complete node without any keys, so this scene holds exactly as many nodes as one
  // load may build.
  Write("Scenes/Wide", "{\"nodes\": [" + Repeat("{}", static_cast<int>(kMaxLoadNodes), ",") + "]}");
  // The outermost node is a level of its own, hence one less here. The walk below counts the full
  // kMaxNodeDepth levels.
  Write("Scenes/Deep", HostileSceneFiles::NestedChildren(kMaxNodeDepth - 1));
  world.engine().SetBuildList({{.name = "Wide", .file = "Scenes/Wide", .build = {}},
                               {.name = "Deep", .file = "Scenes/Deep", .build = {}}});
  world.engine().LoadScene("Wide");
  EXPECT_EQ(world.engine().LastLoadError(), "");
  EXPECT_EQ(world.engine().Roots().size(), kMaxLoadNodes);
  world.engine().LoadScene("Deep");
  EXPECT_EQ(world.engine().LastLoadError(), "");
  int depth = 0;
  // Follows the first child downwards and ends when Child(0) gives null at the deepest node.
  for (const SceneNode* n = world.engine().Roots().at(0).get(); n; n = n->Child(0)) ++depth;
  EXPECT_EQ(depth, kMaxNodeDepth);
}

// The budget covers one load with the templates it builds: a scene with two instances of a
// template of 60,000 nodes fails, while each instantiation at run time is a load of its own.
TEST_F(SceneFiles, EachLoadAndEachInstantiationHasItsOwnNodeBudget) {
  using HostileSceneFiles::Repeat;
  // The root and its 59,999 children make 60,000 nodes.
  Write("Prefabs/Big", "{\"root\": {\"children\": [" + Repeat("{}", 59'999, ",") + "]}}");
  Write("Scenes/Two", R"({"nodes": [{"template": "Prefabs/Big"}, {"template": "Prefabs/Big"}]})");
  world.engine().SetBuildList({{.name = "Two", .file = "Scenes/Two", .build = {}}});
  world.engine().LoadScene("Two");
  // The first instance uses 60,000 of the 100,000 nodes. The second adds its root and children 0
  // to 39998, which makes exactly 100,000, so child 39999 is the first one too many.
  EXPECT_EQ(world.engine().LastLoadError(),
            File("Scenes/Two").string() +
                ": /nodes/1/template: template \"Prefabs/Big\": /root/children/39999: the load "
                "builds more than 100000 nodes");
  // The first instance was within the budget, but the scene is refused as a whole and leaves no
  // root behind.
  EXPECT_TRUE(world.engine().Roots().empty());

  std::string error;
  auto big = NodeTemplate::LoadAsset("Prefabs/Big", error);
  ASSERT_NE(big, nullptr) << error;
  // Two instances come to 120,000 nodes in the engine, more than a single load may build. Both
  // succeed because each one starts its own count.
  ASSERT_NE(big->Instantiate(Vec3{}), nullptr);
  ASSERT_NE(big->Instantiate(Vec3{}), nullptr);
  EXPECT_EQ(world.engine().Roots().size(), 2u);
}

// Templates that name the next one through a field, each read (and checked) while the one before
// it is read: the chain counts against the depth limit instead of the stack. The error names the
// first template's file and where it names the second, then the chain by its ends.
TEST_F(SceneFiles, TemplatesChainedThroughFieldsStopAtTheDepthLimit) {
  // Each file is valid by itself and names the next, and the chain ends properly at C1001. Only
  // its length can make the load fail.
  for (int k = 1; k <= 1000; ++k)
    Write(
        "Prefabs/C" + std::to_string(k),
        R"({"root": {"id": "r", "components": [{"class": "Walker", "fields": {"target": "r", "spawn": "Prefabs/C)" +
            std::to_string(k + 1) + R"("}}]}})");
  Write("Prefabs/C1001", R"({"root": {}})");
  std::string error;
  EXPECT_EQ(NodeTemplate::LoadAsset("Prefabs/C1", error), nullptr);
  // C1 appears as the file, so the chain starts at C2. C2 to C256 are 255 names; with three shown
  // at each end, 249 are left out.
  EXPECT_EQ(error,
            File("Prefabs/C1").string() +
                ": /root/components/0/fields/spawn: template \"Prefabs/C2\" > "
                "\"Prefabs/C3\" > \"Prefabs/C4\" > (249 more) > \"Prefabs/C254\" > "
                "\"Prefabs/C255\" > \"Prefabs/C256\": /root: nodes nest deeper than 256 levels");
}

// The test compares the error as a whole rather than searching for a part, so a row has to give
// the complete message.
struct ChainCase {
  const char* name;
  std::string scene;
  std::vector<HostileSceneFiles::File> templates;
  std::string error;  // after "<scene file>: "; {dir} stands for the assets folder
};

void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

// Templates Prefabs/T1..Tn, each holding the next, the last one `last`.
std::vector<HostileSceneFiles::File> Chain(int n, const std::string& last) {
  // Only the last file gets the new text, and the ones before it keep their links. n must be at
  // least 1, because back() on an empty vector is undefined.
  auto files = HostileSceneFiles::TemplateChain(n, 1);
  files.back().text = last;
  return files;
}

// The text "T1" > "T2" > ... > "Tn" of templates first..last.
std::string Names(int first, int last) {
  std::string out;
  // The separator goes before each name but the first, so a single template gives just its quoted
  // name.
  for (int k = first; k <= last; ++k)
    out += (k > first ? " > " : "") + std::string("\"Prefabs/T") + std::to_string(k) + "\"";
  return out;
}

constexpr const char* kUsesT1 = R"({"nodes": [{"template": "Prefabs/T1"}]})";
// The unknown key puts the error in the root of the last template, so the message has to lead
// through the whole chain to reach it.
constexpr const char* kBadRoot = R"({"root": {"bad": 1}})";

class TemplateChainErrors : public SceneFiles, public testing::WithParamInterface<ChainCase> {};

TEST_P(TemplateChainErrors, NameTheSceneFileAndPathOnceAndTheChainOfTemplates) {
  for (const auto& f : GetParam().templates) Write(f.asset, f.text);
  Write("Scenes/Chain", GetParam().scene);
  world.engine().SetBuildList({{.name = "Chain", .file = "Scenes/Chain", .build = {}}});
  world.engine().LoadScene("Chain");
  std::string expected = GetParam().error;
  // The temporary folder is not known when the table is built, so its path is filled in here. The
  // 5 is the length of "{dir}". Only the first occurrence is replaced, and rows without one stay
  // as they are.
  if (auto at = expected.find("{dir}"); at != std::string::npos)
    expected.replace(at, 5, dir.Path().string());
  EXPECT_EQ(world.engine().LastLoadError(), File("Scenes/Chain").string() + ": " + expected);
}

// Up to seven names are shown whole. From eight on only three at each end remain: T1 to T8 leave
// out 2, and T1 to T85 leave out 79. The template that could not be entered is not part of this
// list; it follows after the path that names it, as with T3 when its file does not exist and T1
// when T2 leads back to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateChainErrors,
    testing::Values(
        ChainCase{"OneTemplate", kUsesT1, Chain(1, kBadRoot),
                  "/nodes/0/template: template \"Prefabs/T1\": /root/bad: unknown key \"bad\""},
        ChainCase{
            "SevenTemplatesShownWhole", kUsesT1, Chain(7, kBadRoot),
            "/nodes/0/template: template " + Names(1, 7) + ": /root/bad: unknown key \"bad\""},
        ChainCase{"EightTemplatesShownByTheirEnds", kUsesT1, Chain(8, kBadRoot),
                  "/nodes/0/template: template " + Names(1, 3) + " > (2 more) > " + Names(6, 8) +
                      ": /root/bad: unknown key \"bad\""},
        ChainCase{"MissingTemplateAtTheEnd", kUsesT1,
                  Chain(2, R"({"root": {"children": [{"template": "Prefabs/T3"}]}})"),
                  "/nodes/0/template: template " + Names(1, 2) +
                      ": /root/children/0/template: template \"Prefabs/T3\": "
                      "{dir}/Prefabs/T3.json: cannot open: No such file or directory"},
        ChainCase{"TwoTemplatesHoldingEachOther", kUsesT1,
                  Chain(2, R"({"root": {"children": [{"template": "Prefabs/T1"}]}})"),
                  "/nodes/0/template: template " + Names(1, 2) +
                      ": /root/children/0/template: template \"Prefabs/T1\": the template "
                      "contains itself"},
        ChainCase{"ThroughAField", WalkerScene(R"("spawn": "Prefabs/T1")"), Chain(2, kBadRoot),
                  "/nodes/0/components/0/fields/spawn: template " + Names(1, 2) +
                      ": /root/bad: unknown key \"bad\""},
        ChainCase{"PastTheDepthLimit", kUsesT1, HostileSceneFiles::TemplateChain(120, 1),
                  "/nodes/0/template: template " + Names(1, 3) + " > (79 more) > " + Names(83, 85) +
                      ": /root/children/0/template: template \"Prefabs/T86\": templates nest "
                      "deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts the same special file in the place of a scene and of a template, as both must be refused
// with the same reason.
class SpecialSceneFiles : public SceneFiles,
                          public testing::WithParamInterface<SpecialFiles::Case> {};

TEST_P(SpecialSceneFiles, AreRefusedAsScenesAndAsTemplates) {
  SpecialFiles::Make(GetParam(), File("Scenes/Special"));
  SpecialFiles::Make(GetParam(), File("Prefabs/Special"));
  // This scene is an ordinary file, so its failure can come only from the template it names.
  Write("Scenes/UsesSpecial", R"({"nodes": [{"template": "Prefabs/Special"}]})");
  world.engine().SetBuildList({{.name = "Special", .file = "Scenes/Special", .build = {}},
                               {.name = "UsesSpecial", .file = "Scenes/UsesSpecial", .build = {}}});
  world.engine().LoadScene("Special");
  EXPECT_EQ(world.engine().LastLoadError(),
            File("Scenes/Special").string() + ": " + GetParam().reason);
  world.engine().LoadScene("UsesSpecial");
  // The message gives the path inside the scene first and then the template's own file, so that
  // both ends of the reference can be found.
  EXPECT_NE(world.engine().LastLoadError().find(
                "/nodes/0/template: template \"Prefabs/Special\": " +
                File("Prefabs/Special").string() + ": " + GetParam().reason),
            std::string::npos)
      << world.engine().LastLoadError();
  EXPECT_TRUE(world.engine().Roots().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, SpecialSceneFiles, testing::ValuesIn(SpecialFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFiles, AFileOverTheSizeLimitIsRefusedWithItsSizeAndTheLimit) {
  // The JSON text has 13 bytes, which with 8388608 spaces makes 8388621. Spaces after the value
  // are valid JSON, so the size is the only ground for refusing the file.
  Write("Scenes/Big", R"({"nodes": []})" + std::string(kMaxAssetFileBytes, ' '));
  world.engine().SetBuildList({{.name = "Big", .file = "Scenes/Big", .build = {}}});
  world.engine().LoadScene("Big");
  EXPECT_EQ(
      world.engine().LastLoadError(),
      File("Scenes/Big").string() + ": 8388621 bytes, larger than the limit of 8388608 bytes");
}

// The classes' checks run once the whole file is read: a fence sees the posts of a fence that
// the file holds further on.
TEST_F(SceneFiles, LoadChecksSeeTheFieldsOfObjectsFurtherOnInTheFile) {
  // The first fence has 3 posts and names the second, whose count is the argument: 5 is accepted
  // and 2 is refused. The error then lies with the first fence's next field, although the number
  // comes from the second.
  auto fences = [](int second) {
    return R"({"nodes": [{"components": [{"class": "Fence", "fields": {"posts": 3, "next": "b"}}]},
      {"id": "b", "name": "Second", "components": [{"class": "Fence", "fields": {"posts": )" +
           std::to_string(second) + "}}]}]}";
  };
  Write("Scenes/Good", fences(5));
  Write("Scenes/Bad", fences(2));
  world.engine().SetBuildList({{.name = "Good", .file = "Scenes/Good", .build = {}},
                               {.name = "Bad", .file = "Scenes/Bad", .build = {}}});
  world.engine().LoadScene("Good");
  EXPECT_EQ(world.engine().LastLoadError(), "");
  ASSERT_NE(world.engine().FindNode("Second"), nullptr);
  EXPECT_EQ(world.engine().FindNode("Second")->GetComponent<Fence>()->posts, 5);

  world.engine().LoadScene("Bad");
  EXPECT_EQ(world.engine().LastLoadError(),
            File("Scenes/Bad").string() +
                ": /nodes/0/components/0/fields/next: the next fence has 2 posts");
  // The refused load leaves the scene loaded before it as the current one.
  EXPECT_EQ(world.engine().SceneName(), "Good");
}

TEST_F(SceneFiles, ATemplateThatFailsItsLoadCheckIsRefused) {
  Write("Prefabs/Fence",
        R"({"root": {"components": [{"class": "Fence", "fields": {"posts": 0}}]}})");
  std::string error;
  // The check already runs when the template is loaded, so the error appears before anyone asks
  // for an instance.
  EXPECT_EQ(NodeTemplate::LoadAsset("Prefabs/Fence", error), nullptr);
  EXPECT_EQ(error, File("Prefabs/Fence").string() +
                       ": /root/components/0/fields/posts: a fence needs at least 2 posts");
}

TEST_F(SceneFiles, TemplateThatContainsItselfFailsInsteadOfRecursing) {
  Write("Prefabs/Loop", R"({"root": {"children": [{"template": "Prefabs/Loop"}]}})");
  std::string error;
  // The load must return at all: following the reference without noticing the loop would read the
  // same file over and over.
  EXPECT_EQ(NodeTemplate::LoadAsset("Prefabs/Loop", error), nullptr);
  EXPECT_EQ(error, File("Prefabs/Loop").string() +
                       ": /root/children/0/template: template \"Prefabs/Loop\": the template "
                       "contains itself");
}

TEST_F(SceneFiles, CodeTemplatesInstantiateUnderAParent) {
  // The function adds its nodes to the builder it is given and returns the root. No asset file is
  // involved.
  auto tpl = NodeTemplate::FromCode("Piece", [](SceneBuilder& b) -> SceneNode& {
    SceneNode& n = b.AddNode("Piece");
    n.SetLocalPosition({0, 1, 0});
    return n;
  });
  SceneNode& parent = world.engine().CreateNode("parent");
  parent.SetLocalPosition({10, 0, 0});
  // This overload takes a parent instead of a position, and the piece keeps its local offset: (0,
  // 1, 0) under a parent at (10, 0, 0) gives (10, 1, 0).
  SceneNode* piece = tpl->Instantiate(parent);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->Parent(), &parent);
  EXPECT_EQ(piece->Position(), Vec3(10, 1, 0));
  EXPECT_TRUE(piece->ActiveInHierarchy());
}

}  // namespace
