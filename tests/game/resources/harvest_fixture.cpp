/*
 * Builds harvest scenes as JSON text and plays them frame by frame. HarvestSceneText puts the
 * nodes made by PileJson, StoneJson and EnnemiJson behind the HUD and the character, and Build
 * loads that text and looks up the character's parts, so it has to run before the character can
 * walk or chop. WalkTo, RunFor and ChopAt all advance through Step, which steps the world and then
 * has Record note loose pieces, hit effects and heavy pulses. Stepping the world directly would
 * leave that frame unrecorded.
 */
#include "tests/game/resources/harvest_fixture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/time.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/services/haptic_feedback.h"
#include "tests/support/scene_text.h"

namespace {

// A solid box piece of `size` at `at` in its parent's space.
std::string Piece(const std::string& name, Vec3 at, float size) {
  return R"({"name": ")" + name + R"(", "position": )" + Json(at) +
         R"(, "components": [{"class": "BoxCollider", "fields": {"size": )" +
         Json({size, size, size}) + "}}]}";
}

// The HUD's count labels Count0 .. Count4 and the UI manager that names them.
const std::string kHud = R"({"name": "HUD", "components": [{"class": "UIManager", "fields": {
  "textRessourcesCount": ["count0", "count1", "count2", "count3", "count4"]}}], "children": [)" +
                         List(5,
                              [](int i) {
                                const std::string n = std::to_string(i);
                                return R"({"id": "count)" + n + R"(", "name": "Count)" + n +
                                       R"(", "components": [{"class": "TextLabel"}]})";
                              }) +
                         "]}";

// The character as the game scene holds it: PlayerData, a solid capsule on a kinematic body,
// child 0 Model, the Bag with its five stacks (20 hidden visuals for broken brick and iron ore)
// and the Sword with its box trigger reaching 1.5 ahead.
std::string CharacterJson(Vec3 at) {
  // Stacks without visuals still get a node with an empty children array, so child t of the Bag is
  // Stack t throughout.
  auto stack = [](int t) {
    const int visuals = t == 0 || t == 3 ? 20 : 0;
    return R"({"name": "Stack)" + std::to_string(t) + R"(", "children": [)" +
           List(visuals,
                [](int) { return std::string(R"({"name": "Visual", "active": false})"); }) +
           "]}";
  };
  // Components refer to one another by id ("player", "model", "bag"), so a renamed id must change
  // in those fields too. The kinematic body keeps gravity and contacts from moving the character
  // between strides. The Sword's box is centred 0.9 ahead and 1.2 deep, so it covers 0.3 to 1.5.
  return R"({"id": "player", "name": "Player", "tag": "Player", "position": )" + Json(at) +
         R"(, "components": [
    {"class": "PlayerData", "fields": {"maxLife": 100, "life": 100}},
    {"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
    {"class": "Rigidbody", "fields": {"isKinematic": true}}],
   "children": [
    {"id": "model", "name": "Model", "components": [{"class": "AnimParams"}]},
    {"id": "bag", "name": "Bag", "components": [
      {"class": "PlayerBag", "enabled": false, "fields": {"playerData": "player"}}],
     "children": [)" +
         List(5, stack) + R"(]},
    {"name": "Sword", "components": [
      {"class": "Sword", "fields": {"animatorPlayer": "model", "playerBag": "bag",
                                    "fxPoof": "Prefabs/FX/Poof"}},
      {"class": "BoxCollider", "fields": {"size": [1.0, 1.4, 1.2], "center": [0, 0.9, 0.9],
                                          "isTrigger": true}}]}]})";
}

}  // namespace

std::string PileJson(const std::string& name, Vec3 at, const PileLayout& layout) {
  // Heights repeat after four layers: k = 0 to 3 lie at 1.6, 1.2, 0.8 and 0.4, and k = 4 is back
  // at 1.6, so tall piles stay inside the trigger.
  auto layer = [&](int k) {
    const std::string layerName = name + ".L" + std::to_string(k);
    return R"({"name": ")" + layerName + R"(", "position": )" +
           Json({0, 1.6f - 0.4f * static_cast<float>(k % 4), 0}) + R"(, "children": [)" +
           List(layout.piecesPerLayer,
                [&](int i) {
                  // Pieces 0 to 3 take the corners (-0.3, -0.3), (0.3, -0.3), (-0.3, 0.3) and
                  // (0.3, 0.3); a fifth would coincide with the first.
                  const float x = (i % 2) ? 0.3f : -0.3f, z = (i / 2 % 2) ? 0.3f : -0.3f;
                  return Piece(layerName + "." + std::to_string(i), {x, 0, z}, 0.35f);
                }) +
           "]}";
  };
  // Base is written last so that child k is layer k; with two layers, child 2 is Base, which holds
  // no pieces. Without layers the comma before it is dropped, or the JSON would be malformed.
  return R"({"name": ")" + name + R"(", "tag": "Ressource", "position": )" + Json(at) +
         R"(, "components": [
    {"class": "RessourceToFarm", "fields": {"ressourceType": ")" +
         layout.type + R"(", "life": )" + std::to_string(layout.life) + R"(, "stepIndex": )" +
         std::to_string(layout.stepIndex) + R"(}},
    {"class": "BoxCollider", "fields": {"size": [2.4, 2, 2.4], "center": [0, 1, 0], "isTrigger": true}}],
   "children": [)" +
         List(layout.layers, layer) + (layout.layers ? "," : "") + R"({"name": ")" + name +
         R"(.Base"}]})";
}

std::string StoneJson(const std::string& name, Vec3 at, int life, int pieces) {
  return R"({"name": ")" + name + R"(", "tag": "Ressource", "position": )" + Json(at) +
         R"(, "components": [
    {"class": "RessourceToFarm", "fields": {"ressourceType": "IRON_ORE", "life": )" +
         std::to_string(life) + R"(}},
    {"class": "BoxCollider", "fields": {"size": [1.6, 1.4, 1.6], "center": [0, 0.7, 0], "isTrigger": true}}],
   "children": [)" +
         List(pieces,
              [&](int i) {
                const float x = -0.5f + 0.5f * static_cast<float>(i % 3);
                // Just two rows: piece 4 sits at x 0, y 0.75, and a piece 6 would coincide with
                // piece 3.
                const float y = i < 3 ? 0.25f : 0.75f;
                return Piece(name + "." + std::to_string(i), {x, y, 0}, 0.4f);
              }) +
         "]}";
}

std::string EnnemiJson(const std::string& name, Vec3 at) {
  // A real enemy that stands still (no chase), with the parts its script requires.
  const std::string id = "e_" + name;
  // The ids of the parts begin with the enemy's own, as in "e_A_model", so several enemies and the
  // character's "model" stay distinct in one scene.
  return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "tag": "Ennemi", "position": )" +
         Json(at) + R"(, "components": [
    {"class": "Ennemi", "fields": {"canMove": false, "maxHealth": 1000, "navMesh": ")" +
         id + R"(", "animator": ")" + id + R"(_model", "lifeBar": ")" + id +
         R"(_bar", "imgBlood": ")" + id + R"(_blood"}},
    {"class": "CapsuleCollider", "fields": {"radius": 1.0, "height": 2, "center": [0, 1, 0], "isTrigger": true}},
    {"class": "Rigidbody", "fields": {"isKinematic": true}},
    {"class": "NavAgent"}],
   "children": [
    {"id": ")" +
         id + R"(_model", "name": "Model", "components": [{"class": "AnimParams"}]},
    {"id": ")" +
         id +
         R"(_bar", "name": "Bar", "components": [{"class": "UiImage", "fields": {"fillAmount": 1}}]},
    {"id": ")" +
         id + R"(_blood", "name": "Blood", "scale": [0, 0, 0]}]})";
}

Harvest::Harvest() {
  // Pulses are recorded in state shared across tests, so those of an earlier test must not reach
  // this one's count.
  HapticFeedback::Reset();
}

Harvest::~Harvest() {
  HapticFeedback::Reset();
}

std::string HarvestSceneText(const std::string& nodes, Vec3 playerAt) {
  return R"({"nodes": [)" + kHud + "," + CharacterJson(playerAt) + (nodes.empty() ? "" : ",") +
         nodes + "]}";
}

void Harvest::Build(const std::string& nodes, Vec3 playerAt) {
  SceneBuilder builder(world.engine());
  std::string error;
  // On a failure ASSERT_TRUE returns from Build alone, before Commit; a caller that must stop as
  // well can check HasFatalFailure.
  ASSERT_TRUE(ReadSceneText(builder, HarvestSceneText(nodes, playerAt), "Harvest.json", error))
      << error;
  builder.Commit();
  player = world.engine().FindNode("Player");
  sword = world.engine().FindNode("Sword")->GetComponent<Sword>();
  model = world.engine().FindNode("Model")->GetComponent<AnimParams>();
  bag = world.engine().FindNode("Bag")->GetComponent<PlayerBag>();
}

void Harvest::Step() {
  world.Step();
  Record();
}

void Harvest::RunFor(float seconds) {
  // The slack absorbs rounding in the summed frame times: without it, 0.5 s could stand at
  // 0.4999999 after 30 frames and run a 31st.
  const double end = Now() + static_cast<double>(seconds) - 1e-6;
  while (Now() < end) Step();
}

void Harvest::WalkTo(Vec3 to) {
  constexpr float kSpeed = 6.0f;
  for (;;) {
    const Vec3 from = player->Position();
    const Vec3 d = to - from;
    const float left = d.Length();
    const float stride = kSpeed * TestWorld::kFrame;
    // A stride is 6 / 60 = 0.1, so a walk from z 0 to 0.25 stops at 0.1, 0.2 and exactly 0.25.
    // Going straight to the target also avoids dividing by a zero distance; a walk to the present
    // spot still takes one frame.
    player->SetPosition(left <= stride ? to : from + d * (stride / left));
    Step();
    if (left <= stride) return;
  }
}

void Harvest::ChopAt(const std::string& name, float stay) {
  const Vec3 at = NodeNamed(name).Position();
  WalkTo({at.x, 0, at.z - 4});
  // The sword's tip now ends 1.8 - 1.5 = 0.3 before the node's origin: 0.9 deep in a pile's
  // trigger and 0.5 deep in a stone's. From 4 units away it reaches neither.
  WalkTo({at.x, 0, at.z - 1.8f});
  RunFor(stay);
  WalkTo({at.x, 0, at.z - 4});
}

SceneNode& Harvest::NodeNamed(const std::string& name) {
  SceneNode* node = world.engine().FindNode(name);
  if (!node) throw std::runtime_error("no node \"" + name + "\"");
  return *node;
}

RessourceToFarm& Harvest::Farm(const std::string& name) {
  RessourceToFarm* farm = NodeNamed(name).GetComponent<RessourceToFarm>();
  if (!farm) throw std::runtime_error("no RessourceToFarm on \"" + name + "\"");
  return *farm;
}

std::vector<double> Harvest::Attacks() const {
  std::vector<double> out;
  for (const auto& hit : model->TriggerLog())
    if (hit.name == "attack") out.push_back(hit.gameTime);
  return out;
}

double Harvest::Now() const {
  return Time::GameTime();
}

void Harvest::Record() {
  for (const auto& root : world.engine().Roots()) {
    // A released piece is met again in later frames, so known ones are skipped. Pieces are told
    // apart by name, which must therefore be unique in the scene; effects share the name "Poof"
    // and are told apart by object id.
    if (root->CompareTag("RessourceToPick") &&
        std::find(released_.begin(), released_.end(), root->Name()) == released_.end())
      released_.push_back(root->Name());
    if (root->Name() == "Poof" &&
        std::find(poofs_.begin(), poofs_.end(), root->ObjectId()) == poofs_.end())
      poofs_.push_back(root->ObjectId());
  }
  // Taking the pulses empties the record, so each one counts once; other kinds are dropped along
  // with them.
  for (HapticPulse p : HapticFeedback::TakeRecorded()) heavies_ += p == HapticPulse::Heavy ? 1 : 0;
}
