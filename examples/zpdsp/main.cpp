// zpdsp: runs an audio file through one of the module's algorithms.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "commands.h"

namespace example {
namespace {

// Distinct from EXIT_FAILURE, so that a script can tell a bad command line from a run that failed.
constexpr int kWrongUsage = 2;
constexpr std::string_view kUsage =
    "usage: zpdsp ALGORITHM FILE\n"
    "       zpdsp --list | -h | --help | --version\n"
    "\n"
    "Prints the fingerprint, the features or the classes of a WAV, FLAC, Ogg FLAC, Ogg Vorbis,\n"
    "Ogg Opus or MP3 file with one or two channels. A FILE of - is standard input. --list names\n"
    "the algorithms and their rates.\n";

void analyse(const char* name, const char* path) {
    const Algorithm* algorithm = findAlgorithm(name);
    if (algorithm == nullptr) {
        // The lines below dereference the pointer, so they rely on this call not returning.
        fail(ZPSDK_DSP_UNSUPPORTED,
             std::string("There is no algorithm named ") + name + "; see zpdsp --list");
    }
    // The file comes before the module, so where opening it throws, no module has been
    // constructed.
    AudioFile file(path);
    const Module module;
    const auto print = algorithm->name == kClassifierName ? printClasses : printFingerprint;
    print(module, *algorithm, file);
}

// What is missing from a command line, or what is too much, as a sentence for before the usage.
std::string misuse(int argc, char** argv) {
    if (argc == 1) {
        return "Give an algorithm and a file.";
    }
    if (argc == 2) {
        return std::string("Give both an algorithm and a file, not ") + argv[1] + " alone.";
    }
    // An option stands alone, while an algorithm takes a file, so the first surplus argument is at
    // 2 or 3. For "--list a b", argc is 4 and wanted is 2: two arguments are too many, from a on.
    // The caller has already handled the right counts, so argv[wanted] exists here.
    const int wanted = std::string_view(argv[1]).starts_with('-') ? 2 : 3;
    const std::string extra = argv[wanted];
    return argc - wanted == 1
               ? extra + " is one argument too many."
               : std::to_string(argc - wanted) + " arguments are too many, from " + extra + " on.";
}

int run(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    const bool known =
        first == "--list" || first == "-h" || first == "--help" || first == "--version";
    // The size check lets a lone - through to its own message below.
    if (first.size() > 1 && first.starts_with('-') && !known) {
        std::cerr << "zpdsp: There is no option " << first << "; see zpdsp --help.\n";
        return kWrongUsage;
    }
    if (first == "-") {
        std::cerr << "zpdsp: - is standard input, not an algorithm: zpdsp ALGORITHM -\n";
        return kWrongUsage;
    }
    if (known && argc == 2) {
        if (first == "--list") {
            listAlgorithms(std::cout);
        } else if (first == "--version") {
            // The package's version, then the one that the module reports of itself, which
            // follows the SDK's numbering, and its date, a constant of its own.
            std::cout << "zpdsp " << ZPSDK_PACKAGE_VERSION << ", with the module "
                      << zpsdk_dsp_get_version() << " of " << zpsdk_dsp_get_build_date() << "\n";
        } else {
            std::cout << kUsage;
        }
    } else if (argc == 3 && !known) {
        // The path may be - here, since only the first argument is checked for a leading dash.
        analyse(argv[1], argv[2]);
    } else {
        std::cerr << "zpdsp: " << misuse(argc, argv) << "\n\n" << kUsage;
        return kWrongUsage;
    }
    // Output may still sit in the buffer, and a full disk may show only when it is written.
    // Flushing here turns that into a failing exit status, which a flush after main returns could
    // not do.
    if (!std::cout.flush()) {
        throw std::runtime_error(cannotWriteOutput(errno));
    }
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace example

// The handler covers the whole body, so whatever derives from std::exception ends as one line on
// standard error and EXIT_FAILURE.
int main(int argc, char** argv) try {
    return example::run(argc, argv);
} catch (const std::exception& failure) {
    std::cerr << "zpdsp: " << failure.what() << '\n';
    return EXIT_FAILURE;
}
