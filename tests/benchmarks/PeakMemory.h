#pragma once
// The process's peak resident memory so far, in KiB (0 where /proc is not there).
#include <cstdlib>
#include <fstream>
#include <string>

// False under AddressSanitizer or ThreadSanitizer: their shadow memory is
// part of the peak, so a bound on it says nothing about the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#else
inline constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif
#else
inline constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif

inline long PeakResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Starts the peak over from the memory in use now; false where the kernel
// does not allow it.
inline bool ResetPeakResident() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}
