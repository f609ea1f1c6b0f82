#pragma once
// Registers every game script class, so scene files can name them.

void RegisterGameClasses();
