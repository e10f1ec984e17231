/*
 * Runs a CUPS scheduler of the tests' own, on a loopback port and in a temporary folder.
 * pointClients picks the port and sends this process's CUPS clients there; it must come before
 * ensure, which fails without a port. ensure writes the configuration, forks a keeper shell that
 * runs cupsd, and waits until the port answers. stop ends the keeper, which also removes the
 * folder. All of them share one static state, and why tells the reason of a failure.
 */
#include "support/private_cups.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

namespace {

// A port of 0 means none was picked; a keeper above 0 is a child process that has not been waited
// for yet.
struct PrivateCupsState {
    int port = 0;
    pid_t keeper = -1;
    std::string folder;
    std::string why;
};

PrivateCupsState& privateCups() {
    static PrivateCupsState state;
    return state;
}

// A port nobody holds right now on loopback; the scheduler takes it a moment later.
int privateCupsFreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The port in the address is 0, so the system picks a free one, and getsockname tells which.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool privateCupsAnswers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // An accepted connection is proof enough that the scheduler listens; nothing is sent.
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return up;
}

bool privateCupsWrite(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return bool(out);
}

std::string privateCupsErrorLog(const std::string& folder) {
    std::ifstream in(folder + "/log/error_log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything the scheduler reads or writes lives under `dir`; it listens on loopback only, shares
// nothing, announces nothing and asks nobody to sign in.
bool privateCupsConfigure(const std::string& dir, int port) {
    // mkdir makes one level at a time, so a parent must stand before its children in this list.
    for (const char* sub : {"/etc", "/etc/ppd", "/spool", "/spool/tmp", "/cache", "/state", "/log"})
        if (::mkdir((dir + sub).c_str(), 0755) != 0) return false;
    const std::string files = "ServerRoot " + dir + "/etc\nRequestRoot " + dir + "/spool\nTempDir " + dir +
                              "/spool/tmp\nCacheDir " + dir + "/cache\nStateDir " + dir +
                              "/state\nErrorLog " + dir + "/log/error_log\nAccessLog " + dir +
                              "/log/access_log\nPageLog " + dir +
                              "/log/page_log\nSystemGroup root\nFileDevice No\n";
    const std::string daemon = "LogLevel warn\nListen 127.0.0.1:" + std::to_string(port) +
                               "\nBrowsing No\nBrowseLocalProtocols none\nDefaultShared No\n"
                               "DefaultAuthType None\nWebInterface No\n"
                               "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                               "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    return privateCupsWrite(dir + "/etc/cups-files.conf", files) &&
           privateCupsWrite(dir + "/etc/cupsd.conf", daemon);
}

// The keeper is a shell that runs the scheduler in the foreground; it gets SIGTERM when the test
// process ends in any way, stops the scheduler and removes the folder.
pid_t privateCupsStartKeeper(const std::string& dir) {
    // cupsd runs in the background because a shell handles a signal at once during `wait`, but not
    // while a foreground command runs. The trap waits for cupsd to end before it removes the
    // folder, so that nothing is written there meanwhile. "$1" is the folder.
    static const char* script =
        "trap 'kill \"$p\" 2>/dev/null; wait \"$p\"; rm -rf \"$1\"; exit 0' TERM INT HUP\n"
        "cupsd -f -c \"$1/etc/cupsd.conf\" -s \"$1/etc/cups-files.conf\" & p=$!\n"
        "wait \"$p\"\nrm -rf \"$1\"\n";
    const pid_t parent = ::getpid();
    const std::string log = dir + "/log/keeper";
    const pid_t child = ::fork();
    // The parent leaves here with the child's id, or with -1 when the fork failed.
    if (child != 0) return child;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl. If it died before, the child
    // already has another parent and would never be told.
    if (::getppid() != parent) ::_exit(0);
    if (FILE* out = std::freopen(log.c_str(), "w", stdout)) ::dup2(::fileno(out), 2);
    ::setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
    ::execl("/bin/sh", "sh", "-c", script, "sh", dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

}  // namespace

void PrivateCups::pointClients() {
    PrivateCupsState& s = privateCups();
    // The port is kept for the whole process, so that clients and a scheduler started later agree
    // on it.
    if (s.port) return;
    s.port = privateCupsFreePort();
    if (!s.port) s.why = "no free port on loopback for the test scheduler";
    // Even without a port, nothing may reach the machine's scheduler: port 1 refuses every call.
    ::setenv("CUPS_SERVER", server().empty() ? "127.0.0.1:1" : server().c_str(), 1);
}

std::string PrivateCups::server() {
    const int port = privateCups().port;
    return port ? "127.0.0.1:" + std::to_string(port) : std::string();
}

std::string PrivateCups::folder() {
    return privateCups().folder;
}

std::string PrivateCups::why() {
    return privateCups().why;
}

bool PrivateCups::ensure() {
    PrivateCupsState& s = privateCups();
    // Later calls return at once while a keeper is known.
    if (s.keeper > 0) return true;
    if (!s.port) return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nuv-cups-XXXXXX";
    // mkdtemp writes the real name over the X's, so from here on `pattern` is the folder's path.
    if (!::mkdtemp(pattern.data())) {
        s.why = "no folder for the test scheduler: " + std::string(std::strerror(errno));
        return false;
    }
    // The scheduler's backends and filters run as its own user, which must reach the spool.
    ::chmod(pattern.c_str(), 0755);
    if (!privateCupsConfigure(pattern, s.port)) {
        s.why = "the test scheduler's files cannot be written in " + pattern;
        return false;
    }
    s.folder = pattern;
    s.keeper = privateCupsStartKeeper(pattern);
    if (s.keeper < 0) {
        s.why = "the test scheduler cannot be started";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Asks about every 50 ms for up to 20 seconds, and gives up early when the keeper has ended.
    while (std::chrono::steady_clock::now() < deadline) {
        if (privateCupsAnswers(s.port)) return true;
        int status = 0;
        if (::waitpid(s.keeper, &status, WNOHANG) == s.keeper) {
            // waitpid has released this process id, which may soon belong to another process; stop
            // must not signal it.
            s.keeper = -1;
            s.why = "the test scheduler ended at start: " + privateCupsErrorLog(pattern);
            s.folder.clear();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The log is read before stop, because the keeper deletes it with the folder.
    s.why = "the test scheduler did not answer on " + server() + ": " + privateCupsErrorLog(pattern);
    stop();
    return false;
}

void PrivateCups::stop() {
    PrivateCupsState& s = privateCups();
    // Must not go on with -1: kill would then signal every process this user may signal.
    if (s.keeper <= 0) return;
    ::kill(s.keeper, SIGTERM);
    int status = 0;
    ::waitpid(s.keeper, &status, 0);
    // The wait above lasts until the keeper has cleaned up and ended. The port stays, so ensure
    // can start a new scheduler on it.
    s.keeper = -1;
    s.folder.clear();
}

}  // namespace testing_support
