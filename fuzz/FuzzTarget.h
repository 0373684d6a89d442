// Fuzz targets for the engine's text parsers. Each target file defines one entry point with
// ORB_FUZZ_TARGET(name) { ... } over (data, size). Built with -DORB_FUZZ=ON (clang), every target
// becomes a libFuzzer executable orb-fuzz-<name>; in every test build, all of them are compiled
// into orb-fuzz-regression, which feeds them the files of fuzz/corpus/<name>/ (the seed corpus
// and every input a fuzzer once crashed on) and runs as a CTest test per target.
//
// Fatal errors are an expected answer to bad input, not a finding: while a target runs,
// FatalError throws FatalExit after logging (it would end the process otherwise), the target
// catches it at its top and the input counts as handled. The engine itself never throws or
// catches; only this harness does, through the fatal-error hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace OrbFuzz {

using Entry = void (*)(const uint8_t* data, std::size_t size);

struct FatalExit {
    std::string message;
};

// Registers a target for the regression runner.
struct Registration {
    Registration(const char* name, Entry entry);
};
Entry findTarget(std::string_view name);

// Silences the log and turns fatal errors into FatalExit; call once per process.
void setUp();

// Runs `body` and swallows the FatalExit of an expected fatal error.
template <typename F>
void guarded(F&& body) {
    try {
        body();
    } catch (const FatalExit&) {
    }
}

// Aborts with a message (a finding) when `condition` is false.
void check(bool condition, const char* what);

} // namespace OrbFuzz

#if defined(ORB_LIBFUZZER)
#define ORB_FUZZ_ENTRY(name)                                                                                 \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {                           \
        orbFuzz_##name(data, size);                                                                          \
        return 0;                                                                                            \
    }
#else
#define ORB_FUZZ_ENTRY(name)
#endif

#define ORB_FUZZ_TARGET(name)                                                                                \
    static void orbFuzz_##name(const uint8_t* data, std::size_t size);                                       \
    static const OrbFuzz::Registration orbFuzzRegistration_##name(#name, orbFuzz_##name);                    \
    ORB_FUZZ_ENTRY(name)                                                                                     \
    static void orbFuzz_##name(const uint8_t* data, std::size_t size)
