#include "store/password_mask.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace ondrel {

namespace {

bool blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool startsWithWord(const std::string& text, std::size_t at, const char* word) {
    const std::size_t n = std::strlen(word);
    if (at + n > text.size())
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

// postgresql://user:secret@host…: libpq takes for the user information everything up
// to the first "@" that comes before any "/", whatever it holds ("#", "?", blanks),
// and for the password everything after its first ":". A person may still have typed
// a "/" or an "@" in a password without encoding it: up to the last "@" of the address
// goes, so that no part of such a password shows either. In a longer text the address
// ends at a blank.
void dropUserPassword(std::string& text, std::size_t afterScheme, bool wholeText) {
    std::size_t end = afterScheme;
    while (end < text.size() && (wholeText || !blank(text[end])))
        ++end;
    const std::size_t at = text.rfind('@', end == afterScheme ? afterScheme : end - 1);
    if (at == std::string::npos || at < afterScheme)
        return;
    const std::size_t colon = text.find(':', afterScheme);
    if (colon < at)
        text.erase(colon, at - colon);
}

// A parameter's name as libpq reads it: its %XX decoded.
std::string decodedName(const std::string& text, std::size_t at) {
    std::string name;
    for (std::size_t i = at; i < text.size() && text[i] != '=' && text[i] != '&'; ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            name += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            name += text[i];
        }
    }
    return name;
}

// password=secret among the parameters of a URI, up to the next "&": with the "&"
// that joined it to the next parameter, or, the last one, with the one before it.
// In a longer text the URI ends at a blank.
void dropQueryPassword(std::string& text, std::size_t afterScheme, bool wholeText) {
    for (std::size_t at = afterScheme; at < text.size();) {
        if (!wholeText && blank(text[at]))
            return;
        const bool starts = (text[at - 1] == '?' || text[at - 1] == '&');
        if (!starts || !startsWithWord(decodedName(text, at) + "=", 0, "password=")) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] != '&' && (wholeText || !blank(text[end])))
            ++end;
        std::size_t from = at;
        if (end < text.size() && text[end] == '&')
            ++end;
        else
            --from;   // the last parameter takes its "&" (or a lone "?") with it
        text.erase(from, end - from);
        at = from;
    }
}

// password = secret in a list of key=value settings, as libpq reads one: blanks
// around "=", the value between single quotes (\' and \\ inside) or up to a blank.
void dropSettingPasswords(std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((at > 0 && !blank(text[at - 1])) || !startsWithWord(text, at, "password"))
            continue;
        std::size_t i = at + std::strlen("password");
        while (i < text.size() && blank(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && blank(text[i]))
            ++i;
        if (i < text.size() && text[i] == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\')
                    ++i;
            i = std::min(i + 1, text.size());
        } else {
            while (i < text.size() && !blank(text[i]))
                i += text[i] == '\\' ? 2 : 1;
            i = std::min(i, text.size());
        }
        text.erase(at, i - at);
    }
}

std::string hide(const std::string& text, bool wholeText) {
    std::string out = text;
    for (const char* scheme : {"postgresql://", "postgres://"})
        for (std::size_t at = out.find(scheme); at != std::string::npos; at = out.find(scheme, at + 1)) {
            const std::size_t afterScheme = at + std::strlen(scheme);
            dropUserPassword(out, afterScheme, wholeText);
            dropQueryPassword(out, afterScheme, wholeText);
        }
    dropSettingPasswords(out);
    return out;
}

}  // namespace

std::string hidePasswords(const std::string& text) {
    return hide(text, false);
}

std::string hideLocationPassword(const std::string& location) {
    return hide(location, true);
}

// The arguments stand one after the other in one area, which the process list shows:
// they are written again without their passwords, packed at its start, and the rest
// of it blanked, so that no argument keeps a password's length.
void hidePasswordsInArguments(int argc, char** argv) {
    if (argc < 1)
        return;
    std::vector<std::string> hidden;
    bool packed = true;
    for (int i = 0; i < argc; ++i) {
        hidden.push_back(i == 0 ? std::string(argv[0]) : hideLocationPassword(argv[i]));
        packed = packed && (i == 0 || argv[i] == argv[i - 1] + std::strlen(argv[i - 1]) + 1);
    }
    char* const end = argv[argc - 1] + std::strlen(argv[argc - 1]);
    if (!packed) {   // not as the system lays them out: each is blanked where it stands
        for (int i = 1; i < argc; ++i) {
            std::memset(argv[i], 0, std::strlen(argv[i]));
            std::memcpy(argv[i], hidden[static_cast<std::size_t>(i)].data(), hidden[static_cast<std::size_t>(i)].size());
        }
        return;
    }
    char* at = argv[0];
    for (int i = 0; i < argc; ++i) {
        const std::string& text = hidden[static_cast<std::size_t>(i)];
        std::memcpy(at, text.c_str(), text.size() + 1);
        argv[i] = at;
        at += text.size() + 1;
    }
    if (at <= end)
        std::memset(at, 0, static_cast<std::size_t>(end - at) + 1);
}

}  // namespace ondrel
