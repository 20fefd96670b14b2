#include "store/password_mask.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ondrel {

namespace {

// postgresql://user:secret@host…: the ":secret" of the user information.
void dropUserPassword(std::string& text, std::size_t scheme) {
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(text.find_first_of("/?# \t\n", start), text.size());
    const std::size_t at = text.rfind('@', end - 1);
    if (at == std::string::npos || at < start)
        return;
    const std::size_t colon = text.find(':', start);
    if (colon != std::string::npos && colon < at)
        text.erase(colon, at - colon);
}

bool startsParameter(const std::string& text, std::size_t at) {
    return at == 0 || text[at - 1] == '?' || text[at - 1] == '&' || std::isspace(static_cast<unsigned char>(text[at - 1]));
}

// password=secret, in a URI's query or a list of key=value settings, with the
// separator that joined it to the next one.
void dropPasswordParameters(std::string& text) {
    static const std::string kKey = "password=";
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::size_t at = lower.rfind(kKey); at != std::string::npos; at = at ? lower.rfind(kKey, at - 1) : std::string::npos) {
        if (!startsParameter(lower, at))
            continue;
        std::size_t end = lower.find_first_of("& \t\n", at);
        if (end == std::string::npos)
            end = lower.size();
        else if (lower[end] == '&')
            ++end;
        std::size_t from = at;
        if (end == lower.size() && at > 0 && (lower[at - 1] == '&' || lower[at - 1] == '?'))
            --from;   // the last parameter takes its "&" (or a lone "?") with it
        text.erase(from, end - from);
        lower.erase(from, end - from);
    }
}

}  // namespace

std::string hidePasswords(const std::string& text) {
    std::string out = text;
    for (std::size_t scheme = out.find("://"); scheme != std::string::npos; scheme = out.find("://", scheme + 3))
        dropUserPassword(out, scheme);
    dropPasswordParameters(out);
    return out;
}

void hidePasswordsInArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string hidden = hidePasswords(argv[i]);
        const std::size_t size = std::strlen(argv[i]);
        if (hidden.size() == size)
            continue;
        std::memset(argv[i], 0, size);
        std::memcpy(argv[i], hidden.data(), hidden.size());
    }
}

}  // namespace ondrel
