#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/password_mask.h"

namespace ondrel {
namespace {

struct Hidden {
    const char* given;
    const char* secret;
    const char* shown;
};

class LocationPassword : public ::testing::TestWithParam<Hidden> {};

// Every form of password that libpq takes, whatever it holds.
TEST_P(LocationPassword, IsNeverShown) {
    const auto& c = GetParam();
    const std::string shown = hideLocationPassword(c.given);
    EXPECT_EQ(shown.find(c.secret), std::string::npos) << shown;
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LocationPassword,
    ::testing::Values(Hidden{"postgresql://marie:S3cr#t@/nodb?host=/tmp/s", "S3cr#t", "postgresql://marie@/nodb?host=/tmp/s"},
                      Hidden{"postgresql://marie:pa?ss@/nodb", "pa?ss", "postgresql://marie@/nodb"},
                      Hidden{"postgresql://marie:pa ss@compta/budget", "pa ss", "postgresql://marie@compta/budget"},
                      Hidden{"postgres://marie:a:b@compta", "a:b", "postgres://marie@compta"},
                      Hidden{"postgresql:///nodb?host=/tmp&password=0ther", "0ther", "postgresql:///nodb?host=/tmp"},
                      Hidden{"postgresql:///nodb?password=pa ss&host=/tmp", "pa ss", "postgresql:///nodb?host=/tmp"},
                      Hidden{"postgresql:///nodb?password=seul", "seul", "postgresql:///nodb"},
                      Hidden{"postgresql:///nodb?host=/tmp&%70assword=code", "code", "postgresql:///nodb?host=/tmp"},
                      Hidden{"postgresql:///nodb?passwor%64=code&host=/tmp", "code", "postgresql:///nodb?host=/tmp"},
                      Hidden{"postgresql://marie:pa/ss@compta/budget", "pa/ss", "postgresql://marie@compta/budget"},
                      Hidden{"postgresql://marie:p@ss@compta/budget", "p@ss", "postgresql://marie@compta/budget"},
                      Hidden{"host=/tmp dbname=budget password='two words'", "two words", "host=/tmp dbname=budget "},
                      Hidden{"host=/tmp password = spaced dbname=budget", "spaced", "host=/tmp  dbname=budget"},
                      Hidden{"password='l\\'autre' user=marie", "autre", " user=marie"},
                      Hidden{"--db=postgresql://marie:s3cret@compta/budget", "s3cret", "--db=postgresql://marie@compta/budget"}));

TEST(Passwords, InAMessageAreHiddenAndTheMessageStays) {
    const std::string shown =
        hidePasswords("Le serveur de la base « postgresql://marie:S3cr#t@/nodb?host=/x&password=deux » est injoignable");
    EXPECT_EQ(shown, "Le serveur de la base « postgresql://marie@/nodb?host=/x » est injoignable");
}

// The process list shows the area of the arguments: no password in it, and the blanks
// that stand for it are at the area's end, not where the password stood.
TEST(Passwords, TheArgumentsAreWrittenAgainWithoutThePasswordsOrTheirLength) {
    using namespace std::string_literals;
    std::string area = "ondrel\0--db\0postgresql://marie:tres-secret@compta/budget\0--user\0marie"s;
    std::vector<char*> argv;
    for (std::size_t at = 0; at < area.size(); at = area.find('\0', at) + 1) {
        argv.push_back(area.data() + at);
        if (area.find('\0', at) == std::string::npos)
            break;
    }
    hidePasswordsInArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(std::string(argv[2]), "postgresql://marie@compta/budget");
    EXPECT_EQ(std::string(argv[3]), "--user");
    EXPECT_EQ(std::string(argv[4]), "marie");
    EXPECT_EQ(area.find("secret"), std::string::npos);
    const std::string packed = "ondrel\0--db\0postgresql://marie@compta/budget\0--user\0marie"s;
    EXPECT_EQ(area.substr(0, packed.size() + 1), packed + std::string(1, '\0'));
    EXPECT_EQ(area.find_first_not_of('\0', packed.size()), std::string::npos) << "the rest is blank";
}

TEST(Passwords, AnAddressWithoutOneIsLeftAlone) {
    for (const char* plain : {"postgresql://marie@compta/budget?sslmode=require", "/home/marie/budget.db",
                              "postgresql:///budget?host=/tmp&passfile=/home/marie/.pgpass"})
        EXPECT_EQ(hideLocationPassword(plain), plain);
}

}  // namespace
}  // namespace ondrel
