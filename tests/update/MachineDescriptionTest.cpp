#include <gtest/gtest.h>

#include "MachineDescription.h"
#include "UpdateSettings.h"

TEST(MachineDescription, WindowsRules) {
    auto nt = [](unsigned major, unsigned minor, unsigned build) {
        TOSVersionData d;
        d.Major = major;
        d.Minor = minor;
        d.Build = build;
        return d;
    };
    struct Case {
        TOSVersionData d;
        const char* text;  // nullptr: not described
    };
    std::vector<Case> cases;
    {
        auto d = nt(6, 1, 7601);
        d.ServicePack = "Service Pack 1";
        d.ProductInfo = 48;
        d.Architecture = 9;
        cases.push_back({d, "Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit"});
    }
    {
        auto d = nt(10, 0, 19045);
        d.ProductInfo = 48;
        d.Architecture = 9;
        cases.push_back({d, "Microsoft Windows 10 Professional (build 19045), 64-bit"});
    }
    {
        auto d = nt(10, 0, 20348);
        d.ProductType = 3;
        d.ProductInfo = 7;
        d.Architecture = 9;
        cases.push_back({d, "Microsoft Windows Server 2016 Standard Edition (build 20348), 64-bit"});
    }
    {
        auto d = nt(6, 2, 9200);
        d.ProductInfo = 99;  // not in the table: no edition
        cases.push_back({d, "Microsoft Windows 8  (build 9200), 32-bit"});
    }
    {
        auto d = nt(5, 1, 2600);
        d.ServicePack = "Service Pack 3";
        cases.push_back({d, "Microsoft Windows XP Professional Service Pack 3 (build 2600)"});
    }
    {
        auto d = nt(5, 2, 3790);
        d.ProductType = 3;
        d.SuiteMask = 0x80;
        d.Architecture = 9;
        cases.push_back({d, "Microsoft Windows Server 2003, Datacenter x64 Edition (build 3790)"});
    }
    {
        auto d = nt(5, 2, 3790);
        d.ProductType = 3;
        d.ServerR2 = true;
        d.SuiteMask = 0x400;
        cases.push_back({d, "Microsoft Windows Server 2003 R2, Web Edition (build 3790)"});
    }
    {
        auto d = nt(5, 0, 2195);
        d.ProductType = 3;
        d.SuiteMask = 0x2;
        cases.push_back({d, "Microsoft Windows 2000 Advanced Server (build 2195)"});
    }
    {
        auto d = nt(7, 0, 1);
        d.Architecture = 5;  // neither x64 nor x86
        cases.push_back({d, "Microsoft  (build 1)"});
    }
    cases.push_back({nt(4, 0, 1381), nullptr});
    {
        auto d = nt(6, 1, 1);
        d.PlatformId = 1;
        cases.push_back({d, nullptr});
    }
    {
        auto d = nt(6, 1, 1);
        d.Available = false;
        cases.push_back({d, nullptr});
    }
    for (const auto& c : cases) {
        std::string text;
        bool described = GetOSDescription(c.d, text);
        EXPECT_EQ(described, c.text != nullptr) << text;
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(MachineDescription, LinuxKeepsTheShape) {
    const std::string debian = "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n";
    struct Case {
        TLinuxSystemData d;
        std::string text;
    } cases[] = {
        {{debian, true, "Linux", "6.1.0-18-amd64", "x86_64"},
         "Debian GNU/Linux 12 (bookworm) (build 6.1.0-18-amd64), 64-bit"},
        {{"PRETTY_NAME='Alpine v3'\r\n", true, "Linux", "5.4", "i686"}, "Alpine v3 (build 5.4), 32-bit"},
        {{"PRETTY_NAME=Plain\n", true, "Linux", "6.6", "aarch64"}, "Plain (build 6.6)"},
        {{"", true, "Linux", "6.1", "i386"}, "Linux (build 6.1), 32-bit"},
        {{"ID=x\n", true, "Linux", "6.1", "x86"}, "Linux (build 6.1)"},
        {{"PRETTY_NAME=\"Bad\\\"\x01name\"\n", true, "Linux", "6\n.1", "x86_64"}, "Bad\"name (build 6.1), 64-bit"},
        {{"", false, "", "", ""}, "Unknown OS"},
        {{debian, false, "", "", ""}, "Debian GNU/Linux 12 (bookworm)"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeLinux(c.d), c.text);

    TLinuxSystemData longName{"PRETTY_NAME=" + std::string(400, 'x') + "\n", true, "Linux", "6.1", "x86_64"};
    EXPECT_EQ(DescribeLinux(longName), std::string(255, 'x'));
}

TEST(MachineDescription, ThisMachine) {
    AnsiString host, description;
    CollectMachineInfo(host, description);
    EXPECT_FALSE(host.IsEmpty());
    EXPECT_LE(host.Length(), 79);
    EXPECT_FALSE(description.IsEmpty());
    for (unsigned char c : description.Bytes()) EXPECT_GE(c, 32);
}

TEST(UpdateSettings, RateLabel) {
    struct Case {
        std::int64_t bytes, seconds;
        const char* text;
    } cases[] = {
        {1000, 1, "1000,00  bytes/s"},
        {1024, 1, "1,00  KB/s"},
        {2097152, 1, "2,00  MB/s"},
        {1048576, 1, "1024,00  KB/s"},
        {12800, 1, "12,50  KB/s"},
        {2001, 2, "1000,00  bytes/s"},  // whole bytes per second
        {5000, 0, ""},                  // the first second shows nothing
        {std::int64_t(3) << 30, 1, "3072,00  MB/s"},
    };
    for (const auto& c : cases) EXPECT_EQ(TransferRateText(c.bytes, c.seconds), c.text) << c.bytes;
}

TEST(UpdateSettings, ProgressCountsThousandths) {
    struct Case {
        std::int64_t bytes, size;
        int position;
    } cases[] = {
        {0, 100, 0},
        {50, 100, 500},
        {100, 100, 1000},
        {1, -1, 0},
        {std::int64_t(3) << 30, std::int64_t(4) << 30, 750},  // beyond 32 bits
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressThousandths(c.bytes, c.size), c.position);
}
