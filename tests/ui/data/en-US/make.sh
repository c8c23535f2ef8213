#!/bin/sh
# Writes ventas.ods, compras.ods and diario.ods here: the golden case's sales,
# purchases and journal books as a user with English (United States) settings
# types them in LibreOffice Calc ("1/15/2025", "1,210.00") and saves them.
# Each sheet is typed as CSV and read by Calc's CSV filter with the en-US
# language and "detect special numbers" on, which turns the texts into date and
# number cells as typing them does; the journal's two sheets are joined in the
# flat XML before Calc writes the .ods. Needs LibreOffice (soffice) and
# python3; the tests only read the files this writes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# separator ",", text delimiter '"', UTF-8, from line 1, no column formats,
# en-US, quoted fields not forced to text, special numbers (dates) detected.
filter='CSV:44,34,76,1,,1033,false,true'
calc() {  # calc OUTPUT-FORMAT FILE: converts FILE into its own folder
    LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 soffice -env:UserInstallation="file://$work/profile" --headless \
        --infilter="$filter" --convert-to "$1" --outdir "$(dirname "$2")" "$2" >/dev/null
}

mkdir "$work/ventas" "$work/compras" "$work/diario"
cat > "$work/ventas/Sheet1.csv" <<'CSV'
Fecha,Fecha factura,Factura,Cuenta,NIF,Cliente,Total,Base,% IVA,Cuota
1/15/2025,1/15/2025,V-001,4300009,,Pescadería Núñez,121.00,100.00,21,21.00
1/15/2025,,V-001,,,,110.00,100.00,10,10.00
1/15/2025,,V-001,,,,105.00,100.00,5,5.00
1/20/2025,1/20/2025,V-002,,B-12.345.678,Comercial Ana SL,"1,210.00","1,000.00",21,210.00
1/25/2025,1/25/2025,V-003R,4300009,,Pescadería Núñez,-60.50,-50.00,21,-10.50
CSV
cat > "$work/compras/Sheet1.csv" <<'CSV'
Fecha,Fecha factura,Factura,Cuenta,NIF,Proveedor,Total,Base,% IVA,Cuota,Base ret.,% ret.,Retención
2/5/2025,2/3/2025,C-77,,A-87654321,Asesores Luis SL,106.00,100.00,21,21.00,100.00,15,15.00
CSV
cat > "$work/diario/Sheet1.csv" <<'CSV'
Asiento,Concepto,Fecha,Descripción,Cuenta debe,Cuenta haber,Debe,Haber
1,Asiento de apertura,1/1/2025 10:30,Caja,5700000,,"1,000.00",
1,Asiento de apertura,1/1/2025 10:30,Capital,,1000000,,"1,000.00"
2,Compra material,1/10/2025 10:30,Material,6020000,,50.00,
2,Compra material,,Caja,,5700000,,50.00
CSV
cat > "$work/diario/Sheet2.csv" <<'CSV'
Asiento,Concepto,Fecha,Descripción,Cuenta debe,Cuenta haber,Debe,Haber
3,Cobro cliente,1/20/2025 10:30,Caja,5700000,,121.00,
3,Cobro cliente,1/20/2025 10:30,Cliente,,4300001,,121.00
4,Asiento de cierre,12/31/2025 10:30,Caja,,5700000,,"1,071.00"
4,Asiento de cierre,12/31/2025 10:30,Capital,1000000,,"1,071.00",
CSV

calc ods "$work/ventas/Sheet1.csv"
calc ods "$work/compras/Sheet1.csv"
calc fods "$work/diario/Sheet1.csv"
calc fods "$work/diario/Sheet2.csv"
# Both sheets have the same columns, so the same automatic styles: the
# second sheet's table goes after the first's as it is.
python3 - "$work/diario/Sheet1.fods" "$work/diario/Sheet2.fods" "$work/diario/Diario.fods" <<'PY'
import sys
first, second = (open(p, encoding="utf-8").read() for p in sys.argv[1:3])
start = second.index('<table:table table:name="Sheet2"')
end = second.index('</table:table>', start) + len('</table:table>')
at = first.index('</table:table>') + len('</table:table>')
open(sys.argv[3], "w", encoding="utf-8").write(first[:at] + "\n   " + second[start:end] + first[at:])
PY
calc ods "$work/diario/Diario.fods"

cp "$work/ventas/Sheet1.ods" "$here/ventas.ods"
cp "$work/compras/Sheet1.ods" "$here/compras.ods"
cp "$work/diario/Diario.ods" "$here/diario.ods"
