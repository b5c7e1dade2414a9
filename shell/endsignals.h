#pragma once
// The signals a desktop ends a program with (logout: SIGTERM or SIGHUP; Ctrl+C in a terminal: SIGINT),
// turned into a call on the main thread's event loop: the handler itself only writes a byte to a pipe.
#include <functional>

// From now on each of those signals calls `end` at the event loop's next turn, also inside a wait of the
// game. Call once.
void endOnSignals(std::function<void()> end);

// A lost X connection ends the program through exit() from inside Qt, past the windows: from now on
// exit() calls `save` first. An empty function takes it back (the program's own end has saved already).
void saveAtExit(std::function<void()> save);
