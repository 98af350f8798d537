#!/usr/bin/env python3
"""Puts a base URL into the handheld's configuration record, as the handheld's news reader would
keep it: field `Site` of the first record of "DBConfKvrnd" (file DBConfKvrnd.pdb of the handheld
folder). The other fields and records stay as they are; a handheld without the database gets it,
with that one record.

Usage: demo-site.py HANDHELD_FOLDER URL
"""

import os
import struct
import sys
import time

NAME = b"DBConfKvrnd"
FIELDS = 6  # Num, Dado, Versao, Site, Usuario, Senha, each ended by a zero byte
SITE = 3
HEADER = 78
EPOCH_1904 = 2082844800  # seconds from 1 January 1904 to 1 January 1970


def read(data):
    """The header fields, AppInfo and SortInfo blocks and (attributes, id, bytes) records."""
    if len(data) < HEADER:
        raise ValueError("too short for a Palm database")
    header = bytearray(data[:HEADER])
    appinfo, sortinfo = struct.unpack(">II", data[52:60])
    count, = struct.unpack(">H", data[76:78])
    entries = []
    for i in range(count):
        at = HEADER + 8 * i
        offset, attributes = struct.unpack(">IB", data[at:at + 5])
        entries.append((offset, attributes, int.from_bytes(data[at + 5:at + 8], "big")))
    starts = sorted(o for o in (appinfo, sortinfo) if o) + [e[0] for e in entries] + [len(data)]

    def block(offset):
        later = [s for s in starts if s > offset]
        return data[offset:later[0] if later else len(data)]

    records = [(attributes, record_id, block(offset)) for offset, attributes, record_id in entries]
    return header, block(appinfo) if appinfo else b"", block(sortinfo) if sortinfo else b"", records


def write(header, appinfo, sortinfo, records):
    header = bytearray(header)
    offset = HEADER + 8 * len(records) + 2
    appinfo_at = offset if appinfo else 0
    offset += len(appinfo)
    sortinfo_at = offset if sortinfo else 0
    offset += len(sortinfo)
    struct.pack_into(">II", header, 52, appinfo_at, sortinfo_at)
    struct.pack_into(">H", header, 76, len(records))
    out = bytes(header)
    for attributes, record_id, data in records:
        out += struct.pack(">IB", offset, attributes) + record_id.to_bytes(3, "big")
        offset += len(data)
    return out + b"\0\0" + appinfo + sortinfo + b"".join(r[2] for r in records)


def new_database():
    now = int(time.time()) + EPOCH_1904
    header = bytearray(HEADER)
    header[:len(NAME)] = NAME
    struct.pack_into(">HHIII", header, 32, 0, 256, now, now, 0)
    header[60:68] = b"DATAKVRA"
    struct.pack_into(">I", header, 68, 0x001002)
    return header, b"", b"", [(0x40, 0x001001, b"\0" * FIELDS)]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, url = sys.argv[1], sys.argv[2].encode("cp1252")
    path = os.path.join(folder, NAME.decode() + ".pdb")
    os.makedirs(folder, exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as file:
            header, appinfo, sortinfo, records = read(file.read())
    else:
        header, appinfo, sortinfo, records = new_database()
    if not records:
        records = [(0x40, struct.unpack(">I", header[68:72])[0] or 0x001001, b"\0" * FIELDS)]
    attributes, record_id, data = records[0]
    fields = data.split(b"\0")[:FIELDS]
    fields += [b""] * (FIELDS - len(fields))
    fields[SITE] = url
    records[0] = (attributes | 0x40, record_id, b"".join(f + b"\0" for f in fields))
    with open(path + ".tmp", "wb") as file:
        file.write(write(header, appinfo, sortinfo, records))
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
