/*
 * Works out where a player's files belong and replaces a file there without ever exposing a
 * half-written one. saveWhole drives the two helpers in a fixed order: writeNew must have flushed
 * and closed the temporary file before replace moves it over the target. Both return an empty
 * optional on success and a bare system reason on failure, to which saveWhole adds the path.
 */
#include "engine/platform/UserFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace OrbEngine::UserFiles {

namespace {

// Unset and empty variables both come back as an empty string, so callers need only test empty().
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string systemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Writes all of `contents` to a new file and makes it durable; the reason on failure.
std::optional<std::string> writeNew(const std::string& path, std::string_view contents) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return systemReason(errno);
    const std::size_t written = std::fwrite(contents.data(), 1, contents.size(), file);
    // The first error is the one reported; later steps still run but do not overwrite it. EIO
    // stands in when errno is 0, since an error of 0 would count as success.
    int error = written == contents.size() ? 0 : (errno ? errno : EIO);
    // fwrite may only have filled the stdio buffer, so a full disk can first show up here.
    if (std::fflush(file) != 0 && error == 0)
        error = errno ? errno : EIO;
#if defined(_WIN32)
    if (error == 0 && _commit(_fileno(file)) != 0)
        error = errno;
#else
    // fflush only hands the data to the system. Without this, a power cut after the rename could
    // leave the new name on missing data.
    if (error == 0 && fsync(fileno(file)) != 0)
        error = errno;
#endif
    // Closes on failure too: Windows would refuse to move or remove a file still open here.
    if (std::fclose(file) != 0 && error == 0)
        error = errno ? errno : EIO;
    if (error != 0)
        return systemReason(error);
    return std::nullopt;
}

// Puts `from` in the place of `to` in one step, replacing it.
std::optional<std::string> replace(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    const std::filesystem::path source(from), target(to);
    // GetLastError gives a Windows code, not an errno value, so systemReason would misread it.
    if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::error_code(static_cast<int>(GetLastError()), std::system_category()).message();
#else
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return systemReason(errno);
    // The rename itself is durable once the folder is.
    const std::string folder = std::filesystem::path(to).parent_path().string();
    // A bare name such as "options.txt" has an empty parent, hence ".". The new file is already in
    // place, so a failure from here on is not reported.
    const int directory = open(folder.empty() ? "." : folder.c_str(), O_RDONLY);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
#endif
    return std::nullopt;
}

} // namespace

std::string folder(std::string_view game) {
#if defined(_WIN32)
    const std::string base = environment("APPDATA");
#else
    std::string base = environment("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME "cfg" and HOME "/home/player", the base becomes "/home/player/.config".
    if (base.empty() || base.front() != '/') { // a relative value is to be ignored
        const std::string home = environment("HOME");
        base = home.empty() ? std::string() : home + "/.config";
    }
#endif
    // Joining an empty base with the game would give a path relative to the working directory.
    if (base.empty())
        return {};
    return (std::filesystem::path(base) / std::string(game)).string();
}

std::optional<std::string> saveWhole(const std::string& path, std::string_view contents) {
    const std::filesystem::path target(path);
    std::error_code error;
    // An existing folder is not an error.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        return "cannot save '" + path + "': cannot create its folder: " + error.message();
    // Staying in the target's folder keeps both names on one file system, which rename requires.
    // The name depends on the path alone, so saves to one path must not overlap.
    const std::string temporary = path + ".saving";
    if (std::optional<std::string> problem = writeNew(temporary, contents)) {
        std::remove(temporary.c_str());
        return "cannot save '" + path + "': " + *problem + " (the previous file is kept)";
    }
    if (std::optional<std::string> problem = replace(temporary, path)) {
        std::remove(temporary.c_str());
        return "cannot save '" + path + "': " + *problem + " (the previous file is kept)";
    }
    return std::nullopt;
}

} // namespace OrbEngine::UserFiles
