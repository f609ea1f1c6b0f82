/*
 * Checks that a Ref notices the end of the Object it points at. A unique_ptr owns each Thing, so
 * reset() destroys it while the Ref itself lives on.
 */
#include "platform/core/object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Thing : Object {
  int value = 7;
};

TEST(Ref, ReadsEmptyOnceTheObjectIsDestroyed) {
  auto thing = std::make_unique<Thing>();
  Ref<Thing> ref(thing.get());
  ASSERT_EQ(ref.Get(), thing.get());
  EXPECT_EQ(ref->value, 7);
  thing.reset();
  EXPECT_TRUE(ref.IsEmpty());
  EXPECT_TRUE(ref == nullptr);
}

TEST(Ref, AReusedSlotDoesNotReviveAnOldReference) {
  auto first = std::make_unique<Thing>();
  Ref<Thing> old(first.get());
  first.reset();
  auto second = std::make_unique<Thing>();  // likely takes the freed slot
  // Must hold whether or not the second Thing landed in the first one's slot.
  EXPECT_TRUE(old.IsEmpty());
  EXPECT_EQ(Ref<Thing>(second.get()).Get(), second.get());
}

TEST(Ref, NeverSetIsEmptyAndEqualToADeadOne) {
  Ref<Thing> never;
  auto t = std::make_unique<Thing>();
  Ref<Thing> dead(t.get());
  t.reset();
  EXPECT_TRUE(never == dead);
}

}  // namespace
