#pragma once
// The update's keys in the current configuration and the figures its window
// shows while a download runs.
#include <cstdint>
#include <string>

class TIniFile;

// Whether the start-up check box begins ticked: section General, key = the
// application code (default true); when false, true again once the last
// check (section = the code, key Lastcheck) is three or more months old.
bool ShouldCheckOnStart(const TIniFile* configuration, const std::string& applicationCode);

// The rate label: bytes per whole second as "0.00" with the decimal comma,
// two blanks and "bytes/s", "KB/s" or "MB/s" ("12,50  KB/s"); "" in the
// first whole second.
std::string TransferRateText(std::int64_t bytesSoFar, std::int64_t wholeSeconds);
// The bar's position in thousandths of the declared size (0 when unknown).
int ProgressThousandths(std::int64_t bytesSoFar, std::int64_t size);
