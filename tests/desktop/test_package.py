#!/usr/bin/env python3
"""The Windows package as it ships (CondKavoraVuzoz-<version>-win32.zip): what it holds, the
library stripped of its debugging data and carrying its version resource, and the library
registering and removing itself through Windows' regsvr32 under Wine, with the stand-in desktop
installed, as it does through the host program."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import unittest
import zipfile

from hotsync_support import HostTestCase, read_bytes, read_ini, read_log, tree

ARGS = None

TOP = "CondKavoraVuzoz-1.0-win32"
TEXTS = ["INSTALL.txt", "licences/README.txt"]
# The licence notes, byte for byte as Debian ships them.
LICENCES = {
    "licences/mingw-w64.txt": "/usr/share/doc/mingw-w64-i686-dev/copyright",
    "licences/gcc-runtime.txt": "/usr/share/doc/gcc-mingw-w64-base/copyright",
    "licences/GPL-3.txt": "/usr/share/common-licenses/GPL-3",
}
BOM = b"\xef\xbb\xbf"
REGISTERED = "Conduit Kavoranda Móvel instalado.".encode("cp1252")
UNREGISTERED = "Conduit Kavoranda Móvel desinstalado.".encode("cp1252")


class Package(HostTestCase):
    @classmethod
    def setUpClass(cls):
        cls.dll = os.path.join(ARGS.unpacked, "CondKavoraVuzoz.dll")
        # Installed as a user installs it: copied out of the package into a folder of its own.
        cls.conduit, = cls.set_up_work("kvr-package-", ARGS.host, ARGS.emulator, [cls.dll])

    def unpacked(self, name):
        return read_bytes(os.path.join(ARGS.unpacked, name))

    def test_contents(self):
        with zipfile.ZipFile(ARGS.zip) as package:
            names = {n for n in package.namelist() if not n.endswith("/")}
        self.assertEqual(names, {TOP + "/" + n for n in
                                 ["CondKavoraVuzoz.dll"] + TEXTS + list(LICENCES)})
        for name, source in LICENCES.items():
            self.assertEqual(self.unpacked(name), read_bytes(source), name)
        # Notes that Notepad reads on any Windows: UTF-8 with a byte-order mark, CR LF lines.
        for name in TEXTS:
            text = self.unpacked(name)
            self.assertTrue(text.startswith(BOM), name)
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name)
            text.decode("utf-8")
        note = self.unpacked("INSTALL.txt").decode("utf-8")
        self.assertIn("Conduit Kavoranda Móvel 1.0", note)
        for step in ('regsvr32 "C:\\Program Files\\Palm\\CondKavoraVuzoz.dll"',
                     'regsvr32 /u "C:\\Program Files\\Palm\\CondKavoraVuzoz.dll"', "SysWOW64"):
            self.assertIn(step, note)
        licences = self.unpacked("licences/README.txt").decode("utf-8")
        for name in ("mingw-w64.txt", "gcc-runtime.txt", "GPL-3.txt", "winpthreads",
                     "GCC Runtime Library Exception"):
            self.assertIn(name, licences)

    def test_library_is_stripped(self):
        sections = subprocess.run([ARGS.objdump, "-h", self.dll], capture_output=True,
                                  check=True, text=True).stdout
        self.assertNotIn(".debug", sections)
        self.assertLess(os.path.getsize(self.dll), 4 * 1024 * 1024)

    def test_version_resource(self):
        rc = subprocess.run([ARGS.windres, "-i", self.dll, "-J", "coff", "-O", "rc"],
                            capture_output=True, check=True, text=True).stdout
        version = rc[rc.index("VERSIONINFO"):]
        self.assertRegex(version, r"FILEVERSION 1, 0, 0, 0\n")
        self.assertRegex(version, r"PRODUCTVERSION 1, 0, 0, 0\n")
        self.assertRegex(version, r"FILETYPE 0x2\n")  # a library
        values = dict(re.findall(r'VALUE "(\w+)", L?"([^"]*)"', version))
        self.assertEqual(values, {
            "FileDescription": "Conduit Kavoranda M\\363vel",  # "ó", U+00F3
            "FileVersion": "1.0",
            "InternalName": "CondKavoraVuzoz",
            "OriginalFilename": "CondKavoraVuzoz.dll",
            "ProductName": "Kavoranda M\\363vel",
            "ProductVersion": "1.0",
        })
        self.assertIn('BLOCK "041604E4"', version)  # Portuguese (Brazil), code page 1252
        self.assertIn('VALUE "Translation", 0x416, 1252', version)

    def regsvr32(self, *switches, succeeds=True):
        result = subprocess.run([ARGS.emulator, "regsvr32", *switches,
                                 self.program.path(self.conduit)],
                                env=self.env, capture_output=True, timeout=120)
        out = (result.stdout + result.stderr).decode("cp1252")
        self.assertEqual(result.returncode == 0, succeeds, out)
        return out

    def test_registration_through_regsvr32(self):
        self.run_host("install", self.desk, host=ARGS.host)
        conduits = os.path.join(self.desk, "Conduits.ini")

        out = self.regsvr32()
        self.assertIn("Successfully registered", out)
        by_regsvr32 = read_ini(conduits)
        self.assertEqual(list(by_regsvr32), ["KVRA"])
        self.assertEqual(by_regsvr32["KVRA"]["Name"], self.program.path(self.conduit).encode())
        self.assertEqual(read_log(os.path.join(self.desk, "HotSync.log")), [(-1, "", REGISTERED)])
        self.assertEqual(self.boxes(), [])

        # Registered already: the Conduit Manager refuses, in a box, and regsvr32 says it failed.
        self.regsvr32(succeeds=False)
        self.assertEqual([text[:11] for _, _, text in self.boxes()], [b"Error -1005"])
        os.remove(self.boxes_path)

        # The conduit's folder in the user's folder goes with it.
        folder = os.path.join(self.desk, "PalmUser", "Default")
        os.makedirs(folder)
        before = tree(self.desk)
        self.regsvr32("/u")
        self.assertEqual({p for p in before if p not in tree(self.desk)},
                         {os.path.join("PalmUser", "Default")})
        self.assertEqual(read_ini(conduits), {})
        self.assertEqual(read_log(os.path.join(self.desk, "HotSync.log"))[-1],
                         (-1, "", UNREGISTERED))

        # The host's registration makes the same entry.
        self.run_host("register", self.conduit)
        self.assertEqual(read_ini(conduits), by_regsvr32)
        self.run_host("unregister", self.conduit)
        self.assertEqual(read_ini(conduits), {})
        self.assertEqual(self.boxes(), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--zip", "--unpacked", "--windres", "--objdump", "--host", "--emulator"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
