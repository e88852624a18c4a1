// Entry of spritebench_microbench: Google Benchmark's runner, with the compiler and the flags the
// project's libraries were built with in the context block (the busy loop's time means nothing
// without them).
#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string CompilerText() {
#if defined(__clang__)
    return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("gcc ") + __VERSION__;
#elif defined(_MSC_VER)
    return "MSVC " + std::to_string(_MSC_FULL_VER);
#else
    return "unknown";
#endif
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("compiler", CompilerText());
    benchmark::AddCustomContext("cxx_flags", SPRITEBENCH_CXX_FLAGS);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
