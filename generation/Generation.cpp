#include "Generation.h"

#include "Classes.h"
#include "ConfiguracionModel.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "PlanoraData.h"

namespace {
constexpr std::string_view kLineEnd = "\r\n";

// An empty file over a real one would lose it for nothing.
void RefuseWithoutLines(const TEnlacePlanora& builder) {
    std::string scratch;
    for (const auto& entry : builder.Entries)
        if (entry->AppendLines(scratch, kLineEnd) > 0) return;
    throw Exception("No se ha generado el fichero: los libros seleccionados no tienen ningún registro.");
}
}  // namespace

void GenerateLinkFileEntries(const TGenerationInput& in, TEnlacePlanora& builder, TProgressDialog& progress) {
    static constexpr TInvoiceKind kKinds[] = {TInvoiceKind::Sales, TInvoiceKind::Purchases, TInvoiceKind::CapitalGoods};
    TAccountLookupLists lookup;
    const bool invoices = in.Invoices[0].Ticked || in.Invoices[1].Ticked || in.Invoices[2].Ticked;
    if (invoices && in.Lookup && in.Lookup->IsOpen())
        LoadAccountLookup(in.Lookup, in.LookupFirstDataRow, in.LookupFirstRowShown, lookup.TaxIds, lookup.SubAccounts,
                          progress);
    for (int k = 0; k < 3; ++k)
        ConvertInvoices(kKinds[k], in.Invoices[k], lookup.TaxIds, lookup.SubAccounts, builder, progress);

    conversions::TJournalConversionInput journal = in.Journal;
    journal.Builder = &builder;
    journal.Progress = &progress;
    conversions::ConvertJournal(journal);
    conversions::ConvertChartOfAccounts(journal);
    RefuseWithoutLines(builder);
}

std::string GenerateLinkFileBytes(const TGenerationInput& in, TEnlacePlanora& builder, TProgressDialog& progress) {
    GenerateLinkFileEntries(in, builder, progress);
    return LinkFileBytes(builder);
}

std::string LinkFileBytes(const TEnlacePlanora& builder) {
    // The lines in entry order, as CollectLines gathers them, but rendered
    // straight into the file's bytes, so that they are not held twice over.
    std::string bytes;
    int lines = 0;
    for (const auto& entry : builder.Entries) lines += entry->AppendLines(bytes, kLineEnd);
    if (lines == 0) RefuseWithoutLines(builder);
    return bytes;
}

std::string LinkFileFolder() {
    return PlanoraData && PlanoraData->ConfigIni
               ? TConfiguracionModel::OutputFolder(*PlanoraData->ConfigIni, PlanoraData->AppFolder)
               : std::string();
}

std::string WriteLinkFile(const std::string& folder, const std::string& bytes) {
    const std::string path = folder + "//suenlace.dat";
    WriteFileAtomically(path, bytes);
    return path;
}

std::string WriteLinkFile(const std::string& folder, const TEnlacePlanora& builder) {
    const std::string path = folder + "//suenlace.dat";
    // Rendered a block of entries at a time: the file's bytes are never all
    // in memory besides the entries they come from.
    constexpr std::size_t kBlock = 1 << 20;
    std::size_t next = 0;
    WriteFileAtomically(path, [&](std::string& block) {
        while (next < builder.Entries.size() && block.size() < kBlock)
            builder.Entries[next++]->AppendLines(block, kLineEnd);
        return !block.empty();
    });
    return path;
}
