/*
 * Answers help and version requests and rejects unknown options before a program starts its work.
 * The result is the exit code to end with, or none when the program should go on.
 */
#include "common/program_command_line.h"

namespace velmora {

std::optional<int> AnswerCommandLine(const ProgramCommandLine& line, int argc, const char* const* argv,
                                     std::FILE* out, std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fwrite(line.usage.data(), 1, line.usage.size(), out);
            return 0;
        }
        if (argument == "--version") {
            // The precision passes the length, since a string_view need not end in a null
            // character.
            std::fprintf(out, "%.*s %s (build %s)\n", static_cast<int>(line.program.size()), line.program.data(),
                         kVelmoraVersion, __DATE__);
            return 0;
        }
    }
    // Unknown options are looked for only after the whole line was searched for help and version,
    // so "--bogus --help" prints the usage and returns 0.
    for (int i = 1; i < argc; ++i) {
        if (line.takes(argv[i])) continue;
        std::fprintf(err, "%.*s: unknown option '%s'\n", static_cast<int>(line.program.size()), line.program.data(),
                     argv[i]);
        std::fwrite(line.usage.data(), 1, line.usage.size(), err);
        return kUsageExitCode;
    }
    return std::nullopt;
}

}  // namespace velmora
