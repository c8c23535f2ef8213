#!/usr/bin/env python3
"""Writes expected_suenlace.dat, the hand-checked result of the golden generation,
and expected_awkward_suenlace.dat, that of the generation of awkward rows
(both in tests/ui/GenerationEndToEndTest.cpp). Run it from this folder.

Each line is laid out here field by field from the record layouts of the link
file (one 510-character line per record, 1-based positions), and every value
is worked out by hand from the fixture rows of the test, independently of the
program: amounts as sign + 10 integer digits + "." + 2 decimals, percentages
as 5 characters ("21.00"), texts trimmed, cut and padded with blanks,
Windows-1252, CR LF after every line.
"""

LINE = 510


def line(fields, record_type, company="00001", date="", at509="E", at510="N"):
    """fields: {position: text}; the common fields come first."""
    chars = [" "] * LINE
    common = {1: "5", 2: company, 7: date, 15: record_type, 509: at509, 510: at510}
    for pos, text in list(common.items()) + list(fields.items()):
        for i, c in enumerate(text):
            chars[pos - 1 + i] = c
    s = "".join(chars)
    assert len(s) == LINE, len(s)
    return s


def t(text, width):
    return text.strip()[:width].ljust(width)


def amount(cents):
    sign = "-" if cents < 0 else "+"
    v = abs(cents)
    return f"{sign}{v // 100:010d}.{v % 100:02d}"


def pct(hundredths):
    return f"{hundredths // 100:02d}.{hundredths % 100:02d}"


def header(date, rtype, account, desc, kind, ref, entry, total, invoice_date=" " * 8, tax_id=""):
    # Invoice header, types "1"/"2": the journal-line fields, the invoice
    # kind over position 58, "I" at 69, tax id at 176, name at 190 (never
    # set), postal code at 230, invoice date at 245 (purchases dated apart only).
    return line({16: t(account, 12), 28: t(desc, 30), 58: kind, 59: t(ref, 10), 69: "I", 70: t(entry, 30),
                 100: amount(total), 176: t(tax_id, 14), 190: t("", 40), 230: t("", 5), 245: invoice_date},
                rtype, date=date)


def vat(date, account, desc, ref, pos, base, rate, quota, ret_rate=0, ret=0):
    # VAT line, type "9": code "C" at 58, subtype "01" at 100, base, VAT %,
    # VAT, surcharge % and amount (none here), retention % and amount, "01" at
    # 173, "S" at 175, "N" at 177.
    return line({16: t(account, 12), 28: t(desc, 30), 58: "C", 59: t(ref, 10), 69: pos, 70: t(desc, 30),
                 100: "01", 102: amount(base), 116: pct(rate), 121: amount(quota), 135: pct(0), 140: amount(0),
                 154: pct(ret_rate), 159: amount(ret), 173: "01", 175: "S", 177: "N"}, "9", date=date)


def journal(date, account, desc, side, pos, entry, value):
    # Journal line, type "0": no document reference.
    return line({16: t(account, 12), 28: t(desc, 30), 58: side, 59: t("", 10), 69: pos, 70: t(entry, 30),
                 100: amount(value)}, "0", date=date)


def account(date, acct, desc, flag, balance, tax_id="", street="", number="", floor="", door="",
            town="", postcode="", province="", phone="", email=""):
    # Account record, type "C": street type "CL" at 92, "N" at 238.
    return line({16: t(acct, 12), 28: t(desc, 30), 58: flag, 59: amount(balance), 78: t(tax_id, 14), 92: "CL",
                 94: t(street, 30), 124: t(number, 5), 129: t("", 2), 131: t(floor, 2), 133: t(door, 2),
                 135: t(town, 20), 155: t(postcode, 5), 160: t(province, 15), 175: t("", 3), 178: t(phone, 12),
                 190: t("", 4), 194: t("", 12), 206: t(email, 30), 238: "N", 241: t("", 12), 253: t("", 2)},
                "C", date=date)


lines = [
    # Sales V-001 over rows 2-4: total 121 + 110 + 105, one VAT line per row
    # (21 %, 10 %, 5 % of 100), its own account, so no tax id.
    header("20250115", "1", "4300009", "Pescadería Núñez", "1", "V-001", "N/FRA. V-001", 33600),
    vat("20250115", "7000000000", "VENTAS", "V-001", "M", 10000, 2100, 2100),
    vat("20250115", "7000000000", "VENTAS", "V-001", "M", 10000, 1000, 1000),
    vat("20250115", "7000000000", "VENTAS", "V-001", "U", 10000, 500, 500),
    # Sales V-002 without account: B-12.345.678 cleaned is B12345678; the
    # lookup's first match (4000005) is not a customer's, the second
    # (b12345678, case ignored) is 4300001. With an account the tax id stays blank.
    header("20250120", "1", "4300001", "Comercial Ana SL", "1", "V-002", "N/FRA. V-002", 121000),
    vat("20250120", "7000000000", "VENTAS", "V-002", "U", 100000, 2100, 21000),
    # Sales V-003R, negative total: a rectifying invoice, type "2".
    header("20250125", "2", "4300009", "Pescadería Núñez", "1", "V-003R", "N/FRA. V-003R", -6050),
    vat("20250125", "7000000000", "VENTAS", "V-003R", "U", -5000, 2100, -1050),
    # Purchase C-77 with 15 % retention of 100: total 100 + 21 - 15 = 106; the
    # lookup gives A87654321 its supplier account 4000002; invoice dated
    # 03/02 apart from its entry of 05/02, so position 245 carries it.
    header("20250205", "1", "4000002", "Asesores Luis SL", "2", "C-77", "S/FRA. C-77", 10600, "20250203"),
    vat("20250205", "6000000000", "COMPRAS", "C-77", "U", 10000, 2100, 2100, 1500, 1500),
    # Capital goods BI-1: its counterpart account on the VAT line.
    header("20250210", "1", "4000003", "Maquinaria Sur SA", "2", "BI-1", "S/FRA. BI-1", 121000),
    vat("20250210", "2170000", "COMPRAS", "BI-1", "U", 100000, 2100, 21000),
    # Journal, sheet 1: entry 2 (rows 4-5; row 5's empty date carries 10/01).
    journal("20250110", "6020000", "Material", "D", "I", "Compra material", 5000),
    journal("20250110", "5700000", "Caja", "H", "U", "Compra material", 5000),
    # Then the sheet's opening entry 1 (rows 2-3, "APERTURA" in column B):
    # account records with the opening balance, credit negative.
    account("20250101", "5700000", "Caja", "S", 100000),
    account("20250101", "1000000", "Capital", "S", -100000),
    # Sheet 2: entry 3; entry 4 carries "CIERRE" in column B on its first row
    # and is dropped whole.
    journal("20250120", "5700000", "Caja", "D", "I", "Cobro cliente", 12100),
    journal("20250120", "4300001", "Cliente", "H", "U", "Cobro cliente", 12100),
    # Chart: fiscal year 2025 gives 1 January; tax id cleaned.
    account("20250101", "4300001", "Comercial Ana SL", "N", 0, "B12345678", "Mayor", "12", "2", "B", "Madrid",
            "28001", "Madrid", "910000001", "ana@example.com"),
    account("20250101", "4000002", "Asesores Luis SL", "N", 0, "A87654321", "Real", "5", "", "", "Barcelona",
            "08001", "Barcelona", "930000002", "luis@example.com"),
]

awkward = [
    # Sales V-1, entry date written yyyy-mm-dd; a DEL inside the name is a
    # blank; "1.234.567,89" and "1.020.304,04" read with their thousands
    # points. Row 3 joins as VAT line 2 and sets the whole line: no column
    # for "% RECARGO 1", so its surcharge is 0, not the 5,20 of row 2's
    # line-2 surcharge cells. Total 1.234.567,89 + 110 = 1.234.677,89, which
    # is the sum of the parts, so nothing is rewritten. No account column:
    # the default customer account, and no tax number.
    header("20250115", "1", "4300000000", "Pescadería Núñez", "1", "V-1", "N/FRA. V-1", 123467789),
    vat("20250115", "7000000000", "VENTAS", "V-1", "M", 102030404, 2100, 21426385),
    vat("20250115", "7000000000", "VENTAS", "V-1", "U", 10000, 1000, 1000),
    # Row 4 is empty: no invoice. V-2, dated 15-ene-25: base 10,0049996 is
    # written 10,00, and 10,00 + VAT 2,10 is 12,10, the total as typed.
    header("20250115", "1", "4300000000", "Comercial Ana SL", "1", "V-2", "N/FRA. V-2", 1210),
    vat("20250115", "7000000000", "VENTAS", "V-2", "U", 1000, 2100, 210),
    # V-3, dated 16.01.2025: "1.000" is one thousand. The stray note at row
    # 60, in a column no field reads, is no invoice.
    header("20250116", "1", "4300000000", "Comercial Ana SL", "1", "V-3", "N/FRA. V-3", 100000),
    vat("20250116", "7000000000", "VENTAS", "V-3", "U", 100000, 0, 0),
    # Purchase C-1 dated 05/02/2025, invoice date 03-FEB-2025 (upper case):
    # 1.000 + 210 - 20 of retention = 1.190, as typed.
    header("20250205", "1", "4000002", "Asesores Luis SL", "2", "C-1", "S/FRA. C-1", 119000, "20250203"),
    vat("20250205", "6000000000", "COMPRAS", "C-1", "U", 100000, 2100, 21000, 0, 2000),
    # Chart: the row without an account and the empty row give no record.
    account("20250101", "4300001", "Comercial Ana SL", "N", 0, "B12345678"),
]

held = [
    # Amounts saved by Excel as formula results, 17 digits each, read on the
    # 15 digits the cells show and written to the cent. No account column:
    # the default accounts, no tax number.
    # V-1: two lines of base =3*0,415 (1,2449999999999999, shown 1,25) at
    # 21 % with VAT 0,26; 1,25 + 0,26 + 1,25 + 0,26 = 3,02, the total typed,
    # so nothing is rewritten.
    header("20250115", "1", "4300000000", "Comercial Ana SL", "1", "V-1", "N/FRA. V-1", 302),
    vat("20250115", "7000000000", "VENTAS", "V-1", "M", 125, 2100, 26),
    vat("20250115", "7000000000", "VENTAS", "V-1", "U", 125, 2100, 26),
    # V-2: base =477,5*0,21 shows 100,28, its VAT =base*0,21 shows 21,06 and
    # their sum shows 121,33; the written 100,28 + 21,06 is 121,34, so the
    # total is rebuilt: VAT 21 % of 100,28 = 21,0588 -> 21,06, total 121,34.
    header("20250115", "1", "4300000000", "Comercial Ana SL", "1", "V-2", "N/FRA. V-2", 12134),
    vat("20250115", "7000000000", "VENTAS", "V-2", "U", 10028, 2100, 2106),
    # V-3: no VAT and no total: 10 % of the written 1,25 is 0,125 -> 0,13;
    # total 1,25 + 0,13 = 1,38.
    header("20250116", "1", "4300000000", "Comercial Ana SL", "1", "V-3", "N/FRA. V-3", 138),
    vat("20250116", "7000000000", "VENTAS", "V-3", "U", 125, 1000, 13),
    # Purchase C-1: 100 + 21 less a retention of =3*0,415 (1,25 shown) at
    # 1,245 % (01.25) is 119,75, the total typed.
    header("20250205", "1", "4000000000", "Asesores Luis SL", "2", "C-1", "S/FRA. C-1", 11975),
    vat("20250205", "6000000000", "COMPRAS", "C-1", "U", 10000, 2100, 2100, 125, 125),
]

for name, content in (("expected_suenlace.dat", lines), ("expected_awkward_suenlace.dat", awkward),
                      ("expected_held_suenlace.dat", held)):
    with open(name, "wb") as f:
        for l in content:
            f.write(l.encode("cp1252") + b"\r\n")
