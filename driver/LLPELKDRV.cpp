#include "driver/LLPELKDRV.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char **environ;
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <string_view>
#include <thread>
#include <type_traits>

namespace LLPELKDRV {

TGetNumCards GetNumCards = nullptr;
TEntryPoint QueryCardInfo = nullptr;
TEntryPoint QueryBARBase = nullptr;
TEntryPoint WaitForIRQ = nullptr;
TEntryPoint COSWaitForIRQ = nullptr;
TEntryPoint WDGHandleIRQ = nullptr;
TEntryPoint AbortRequest = nullptr;
TEntryPoint CloseCard = nullptr;
TEntryPoint WDGInit = nullptr;
TEntryPoint WDGSetTimeout = nullptr;
TEntryPoint WDGSetResetDuration = nullptr;
TEntryPoint WDGPet = nullptr;
TEntryPoint WDGReadTemp = nullptr;
TEntryPoint WDGReadStatus = nullptr;
TEntryPoint WDGStart = nullptr;
TEntryPoint WDGStop = nullptr;
TEntryPoint EmergencyReboot = nullptr;
TEntryPoint InPortB = nullptr;
TEntryPoint OutPortB = nullptr;
TEntryPoint InPort = nullptr;
TEntryPoint OutPort = nullptr;
TEntryPoint InPortL = nullptr;
TEntryPoint OutPortL = nullptr;
TEntryPoint InPortDWord = nullptr;
TEntryPoint OutPortDWord = nullptr;
TEntryPoint RelInPortB = nullptr;
TEntryPoint RelOutPortB = nullptr;
TEntryPoint RelInPort = nullptr;
TEntryPoint RelOutPort = nullptr;
TEntryPoint RelInPortL = nullptr;
TEntryPoint RelOutPortL = nullptr;
TEntryPoint RelInPortDWord = nullptr;
TEntryPoint RelOutPortDWord = nullptr;

std::string ReasonLine(std::string_view reason)
{
    std::string line;
    for (const char c : reason) {
        const auto byte = static_cast<unsigned char>(c);
        // Cut only between characters: a continuation byte ends the character begun, up to the three a character
        // may have (a message that is no UTF-8 may hold any number of them).
        if (line.size() >= ReasonLength && ((byte & 0xC0) != 0x80 || line.size() >= ReasonLength + 3 + 3))
            return line + "...";
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    return line;
}

namespace {

bool driverBound = false;
// GetNumCards gave no answer in time once: it is not asked again.
bool driverSilent = false;

// The windows may try the binding again and again; each reason is said once.
void Report(std::string_view reason)
{
    static std::string reported;
    const std::string line = ReasonLine(reason);
    if (line == reported)
        return;
    reported = line;
    std::fprintf(stderr, "Settings: driver library: %s\n", line.c_str());
}

#ifdef _WIN32
using LibraryHandle = HMODULE;

// The default folders leave out the current folder, where a planted library would otherwise be found.
LibraryHandle LoadDriverLibrary()
{
    return LoadLibraryExW(L"PELKDRV.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

TEntryPoint LookUp(LibraryHandle library, const char *name)
{
    return reinterpret_cast<TEntryPoint>(GetProcAddress(library, name));
}

std::string LookUpFailure(const char *name)
{
    return std::string("PELKDRV.dll has no entry point ") + name;
}
#else
using LibraryHandle = void *;

constexpr char libraryFile[] = "libPELKDRV.so";

// How ldconfig names the kind of library this build loads, and the multiarch name of its default folders.
#if defined(__x86_64__) && defined(__ILP32__)
constexpr std::string_view buildKind = "libc6,x32", multiarch = "x86_64-linux-gnux32";
#elif defined(__x86_64__)
constexpr std::string_view buildKind = "libc6,x86-64", multiarch = "x86_64-linux-gnu";
#elif defined(__i386__)
constexpr std::string_view buildKind = "libc6", multiarch = "i386-linux-gnu";
#elif defined(__aarch64__)
constexpr std::string_view buildKind = "libc6,AArch64", multiarch = "aarch64-linux-gnu";
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
constexpr std::string_view buildKind = "libc6,hard-float", multiarch = "arm-linux-gnueabihf";
#elif defined(__arm__)
constexpr std::string_view buildKind = "libc6,soft-float", multiarch = "arm-linux-gnueabi";
#else
// Every kind is tried: the loader refuses a library of another kind.
constexpr std::string_view buildKind, multiarch;
#endif

std::vector<std::string> InFolders(const std::vector<std::string> &folders)
{
    std::vector<std::string> files;
    for (const std::string &folder : folders)
        files.push_back(folder + '/' + libraryFile);
    return files;
}

// The loader splits LD_LIBRARY_PATH at colons and semicolons and reads an empty or relative entry from the
// current folder, where anyone may have put a library: only absolute entries are kept. Like the loader, a
// program run with raised privileges ignores the variable.
std::vector<std::string> LibraryPathFiles()
{
    const char *libraryPath = std::getenv("LD_LIBRARY_PATH");
    if (!libraryPath || getauxval(AT_SECURE))
        return {};
    std::vector<std::string> folders;
    std::string_view rest = libraryPath;
    for (;;) {
        const std::size_t end = rest.find_first_of(":;");
        const std::string_view entry = rest.substr(0, end);
        if (entry.starts_with('/'))
            folders.emplace_back(entry);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return InFolders(folders);
}

std::vector<std::string> DefaultFiles()
{
    std::vector<std::string> folders;
    if (!multiarch.empty()) {
        folders.push_back("/lib/" + std::string(multiarch));
        folders.push_back("/usr/lib/" + std::string(multiarch));
    }
    if constexpr (sizeof(void *) == 8) {
        folders.push_back("/lib64");
        folders.push_back("/usr/lib64");
    }
    folders.push_back("/lib");
    folders.push_back("/usr/lib");
    return InFolders(folders);
}

// What a file is that is not a regular one.
const char *FileKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "of an unknown kind";
}

// Given a name without a slash, the loader would search the current folder for an empty or relative entry of
// LD_LIBRARY_PATH; given a path, it searches nothing. So the search is made here and the file found loaded by
// its path. A file that does not load is passed over, as the loader passes over one of another kind, and so is
// one that is not a regular file (through its links), which the loader would wait on for ever had it no
// writer, or read without end. The first reason is said only when no later file loads. Nothing found
// anywhere is no fault.
//
// The file is looked at and then loaded by its path. Whoever could put a pipe there in between can write where
// the loader looks, and could as well put a library there that hangs as it loads, which no program can stop;
// loading through /proc/self/fd instead would leave the loader and every message naming that, not the file.
LibraryHandle LoadDriverLibrary()
{
    std::string failure;
    LibraryHandle library = nullptr;
    auto loadFirst = [&](const std::vector<std::string> &files) {
        for (const std::string &file : files) {
            struct stat status;
            if (stat(file.c_str(), &status) != 0)
                continue;
            if (!S_ISREG(status.st_mode)) {
                if (failure.empty())
                    failure = file + ": not a regular file but " + FileKind(status.st_mode);
                continue;
            }
            library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library)
                return true;
            if (failure.empty()) {
                const char *reason = dlerror();
                failure = reason ? reason : file + ": cannot be loaded";
            }
        }
        return false;
    };
    if (loadFirst(LibraryPathFiles()) || loadFirst(CachedLibraryFiles(CacheListing(), libraryFile, buildKind)) ||
        loadFirst(DefaultFiles()))
        return library;
    if (!failure.empty())
        Report(failure);
    return nullptr;
}

TEntryPoint LookUp(LibraryHandle library, const char *name)
{
    return reinterpret_cast<TEntryPoint>(dlsym(library, name));
}

// Right after LookUp failed: the loader's reason.
std::string LookUpFailure(const char *name)
{
    const char *reason = dlerror();
    return reason ? reason : std::string(libraryFile) + ": no entry point " + name;
}
#endif

} // namespace

void BindDriver()
{
    if (driverBound)
        return;
    // The handle is deliberately never closed: the resolved references stay in use for the rest of the run.
    const LibraryHandle library = LoadDriverLibrary();
    if (!library)
        return;

    std::string failure;
    auto resolve = [&](const char *name, auto &reference) {
        reference = reinterpret_cast<std::remove_reference_t<decltype(reference)>>(LookUp(library, name));
        if (!reference && failure.empty())
            failure = LookUpFailure(name);
    };
    resolve("GetNumCards", GetNumCards);
    resolve("QueryCardInfo", QueryCardInfo);
    resolve("QueryBARBase", QueryBARBase);
    resolve("WaitForIRQ", WaitForIRQ);
    resolve("COSWaitForIRQ", COSWaitForIRQ);
    resolve("WDGHandleIRQ", WDGHandleIRQ);
    resolve("AbortRequest", AbortRequest);
    resolve("CloseCard", CloseCard);
    resolve("WDGInit", WDGInit);
    resolve("WDGSetTimeout", WDGSetTimeout);
    resolve("WDGSetResetDuration", WDGSetResetDuration);
    resolve("WDGPet", WDGPet);
    resolve("WDGReadTemp", WDGReadTemp);
    resolve("WDGReadStatus", WDGReadStatus);
    resolve("WDGStart", WDGStart);
    resolve("WDGStop", WDGStop);
    resolve("EmergencyReboot", EmergencyReboot);
    resolve("InPortB", InPortB);
    resolve("OutPortB", OutPortB);
    resolve("InPort", InPort);
    resolve("OutPort", OutPort);
    resolve("InPortL", InPortL);
    resolve("OutPortL", OutPortL);
    resolve("InPortDWord", InPortDWord);
    resolve("OutPortDWord", OutPortDWord);
    resolve("RelInPortB", RelInPortB);
    resolve("RelOutPortB", RelOutPortB);
    resolve("RelInPort", RelInPort);
    resolve("RelOutPort", RelOutPort);
    resolve("RelInPortL", RelInPortL);
    resolve("RelOutPortL", RelOutPortL);
    resolve("RelInPortDWord", RelInPortDWord);
    resolve("RelOutPortDWord", RelOutPortDWord);
    driverBound = failure.empty();
    if (!driverBound)
        Report(failure);
}

bool DriverBound()
{
    return driverBound;
}

int CardCount()
{
    if (!GetNumCards)
        return 0;
    const std::string noAnswer = "GetNumCards gave no answer within " + std::to_string(AnswerBound.count()) + " ms";
    if (driverSilent) {
        Report(noAnswer);
        return 0;
    }

    // Nothing can stop a thread inside foreign code. One left waiting is detached: it holds the only other
    // reference to the answer, which it may still give before it ends, and touches nothing else; at exit the
    // process ends it with the rest.
    std::promise<std::int32_t> promise;
    std::future<std::int32_t> answer = promise.get_future();
    std::thread asking([getNumCards = GetNumCards, promise = std::move(promise)]() mutable {
        try {
            promise.set_value(getNumCards());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    });
    if (answer.wait_for(AnswerBound) != std::future_status::ready) {
        asking.detach();
        driverSilent = true;
        Report(noAnswer);
        return 0;
    }
    asking.join();

    std::int32_t count = 0;
    try {
        count = answer.get();
    } catch (const std::exception &error) {
        Report(std::string("GetNumCards failed: ") + error.what());
        return 0;
    } catch (...) {
        Report("GetNumCards failed with an error that is no standard exception");
        return 0;
    }
    if (count > MaxCards) {
        Report("GetNumCards counts " + std::to_string(count) + " cards, more than the " + std::to_string(MaxCards) +
               " a machine holds");
        return 0;
    }
    return std::max(count, 0);
}

#ifndef _WIN32
const std::string_view LibraryKind = buildKind;

std::string CacheListing()
{
    // Started directly, not through a shell; it is handed only its output, and its complaints are not shown.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "/sbin/ldconfig";
    char option[] = "-p";
    char *arguments[] = {program, option, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);

    std::string listing;
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0)
                listing.append(buffer, std::size_t(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    }
    close(pipeEnds[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return {};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? listing : std::string();
}

std::vector<std::string> CachedLibraryFiles(std::string_view listing, std::string_view fileName, std::string_view kind)
{
    // Each entry reads "\t<file name> (<kind>[, hwcap: ...][, OS ABI: ...]) => <path>".
    std::vector<std::string> files;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);

        line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
        if (!line.starts_with(fileName))
            continue;
        line.remove_prefix(fileName.size());
        const std::size_t arrow = line.find(") => ");
        if (!line.starts_with(" (") || arrow == std::string_view::npos)
            continue;
        const std::string_view details = line.substr(2, arrow - 2);
        const std::string_view path = line.substr(arrow + 5);
        // A variant for particular processors is only safe where the loader has checked the processor; the
        // plain library is listed as well.
        if (details.find(", hwcap:") != std::string_view::npos)
            continue;
        if (!kind.empty() && details.substr(0, details.find(", ")) != kind)
            continue;
        if (path.starts_with('/'))
            files.emplace_back(path);
    }
    return files;
}
#endif

} // namespace LLPELKDRV
