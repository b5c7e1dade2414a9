#pragma once
class Runtime;

// The translated card game: runs until the player is done, printing and reading through the runtime.
void zemprog(Runtime& runtime);
