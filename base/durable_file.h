// Files written so that a crash or a power cut leaves either the old content or the new, whole:
// data synced before it is relied on, a replacement written aside and renamed into place.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace orv {

// Creates or truncates path (shared mode), writes bytes and syncs them; "" or why it failed
// (the system's words, "No space left on device"). A failure may leave path part-written.
std::string writeSynced(const std::string& path, std::string_view bytes);

// Syncs dir, so that entries made or renamed in it survive a power cut; false on failure.
bool syncDirectory(const std::filesystem::path& dir);

// Replaces path with bytes: written whole and synced beside it, then renamed over it. "" or
// why it failed; on failure path is as it was and nothing is left beside it.
std::string replaceFile(const std::string& path, std::string_view bytes);

}  // namespace orv
