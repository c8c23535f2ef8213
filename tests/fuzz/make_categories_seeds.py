#!/usr/bin/env python3
"""Writes the seeds of categories_fuzzer into corpus/categories_fuzzer/."""
import os

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "categories_fuzzer")
os.makedirs(out, exist_ok=True)


def entry(i, d, o, icon, color):
    return (f"<Category><ID>{i}</ID><Description>{d}</Description><Order>{o}</Order>"
            f"<Icon>{icon}</Icon><Color>{color}</Color></Category>")


body = ("<RptCategories>" + entry("Ventas", "Ventas y márgenes", "2", "ventas.png", "clMoneyGreen")
        + entry("Compras", "Compras", "1", "sub\\compras.png", "$00FF00") + entry("", "Sin asunto", "", "", "12345")
        + "<Category><ID>Stock</ID></Category></RptCategories>")
seeds = {
    "utf8.xml": ('<?xml version="1.0" encoding="UTF-8"?>' + body).encode("utf-8"),
    "cp1252.xml": ('<?xml version="1.0" encoding="windows-1252"?>' + body).encode("cp1252"),
    "latin1.xml": ('<?xml version="1.0" encoding="ISO-8859-1"?>' + body).encode("latin-1"),
    "utf16.xml": ('<?xml version="1.0" encoding="UTF-16"?>' + body).encode("utf-16"),
    "bad-order.xml": ("<RptCategories>" + entry("A", "a", "dos", "", "clNoSuch") + "</RptCategories>").encode(),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
