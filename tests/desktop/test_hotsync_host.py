#!/usr/bin/env python3
"""The host program `hotsync` end to end, run as a user runs it (natively, or under Wine for the
Windows target), with two conduit libraries made for the tests: install, register, two HotSyncs,
show, configure, the log, unregister. Each step is checked in the desktop's files (conduit
entries, users, HotSync log, refresh count), in the handheld's .pdb files and in what the host
shows: the log entries as they are written, the entry points' answers by number and name, and the
refusals of what it cannot do."""

import argparse
import os
import shutil
import sys
import unittest

from hotsync_support import (CORE_KEY, HostTestCase, read_bytes, read_ini, read_log, read_pdb,
                             shown_log, tree, write_bytes)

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
                        "sync --handheld DIR [--create]", "configure CREATOR",
                        "show --handheld DIR", "log DIR",
                        "handheld-config --handheld DIR [--site URL] [--user NAME] "
                        "[--password-stdin] [--create]"):
            self.assertIn("hotsync " + command, out)
        for command in ("install", "register", "unregister", "sync", "configure", "show", "log",
                        "handheld-config"):
            out, _ = self.run_host(command, "--help", host=ARGS.host)
            self.assertIn("Usage: hotsync " + command, out)
        out, _ = self.run_host("--version", host=ARGS.host)
        self.assertRegex(out, r"^hotsync 1\.0 ")
        # What the host refuses, by name, with the command's usage.
        for arguments, problem in (
                (("frobnicate",), 'unknown command "frobnicate"'),
                (("sync",), "missing --handheld DIR"),
                (("sync", "--handheld"), "--handheld needs a value, DIR"),
                (("sync", "--handheld=x", "--frob"), 'unknown option "--frob"'),
                (("sync", "--handheld=x", "--handheld=y"), "--handheld is given twice"),
                (("sync", "--create=yes", "--handheld=x"), "--create takes no value"),
                (("register",), "missing LIBRARY"),
                (("register", "a", "b"), 'unexpected argument "b"'),
                (("configure", "TOOLONG"), "four characters"),
                (("handheld-config", "--handheld", "x"), "give --site, --user or"),
        ):
            _, err = self.run_host(*arguments, host=ARGS.host, expect=2)
            self.assertIn(problem, err, arguments)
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
            self.assertIn("DllRegisterServer answered 0 (S_OK: succeeded)\n", out)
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
        # A second registration of the same creator is refused by the Conduit Manager, in a box,
        # and the host says why.
        out, err = self.run_host("register", self.conduits[0], expect=1)
        self.assertIn("DllRegisterServer answered -1005 (the creator ID is already registered)",
                      out)
        self.assertIn("the conduit %s is already registered with this desktop, for the creator "
                      "TST1" % self.program.path(self.conduits[0]), err)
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
        # Priority 1 before priority 3; each conduit's log entries are shown as they come, while
        # it runs.
        lines = out.split("\n")
        conduit2 = lines.index("Conduit TST2 \"Test conduit TST2\", priority 1: %s"
                               % self.program.path(self.conduits[1]))
        conduit1 = lines.index("Conduit TST1 \"Test conduit TST1\", priority 3: %s"
                               % self.program.path(self.conduits[0]))
        self.assertLess(conduit2, conduit1)
        self.assertIn("  log                       text    Test conduit TST2 ran: M\u00f3vel",
                      lines[conduit2:conduit1])
        self.assertEqual(lines[conduit1 - 1], "  OpenConduit answered 0 (succeeded)")
        self.assertIn("progress: Progress of TST2", out)
        self.assertIn("progress: Progress of TST1", out)
        self.assertEqual(out.count("OpenConduit answered 0 (succeeded)"), 2)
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
        kinds = {-1: "text", 19: "start", 20: "end"}
        self.assertEqual(shown_log(out), [(t != "", kinds[a], x.decode("cp1252"))
                                          for a, t, x in log])
        self.check_handheld()

    def test_04_two_hotsyncs(self):
        # A handheld folder that does not exist is refused, and nothing is made, unless asked.
        missing = os.path.join(self.handheld, "typo", "handheld")
        _, err = self.run_host("sync", "--handheld", missing, expect=1)
        self.assertIn("does not exist (give --create", err)
        self.assertFalse(os.path.exists(self.handheld))
        self.assertFalse(os.path.exists(os.path.join(self.desk, "HotSync.log")))
        out, _ = self.run_host("sync", "--create", "--handheld", self.handheld)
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
        # A configuration record of the news reader's that is not its six texts is refused and
        # left as it is (here a record of one text).
        odd = os.path.join(self.work, "odd")
        os.makedirs(odd)
        shutil.copy(os.path.join(self.handheld, "TestTST1.pdb"),
                    os.path.join(odd, "DBConfKvrnd.pdb"))
        before = tree(odd)
        _, err = self.run_host("handheld-config", "--handheld", odd, "--site", "http://x/y",
                               expect=1)
        self.assertIn('The first record of "DBConfKvrnd" on the handheld is not six texts', err)
        self.assertEqual(tree(odd), before)
        _, err = self.run_host("show", "--handheld", os.path.join(self.work, "none"), expect=1)
        self.assertIn("does not exist", err)
        self.assertFalse(os.path.exists(os.path.join(self.work, "none")))

    def test_06_configure(self):
        out, _ = self.run_host("configure", "TST1")
        self.assertIn("CfgConduit answered 0 (succeeded); new sync type 3, sync preference 1",
                      out)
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
        self.assertIn("DllUnregisterServer answered 0 (S_OK: succeeded)", out)
        self.assertEqual(list(read_ini(os.path.join(self.desk, "Conduits.ini"))), ["TST2"])
        self.assertFalse(os.path.exists(os.path.join(self.user_folder(), "TestTST1")))
        self.assertTrue(os.path.isfile(os.path.join(self.user_folder(), "TestTST2", "sub",
                                                    "data.txt")))
        self.assertTrue(os.path.isfile(os.path.join(self.user_folder(), "notes.txt")))
        desktop = read_ini(os.path.join(self.desk, "Desktop.ini"))
        self.assertEqual(desktop["HotSyncApi"]["Refreshes"], b"3")
        # Once removed, the conduit no longer runs; the other one still does.
        out, _ = self.run_host("sync", "--handheld", self.handheld)
        self.assertNotIn("Conduit TST1", out)
        self.assertIn("Conduit TST2", out)
        # A conduit no longer registered cannot be removed again, and the host says why.
        out, err = self.run_host("unregister", self.conduits[0], expect=1)
        self.assertIn("DllUnregisterServer answered 0x80004005 (E_FAIL: failed)", out)
        self.assertIn("the conduit %s is not registered with this desktop"
                      % self.program.path(self.conduits[0]), err)

    def test_08_log(self):
        # The stored log, entry by entry, with its times and kinds: what the HotSyncs showed.
        entries = read_log(os.path.join(self.desk, "HotSync.log"))
        out, _ = self.run_host("log", self.desk, host=ARGS.host)
        self.assertEqual(out.split("\n")[0], "HotSync log of %s: %d entries"
                         % (self.program.path(self.desk + "/"), len(entries)))
        kinds = {-1: "text", 19: "start", 20: "end"}
        shown = shown_log("\n".join("  log" + line for line in out.split("\n")[1:]))
        self.assertEqual(shown, [(t != "", kinds[a], x.decode("cp1252")) for a, t, x in entries])
        self.assertIn(" start\n", out)
        _, err = self.run_host("log", self.handheld, host=ARGS.host, expect=1)
        self.assertIn("No desktop is installed", err)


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
