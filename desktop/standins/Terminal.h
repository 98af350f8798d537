// What the host program and the stand-in libraries write on the terminal, and the texts they take
// from it. The desktop's own texts are code page 1252; the Linux twin's terminal is UTF-8, while
// the Windows programs write and read code page 1252, as Windows programs do (scripts/hotsync-wine
// shows their output in UTF-8). File names are the system's own and are written as they are.
#pragma once

#include <string>

// A code page 1252 text as the terminal shows it.
std::string TerminalText(const std::string& text);

// A text given on the command line, as the desktop keeps it (code page 1252); false when it holds
// a character that code page 1252 has not.
bool TryDesktopText(const std::string& argument, std::string& text);

// Writes one line on standard output at once, so that the lines of the host program and those of
// the libraries it loaded come in the order they were written.
void WriteTerminalLine(const std::string& line);
