/*
 * Checks that an AnimParams is a record and no more: what is written to it can be read back,
 * counted and consumed, while the node's pose stays as it was. The fixture gives each test a fresh
 * world with one node carrying the component. Stepping that world moves on the frame number and
 * game time that logged triggers carry.
 */
#include "platform/ui/anim_params.h"

#include <gtest/gtest.h>

#include "platform/scene/class_info.h"
#include "tests/support/test_world.h"

namespace {

class AnimParamsRecord : public ::testing::Test {
 protected:
  AnimParamsRecord() {
    node = &world.engine().CreateNode("character");
    anim = &node->AddComponent<AnimParams>();
  }
  TestWorld world;
  SceneNode* node = nullptr;
  AnimParams* anim = nullptr;
};

TEST_F(AnimParamsRecord, BoolsReadBackAndDefaultToFalse) {
  EXPECT_FALSE(anim->GetBool("run"));
  anim->SetBool("run", true);
  anim->SetBool("death", false);
  EXPECT_TRUE(anim->GetBool("run"));
  EXPECT_FALSE(anim->GetBool("death"));
  anim->SetBool("run", false);
  EXPECT_FALSE(anim->GetBool("run"));
  EXPECT_EQ(anim->Bools().size(), 2u);
  // Every write counts, the same value again too.
  anim->SetBool("run", false);
  // Writes to "run" so far are true, false and false, so 3, though its value changed only twice.
  EXPECT_EQ(anim->BoolWriteCount("run"), 3);
  EXPECT_EQ(anim->BoolWriteCount("death"), 1);
  EXPECT_EQ(anim->BoolWriteCount("attack"), 0);
}

TEST_F(AnimParamsRecord, TriggersAreLoggedAndConsumedOnce) {
  world.Step();
  anim->SetTrigger("attack");
  world.Step();
  anim->SetTrigger("attack");
  anim->SetTrigger("death");

  ASSERT_EQ(anim->TriggerLog().size(), 3u);
  EXPECT_EQ(anim->TriggerLog()[0].name, "attack");
  // One Step() came before the first trigger and two before the others, hence frames 1 and 2 and a
  // game time of two frames.
  EXPECT_EQ(anim->TriggerLog()[0].frame, 1);
  EXPECT_EQ(anim->TriggerLog()[1].frame, 2);
  EXPECT_NEAR(anim->TriggerLog()[1].gameTime, 2 * TestWorld::kFrame, 1e-6);
  EXPECT_EQ(anim->TriggerCount("attack"), 2);
  EXPECT_EQ(anim->TriggerCount("run"), 0);

  EXPECT_TRUE(anim->IsTriggerPending("attack"));
  EXPECT_TRUE(anim->ConsumeTrigger("attack"));
  EXPECT_FALSE(anim->ConsumeTrigger("attack"));
  // A reset drops the pending trigger without consuming it, so the consume that follows finds
  // nothing.
  anim->ResetTrigger("death");
  EXPECT_FALSE(anim->ConsumeTrigger("death"));
  EXPECT_EQ(anim->TriggerLog().size(), 3u);  // the log keeps every hit
}

TEST_F(AnimParamsRecord, MovesNoNode) {
  node->SetPosition({1, 2, 3});
  anim->SetBool("run", true);
  anim->SetTrigger("attack");
  world.Steps(10);
  EXPECT_EQ(node->Position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(node->Rotation(), Quat::Identity());
}

TEST_F(AnimParamsRecord, ControllerIsATunableField) {
  const FieldTable& table = ClassInfoOf<AnimParams>().fields;
  ASSERT_NE(table.Find("controller"), nullptr);
  EXPECT_EQ(table.Find("controller")->type->kind, FieldKind::String);
}

}  // namespace
