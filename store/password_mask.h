#pragma once

#include <string>

namespace ondrel {

// A text with every password of a server address taken out: the one after the user
// of a URI (postgresql://user:secret@host) and any password=… parameter. Whatever a
// person may see (a message, the status bar, a tool's output) goes through it.
std::string hidePasswords(const std::string& text);

// Overwrites the passwords of the program's own arguments, so that the process list
// of the machine no longer shows them. The arguments must have been read before.
void hidePasswordsInArguments(int argc, char** argv);

}  // namespace ondrel
