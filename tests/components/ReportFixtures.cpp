/*
 * Writes report files for tests in two container formats from one set of properties.
 * WriteOleReport builds a libgsf metadata set from the non-empty properties and writes it as the
 * summary-information stream of a new compound document, beside a small Contents stream.
 * WritePackageReport builds core.xml text by hand, escaping each property, and zips it with a bare
 * content-types part through wbfix::WriteZip. Nothing is read back here.
 */
#include "ReportFixtures.h"

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <stdexcept>

#include "WorkbookFixtures.h"

namespace reportfix {

void WriteOleReport(const std::string& path, const Props& p) {
    // gsf_init runs only on the first call in the process, because the flag stays set afterwards.
    static bool initialised = false;
    if (!initialised) gsf_init();
    initialised = true;
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    auto put = [&](const char* name, const std::string& value) {
        // Empty properties are left out of the set, so an all-empty Props writes a summary stream
        // with no named properties.
        if (value.empty()) return;
        GValue* v = g_new0(GValue, 1);
        g_value_init(v, G_TYPE_STRING);
        g_value_set_string(v, value.c_str());
        // Both the duplicated name and the GValue go to the set and are not freed here.
        gsf_doc_meta_data_insert(meta, g_strdup(name), v);
    };
    put(GSF_META_NAME_TITLE, p.title);
    put(GSF_META_NAME_SUBJECT, p.subject);
    put(GSF_META_NAME_CREATOR, p.author);
    put(GSF_META_NAME_KEYWORDS, p.keywords);
    put(GSF_META_NAME_DESCRIPTION, p.comments);
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &err);
    // A path that cannot be opened raises before any OLE output exists; err itself is not
    // examined.
    if (sink == nullptr) throw std::runtime_error("gsf_output_stdio_new " + path);
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, "\005SummaryInformation", FALSE);
    gsf_doc_meta_data_write_to_msole(meta, child, FALSE);
    // Each child stream is closed before the next one is created and before the outfile itself is
    // closed.
    gsf_output_close(child);
    g_object_unref(child);
    GsfOutput* contents = gsf_outfile_new_child(ole, "Contents", FALSE);
    gsf_output_write(contents, 5, reinterpret_cast<const guint8*>("datos"));
    gsf_output_close(contents);
    g_object_unref(contents);
    // Closing the outfile writes the compound document; only after that are the sink and the
    // metadata released.
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(sink);
    g_object_unref(meta);
}

namespace {
// Only & and < are replaced, which is enough for element text; quotes and > pass through
// unchanged.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}
}  // namespace

void WritePackageReport(const std::string& path, const Props& p) {
    std::string core =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
        Escape(p.title) + "</dc:title><dc:subject>" + Escape(p.subject) + "</dc:subject><dc:creator>" +
        Escape(p.author) + "</dc:creator><cp:keywords>" + Escape(p.keywords) + "</cp:keywords><dc:description>" +
        Escape(p.comments) + "</dc:description></cp:coreProperties>";
    // Every property element is written even when its value is empty; the content-types part is
    // just an empty Types element.
    wbfix::WriteZip(path, {{"[Content_Types].xml", "<Types/>"}, {"docProps/core.xml", core}});
}

}  // namespace reportfix
