#pragma once
// Checks of the templates that the resource table names, made when the table is loaded, so that
// a template that would break play refuses the load instead.

#include <string>

class NodeTemplate;

// A flight piece (`Ressource::templateObject`) is spawned at the character and flies into a zone.
// It must hold exactly one collider (the one the delivery disables), no body, and nothing that
// makes it pickable anywhere in its tree: neither the tag "RessourceToPick" nor the
// RessourceToPick script. A pickable one would be picked up the instant it spawns at the
// character, and each pickup feeds the next delivery. False with `error` saying why.
bool CheckFlightPiece(const NodeTemplate& piece, std::string& error);

// A farmable source (`RessourceManager::sourcesPoints`): its root is tagged "Ressource" and carries
// RessourceToFarm, the script the sword reads. False with `error` saying why.
bool CheckSource(const NodeTemplate& source, std::string& error);
