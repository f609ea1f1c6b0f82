#pragma once
// Where an enemy's death is counted. The level manager counts the deaths of its level and wins it
// at the last one; it takes part by deriving from EnnemiKillCounter beside its MonoSingleton base.
// Each Ennemi reports its death once, to the counter of the scene.

#include "platform/core/object.h"

class EnnemiKillCounter {
 public:
  EnnemiKillCounter(const EnnemiKillCounter&) = delete;
  EnnemiKillCounter& operator=(const EnnemiKillCounter&) = delete;

  // Counts one enemy death and ends the level when it was the last.
  virtual void CheckEnnemisLife() = 0;

  // The counter created last that still lives, or nullptr (with the error a missing level
  // manager gives: "LevelManager is NULL"). Never searches the scene.
  static EnnemiKillCounter* Current();

 protected:
  // Becomes the current counter.
  EnnemiKillCounter();
  virtual ~EnnemiKillCounter() = default;

 private:
  // The counter's liveness: the slot holds a checked handle to it, which reads as empty once the
  // counter is destroyed, also after its engine is gone.
  struct Token final : Object {
    explicit Token(EnnemiKillCounter& c) : counter(c) {}
    EnnemiKillCounter& counter;
  };
  Token token_{*this};
  static inline Ref<Token> current_;
};
