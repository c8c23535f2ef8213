/*
 * Builds a one-line description of the machine's operating system, plus its host name.
 * GetOSDescription turns Windows version data into a text such as "Microsoft Windows 7 ... (build
 * 7601), 64-bit". On Linux, ReadLinuxSystemData gathers /etc/os-release and uname, DescribeLinux
 * turns them into a name, build and bit width, and CollectMachineInfo pairs that with gethostname.
 * Clean filters the Linux texts and the host name, dropping control bytes and limiting their
 * length.
 */
#include "MachineDescription.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// Unlisted values, including 0, give an empty suffix.
const char* Edition(unsigned productType) {
    switch (productType) {
        case 1: return "Ultimate Edition";
        case 2: return "Home Basic Edition";
        case 3: return "Home Premium Edition";
        case 4: return "Enterprise Edition";
        case 6: return "Business Edition";
        case 7: return "Standard Edition";
        case 8: return "Datacenter Edition";
        case 9: return "Small Business Server";
        case 10: return "Enterprise Edition";
        case 11: return "Starter Edition";
        case 12: return "Datacenter Edition (core installation)";
        case 13: return "Standard Edition (core installation)";
        case 14: return "Enterprise Edition (core installation)";
        case 15: return "Enterprise Edition for Itanium-based Systems";
        case 17: return "Web Server Edition";
        case 18: return "Cluster Server Edition";
        case 25: return "Small Business Server Premium Edition";
        case 48: return "Professional";
        default: return "";
    }
}

// Without control characters, at most 255 characters (never cutting a UTF-8 sequence).
std::string Clean(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c >= 32 && c != 127) out += static_cast<char>(c);
    std::size_t count = 0, i = 0;
    for (; i < out.size(); ++i) {
        // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) start a character, and
        // reaching the 256th start cuts before it, so 300 ASCII letters keep 255 and a multi-byte
        // letter at the edge is kept or dropped whole.
        if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80) {
            if (count == 255) break;
            ++count;
        }
    }
    out.resize(i);
    return out;
}

std::string PrettyName(const std::string& osRelease) {
    std::istringstream in(osRelease);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first PRETTY_NAME line counts, and later duplicates are never reached.
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = line.substr(12);
        // Quotes are removed only when the value starts and ends with the same quote character, so
        // a lone quote stays in the text.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            char q = v.front();
            v = v.substr(1, v.size() - 2);
            if (q == '"') {
                std::string unescaped;
                for (std::size_t i = 0; i < v.size(); ++i) {
                    // Inside double quotes a backslash takes the next character literally, so
                    // PRETTY_NAME="A \"B\"" gives A "B", while single-quoted values are kept as
                    // written.
                    if (v[i] == '\\' && i + 1 < v.size()) ++i;
                    unescaped += v[i];
                }
                v = unescaped;
            }
        }
        return v;
    }
    return {};
}
}  // namespace

bool GetOSDescription(const TOSVersionData& d, std::string& description) {
    // Returns false and leaves description untouched for missing data, a platform id other than 2,
    // or a major version of 4 or less.
    if (!d.Available || d.PlatformId != 2 || d.Major <= 4) return false;
    bool workstation = d.ProductType == 1;
    std::string s = "Microsoft ";
    // Major 6 with a minor above 3, or major 10 with a non-zero minor, adds no version name, only
    // the edition.
    if (d.Major == 6 || d.Major == 10) {
        if (d.Major == 10 && d.Minor == 0) s += workstation ? "Windows 10 " : "Windows Server 2016 ";
        if (d.Major == 6 && d.Minor <= 3) {
            static const char* const ws[] = {"Windows Vista ", "Windows 7 ", "Windows 8 ", "Windows 8.1 "};
            static const char* const sv[] = {"Windows Server 2008 ", "Windows Server 2008 R2 ", "Windows Server 2012 ",
                                             "Windows Server 2012 R2 "};
            // Minor is at most 3 here, so indexing the four-entry tables stays in bounds, and
            // workstation picks the client name over the server one.
            s += workstation ? ws[d.Minor] : sv[d.Minor];
        }
        // The edition comes from ProductInfo, while workstation above comes from ProductType.
        s += Edition(d.ProductInfo);
    } else if (d.Major == 5 && d.Minor == 2) {
        if (d.ServerR2) s += "Windows Server 2003 R2, ";
        else if (d.SuiteMask & 0x2000) s += "Windows Storage Server 2003";
        else if (d.SuiteMask & 0x8000) s += "Windows Home Server";
        else if (workstation && d.Architecture == 9) s += "Windows XP Professional x64 Edition";
        else s += "Windows Server 2003, ";
        // Server editions of 5.2 are chosen first by architecture and then by the suite bits
        // tested in order, the first set bit winning.
        if (!workstation) {
            if (d.Architecture == 6) {
                if (d.SuiteMask & 0x80) s += "Datacenter Edition for Itanium-based Systems";
                else if (d.SuiteMask & 0x2) s += "Enterprise Edition for Itanium-based Systems";
            } else if (d.Architecture == 9) {
                if (d.SuiteMask & 0x80) s += "Datacenter x64 Edition";
                else if (d.SuiteMask & 0x2) s += "Enterprise x64 Edition";
                else s += "Standard x64 Edition";
            } else {
                if (d.SuiteMask & 0x4000) s += "Compute Cluster Edition";
                else if (d.SuiteMask & 0x80) s += "Datacenter Edition";
                else if (d.SuiteMask & 0x2) s += "Enterprise Edition";
                else if (d.SuiteMask & 0x400) s += "Web Edition";
                else s += "Standard Edition";
            }
        }
    } else if (d.Major == 5 && d.Minor == 1) {
        s += "Windows XP ";
        s += (d.SuiteMask & 0x200) ? "Home Edition" : "Professional";
    } else if (d.Major == 5 && d.Minor == 0) {
        s += "Windows 2000 ";
        if (workstation) s += "Professional";
        else if (d.SuiteMask & 0x80) s += "Datacenter Server";
        else if (d.SuiteMask & 0x2) s += "Advanced Server";
        else s += "Server";
    }
    // Every accepted version, even one with no matched name, gets the service pack and build, e.g.
    // 6.1 workstation, ProductInfo 1, build 7601, "Service Pack 1", architecture 9 gives
    // "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit".
    if (!d.ServicePack.empty()) s += " " + d.ServicePack;
    s += " (build " + std::to_string(d.Build) + ")";
    // Bit width is added only from major version 6 on, and other architecture values add nothing.
    if (d.Major >= 6) {
        if (d.Architecture == 9) s += ", 64-bit";
        else if (d.Architecture == 0) s += ", 32-bit";
    }
    description = s;
    return true;
}

std::string DescribeLinux(const TLinuxSystemData& d) {
    std::string name = Clean(PrettyName(d.OsRelease));
    // Falls back to the uname system name, then to "Unknown OS".
    if (name.empty() && d.UnameAvailable) name = Clean(d.SysName);
    if (name.empty()) return "Unknown OS";
    std::string s = name;
    if (d.UnameAvailable) {
        if (!d.Release.empty()) s += " (build " + d.Release + ")";
        const std::string& m = d.Machine;
        if (m == "x86_64") s += ", 64-bit";
        else if (m.size() == 4 && m[0] == 'i' && m[1] >= '3' && m[1] <= '6' && m.substr(2) == "86") s += ", 32-bit";
    }
    // The release is appended unfiltered, so this final Clean strips its control bytes and cuts
    // the whole text to 255 characters.
    return Clean(s);
}

TLinuxSystemData ReadLinuxSystemData() {
    TLinuxSystemData d;
    // A missing file leaves OsRelease empty, and DescribeLinux then relies on uname.
    std::ifstream in("/etc/os-release", std::ios::binary);
    if (in) {
        std::ostringstream s;
        s << in.rdbuf();
        d.OsRelease = s.str();
    }
    // Zeroed, and its fields are copied only when uname succeeds.
    struct utsname u {};
    d.UnameAvailable = ::uname(&u) == 0;
    if (d.UnameAvailable) {
        d.SysName = u.sysname;
        d.Release = u.release;
        d.Machine = u.machine;
    }
    return d;
}

void CollectMachineInfo(AnsiString& hostName, AnsiString& description) {
    char buffer[80];
    std::memset(buffer, 0, sizeof buffer);
    // Cleared first so that a failing gethostname leaves an empty name rather than the caller's
    // old value.
    hostName = AnsiString();
    // The last byte stays 0 whatever the call writes, so the name is always terminated.
    if (::gethostname(buffer, sizeof buffer - 1) == 0) hostName = AnsiString::FromUtf8(Clean(buffer));
    description = AnsiString::FromUtf8(DescribeLinux(ReadLinuxSystemData()));
}
