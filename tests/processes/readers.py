#!/usr/bin/python3
"""readers.py TABLE: what three readers that share nothing with the runtime
list of a dBase table: Debian's dbfread, python3-dbf and GDAL's ogrinfo.

Prints one line per record that a reader lists, tab-separated:
  READER live|deleted FIELD...   the fields trimmed, in the table's order
Each reader's records come in its own order, its live ones first. GDAL
lists no deleted record. A reader that fails prints "READER failed WHY".
"""
import subprocess
import sys

path = sys.argv[1]


def dbfread_rows():
    from dbfread import DBF

    table = DBF(path, encoding="cp1256", char_decode_errors="strict", load=True)
    for kind, records in (("live", table.records), ("deleted", table.deleted)):
        for r in records:
            yield kind, [r[name].strip() for name in table.field_names]


def dbf_rows():
    import dbf

    table = dbf.Table(path, codepage="cp1256")
    table.open(dbf.READ_ONLY)
    try:
        rows = [("deleted" if dbf.is_deleted(r) else "live", [str(v).strip() for v in r]) for r in table]
    finally:
        table.close()
    rows.sort(key=lambda row: row[0] != "live")
    return rows


# ogrinfo prints each feature as "OGRFeature(LAYER):N" and then one line
# "  NAME (String) = VALUE" per field, "(null)" for a blank one.
def gdal_rows():
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", path], capture_output=True, text=True,
                         encoding="cp1256", check=True).stdout
    rows = []
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            rows.append(("live", []))
        elif rows and line.startswith("  ") and " = " in line:
            value = line.split(" = ", 1)[1]
            rows[-1][1].append("" if value == "(null)" else value.strip())
    return rows


for name, rows in (("dbfread", dbfread_rows), ("python3-dbf", dbf_rows), ("gdal", gdal_rows)):
    try:
        for kind, fields in rows():
            print("\t".join([name, kind] + fields))
    except Exception as e:  # the reader refused the file
        print(name + "\tfailed\t" + " ".join(str(e).split()))
