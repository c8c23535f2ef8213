/*
 * Reads the catalogue's categories file into a TRptCategories model with expat and gives indexed,
 * inserting and by-ID access to its entries. LoadRptCategories checks the file's size on disk,
 * reads its bytes and hands them to ParseRptCategories, which runs one expat parse with a Reader
 * shared by the callbacks. Start and End track element depth, open a new entry for each Category
 * at depth 2 and point the text callback at one of its five fields at depth 3. A DTD stops the
 * parse, and any parse failure raises ERptCategoriesError with the line expat reached.
 */
#include "RptCategories.h"

#include <expat.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "AnsiString.h"
#include "Classes.h"
#include "SysUtils.h"

int TRptCategory::OrderValue() const { return Order.empty() ? 0 : StrToInt(Order); }

const TRptCategory& TRptCategories::Category(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("Índice de lista fuera de límites (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

TRptCategory& TRptCategories::Add() { return items_.emplace_back(); }

TRptCategory& TRptCategories::Insert(int index) {
    if (index < 0 || index > Count())
        throw EListError("Índice de lista fuera de límites (" + std::to_string(index) + ")");
    // An index equal to Count appends; the new entry is default-constructed with all five texts
    // empty.
    return *items_.emplace(items_.begin() + index);
}

const TRptCategory* TRptCategories::Find(std::string_view id) const {
    for (const TRptCategory& c : items_)
        if (c.ID == id) return &c;
    return nullptr;
}

namespace {

// Parse state shared by the callbacks through expat's user data; the root is depth 1, each
// Category depth 2 and its fields depth 3.
struct Reader {
    TRptCategories* model = nullptr;
    int depth = 0;
    TRptCategory* current = nullptr;  // the Category being read (depth 2)
    std::string* field = nullptr;     // its child being read (depth 3)
    // One flag per name, in the order of the names in Start, reset for each Category.
    bool fieldSeen[5] = {};
    bool doctype = false;
    XML_Parser parser = nullptr;
};

void XMLCALL Start(void* ud, const XML_Char* name, const XML_Char**) {
    auto* r = static_cast<Reader*>(ud);
    ++r->depth;
    // Only Category elements directly under the root make entries, whatever the root is called.
    // current comes from Add here, and no other Add runs before this Category ends, so the pointer
    // into the vector stays valid while its children are read.
    if (r->depth == 2 && std::strcmp(name, "Category") == 0) {
        r->current = &r->model->Add();
        std::fill(std::begin(r->fieldSeen), std::end(r->fieldSeen), false);
    } else if (r->depth == 3 && r->current != nullptr) {
        static const char* const names[] = {"ID", "Description", "Order", "Icon", "Color"};
        std::string* fields[] = {&r->current->ID, &r->current->Description, &r->current->Order, &r->current->Icon,
                                 &r->current->Color};
        for (int i = 0; i < 5; ++i)
            // The first child of a name counts, as a lookup by name finds it.
            if (std::strcmp(name, names[i]) == 0 && !r->fieldSeen[i]) {
                r->fieldSeen[i] = true;
                r->field = fields[i];
            }
    }
}

void XMLCALL End(void* ud, const XML_Char*) {
    auto* r = static_cast<Reader*>(ud);
    // Clearing field here means text between children, or inside an unknown or repeated child,
    // lands nowhere.
    if (r->depth == 3) r->field = nullptr;
    if (r->depth == 2) r->current = nullptr;
    --r->depth;
}

void XMLCALL Chars(void* ud, const XML_Char* s, int len) {
    auto* r = static_cast<Reader*>(ud);
    // expat may deliver one text in several pieces, so they are appended; text of deeper elements
    // (depth 4 and more) is dropped.
    if (r->depth == 3 && r->field != nullptr) r->field->append(s, static_cast<std::size_t>(len));
}

void XMLCALL Doctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* r = static_cast<Reader*>(ud);
    r->doctype = true;
    // Stopping without resume makes XML_Parse report failure, and the doctype flag then selects
    // the DTD message.
    XML_StopParser(r->parser, XML_FALSE);
}

// Windows-1252, which expat does not know by itself.
int XMLCALL UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    if (!SameText(name, "windows-1252") && !SameText(name, "cp1252")) return XML_STATUS_ERROR;
    // Each of the 256 bytes maps to one code point, so no convert callback is needed.
    for (int b = 0; b < 256; ++b) info->map[b] = static_cast<int>(cp1252::ToUnicode(static_cast<unsigned char>(b)));
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

}  // namespace

std::shared_ptr<TRptCategories> ParseRptCategories(std::string_view bytes, const std::string& path) {
    const std::string prefix = "Fichero de categorías " + path + " no válido: ";
    // Checked before the size is cast to int for XML_Parse below.
    if (bytes.size() > rptcategories::kMaxBytes) throw ERptCategoriesError(prefix + "ocupa más de 1 MiB");
    auto model = std::make_shared<TRptCategories>();
    Reader r;
    r.model = model.get();
    XML_Parser p = XML_ParserCreate(nullptr);
    if (p == nullptr) throw std::bad_alloc();
    struct Free {
        XML_Parser p;
        ~Free() { XML_ParserFree(p); }
    } guard{p};
    r.parser = p;
    XML_SetUserData(p, &r);
    XML_SetElementHandler(p, Start, End);
    XML_SetCharacterDataHandler(p, Chars);
    XML_SetStartDoctypeDeclHandler(p, Doctype);
    XML_SetUnknownEncodingHandler(p, UnknownEncoding, nullptr);
    // XML_TRUE marks the whole document as given in this one call.
    if (XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK || r.doctype) {
        std::string line = std::to_string(XML_GetCurrentLineNumber(p));
        if (r.doctype) throw ERptCategoriesError(prefix + "declara un DTD, que no se admite (línea " + line + ")");
        throw ERptCategoriesError(prefix + XML_ErrorString(XML_GetErrorCode(p)) + " (línea " + line + ")");
    }
    return model;
}

std::shared_ptr<TRptCategories> LoadRptCategories(const std::string& path) {
    struct stat st {};
    // Only a regular file whose size stat reports is rejected before reading; anything else is
    // read and then size-checked in ParseRptCategories.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) > rptcategories::kMaxBytes)
        throw ERptCategoriesError("Fichero de categorías " + path + " no válido: ocupa más de 1 MiB");
    std::string bytes = ReadFileBytes(path);
    return ParseRptCategories(bytes, path);
}
