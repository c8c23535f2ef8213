#!/usr/bin/env python3
"""Writes the seed workbooks of workbook_fuzzer into corpus/workbook_fuzzer/."""
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "workbook_fuzzer")
os.makedirs(out, exist_ok=True)
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
M = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def xlsx(name, sheet, sst="", styles="", pr=""):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("_rels/.rels", f'<Relationships><Relationship Id="r" Type="{R}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<workbook xmlns="{M}" xmlns:r="{R}">{pr}<sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<Relationships><Relationship Id="rId1" Type="{R}/worksheet" Target="worksheets/sheet1.xml"/>'
                   f'<Relationship Id="rId2" Type="{R}/sharedStrings" Target="sharedStrings.xml"/>'
                   f'<Relationship Id="rId3" Type="{R}/styles" Target="styles.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{M}"><dimension ref="A1:D3"/><sheetData>{sheet}</sheetData>'
                                               '<mergeCells><mergeCell ref="A5:D5"/></mergeCells></worksheet>')
        z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{M}">{sst}</sst>')
        z.writestr("xl/styles.xml", f'<styleSheet xmlns="{M}">{styles}</styleSheet>')


xlsx("basic.xlsx",
     '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
     '<row r="2"><c r="A2" s="1"><v>1234.56</v></c><c r="B2" s="2"><v>44270</v></c><c r="C2" t="b"><v>1</v></c>'
     '<c r="D2" t="e"><v>#N/A</v></c></row><row r="3"><c r="A3" t="inlineStr"><is><t>en_x000D_línea</t></is></c>'
     '<c r="B3" s="3"><f>A2</f><v>0.5</v></c></row>',
     sst='<si><t>Fecha</t></si><si><r><t>Imp</t></r><r><t>orte</t></r><rPh><t>x</t></rPh></si>',
     styles='<numFmts><numFmt numFmtId="164" formatCode="#,##0.00\\ &quot;€&quot;;[Red]\\-#,##0.00\\ &quot;€&quot;"/></numFmts>'
            '<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="46"/></cellXfs>')
xlsx("date1904.xlsx", '<row r="1"><c r="A1" s="1"><v>1</v></c></row>',
     styles='<cellXfs><xf numFmtId="0"/><xf numFmtId="22"/></cellXfs>', pr='<workbookPr date1904="1"/>')

with zipfile.ZipFile(os.path.join(out, "basic.ods"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("content.xml",
               '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
               '<table:table table:name="H"><table:table-row table:number-rows-repeated="2">'
               '<table:table-cell office:value-type="float" office:value="1.5"><text:p>1,50 €</text:p></table:table-cell>'
               '<table:table-cell table:number-columns-repeated="3"/><table:table-cell table:number-columns-spanned="2">'
               '<text:p>a<text:s text:c="2"/>b</text:p></table:table-cell></table:table-row></table:table>'
               '</office:spreadsheet></office:body></office:document-content>')

# Data styles in content.xml and styles.xml: conditions, currencies, percentages,
# dates and times, a column's default style, a parent style and an error cell.
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
with zipfile.ZipFile(os.path.join(out, "data-styles.ods"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("styles.xml",
               f'<office:document-styles {NS}><office:styles>'
               '<number:date-style style:name="N4"><number:month/><number:text>/</number:text><number:day/>'
               '<number:text>/</number:text><number:year number:style="long"/></number:date-style>'
               '<style:style style:name="Fecha" style:family="table-cell" style:data-style-name="N4"/>'
               '</office:styles></office:document-styles>')
    z.writestr("content.xml",
               f'<office:document-content {NS}><office:automatic-styles>'
               '<number:number-style style:name="N1" number:language="en"><number:number number:decimal-places="0" '
               'number:min-integer-digits="1" number:grouping="true"/></number:number-style>'
               '<number:currency-style style:name="N2P0" style:volatile="true"><number:number number:decimal-places="2" '
               'number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> '
               '</number:text><number:currency-symbol>€</number:currency-symbol></number:currency-style>'
               '<number:currency-style style:name="N2"><number:text>-</number:text><number:number '
               'number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> '
               '</number:text><number:currency-symbol>€</number:currency-symbol>'
               '<style:map style:condition="value()&gt;=0" style:apply-style-name="N2P0"/></number:currency-style>'
               '<number:percentage-style style:name="N3"><number:number number:decimal-places="1" '
               'number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>'
               '<number:time-style style:name="N5" number:truncate-on-overflow="false"><number:hours/>'
               '<number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text>'
               '<number:seconds number:style="long" number:decimal-places="2"/></number:time-style>'
               '<number:number-style style:name="N6"><number:fraction number:min-integer-digits="0" '
               'number:min-numerator-digits="1" number:min-denominator-digits="2"/></number:number-style>'
               '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>'
               '<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>'
               '<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>'
               '<style:style style:name="ce4" style:family="table-cell" style:parent-style-name="Fecha"/>'
               '<style:style style:name="ce5" style:family="table-cell" style:data-style-name="N5"/>'
               '<style:style style:name="ce6" style:family="table-cell" style:data-style-name="N6"/>'
               '</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="H">'
               '<table:table-column table:default-cell-style-name="ce1"/>'
               '<table:table-column table:number-columns-repeated="5" table:default-cell-style-name="Default"/>'
               '<table:table-row table:number-rows-repeated="2">'
               '<table:table-cell office:value-type="float" office:value="1210"><text:p>1,210</text:p></table:table-cell>'
               '<table:table-cell table:style-name="ce2" office:value-type="currency" office:currency="EUR" '
               'office:value="-1234.5"><text:p>-1,234.50 €</text:p></table:table-cell>'
               '<table:table-cell table:style-name="ce3" office:value-type="percentage" office:value="0.125">'
               '<text:p>12.5%</text:p></table:table-cell>'
               '<table:table-cell table:style-name="ce4" office:value-type="date" office:date-value="2025-01-10">'
               '<text:p>1/10/2025</text:p></table:table-cell>'
               '<table:table-cell table:style-name="ce5" office:value-type="time" office:time-value="PT36H30M15.5S">'
               '<text:p>36:30:15.50</text:p></table:table-cell>'
               '<table:table-cell table:style-name="ce6" office:value-type="float" office:value="2.25">'
               '<text:p>2 1/4</text:p></table:table-cell>'
               '<table:table-cell office:value-type="float" office:value="0" calcext:value-type="error">'
               '<text:p>#VALUE!</text:p></table:table-cell><table:table-cell office:value-type="boolean" '
               'office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell></table:table-row>'
               '</table:table></office:spreadsheet></office:body></office:document-content>')

# A bank's web page saved as ".xls".
with open(os.path.join(out, "page.xls"), "wb") as f:
    f.write("\ufeff<html><body><table><tr><td>Fecha</td><td>Importe</td></tr></table></body></html>".encode("utf-8"))

with open(os.path.join(out, "semicolon.csv"), "wb") as f:
    f.write("Fecha;Importe;Texto\r\n15/03/2021;1.234,56 €;\"con \"\"comillas\"\"\"\r\n".encode("utf-8"))
with open(os.path.join(out, "comma-cp1252.csv"), "wb") as f:
    f.write("Nombre,Ciudad\nPeña,\"A Coruña, España\"\n".encode("cp1252"))

# The common spreadsheet's "Unicode text": UTF-16 with its mark, tab-separated, CRLF;
# and the same in UTF-32 big-endian, ending in a value beyond U+10FFFF.
unicode_text = "Fecha\tCliente\tTotal\r\n10/01/2025\t\"Núñez\tPeña\"\t1.210,00\r\n11/01/2025\tÅngström 😀\t-5\r\n"
with open(os.path.join(out, "unicode-text.txt"), "wb") as f:
    f.write(unicode_text.encode("utf-16"))
with open(os.path.join(out, "unicode-text-32be.xls"), "wb") as f:
    f.write(b"\x00\x00\xfe\xff" + unicode_text.encode("utf-32-be") + b"\x00\x11\x00\x00")
