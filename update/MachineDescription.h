#pragma once
// The computer as the update service's event log records it: the host name
// and a one-line description of the operating system.
#include <string>

#include "AnsiString.h"

// The system version data the Windows rules read.
struct TOSVersionData {
    bool Available = true;  // false: the version query failed
    unsigned Major = 0, Minor = 0, Build = 0;
    unsigned PlatformId = 2;  // 2: the NT platform
    std::string ServicePack;
    unsigned SuiteMask = 0;
    unsigned ProductType = 1;   // 1: workstation
    unsigned Architecture = 0;  // 0 x86, 6 Itanium, 9 x64
    unsigned ProductInfo = 0;   // the edition's product type (major 6 and 10)
    bool ServerR2 = false;      // the "Server 2003 R2" system metric
};

// The Windows description ("Microsoft Windows 7 Professional Service Pack 1
// (build 7601), 64-bit"); false for systems the rules do not describe.
bool GetOSDescription(const TOSVersionData& data, std::string& description);

// What Linux offers in their place.
struct TLinuxSystemData {
    std::string OsRelease;  // the text of /etc/os-release, "" when unreadable
    bool UnameAvailable = true;
    std::string SysName, Release, Machine;
};

// The same shape from Linux: PRETTY_NAME (else the kernel's name), " (build "
// + kernel release + ")", ", 64-bit" for x86_64, ", 32-bit" for i386 to i686;
// "Unknown OS" when neither source answers. Control characters dropped, 255
// characters at most.
std::string DescribeLinux(const TLinuxSystemData& data);
// The data of the running system.
TLinuxSystemData ReadLinuxSystemData();

// Host name (empty when it cannot be read) and description of this machine.
void CollectMachineInfo(AnsiString& hostName, AnsiString& description);
