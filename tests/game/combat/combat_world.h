#pragma once
// A small expedition level for the combat tests, on the real engine headless: flat ground with a
// navigation mesh, the main camera, the character as a level holds it (solid capsule on a
// kinematic body, placed navigation agent, life, death and the joystick walk), a kill log in
// the level manager's place, and the game's enemy and soldier templates placed by the test.

#include <functional>
#include <string>
#include <vector>

#include "game/combat/ennemi.h"
#include "game/combat/ennemi_kill_counter.h"
#include "game/combat/soldier.h"
#include "game/movement/player_movement.h"
#include "game/resources/player_controller.h"
#include "game/resources/player_data.h"
#include "platform/physics/collider.h"
#include "tests/game/support/game_world.h"
#include "tests/platform/input/joystick_drag.h"

// Counts the enemies' deaths as the level manager does.
class KillLog : public Script, public EnnemiKillCounter {
 public:
  int calls = 0;
  void CheckEnnemisLife() override { ++calls; }
};

class CombatWorld : public GameWorld {
 public:
  // The ground reaches 30 units from the origin each way; the character stands at `playerAt`
  // facing -X, as on arrival at a level.
  static constexpr Vec3 kPlayerStart{10, 0, 0};
  explicit CombatWorld(Vec3 playerAt = kPlayerStart, bool withKillLog = true);

  // The game's enemy at `at` facing `yaw` degrees about Y (0: +Z), before its first frame.
  Ennemi& AddEnnemi(Vec3 at, float yaw = 0.0f);
  // The game's soldier at `at`, before its first frame.
  Soldier& AddSoldier(Vec3 at);
  // Holds a soldier where it stands: its agent is switched off, the rest of it is untouched.
  static void HoldStill(Soldier& soldier);

  // Deaths the kill log has counted (0 without one).
  int Kills() const;

  SceneNode& player() const { return *player_.Get(); }
  PlayerData& data() const { return *player_->GetComponent<PlayerData>(); }
  Collider& playerCollider() const { return *player_->GetComponent<Collider>(); }
  AnimParams& playerModel() const;

  // The finger on the joystick.
  JoystickDrag finger;

 private:
  Ref<SceneNode> player_;
  Ref<KillLog> killLog_;
};

// Runs frames for `seconds` and gives the game times at which `value` changed.
std::vector<double> ChangeTimes(CombatWorld& w, float seconds, const std::function<float()>& value);
// The shortest time between two consecutive entries (a large value for fewer than two).
double ShortestGap(const std::vector<double>& times);
// The game times of every trigger `name` raised on `anim`.
std::vector<double> TriggerTimes(const AnimParams& anim, const std::string& name);

// The animation parameters of an enemy's or a soldier's model (its first child).
AnimParams& ModelOf(const Script& script);
// The fill of an enemy's life bar.
float BarOf(const Ennemi& ennemi);
// The node of an enemy's or a soldier's blood mark.
SceneNode& BloodOf(const Script& script);
