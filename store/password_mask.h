#pragma once

#include <string>

namespace ondrel {

// A text with every password of a server address taken out, in every form that libpq
// reads: the one of a URI's user (postgresql://user:secret@host, whatever the secret
// holds), a password=… parameter of its query, a password = … setting of a key=value
// list, quoted or not. Whatever a person may see (a message, the status bar, a
// tool's output) goes through it. In a longer text a URI's query ends at a blank.
std::string hidePasswords(const std::string& text);
// The same for a text that is one address and nothing else: its query goes to its end.
std::string hideLocationPassword(const std::string& location);

// Overwrites the passwords of the program's own arguments, so that the process list
// of the machine no longer shows them, nor their length: the arguments are packed again
// and argv points to them as they now stand. The arguments must have been read before.
void hidePasswordsInArguments(int argc, char** argv);

}  // namespace ondrel
