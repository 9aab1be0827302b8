"""A zip whose bytes depend only on its entries' contents: the order is the
one given, every entry has the same date and the same attributes, and no
extra field (zip's own tool would store the files' times and owners'
permissions there)."""

import time
import zipfile

# The archive bit, as Windows' own zip folders write it; made on a FAT-like
# system, so no Unix permissions are stored.
ENTRY_ATTRIBUTES = 0x20
CREATE_SYSTEM = 0
# Zip dates start in 1980.
_EARLIEST = (1980, 1, 1, 0, 0, 0)


def entry_date(epoch: int) -> tuple:
    """The entries' date: the time in UTC (zip stores no time zone), to the
    two seconds that the format keeps."""
    t = time.gmtime(epoch)
    date = (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)
    return max(date, _EARLIEST)


def write_zip(path, entries, epoch: int) -> None:
    """entries: (name, bytes) in the order the zip lists them."""
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=entry_date(epoch))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = CREATE_SYSTEM
            info.external_attr = ENTRY_ATTRIBUTES
            z.writestr(info, data, compresslevel=9)


def entry_problems(path, names, epoch: int) -> list[str]:
    """What keeps the zip from being made as write_zip makes it."""
    problems = []
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        listed = [i.filename for i in infos]
        if listed != list(names):
            problems.append(f"the zip lists {listed}, not {list(names)}")
        bad = z.testzip()
        if bad:
            problems.append(f"entry {bad} fails its CRC")
        for i in infos:
            if i.date_time != entry_date(epoch):
                problems.append(f"{i.filename}: date {i.date_time}, not {entry_date(epoch)}")
            if (i.create_system, i.external_attr) != (CREATE_SYSTEM, ENTRY_ATTRIBUTES):
                problems.append(
                    f"{i.filename}: made on system {i.create_system} with attributes "
                    f"{i.external_attr:#x}, not {CREATE_SYSTEM} and {ENTRY_ATTRIBUTES:#x}")
            if i.extra:
                problems.append(f"{i.filename}: {len(i.extra)} bytes of extra field")
    return problems


def differences(a, b) -> list[str]:
    """Why two zips differ, entry by entry, for a reproducibility report."""
    out = []
    with zipfile.ZipFile(a) as za, zipfile.ZipFile(b) as zb:
        ia, ib = za.infolist(), zb.infolist()
        if [i.filename for i in ia] != [i.filename for i in ib]:
            out.append(f"entries {[i.filename for i in ia]} against {[i.filename for i in ib]}")
        for x, y in zip(ia, ib):
            for field in ("date_time", "create_system", "external_attr", "extra", "compress_type"):
                if getattr(x, field) != getattr(y, field):
                    out.append(f"{x.filename}: {field} {getattr(x, field)!r} against {getattr(y, field)!r}")
            dx, dy = za.read(x), zb.read(y)
            if dx != dy:
                at = [k for k in range(min(len(dx), len(dy))) if dx[k] != dy[k]]
                out.append(
                    f"{x.filename}: contents differ ({len(dx)} and {len(dy)} bytes; "
                    f"{len(at)} bytes differ, the first at offsets {[hex(k) for k in at[:8]]})")
    return out
