#include "Generation.h"

#include "Classes.h"
#include "ColumnHeaders.h"
#include "ConfiguracionModel.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "PlanoraData.h"
#include "RecordKinds.h"

namespace {
constexpr std::string_view kLineEnd = "\r\n";

// An empty file over a real one would lose it for nothing.
void RefuseWithoutLines(const TEnlacePlanora& builder) {
    std::string scratch;
    for (const auto& entry : builder.Entries)
        if (entry->AppendLines(scratch, kLineEnd) > 0) return;
    throw Exception("No se ha generado el fichero: los libros seleccionados no tienen ningún registro.");
}

// A ticked type whose saved assignment names no column would read nothing
// and silently drop out of the file. A type without its workbook is left to
// its conversion, whose message says so.
void RefuseTypesWithoutColumns(const TGenerationInput& in) {
    const bool ticked[RecordTypeCount] = {in.Invoices[0].Ticked, in.Invoices[1].Ticked, in.Invoices[2].Ticked,
                                          in.Journal.JournalTicked, in.Journal.ChartTicked};
    const TExcel* books[RecordTypeCount] = {in.Invoices[0].Workbook, in.Invoices[1].Workbook, in.Invoices[2].Workbook,
                                            in.Journal.JournalWorkbook, in.Journal.ChartWorkbook};
    const TIniFile* ini = PlanoraData ? PlanoraData->ConfigIni.get() : nullptr;
    for (int t = 0; t < RecordTypeCount; ++t) {
        if (!ticked[t] || !books[t] || !books[t]->IsOpen()) continue;
        bool assigned = false;
        if (ini)
            for (const columns::TColumnLine& line : columns::ReadColumnSection(*ini, RecordKind(t).Section))
                assigned = assigned || !line.Key.empty();
        if (!assigned)
            throw Exception(std::string("No se ha generado el fichero: no hay ninguna columna asignada para ") +
                            RecordKind(t).Title + ".");
    }
}
}  // namespace

void GenerateLinkFileEntries(const TGenerationInput& in, TEnlacePlanora& builder, TProgressDialog& progress) {
    static constexpr TInvoiceKind kKinds[] = {TInvoiceKind::Sales, TInvoiceKind::Purchases, TInvoiceKind::CapitalGoods};
    RefuseTypesWithoutColumns(in);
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
