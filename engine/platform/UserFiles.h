// Files a game keeps for its player between runs (saved options, best results): the folder they
// live in, and a save that replaces a whole file or leaves the old one as it was. The folder is
// $XDG_CONFIG_HOME/<game> (else ~/.config/<game>) on Linux and %APPDATA%\<game> on Windows. Nothing
// here reads or writes unless asked: tools and tests that must stay repeatable never call it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace OrbEngine::UserFiles {

// The player's folder for `game` (not created here); empty when the system names no home or
// configuration folder.
std::string folder(std::string_view game);

// Writes `contents` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`, creating the folder first. Either the new file is whole at `path`, or (a full disk, a
// write cut short, no rights) `path` keeps its previous contents, the temporary file is removed and
// the problem comes back, naming the file and the system's reason.
std::optional<std::string> saveWhole(const std::string& path, std::string_view contents);

} // namespace OrbEngine::UserFiles
