#pragma once
// The project the tool opens at start: the file named on the command line;
// else the newest recent file when it exists; else the first project file
// (by name) in the program folder; else none, and the tool starts with a new
// project.
#include <filesystem>
#include <optional>

namespace velmora::tool {

struct StartProject {
    std::filesystem::path path;
    bool named = false;  // given on the command line
};

std::optional<StartProject> ChooseStartProject(const std::filesystem::path& programFolder,
                                               const std::filesystem::path& commandLineFile);

}  // namespace velmora::tool
