"""What the end-to-end tests of the host program `hotsync` share: running it as a user does
(natively, or under Wine for the Windows target), and reading the files that it and the conduits
leave: the desktop's key files and HotSync log, the handheld's .pdb files, the recorded message
boxes."""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

CORE_KEY = "[Software\\U.S. Robotics\\Pilot Desktop\\Core]"


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def write_bytes(path, data):
    with open(path, "wb") as file:
        file.write(data)


def read_pdb(path):
    """(name, type, creator, [(attributes, id, bytes)]) of a Palm record database file."""
    data = read_bytes(path)
    name = data[:32].split(b"\0")[0]
    db_type, creator = data[60:64], data[64:68]
    count, = struct.unpack(">H", data[76:78])
    entries = []
    for i in range(count):
        offset, attributes = struct.unpack(">IB", data[78 + 8 * i:83 + 8 * i])
        record_id = int.from_bytes(data[83 + 8 * i:86 + 8 * i], "big")
        entries.append((offset, attributes, record_id))
    records = []
    for i, (offset, attributes, record_id) in enumerate(entries):
        end = entries[i + 1][0] if i + 1 < len(entries) else len(data)
        records.append((attributes, record_id, data[offset:end]))
    return name, db_type, creator, records


def read_ini(path):
    """{section: {key: value bytes}} of a key file of the stand-in desktop."""
    sections, current = {}, None
    if not os.path.exists(path):
        return sections
    for line in read_bytes(path).split(b"\n"):
        line = line.rstrip(b"\r")
        if line.startswith(b"[") and line.endswith(b"]"):
            current = line[1:-1].decode("cp1252")
            sections[current] = {}
        elif b"=" in line and current is not None:
            key, value = line.split(b"=", 1)
            sections[current][key.decode("cp1252")] = value
    return sections


def unescape(text):
    """A text of the HotSync log or of a recorded box: "\\\\", "\\t", "\\n", "\\r" stand for a
    backslash, a tab, a line feed and a carriage return."""
    out, i = bytearray(), 0
    while i < len(text):
        if text[i:i + 1] == b"\\" and i + 1 < len(text):
            out += {b"\\": b"\\", b"t": b"\t", b"n": b"\n", b"r": b"\r"}[text[i + 1:i + 2]]
            i += 2
        else:
            out += text[i:i + 1]
            i += 1
    return bytes(out)


def read_log(path):
    """[(activity, time, text)] of the HotSync log; texts as bytes (code page 1252)."""
    entries = []
    for line in read_bytes(path).split(b"\n"):
        if not line:
            continue
        activity, time, text = line.split(b"\t", 2)
        entries.append((int(activity), time.decode(), unescape(text)))
    return entries


LOG_LINE = re.compile(
    r"^  log  (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d| {19})  (\S+(?: \d+)?)(?: +(.*))?$")


def shown_log(out):
    """The HotSync log entries that the output shows as they were written:
    [(timed, kind, text)]."""
    entries = []
    for line in out.split("\n"):
        match = LOG_LINE.match(line)
        if match:
            entries.append((match.group(1) != " " * 19, match.group(2), match.group(3) or ""))
    return entries


def read_boxes(path):
    """[(icon, caption, text)] of the message boxes recorded in `path`, texts as bytes."""
    if not os.path.exists(path):
        return []
    boxes = []
    for line in read_bytes(path).split(b"\n"):
        if line:
            icon, caption, text = line.rstrip(b"\r").split(b"\t", 2)
            boxes.append((icon.decode(), unescape(caption), unescape(text)))
    return boxes


def tree(folder):
    """{relative path: bytes, or None for a folder} of everything below `folder`."""
    found = {}
    for top, folders, files in os.walk(folder):
        for name in folders:
            found[os.path.relpath(os.path.join(top, name), folder)] = None
        for name in files:
            path = os.path.join(top, name)
            found[os.path.relpath(path, folder)] = read_bytes(path)
    return found


class HostProgram:
    """Runs a program of the stand-in desktop, natively or under the emulator (Wine)."""

    def __init__(self, emulator, env):
        self.emulator = emulator
        self.env = env

    def windows(self):
        return bool(self.emulator)

    def path(self, path):
        """A path as the program takes it: Wine's drive Z: is the Linux root."""
        if not self.windows():
            return path
        return "Z:" + path.replace("/", "\\")

    def text(self, text):
        """A text as the program takes it on its command line or its input: code page 1252 on
        Windows, UTF-8 on the Linux twin."""
        return text.encode("cp1252" if self.windows() else "utf-8")

    def run(self, program, *arguments, timeout=120, input=None, env=None):
        """(exit code, standard output, standard error) of one run, as text; `input` goes to
        its standard input."""
        command = ([self.emulator] if self.windows() else []) + [program]
        command += [self.path(a) if a.startswith("/") else a for a in arguments]
        result = subprocess.run(command, env=env or self.env, capture_output=True,
                                timeout=timeout, input=input)
        # The Windows programs write code page 1252, the Linux twin UTF-8.
        encoding = "cp1252" if self.windows() else "utf-8"
        out = result.stdout.decode(encoding, "replace").replace("\r\n", "\n")
        err = result.stderr.decode(encoding, "replace").replace("\r\n", "\n")
        return result.returncode, out, err


class HostTestCase(unittest.TestCase):
    """A test of the host program in a work folder of its own (set_up_work): the desktop `desk`
    that it installs, the handheld folder `handheld`, the recorded message boxes, the registry
    file of the Linux twin, and the conduit libraries."""

    program = None
    installed_host = None

    @classmethod
    def set_up_work(cls, prefix, host, emulator, libraries):
        """Makes the work folder; answers the copies of `libraries`, which lie in a folder of
        their own, as a user installs them."""
        cls.work = tempfile.mkdtemp(prefix=prefix)
        cls.desk = os.path.join(cls.work, "desk")
        cls.handheld = os.path.join(cls.work, "handheld")
        cls.boxes_path = os.path.join(cls.work, "boxes.txt")
        cls.env = dict(os.environ)
        cls.program = HostProgram(emulator, cls.env)
        cls.env["KVR_MESSAGE_BOXES"] = cls.program.path(cls.boxes_path)
        cls.env["KVR_REGISTRY"] = os.path.join(cls.work, "registry.txt")
        cls.installed_host = os.path.join(cls.desk, os.path.basename(host))
        os.makedirs(os.path.join(cls.work, "conduits"))
        copies = []
        for library in libraries:
            copies.append(os.path.join(cls.work, "conduits", os.path.basename(library)))
            shutil.copy(library, copies[-1])
        return copies

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def boxes(self):
        return read_boxes(self.boxes_path)

    def run_host(self, *arguments, host=None, expect=0, input=None, env=None):
        code, out, err = self.program.run(host or self.installed_host, *arguments, input=input,
                                          env=env)
        self.assertEqual(code, expect,
                         "hotsync %s\n--- out\n%s--- err\n%s" % (" ".join(arguments), out, err))
        return out, err
