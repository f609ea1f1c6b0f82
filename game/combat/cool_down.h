#pragma once
// The combat scripts' cool-downs: a flag set by an action and cleared by a delayed call.

class Script;

// Sets `flag`, a field of `script`, and clears it after `seconds` of game time by a delayed call
// on `script`, which dies with it.
void StartCoolDown(Script& script, bool& flag, float seconds);
