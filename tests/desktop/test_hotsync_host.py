#!/usr/bin/env python3
"""The host program `hotsync` end to end, run as a user runs it (natively, or under Wine for the
Windows target), with two conduit libraries made for the tests: install, register, two HotSyncs,
show, configure, unregister. Each step is checked in the desktop's files (conduit entries, users,
HotSync log, refresh count) and in the handheld's .pdb files."""

import argparse
import os
import sys
import unittest

from hotsync_support import (CORE_KEY, HostTestCase, read_bytes, read_ini, read_log, read_pdb,
                             write_bytes)

ARGS = None


class HotSyncHost(HostTestCase):
    @classmethod
    def setUpClass(cls):
        cls.conduits = cls.set_up_work("kvr-host-", ARGS.host, ARGS.emulator, ARGS.conduits)

    def user_folder(self):
        return os.path.join(self.desk, "PalmUser")

    def test_01_commands_and_usage(self):
        out, _ = self.run_host("--help", host=ARGS.host)
        for command in ("install DIR", "register LIBRARY", "unregister LIBRARY",
                        "sync --handheld DIR", "configure CREATOR", "show --handheld DIR"):
            self.assertIn("hotsync " + command, out)
        for command in ("install", "register", "unregister", "sync", "configure", "show"):
            out, _ = self.run_host(command, "--help", host=ARGS.host)
            self.assertIn("Usage: hotsync " + command, out)
        _, err = self.run_host("frobnicate", host=ARGS.host, expect=2)
        self.assertIn('unknown command "frobnicate"', err)
        _, err = self.run_host("sync", host=ARGS.host, expect=2)
        self.assertIn("missing argument", err)
        _, err = self.run_host("configure", "TOOLONG", host=ARGS.host, expect=2)
        self.assertIn("four characters", err)
        # The build folder holds the libraries but is no installed desktop.
        _, err = self.run_host("register", self.conduits[0], host=ARGS.host, expect=1)
        self.assertIn("No desktop is installed", err)

    def test_02_install(self):
        out, _ = self.run_host("install", self.desk, host=ARGS.host)
        self.assertIn("Palm desktop installed", out)
        for name in ("userdata.dll", "sync20.dll", "instaide.dll", "hslog20.dll", "CONDMGR.DLL",
                     "hsapi.dll", os.path.basename(ARGS.host)):
            self.assertTrue(os.path.isfile(os.path.join(self.desk, name)), name)
        users = read_ini(os.path.join(self.desk, "Users.ini"))
        self.assertEqual(users, {"1": {"Name": b"Palm User", "Directory": b"PalmUser"}})
        self.assertTrue(os.path.isdir(self.user_folder()))
        if not self.program.windows():
            registry = read_bytes(self.env["KVR_REGISTRY"]).decode()
            self.assertIn(CORE_KEY + "\nHotSyncPath=REG_SZ:" + self.installed_host, registry)
        # Installing again keeps the desktop's users.
        self.run_host("install", self.desk, host=ARGS.host)
        self.assertEqual(len(read_ini(os.path.join(self.desk, "Users.ini"))), 1)

    def test_03_register(self):
        for library in self.conduits:
            out, _ = self.run_host("register", library)
            self.assertIn("DllRegisterServer answered 0", out)
        conduits = read_ini(os.path.join(self.desk, "Conduits.ini"))
        self.assertEqual(list(conduits), ["TST1", "TST2"])
        for creator, library, priority in (("TST1", self.conduits[0], b"3"),
                                           ("TST2", self.conduits[1], b"1")):
            self.assertEqual(conduits[creator], {
                "Type": b"1",
                "Name": self.program.path(library).encode(),
                "Title": b"Test conduit " + creator.encode(),
                "Directory": b"Test" + creator.encode(),
                "File": b"Test" + creator.encode() + b".dat",
                "Remote": b"Test" + creator.encode() + b".prc",
                "Priority": priority,
                "Information": b"Conduit de teste",
            })
        desktop = read_ini(os.path.join(self.desk, "Desktop.ini"))
        self.assertEqual(desktop["HotSyncApi"]["Refreshes"], b"2")
        self.assertEqual(self.boxes(), [])
        # A second registration of the same creator is refused by the Conduit Manager, in a box.
        _, err = self.run_host("register", self.conduits[0], expect=1)
        self.assertEqual(self.boxes(), [
            ("none", b"TestConduitTST1", b"Error -1005 :The creator ID that you specified to use "
             b"as a new creator ID in the configuration entries is already in use.")])
        os.remove(self.boxes_path)

    def check_handheld(self):
        for creator in ("TST1", "TST2"):
            name, db_type, db_creator, records = read_pdb(
                os.path.join(self.handheld, "Test%s.pdb" % creator))
            self.assertEqual((name, db_type, db_creator),
                             (b"Test" + creator.encode(), b"DATA", creator.encode()))
            self.assertEqual(len(records), 1)
            attributes, _, data = records[0]
            self.assertTrue(attributes & 0x40)  # dirty
            self.assertEqual(data, b"Test conduit " + creator.encode() + b" ran: M\xf3vel\0")

    def check_sync(self, out, start):
        # Priority 1 before priority 3.
        self.assertLess(out.index('Conduit TST2 "Test conduit TST2"'),
                        out.index('Conduit TST1 "Test conduit TST1"'))
        self.assertIn("progress: Progress of TST2", out)
        self.assertIn("progress: Progress of TST1", out)
        self.assertEqual(out.count("OpenConduit answered 0"), 2)
        log = read_log(os.path.join(self.desk, "HotSync.log"))[start:]
        self.assertEqual([(a, t != "", x) for a, t, x in log], [
            (-1, True, b"HotSync started for Palm User"),
            (19, True, b""),
            (-1, False, b"Test conduit TST2 ran: M\xf3vel"),
            (20, False, b"Test conduit TST2"),
            (19, True, b""),
            (-1, False, b"Test conduit TST1 ran: M\xf3vel"),
            (20, False, b"Test conduit TST1"),
            (-1, True, b"HotSync completed"),
        ])
        self.assertIn("HotSync log:", out)
        self.assertIn("Test conduit TST1 ran: M\u00f3vel", out)
        self.check_handheld()

    def test_04_two_hotsyncs(self):
        out, _ = self.run_host("sync", "--handheld", self.handheld)
        self.check_sync(out, 0)
        out, _ = self.run_host("sync", "--handheld=" + self.program.path(self.handheld))
        self.check_sync(out, 8)
        self.assertEqual(self.boxes(), [])

    def test_05_show(self):
        out, _ = self.run_host("show", "--handheld", self.handheld)
        self.assertIn("2 databases", out)
        self.assertIn('"TestTST1" (TestTST1.pdb): type DATA, creator TST1', out)
        self.assertIn('dirty: "Test conduit TST2 ran: M\u00f3vel"', out)
        # A file that is not a database is reported and left as it is.
        bad = os.path.join(self.handheld, "Broken.pdb")
        write_bytes(bad, b"not a database")
        out, _ = self.run_host("show", "--handheld", self.handheld, expect=1)
        self.assertIn("Broken.pdb: not a Palm record database", out)
        self.assertEqual(read_bytes(bad), b"not a database")
        os.remove(bad)
        _, err = self.run_host("show", "--handheld", os.path.join(self.work, "none"), expect=1)
        self.assertIn("does not exist", err)

    def test_06_configure(self):
        out, _ = self.run_host("configure", "TST1")
        self.assertIn("CfgConduit answered 0; new sync type 3, sync preference 1", out)
        _, err = self.run_host("configure", "NONE", expect=1)
        self.assertIn("No conduit is registered for the creator NONE", err)

    def test_07_unregister(self):
        # The conduits' folders in the user's folder, and something of the user's own.
        for creator in ("TST1", "TST2"):
            folder = os.path.join(self.user_folder(), "Test" + creator)
            os.makedirs(os.path.join(folder, "sub"), exist_ok=True)
            write_bytes(os.path.join(folder, "sub", "data.txt"), b"data")
        write_bytes(os.path.join(self.user_folder(), "notes.txt"), b"mine")

        out, _ = self.run_host("unregister", self.conduits[0])
        self.assertIn("DllUnregisterServer answered 0", out)
        self.assertEqual(list(read_ini(os.path.join(self.desk, "Conduits.ini"))), ["TST2"])
        self.assertFalse(os.path.exists(os.path.join(self.user_folder(), "TestTST1")))
        self.assertTrue(os.path.isfile(os.path.join(self.user_folder(), "TestTST2", "sub",
                                                    "data.txt")))
        self.assertTrue(os.path.isfile(os.path.join(self.user_folder(), "notes.txt")))
        desktop = read_ini(os.path.join(self.desk, "Desktop.ini"))
        self.assertEqual(desktop["HotSyncApi"]["Refreshes"], b"3")
        # Once removed, the conduit no longer runs; the other one still does.
        out, _ = self.run_host("sync", "--handheld", self.handheld)
        self.assertNotIn("TST1", out.split("HotSync log:")[0])
        self.assertIn("Conduit TST2", out)
        # A conduit no longer registered cannot be removed again.
        out, _ = self.run_host("unregister", self.conduits[0], expect=1)
        self.assertIn("DllUnregisterServer answered -2147467259", out)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--conduits", nargs=2, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
