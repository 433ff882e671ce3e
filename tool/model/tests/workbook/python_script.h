#pragma once
// Runs a Python script of the workbook tests with Debian's python3, its
// output collected in files of a work folder, within a time limit.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::tool::testing {

struct ScriptRun {
    bool finished = false;  // false: not started, or killed at the limit
    int exitCode = -1;
    std::string out;
    std::string err;
};

ScriptRun RunPythonScript(const std::filesystem::path& script, const std::vector<std::string>& arguments,
                          const std::filesystem::path& workFolder,
                          std::chrono::milliseconds limit = std::chrono::seconds(60));

// The peer scripts beside the tests.
std::filesystem::path PeerScript(const std::string& name);

}  // namespace velmora::tool::testing
