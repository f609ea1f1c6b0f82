/*
 * Runs the class registration of each module in turn: the platform's modules, then the library,
 * then the game.
 */
#include "app/engine_setup.h"

#include "game/game_classes.h"
#include "library/library_classes.h"
#include "platform/input/input_classes.h"
#include "platform/nav/nav_classes.h"
#include "platform/physics/physics_classes.h"

void RegisterAllClasses() {
  RegisterInputClasses();
  RegisterPhysicsClasses();
  RegisterNavClasses();
  RegisterLibraryClasses();
  RegisterGameClasses();
}
