#include "UpdateSettings.h"

#include <cmath>
#include <cstdio>

#include "Exceptions.h"
#include "IniFiles.h"
#include "SysUtils.h"

bool ShouldCheckOnStart(const TIniFile* ini, const std::string& code) {
    if (!ini) return true;
    try {
        if (ini->ReadBool("General", code, true)) return true;
        TDateTime last = ini->ReadDateTime(code, "Lastcheck", 0);
        // A month here is 30.4375 days of the absolute difference.
        double months = std::fabs(Now() - last) / 30.4375;
        return std::floor(months) >= 3;
    } catch (const std::exception&) {
        return false;
    }
}

std::string TransferRateText(std::int64_t bytes, std::int64_t seconds) {
    if (seconds <= 0) return {};
    std::int64_t rate = bytes / seconds;
    double value = static_cast<double>(rate);
    const char* unit = " bytes/s";
    if (rate > 1048576) {
        value = static_cast<double>(rate) / 1048576;
        unit = " MB/s";
    } else if (rate >= 1024) {
        value = static_cast<double>(rate) / 1024;
        unit = " KB/s";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.') c = FormatSettings().DecimalSeparator;
    return text + " " + unit;
}

int ProgressThousandths(std::int64_t bytes, std::int64_t size) {
    if (size <= 0 || bytes <= 0) return 0;
    if (bytes >= size) return 1000;
    return static_cast<int>(bytes * 1000 / size);
}
