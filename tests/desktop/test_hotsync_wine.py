#!/usr/bin/env python3
"""The Windows host program by hand, through scripts/hotsync-wine, as a user without a display
runs it: a Wine prefix of its own, a virtual display that the script starts, output in UTF-8,
message boxes printed; and hotsync.exe without any display, which says why the conduit fails."""

import argparse
import os
import shutil
import subprocess
import sys
import unittest

from hotsync_support import read_bytes

ARGS = None

REGISTERED = "Conduit Kavoranda Móvel instalado."
OFFLINE = ("O módulo Kavoranda Móvel não foi atualizado porque a conexão com a Internet não está "
           "disponível.")
NO_CONFIGURATION = 'message box (none) "Kavoranda Móvel": Este conduit não possui ' \
                   'configuração no desktop'
# Nothing listens there: the HotSync finds the news service unreachable.
SITE = "http://127.0.0.1:1/noticiasPalm"


class HotSyncWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(ARGS.work, ignore_errors=True)
        os.makedirs(ARGS.work)
        cls.prefix = os.path.join(ARGS.work, "wineprefix")
        cls.desk = os.path.join(ARGS.work, "desk")
        cls.handheld = os.path.join(ARGS.work, "handheld")
        cls.conduit = os.path.join(ARGS.work, "CondKavoraVuzoz.dll")
        shutil.copy(ARGS.conduit, cls.conduit)
        # No display, no prefix, no recorded boxes: what a user has.
        cls.env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "KVR_WINEPREFIX", "KVR_MESSAGE_BOXES")}

    def script(self, *arguments, expect=0, prefix=True):
        options = ["--prefix", self.prefix, "--build", ARGS.build] if prefix else []
        result = subprocess.run([ARGS.script, *options, *arguments], env=self.env,
                                capture_output=True, timeout=300)
        # Everything in UTF-8.
        out, err = result.stdout.decode("utf-8"), result.stderr.decode("utf-8")
        self.assertEqual(result.returncode, expect, out + "--- err\n" + err)
        return out, err

    def test_01_usage(self):
        out, _ = self.script("--help", prefix=False)
        self.assertIn("scripts/hotsync-wine [--prefix DIR] [--build DIR] COMMAND [ARGUMENTS]", out)
        _, err = self.script("--frob", "install", "x", expect=2, prefix=False)
        self.assertIn('hotsync-wine: unknown option "--frob"', err)
        _, err = self.script(expect=2)
        self.assertIn("hotsync-wine: missing COMMAND", err)
        out, _ = self.script("--version")
        self.assertRegex(out, r"^hotsync 1\.0 ")

    def test_02_by_hand(self):
        out, _ = self.script("install", self.desk)
        self.assertIn("Palm desktop installed in Z:" + self.desk.replace("/", "\\"), out)
        # The prefix's registry names the desktop.
        self.assertIn(b"hotsync.exe", read_bytes(os.path.join(self.prefix, "user.reg")))

        out, _ = self.script("register", self.conduit)
        self.assertIn("text    " + REGISTERED, out)
        self.assertIn("DllRegisterServer answered 0 (S_OK: succeeded)", out)

        self.script("handheld-config", "--handheld", self.handheld, "--create", "--site", SITE)
        # The wait window on the virtual display; the log entries as they come.
        out, _ = self.script("sync", "--handheld", self.handheld)
        self.assertIn("text    " + OFFLINE, out)
        self.assertIn("OpenConduit answered 0 (succeeded)", out)

        _, err = self.script("configure", "KVRA")
        self.assertIn(NO_CONFIGURATION, err)

        out, _ = self.script("log", self.desk)
        self.assertIn(OFFLINE, out)

        # Without any display the conduit cannot show its wait window, and the host says so.
        result = subprocess.run([ARGS.emulator, os.path.join(self.desk, "hotsync.exe"), "sync",
                                 "--handheld", "Z:" + self.handheld.replace("/", "\\")],
                                env=dict(self.env, KVR_WINEPREFIX=self.prefix),
                                capture_output=True, timeout=120)
        out = result.stdout.decode("cp1252")
        self.assertEqual(result.returncode, 1, out)
        self.assertIn("OpenConduit answered -1 (failed): no window can be shown here, there is "
                      "no display", out)

        out, _ = self.script("unregister", self.conduit)
        self.assertIn("DllUnregisterServer answered 0 (S_OK: succeeded)", out)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--script", "--build", "--conduit", "--emulator", "--work"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
