/*
 * Gathers facts about the machine and formats them as a text block. Each fact is asked for on its
 * own, so one that the system does not give stays empty or zero while the others are still filled
 * in. The formatter uses only the struct it is handed and makes no system calls.
 */
#include "platform/system/system_facts.h"

#include <cstdio>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace morvath::plat {
namespace {

std::string processorBrand() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // The brand string needs the extended leaves up to 0x80000004.
    if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) == 0 || eax <= 0x80000003u) return {};
    // Three leaves of four registers with four bytes each make the 48 bytes of the brand text.
    unsigned words[12] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf)
        __get_cpuid(0x80000002u + leaf, &words[leaf * 4], &words[leaf * 4 + 1], &words[leaf * 4 + 2],
                    &words[leaf * 4 + 3]);
    // The 49th byte stays zero and ends the string even when the processor fills all 48.
    char brand[49] = {};
    std::memcpy(brand, words, 48);
    return brand;
#else
    return {};
#endif
}

}  // namespace

SystemFacts hostSystemFacts() {
    SystemFacts facts;
    utsname names{};
    if (::uname(&names) == 0)
        facts.os = std::string(names.sysname) + " " + names.release + " (" + names.version + ") " + names.machine;
    facts.cpuBrand = processorBrand();
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf reports failure as -1, which must not become a huge unsigned count.
    facts.logicalCores = cores > 0 ? static_cast<unsigned>(cores) : 0;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Both factors are widened before multiplying, so a 32-bit long cannot overflow: 4194304 pages
    // of 4096 bytes are 17179869184 bytes, shown as 16.0 GB.
    if (pages > 0 && pageSize > 0)
        facts.physicalMemoryBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return facts;
}

std::string describeSystem(const SystemFacts& facts) {
    // Holds only the formatted numbers; texts of unknown length are appended to `block` directly,
    // so none is cut.
    char line[128];
    std::string block = "OS: " + facts.os + "\r\n";
    block += "CPU: " + facts.cpuBrand;
    std::snprintf(line, sizeof line, " (%u logical cores)\r\n", facts.logicalCores);
    block += line;
    std::snprintf(line, sizeof line, "RAM: %.1f GB\r\n",
                  static_cast<double>(facts.physicalMemoryBytes) / (1024.0 * 1024.0 * 1024.0));
    block += line;
    if (facts.gpu) block += "GPU: " + *facts.gpu + "\r\n";
    std::snprintf(line, sizeof line, "Display: %dx%d\r\n", facts.displayWidth, facts.displayHeight);
    block += line;
    return block;
}

}  // namespace morvath::plat
