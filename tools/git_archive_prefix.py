#!/usr/bin/env python3
"""Gives a tar made by `git archive --prefix=OLD/` the prefix NEW/ instead.

    git_archive_prefix.py NEW/ < archive.tar > renamed.tar

The result is, byte for byte, what `git archive --prefix=NEW/` of the same
commit writes: each entry keeps its header but for the path, which is laid out
as git lays it out (in the header's name field; split between its prefix and
name fields; or, when neither fits, in a pax extended header before it, the
name field then holding the object's id), and the end is padded as git pads
it. tools/windows-libs.sh uses it to check a download of a pinned commit
(GitHub's archive of a commit is git archive's with the prefix REPO-COMMIT/)
against the SHA-256 of the tar made with the library's own prefix.

Only a shorter or equally long prefix is supported: a path moved out of a pax
header into the name fields is always possible, the other way would need the
ids of the folders.
"""
import sys

BLOCK = 512
RECORD = 20 * BLOCK
NAME, PREFIX = 100, 155


def fail(message):
    sys.stderr.write("git_archive_prefix: %s\n" % message)
    sys.exit(1)


def field(header, start, length):
    return header[start:start + length].split(b"\0", 1)[0]


def octal(header, start, length):
    text = field(header, start, length).strip()
    return int(text, 8) if text else 0


def with_checksum(header):
    header = bytearray(header)
    header[148:156] = b" " * 8
    header[148:156] = b"%07o\0" % sum(header)
    return bytes(header)


def padded(data):
    return data + b"\0" * (-len(data) % BLOCK)


def read_records(data):
    records, at = [], 0
    while at < len(data):
        space = data.index(b" ", at)
        length = int(data[at:space])
        key, value = data[space + 1:at + length - 1].split(b"=", 1)
        records.append((key, value))
        at += length
    return records


def record(key, value):
    body = b" " + key + b"=" + value + b"\n"
    length = len(body) + 1
    while len(b"%d" % length) + len(body) != length:
        length += 1
    return b"%d" % length + body


def path_prefix(path):
    """git's get_path_prefix: where to split a path between the two fields."""
    i = len(path)
    if i > 1 and path[i - 1:i] == b"/":
        i -= 1
    i = min(i, PREFIX)
    i -= 1
    while i > 0 and path[i:i + 1] != b"/":
        i -= 1
    return i


def lay_out(header, path, object_id):
    """The entry's header with path in it, and the path record needed, if any."""
    header = bytearray(header)
    header[0:NAME] = b"\0" * NAME
    header[345:345 + PREFIX] = b"\0" * PREFIX
    if len(path) <= NAME:
        header[0:len(path)] = path
        return bytes(header), None
    split = path_prefix(path)
    rest = len(path) - split - 1
    if split > 0 and rest <= NAME:
        header[345:345 + split] = path[:split]
        header[0:rest] = path[split + 1:]
        return bytes(header), None
    if object_id is None:
        fail("%s needs a pax header, and its object id is unknown" % path.decode())
    name = object_id + b".data"
    header[0:len(name)] = name
    return bytes(header), record(b"path", path)


def main():
    if len(sys.argv) != 2 or not sys.argv[1].endswith("/"):
        fail("usage: git_archive_prefix.py NEW/ < archive.tar > renamed.tar")
    new = sys.argv[1].encode()
    data = sys.stdin.buffer.read()
    out = bytearray()
    old = None
    at = 0
    pending = None  # the records of a pax extended header, for the next entry
    pending_header = None
    while at + BLOCK <= len(data):
        header = data[at:at + BLOCK]
        at += BLOCK
        if header == b"\0" * BLOCK:
            break
        if header[257:263] != b"ustar\0" and header[257:265] != b"ustar  \0":
            fail("not a tar made by git archive")
        kind = header[156:157]
        size = octal(header, 124, 12)
        body = data[at:at + size]
        at += size + (-size % BLOCK)
        if kind == b"g":
            out += header + padded(body)
            continue
        if kind == b"x":
            pending = read_records(body)
            pending_header = header
            continue
        records = pending or []
        pending = None
        paths = [value for key, value in records if key == b"path"]
        if paths:
            path = paths[0]
            object_id = field(header, 0, NAME).rsplit(b".", 1)[0]
        else:
            name = field(header, 0, NAME)
            prefix = field(header, 345, PREFIX)
            path = prefix + b"/" + name if prefix else name
            object_id = None
        if old is None:
            old = path.split(b"/", 1)[0] + b"/"
            if len(new) > len(old):
                fail("the new prefix is longer than the old one")
        if not path.startswith(old):
            fail("%s is not under %s" % (path.decode(), old.decode()))
        header, path_record = lay_out(header, new + path[len(old):], object_id)
        others = b"".join(record(key, value) for key, value in records if key != b"path")
        extended = (path_record or b"") + others
        if extended:
            if pending_header is None:
                fail("an entry would need a pax header that git would have made differently")
            x = bytearray(pending_header)
            x[124:136] = b"%011o\0" % len(extended)
            out += with_checksum(x) + padded(extended)
        pending_header = None
        out += with_checksum(header) + padded(body)
    tail = RECORD - len(out) % RECORD
    out += b"\0" * tail
    if tail < 2 * BLOCK:
        out += b"\0" * RECORD
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
