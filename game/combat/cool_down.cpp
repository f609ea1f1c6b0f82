/*
 * Sets the flag at once and captures it by reference for the delayed reset, so the flag must stay
 * in place until then.
 */
#include "game/combat/cool_down.h"

#include "library/script_extensions.h"

void StartCoolDown(Script& script, bool& flag, float seconds) {
  flag = true;
  ScriptExtensions::Invoke(
      script, [&flag] { flag = false; }, seconds);
}
