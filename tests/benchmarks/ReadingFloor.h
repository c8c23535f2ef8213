#pragma once
// The least a reader of an .xlsx can do: inflate the shared strings and the
// first worksheet with libzip and scan them with expat, counting the cells and
// the text bytes, keeping and formatting nothing. No reader that shows every
// cell as displayed text can be faster, so timings are quoted as a ratio to it.
#include <expat.h>
#include <zip.h>

#include <string>
#include <vector>

namespace readingfloor {

struct TCounts {
    long Cells = 0;
    long TextBytes = 0;
    bool Ok = false;
};

namespace detail {
inline void XMLCALL Start(void* user, const char* name, const char**) {
    if (name[0] == 'c' && name[1] == 0) ++static_cast<TCounts*>(user)->Cells;
}
inline void XMLCALL Text(void* user, const char*, int len) { static_cast<TCounts*>(user)->TextBytes += len; }

// 1 when scanned, 0 when the member is not there, -1 when its XML is broken.
inline int Scan(zip_t* zip, const char* member, TCounts& counts) {
    zip_file_t* f = zip_fopen(zip, member, 0);
    if (!f) return 0;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &counts);
    XML_SetElementHandler(p, Start, nullptr);
    XML_SetCharacterDataHandler(p, Text);
    std::vector<char> buffer(1 << 16);
    zip_int64_t n;
    int result = 1;
    while ((n = zip_fread(f, buffer.data(), buffer.size())) > 0)
        if (!XML_Parse(p, buffer.data(), static_cast<int>(n), 0)) {
            result = -1;
            break;
        }
    if (result == 1 && !XML_Parse(p, buffer.data(), 0, 1)) result = -1;
    XML_ParserFree(p);
    zip_fclose(f);
    return result;
}
}  // namespace detail

inline TCounts Read(const std::string& path) {
    TCounts counts;
    int err = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!zip) return counts;
    counts.Ok = detail::Scan(zip, "xl/sharedStrings.xml", counts) >= 0 &&
                detail::Scan(zip, "xl/worksheets/sheet1.xml", counts) > 0;
    zip_discard(zip);
    return counts;
}

// The uncompressed size of a member, -1 when it is not there.
inline long long MemberSize(const std::string& path, const char* member) {
    int err = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!zip) return -1;
    zip_stat_t st;
    long long size = zip_stat(zip, member, 0, &st) == 0 ? static_cast<long long>(st.size) : -1;
    zip_discard(zip);
    return size;
}

}  // namespace readingfloor
