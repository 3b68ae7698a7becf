#pragma once
// The program's one name, for its error box's caption, its one-line messages
// and the window system.

// The name the program was started by, without directory and extension
// ("program" when that leaves nothing); valid for the life of the process.
const char* ProgramName();
