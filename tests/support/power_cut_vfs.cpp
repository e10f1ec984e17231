/*
 * Puts an in-memory cache between SQLite and the default VFS, so that a power cut can lose what
 * was not synced. pcOpen ties each handle to the Unsynced of its path; writes and truncations
 * change only that, reads lay it over the disk's bytes, and pcSync carries it to the real file. A
 * cut may write some cached sectors to disk, then forgets the cache and raises the generation,
 * which kills the handles opened before. A test installs the VFS, opens its databases under that
 * name, cuts the power, calls powerOn and opens them again.
 */
#include "support/power_cut_vfs.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>

namespace testing_support {
namespace {

// Stands for "no truncation pending". As the largest value it needs no special case in the
// comparisons and in std::min.
constexpr sqlite3_int64 kPowerCutWhole = std::numeric_limits<sqlite3_int64>::max();

// What the cache holds of one file beyond what its synced copy on disk says. Shared by every open
// handle of the path and kept past their close until synced, as an operating system's cache is.
struct Unsynced {
    std::map<sqlite3_int64, std::string> sectors;  // by index, each `sector` bytes as the cache sees them
    sqlite3_int64 size = -1;                       // the file's size as the cache sees it; -1 not read yet
    sqlite3_int64 realValid = kPowerCutWhole;      // disk bytes from here on were truncated away
    std::string path;                              // empty for a temporary file
    // Raised by pcOpen and lowered by pcClose, which may drop the entry from byPath only at zero.
    int handles = 0;
    // The size needs no check of its own: a write that changes it leaves a sector, a truncation
    // leaves realValid.
    bool pending() const { return !sectors.empty() || realValid != kPowerCutWhole; }
};

// SQLite allocates this as raw memory of szOsFile bytes and knows only `base`, which must stay
// first for the casts to hold. The default VFS's own file object follows right behind it, and
// `real` points there. As no constructor runs, pcOpen builds `data` in place and pcClose destroys
// it by hand.
struct PowerCutFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::shared_ptr<Unsynced> data;
    int generation;
};

// One state for the whole process. The mutex is not recursive: dead, sizeOf, readThrough,
// powerGoes and cutNow expect the caller to hold it and must not take it themselves.
struct PowerCutState {
    std::mutex lock;
    sqlite3_vfs vfs{};
    sqlite3_vfs* under = nullptr;
    std::map<std::string, std::shared_ptr<Unsynced>> byPath;
    // Raised by each cut. A handle keeps the value it was opened with, so it stays dead after the
    // power is back.
    int generation = 0;
    bool off = false;
    long long operations = 0;
    long long syncs = 0;
    // An absolute value of `operations`, not a distance; 0 means no cut is planned.
    long long cutAtOperation = 0;
    PowerCutVfs::Keep keep = PowerCutVfs::Keep::Nothing;
    std::uint32_t seed = 0;
};

PowerCutState& state() {
    static PowerCutState s;
    return s;
}

PowerCutFile* fileOf(sqlite3_file* f) {
    return reinterpret_cast<PowerCutFile*>(f);
}

bool dead(const PowerCutFile* f) {
    return state().off || f->generation != state().generation;
}

// What of the unsynced writes reaches the disk when the power goes: nothing, or for each sector (and
// for a truncation) a coin's throw.
void keepSomeOf(const Unsynced& u, std::mt19937& coin) {
    // A temporary file cannot be opened again by name, so nothing of it needs to survive.
    if (u.path.empty()) return;
    const int fd = ::open(u.path.c_str(), O_WRONLY);
    if (fd < 0) return;
    // The truncation comes before the sectors, as in pcSync: the other way round it would cut off
    // sectors written after it.
    if (u.realValid != kPowerCutWhole && coin() % 2 == 0 && ::ftruncate(fd, u.realValid) != 0) return;
    for (const auto& [index, bytes] : u.sectors) {
        const sqlite3_int64 at = index * PowerCutVfs::sector;
        // The last sector is clipped to the file's size: with 700 bytes, sector 1 starts at 512
        // and only 188 bytes are written. The coin is thrown only for sectors that have bytes to
        // write.
        const sqlite3_int64 n = std::min<sqlite3_int64>(PowerCutVfs::sector, u.size - at);
        if (n > 0 && coin() % 2 == 0 && ::pwrite(fd, bytes.data(), size_t(n), at) != n) break;
    }
    ::close(fd);
}

void cutNow() {
    PowerCutState& s = state();
    if (s.keep == PowerCutVfs::Keep::RandomSectors) {
        // Both maps are walked in key order, so the same seed after the same writes keeps the same
        // sectors.
        std::mt19937 coin(s.seed);
        for (const auto& [path, u] : s.byPath) keepSomeOf(*u, coin);
    }
    // Must follow the loop above, which reads these entries. Open handles still own their
    // Unsynced, but the next open of a path starts from the disk.
    s.byPath.clear();
    ++s.generation;
    s.off = true;
    s.cutAtOperation = 0;
}

// Counts a write, truncation or sync; true when the power goes with it.
bool powerGoes() {
    PowerCutState& s = state();
    ++s.operations;
    // The operation that reaches the planned number is itself lost: the cut happens before the
    // caller has changed anything.
    if (s.cutAtOperation == 0 || s.operations < s.cutAtOperation) return false;
    cutNow();
    return true;
}

// The disk is asked only once. From then on the cached size counts, since the real file lags
// behind until the sync. Returns -1 when the disk can't tell.
sqlite3_int64 sizeOf(PowerCutFile* f) {
    if (f->data->size < 0) {
        sqlite3_int64 n = 0;
        if (f->real->pMethods->xFileSize(f->real, &n) != SQLITE_OK) return -1;
        f->data->size = n;
    }
    return f->data->size;
}

// The bytes as the cache shows them: the disk's, cut at a pending truncation, under the cached sectors.
int readThrough(PowerCutFile* f, char* out, int amount, sqlite3_int64 offset) {
    // A short read is no error here, as the real file may be shorter than the cached one; the
    // missing part arrives as zeros.
    const int rc = f->real->pMethods->xRead(f->real, out, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    const Unsynced& u = *f->data;
    const sqlite3_int64 end = offset + amount;
    // Bytes behind a pending truncation are still on disk but must not show again. After a cut to
    // 1024 and a write at 1536, the bytes from 1024 to 1535 read as zeros, not as the old content.
    if (u.realValid < end) {
        const sqlite3_int64 from = std::max(offset, u.realValid);
        std::memset(out + (from - offset), 0, size_t(end - from));
    }
    const sqlite3_int64 first = offset / PowerCutVfs::sector;
    // A read of 1000 bytes at offset 100 ends at 1100 and meets sectors 0, 1 and 2; if all are
    // cached, it takes 412, 512 and 76 bytes from them.
    for (auto it = u.sectors.lower_bound(first); it != u.sectors.end(); ++it) {
        const sqlite3_int64 at = it->first * PowerCutVfs::sector;
        if (at >= end) break;
        const sqlite3_int64 from = std::max(at, offset);
        const sqlite3_int64 to = std::min(at + PowerCutVfs::sector, end);
        std::memcpy(out + (from - offset), it->second.data() + (from - at), size_t(to - from));
    }
    const sqlite3_int64 size = sizeOf(f);
    if (size < 0) return SQLITE_IOERR_FSTAT;
    // SQLite expects a read beyond the end to fill the rest with zeros and to say that it was
    // short. When the offset itself lies past the end, the whole buffer is cleared.
    if (end <= size) return SQLITE_OK;
    const sqlite3_int64 from = std::max(offset, size);
    std::memset(out + (from - offset), 0, size_t(end - from));
    return SQLITE_IOERR_SHORT_READ;
}

int pcClose(sqlite3_file* file) {
    PowerCutFile* f = fileOf(file);
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    Unsynced& u = *f->data;
    // A synced file is forgotten once closed: its disk copy is all there is, whatever renames it later.
    if (--u.handles == 0 && !u.pending()) {
        // After a cut or a delete the path may belong to a newer entry, which an old handle must
        // not remove.
        if (const auto it = s.byPath.find(u.path); it != s.byPath.end() && it->second == f->data)
            s.byPath.erase(it);
    }
    // SQLite frees the memory without running destructors, so the reference is given up here,
    // after the last use of `u`.
    f->data.~shared_ptr<Unsynced>();
    return rc;
}

int pcRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    if (dead(f)) return SQLITE_IOERR_READ;
    return readThrough(f, static_cast<char*>(out), amount, offset);
}

int pcWrite(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    // A dead handle is tested first, so its failing writes are not counted as operations.
    if (dead(f) || powerGoes()) return SQLITE_IOERR_WRITE;
    const sqlite3_int64 size = sizeOf(f);
    if (size < 0) return SQLITE_IOERR_FSTAT;
    Unsynced& u = *f->data;
    const sqlite3_int64 end = offset + amount;
    for (sqlite3_int64 index = offset / PowerCutVfs::sector; index * PowerCutVfs::sector < end; ++index) {
        const sqlite3_int64 at = index * PowerCutVfs::sector;
        auto it = u.sectors.find(index);
        // The first write to a sector loads all of it, because a sync or a cut later writes it out
        // whole. 100 bytes written at 600 change bytes 88 to 187 of sector 1; the others keep what
        // the file had.
        if (it == u.sectors.end()) {
            std::string bytes(PowerCutVfs::sector, '\0');
            const int rc = readThrough(f, bytes.data(), PowerCutVfs::sector, at);
            if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return SQLITE_IOERR_WRITE;
            it = u.sectors.emplace(index, std::move(bytes)).first;
        }
        const sqlite3_int64 from = std::max(at, offset);
        const sqlite3_int64 to = std::min(at + PowerCutVfs::sector, end);
        std::memcpy(it->second.data() + (from - at), static_cast<const char*>(in) + (from - offset),
                    size_t(to - from));
    }
    // Raised only after the loop, so that readThrough above still judges the old end of the file.
    u.size = std::max(size, end);
    return SQLITE_OK;
}

int pcTruncate(sqlite3_file* file, sqlite3_int64 size) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    if (dead(f) || powerGoes()) return SQLITE_IOERR_TRUNCATE;
    if (sizeOf(f) < 0) return SQLITE_IOERR_FSTAT;
    Unsynced& u = *f->data;
    // Rounds up, so a sector that is only partly cut stays. For a size of 1000 sectors 2 and up
    // go, and sector 1 keeps its first 488 bytes; for 1024 nothing is left to clear.
    u.sectors.erase(u.sectors.lower_bound((size + PowerCutVfs::sector - 1) / PowerCutVfs::sector),
                    u.sectors.end());
    if (const auto it = u.sectors.find(size / PowerCutVfs::sector); it != u.sectors.end()) {
        const sqlite3_int64 keep = size % PowerCutVfs::sector;
        // Without the zeros the cut bytes would come back if the file grew again.
        std::fill(it->second.begin() + keep, it->second.end(), '\0');
    }
    // The lowest truncation since the last sync counts: cut to 1000, grown to 5000 and cut to
    // 3000, the disk's own bytes are still good only up to 1000.
    u.realValid = std::min(u.realValid, size);
    u.size = size;
    return SQLITE_OK;
}

int pcSync(sqlite3_file* file, int flags) {
    PowerCutFile* f = fileOf(file);
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    if (dead(f) || powerGoes()) return SQLITE_IOERR_FSYNC;
    Unsynced& u = *f->data;
    const sqlite3_io_methods* real = f->real->pMethods;
    // Goes first, so that stale disk bytes in a gap between cached sectors become zeros instead of
    // reappearing.
    if (u.realValid != kPowerCutWhole && real->xTruncate(f->real, u.realValid) != SQLITE_OK)
        return SQLITE_IOERR_FSYNC;
    for (const auto& [index, bytes] : u.sectors) {
        const sqlite3_int64 at = index * PowerCutVfs::sector;
        const sqlite3_int64 n = std::min<sqlite3_int64>(PowerCutVfs::sector, u.size - at);
        if (n > 0 && real->xWrite(f->real, bytes.data(), int(n), at) != SQLITE_OK) return SQLITE_IOERR_FSYNC;
    }
    sqlite3_int64 onDisk = 0;
    if (real->xFileSize(f->real, &onDisk) != SQLITE_OK) return SQLITE_IOERR_FSYNC;
    // The sectors need not reach the end. A file cut to 1000, grown by a write near 5000 and cut
    // to 3000 may have no cached sector left, and the real file must still be brought to 3000.
    if (u.size >= 0 && onDisk != u.size && real->xTruncate(f->real, u.size) != SQLITE_OK)
        return SQLITE_IOERR_FSYNC;
    // Cleared only once everything is written: after an earlier failure the cache is whole and a
    // later sync repeats the work.
    u.sectors.clear();
    u.realValid = kPowerCutWhole;
    ++s.syncs;
    return real->xSync(f->real, flags);
}

int pcFileSize(sqlite3_file* file, sqlite3_int64* size) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    if (dead(f)) return SQLITE_IOERR_FSTAT;
    *size = sizeOf(f);
    return *size < 0 ? SQLITE_IOERR_FSTAT : SQLITE_OK;
}

int pcLock(sqlite3_file* file, int level) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    if (dead(f)) return SQLITE_IOERR_LOCK;
    return f->real->pMethods->xLock(f->real, level);
}

// Unlocking goes on after a cut, so that a dead connection holds no lock of the next one's.
int pcUnlock(sqlite3_file* file, int level) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    return f->real->pMethods->xUnlock(f->real, level);
}

int pcCheckReservedLock(sqlite3_file* file, int* out) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    if (dead(f)) return SQLITE_IOERR_CHECKRESERVEDLOCK;
    return f->real->pMethods->xCheckReservedLock(f->real, out);
}

int pcFileControl(sqlite3_file* file, int op, void* arg) {
    PowerCutFile* f = fileOf(file);
    // Both would grow the file on disk behind the cache.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE) return SQLITE_OK;
    std::lock_guard guard(state().lock);
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int pcSectorSize(sqlite3_file* file) {
    PowerCutFile* f = fileOf(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int pcDeviceCharacteristics(sqlite3_file* file) {
    PowerCutFile* f = fileOf(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}

// The shared memory is not durable anyway: it stays on the default VFS, and the first connection
// after a cut rebuilds it from the log.
int pcShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    if (dead(f)) return SQLITE_IOERR_SHMMAP;
    return f->real->pMethods->xShmMap(f->real, region, size, extend, out);
}

int pcShmLock(sqlite3_file* file, int offset, int n, int flags) {
    PowerCutFile* f = fileOf(file);
    std::lock_guard guard(state().lock);
    // Only taking a lock is refused after a cut; releasing goes through, as in pcUnlock.
    if (dead(f) && (flags & SQLITE_SHM_LOCK)) return SQLITE_IOERR_SHMLOCK;
    return f->real->pMethods->xShmLock(f->real, offset, n, flags);
}

void pcShmBarrier(sqlite3_file* file) {
    PowerCutFile* f = fileOf(file);
    f->real->pMethods->xShmBarrier(f->real);
}

int pcShmUnmap(sqlite3_file* file, int deleteFlag) {
    PowerCutFile* f = fileOf(file);
    return f->real->pMethods->xShmUnmap(f->real, deleteFlag);
}

// Version 2: shared memory but no memory-mapped reads, which would pass the cache by.
const sqlite3_io_methods kPowerCutIo = {2,
                                        pcClose,
                                        pcRead,
                                        pcWrite,
                                        pcTruncate,
                                        pcSync,
                                        pcFileSize,
                                        pcLock,
                                        pcUnlock,
                                        pcCheckReservedLock,
                                        pcFileControl,
                                        pcSectorSize,
                                        pcDeviceCharacteristics,
                                        pcShmMap,
                                        pcShmLock,
                                        pcShmBarrier,
                                        pcShmUnmap,
                                        nullptr,
                                        nullptr};

int pcOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    // SQLite closes a file only if its methods are set, so the failing returns below leave nothing
    // for pcClose to do.
    file->pMethods = nullptr;
    if (s.off) return SQLITE_CANTOPEN;
    PowerCutFile* f = fileOf(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    const int rc = s.under->xOpen(s.under, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    new (&f->data) std::shared_ptr<Unsynced>();
    const std::string path = name ? std::string(name) : std::string();
    if (!path.empty()) {
        // Opening a path again finds the entry kept from before, so the new handle sees writes
        // that were never synced.
        std::shared_ptr<Unsynced>& kept = s.byPath[path];
        if (!kept) {
            kept = std::make_shared<Unsynced>();
            kept->path = path;
        }
        f->data = kept;
    } else {
        f->data = std::make_shared<Unsynced>();
    }
    ++f->data->handles;
    f->generation = s.generation;
    file->pMethods = &kPowerCutIo;
    return SQLITE_OK;
}

int pcDelete(sqlite3_vfs*, const char* name, int syncDir) {
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    if (s.off) return SQLITE_IOERR_DELETE;
    // A new file of this name must not start with the old one's sectors. Handles still open keep
    // their data through their own pointer. The deletion reaches the disk at once: it is not
    // counted as an operation and a cut does not undo it.
    s.byPath.erase(name);
    return s.under->xDelete(s.under, name, syncDir);
}

// A file whose bytes are all still in the cache exists too, though it is empty on disk.
int pcAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    if (s.off) return SQLITE_IOERR_ACCESS;
    if (flags == SQLITE_ACCESS_EXISTS) {
        // A size not read yet is -1 and falls through to the default VFS.
        if (const auto it = s.byPath.find(name); it != s.byPath.end() && it->second->size > 0) {
            *out = 1;
            return SQLITE_OK;
        }
    }
    return s.under->xAccess(s.under, name, flags, out);
}

}  // namespace

void PowerCutVfs::install() {
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    s.off = false;
    // A second call only puts the power back on; registration and counters stay.
    if (s.under) return;
    s.under = sqlite3_vfs_find(nullptr);
    // Starts as a copy of the default VFS, so that whatever is not replaced below, such as time
    // and randomness, works as there.
    s.vfs = *s.under;
    s.vfs.iVersion = std::min(s.under->iVersion, 3);
    // Room for both file objects in one block; pcOpen relies on this when it places the real one
    // behind its own.
    s.vfs.szOsFile = int(sizeof(PowerCutFile)) + s.under->szOsFile;
    s.vfs.zName = name;
    s.vfs.pNext = nullptr;
    s.vfs.pAppData = nullptr;
    s.vfs.xOpen = pcOpen;
    s.vfs.xDelete = pcDelete;
    s.vfs.xAccess = pcAccess;
    sqlite3_vfs_register(&s.vfs, 0);
}

void PowerCutVfs::cutAt(int operation, Keep keep, std::uint32_t seed) {
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    // With 10 operations done, cutAt(1) stores 11, and the next write, truncation or sync fails.
    s.cutAtOperation = operation > 0 ? s.operations + operation : 0;
    s.keep = keep;
    s.seed = seed;
}

void PowerCutVfs::cut(Keep keep, std::uint32_t seed) {
    PowerCutState& s = state();
    std::lock_guard guard(s.lock);
    s.keep = keep;
    s.seed = seed;
    // Also takes back a cut planned with cutAt.
    cutNow();
}

bool PowerCutVfs::isOff() {
    std::lock_guard guard(state().lock);
    return state().off;
}

void PowerCutVfs::powerOn() {
    std::lock_guard guard(state().lock);
    // The generation stays as it is, so handles from before the cut go on failing.
    state().off = false;
}

long long PowerCutVfs::operations() {
    std::lock_guard guard(state().lock);
    return state().operations;
}

long long PowerCutVfs::syncs() {
    std::lock_guard guard(state().lock);
    return state().syncs;
}

}  // namespace testing_support
