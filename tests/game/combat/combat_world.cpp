/*
 * Builds a small combat level from JSON text, places the game's enemies and soldiers in it from
 * their templates, and measures what happens over time. The constructor reads and commits the
 * level, then keeps references to the character and, if wanted, the kill log. Characters are added
 * afterwards without running a frame, so a test can still change their fields before the first
 * step. The timing helpers step the world and give game times, from which the gaps between hits or
 * attacks are worked out.
 */
#include "tests/game/combat/combat_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/time.h"
#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/support/scene_text.h"

namespace {

// The level: the HUD's joystick and life bar, the main camera 9 units towards +X and 11 up from
// the origin looking at it, walkable ground 60 x 60 with its top at y 0, and the character.
std::string Level(Vec3 playerAt) {
  // The ids tie the parts together: fields such as "variableJoystick" name the id of another node.
  // The ground box is 1 high and centred at y -0.5, which puts its top at 0, and the capsule, 1.8
  // high around 0.9, stands exactly on it.
  return R"({"nodes": [
  {"id": "hud", "name": "HUD", "layer": "UI", "children": [
    {"id": "joystick", "name": "Joystick", "layer": "UI",
     "components": [{"class": "VirtualJoystick"}]},
    {"id": "lifeBar", "name": "LifeBar", "layer": "UI", "components": [{"class": "UiImage"}]}]},
  {"name": "MainCamera", "tag": "MainCamera", "position": [9, 11, 0],
   "components": [{"class": "Camera"}]},
  {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"class": "BoxCollider", "fields": {"size": [60, 1, 60]}}, {"class": "NavWalkable"}]},
  {"id": "player", "name": "Player", "tag": "Player", "position": )" +
         Json(playerAt) + R"(, "rotation": [0, 270, 0], "components": [
    {"class": "PlayerController", "fields": {"animator": "model"}},
    {"class": "PlayerMovement", "fields": {"variableJoystick": "joystick", "speed": 6}},
    {"class": "PlayerData", "fields": {"maxLife": 100, "life": 100, "lifeBar": "lifeBar"}},
    {"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
    {"class": "Rigidbody", "fields": {"isKinematic": true}},
    {"class": "NavAgent", "fields": {"radius": 0.3}}],
   "children": [{"id": "model", "name": "Model", "components": [{"class": "AnimParams"}]}]}]})";
}

SceneNode& Place(const char* asset, Vec3 at) {
  std::string error;
  auto tmpl = NodeTemplate::LoadAsset(asset, error);
  EXPECT_TRUE(tmpl) << error;
  SceneNode* node = tmpl ? tmpl->Instantiate(at) : nullptr;
  // A reference cannot stand for nothing, so a failed placement throws and ends the test after the
  // reason was reported.
  if (!node) throw std::runtime_error(std::string("cannot place ") + asset);
  return *node;
}

}  // namespace

CombatWorld::CombatWorld(Vec3 playerAt, bool withKillLog) {
  SceneBuilder builder(engine());
  std::string error;
  // EXPECT, since gtest's ASSERT macros cannot be used in a constructor.
  EXPECT_TRUE(ReadSceneText(builder, Level(playerAt), "Level.json", error)) << error;
  builder.Commit();
  player_ = engine().FindNode("Player");
  SceneNode& camera = *engine().FindNode("MainCamera");
  // The camera looks at the origin, so the direction is simply its position negated: (-9, -11, 0).
  camera.SetRotation(Quat::LookRotation(-camera.Position()));
  if (withKillLog) killLog_ = &engine().CreateNode("LevelManager").AddComponent<KillLog>();
}

Ennemi& CombatWorld::AddEnnemi(Vec3 at, float yaw) {
  SceneNode& node = Place("Prefabs/Characters/Ennemi", at);
  node.SetRotation(Quat::Euler(0, yaw, 0));
  return *node.GetComponent<Ennemi>();
}

Soldier& CombatWorld::AddSoldier(Vec3 at) {
  return *Place("Prefabs/Characters/Soldier", at).GetComponent<Soldier>();
}

void CombatWorld::HoldStill(Soldier& soldier) {
  soldier.Node().GetComponent<NavAgent>()->SetEnabled(false);
}

int CombatWorld::Kills() const {
  const KillLog* log = killLog_.Get();
  return log ? log->calls : 0;
}

// Goes by position, so the model must stay the character's first child in the level text.
AnimParams& CombatWorld::playerModel() const {
  return *player_->Child(0)->GetComponent<AnimParams>();
}

// Goes by name, and the model must still exist.
AnimParams& ModelOf(const Script& script) {
  return *script.Node().FindChild("Model")->GetComponent<AnimParams>();
}

float BarOf(const Ennemi& ennemi) {
  return ennemi.lifeBar->FillAmount();
}

SceneNode& BloodOf(const Script& script) {
  return *script.Node().FindChild("Blood");
}

std::vector<double> ChangeTimes(CombatWorld& w, float seconds,
                                const std::function<float()>& value) {
  std::vector<double> times;
  // Read before the first step, so a change in the very first frame counts.
  float last = value();
  // The small slack stops rounding in the summed frame times from adding one more frame.
  const double end = Time::GameTime() + seconds - 1e-6;
  while (Time::GameTime() < end) {
    w.Step();
    const float now = value();
    // The value is looked at once a frame: several changes within one frame give one entry, and
    // one that is undone within it gives none.
    if (now != last) times.push_back(Time::GameTime());
    last = now;
  }
  return times;
}

double ShortestGap(const std::vector<double>& times) {
  // With fewer than two times this stays, and passes any check for a least gap, so check the
  // number of entries as well. Times 0.5, 1.6 and 2.6 give 1.0.
  double gap = 1e9;
  for (std::size_t i = 1; i < times.size(); ++i) gap = std::min(gap, times[i] - times[i - 1]);
  return gap;
}

std::vector<double> TriggerTimes(const AnimParams& anim, const std::string& name) {
  std::vector<double> times;
  // Keeps the log's order, so the result can go straight to ShortestGap.
  for (const auto& hit : anim.TriggerLog())
    if (hit.name == name) times.push_back(hit.gameTime);
  return times;
}
