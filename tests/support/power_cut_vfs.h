#pragma once
// A VFS over the default one for power-cut tests: every write stays in memory (the operating system's
// cache) until its file is synced, and a simulated power cut drops what was not synced yet, or keeps
// a random part of it, torn at sector boundaries. Files opened before a cut fail every call after it.
#include <cstdint>

namespace testing_support {

class PowerCutVfs {
  public:
    static constexpr const char* name = "power-cut";
    // The unit of a torn write: each sector of an unsynced write is kept whole or not at all.
    static constexpr int sector = 512;

    // What a cut keeps of the unsynced writes.
    enum class Keep { Nothing, RandomSectors };

    // Registers the VFS under `name` (once; not as the default) with the power on.
    static void install();
    // The power goes at the given write, truncation or sync from now on (1: the next one), which then
    // fails like every call after it; 0 takes back a planned cut.
    static void cutAt(int operation, Keep keep, std::uint32_t seed);
    // Cuts the power now.
    static void cut(Keep keep, std::uint32_t seed);
    static bool isOff();
    // Power back: files can be opened again and see only what survived the cut.
    static void powerOn();
    // Writes, truncations and syncs since the VFS was installed.
    static long long operations();
    // Syncs since the VFS was installed.
    static long long syncs();
};

}  // namespace testing_support
