#pragma once
// The key derivation rounds of the encrypted databases the tests make. SQLCipher derives every
// database's key from its passphrase with 256,000 PBKDF2 rounds on each open, and the suites open
// thousands of fresh databases: that was most of their CPU time. The program's code never sets the
// rounds, so the tests lower the library's default and run the same code; processes a test starts
// that share its files (the save loop) lower it too, and the program itself keeps the default.
#include <sqlite3.h>

#include <string>

namespace testing_support {

inline constexpr int testKeyRounds = 64;
inline constexpr int libraryKeyRounds = 256000;

// Sets the rounds every later connection of this process starts with.
inline bool setDefaultKeyRounds(int rounds) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::string pragma = "PRAGMA cipher_default_kdf_iter = " + std::to_string(rounds);
    const bool done = sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

}  // namespace testing_support
