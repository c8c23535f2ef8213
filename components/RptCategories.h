#pragma once
// The categories file of the report catalogue ("categorias.xml"): a root
// ("RptCategories") holding "Category" elements, each with the texts ID,
// Description, Order, Icon and Color. Read with expat (UTF-8, UTF-16,
// ISO-8859-1, windows-1252; no DTD; at most 1 MiB) into a plain model, entries
// in document order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exceptions.h"

// A categories file that cannot be used; the message is the whole text to show.
PLANORA_EXCEPTION(ERptCategoriesError, Exception);

struct TRptCategory {
    // A missing child reads as empty text.
    std::string ID;
    std::string Description;
    std::string Order;
    std::string Icon;
    std::string Color;
    // Order as an integer: empty is 0; anything else must be one (EConvertError).
    int OrderValue() const;
};

class TRptCategories {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // EListError out of range.
    const TRptCategory& Category(int index) const;
    TRptCategory& Add();
    TRptCategory& Insert(int index);
    // The first entry whose ID equals the key exactly, or nullptr.
    const TRptCategory* Find(std::string_view id) const;

private:
    std::vector<TRptCategory> items_;
};

namespace rptcategories {
constexpr std::size_t kMaxBytes = 1 << 20;
}

// ERptCategoriesError "Fichero de categorías <path> no válido: <reason>" for a
// document that is not well-formed (with its line), too large, or with a DTD;
// EFOpenError when the file cannot be read.
std::shared_ptr<TRptCategories> LoadRptCategories(const std::string& path);
std::shared_ptr<TRptCategories> ParseRptCategories(std::string_view bytes, const std::string& path);
