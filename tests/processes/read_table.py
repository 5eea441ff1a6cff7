#!/usr/bin/python3
"""read_table.py TABLE: a dBase table as Debian's dbfread reads it, for the
tests to check what the runtime's processes left, with a reader that is
not the runtime's.

Prints, one a line:
  header N           the record count of the header
  file N REST EOF    whole records the file's size holds, bytes left over,
                     1 when the last byte is the end mark 0x1A
  read N             records dbfread read, live and deleted
  live|deleted F...  one line per record, its fields trimmed, tab-separated
"""
import os
import sys

from dbfread import DBF

path = sys.argv[1]
table = DBF(path, encoding="cp1256", char_decode_errors="strict", load=True)
header = table.header
size = os.path.getsize(path)
with open(path, "rb") as f:
    f.seek(-1, os.SEEK_END)
    eof = f.read(1) == b"\x1a"
body = size - header.headerlen - 1
print("header", header.numrecords)
print("file", body // header.recordlen, body % header.recordlen, int(eof))
print("read", len(table.records) + len(table.deleted))
for kind, records in (("live", table.records), ("deleted", table.deleted)):
    for r in records:
        print("\t".join([kind] + [r[name].strip() for name in table.field_names]))
