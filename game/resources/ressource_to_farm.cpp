/*
 * Moves a pile's layer index up one step per call until it stays at 11, and registers the node's
 * fields.
 */
#include "game/resources/ressource_to_farm.h"

void RessourceToFarm::AddNewStep() {
  if (stepIndex < kLastStep) ++stepIndex;
}

void RessourceToFarm::DescribeFields(FieldTableBuilder<RessourceToFarm>& b) {
  b.Field("ressourceType", &RessourceToFarm::ressourceType)
      .Field("life", &RessourceToFarm::life)
      .Field("isFarmed", &RessourceToFarm::isFarmed)
      .Field("stepIndex", &RessourceToFarm::stepIndex);
}
