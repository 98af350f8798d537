#!/usr/bin/env python3
"""The default site of the news service as a user sets it: the conduit library is built by a
build of its own, configured with -DKVR_SITE_PADRAO naming the loopback test server, and loaded
by this build's host program `hotsync` (natively, or under Wine for the Windows target). A
handheld with no configuration database makes the conduit fetch the structure file from that
site, and, since the structure file names no site, the news too; the site is what it stores in
the handheld's configuration.

The other build lies in a folder of this build and is configured anew at every run, with the
server's port of that run: after the first run only the unit that holds the setting is compiled
again."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from hotsync_support import HostTestCase, read_bytes, read_log, read_pdb, write_bytes  # noqa: E402

ARGS = None
UNAVAILABLE = "não está disponível".encode("cp1252")
FINISHED = "Trasferência das notícias finalizada.".encode("cp1252")


class SiteSetting(HostTestCase):
    @classmethod
    def setUpClass(cls):
        server = os.environ["KVR_HTTP_SERVER_DIR"]
        port = read_bytes(os.path.join(server, "port")).decode().strip()
        cls.site = "http://127.0.0.1:%s/noticiasPalm" % port
        cls.requests_log = os.path.join(server, "requests.log")

        # The news site of examples/, whose structure file names no site of its own.
        site_folder = os.path.join(server, "root", "noticiasPalm")
        shutil.rmtree(site_folder, ignore_errors=True)
        shutil.copytree(os.path.join(ARGS.source, "examples"), site_folder)
        structure_path = os.path.join(site_folder, "Estrut.txt")
        structure, count = re.subn(rb"(?m)^Site=[^\r\n]*(\r\n|\r|\n)", b"",
                                   read_bytes(structure_path))
        assert count == 1, "examples/Estrut.txt names no Site"
        write_bytes(structure_path, structure)

        library = cls.build_conduit()
        cls.conduit, = cls.set_up_work("kvr-site-", ARGS.host, ARGS.emulator, [library])

    @classmethod
    def build_conduit(cls):
        """The conduit library of a build configured with the site; answers its file."""
        configure = [ARGS.cmake, "-S", ARGS.source, "-B", ARGS.build_dir,
                     "-DKVR_SITE_PADRAO=" + cls.site] + ARGS.configure
        build = [ARGS.cmake, "--build", ARGS.build_dir, "--target", "CondKavoraVuzoz",
                 "--parallel", "4"]
        for command in (configure, build):
            result = subprocess.run(command, capture_output=True, text=True, timeout=1200)
            if result.returncode != 0:
                raise AssertionError("%s\n%s%s" % (" ".join(command), result.stdout,
                                                   result.stderr))
        name = "CondKavoraVuzoz.dll" if ARGS.emulator else "CondKavoraVuzoz.so"
        return os.path.join(ARGS.build_dir, "bin", name)

    def setUp(self):
        if self.program.windows() and not os.environ.get("DISPLAY"):
            self.fail("the conduit's wait window needs a display under Wine: run the Windows "
                      "tests under xvfb-run, as scripts/test.sh does")

    def test_a_handheld_without_configuration_is_served_from_the_configured_site(self):
        self.run_host("install", self.desk, host=ARGS.host)
        out, _ = self.run_host("register", self.conduit)
        self.assertIn("DllRegisterServer answered 0 (S_OK: succeeded)\n", out)

        out, _ = self.run_host("sync", "--create", "--handheld", self.handheld)
        self.assertIn("OpenConduit answered 0 (succeeded)\n", out)
        log = [text for _, _, text in read_log(os.path.join(self.desk, "HotSync.log"))]
        self.assertIn(FINISHED, log)
        self.assertFalse([text for text in log if UNAVAILABLE in text], log)
        self.assertEqual(read_bytes(self.requests_log).splitlines(), [
            b"GET /noticiasPalm/Estrut.txt HTTP/1.1",
            b"GET /noticiasPalm/001/noticia.txt HTTP/1.1",
            b"GET /noticiasPalm/002/noticia.txt HTTP/1.1",
        ])
        # The first configuration record keeps the site the news came from: field Site.
        _, _, _, records = read_pdb(os.path.join(self.handheld, "DBConfKvrnd.pdb"))
        self.assertEqual(records[0][2].split(b"\0")[3], self.site.encode())
        _, _, _, news = read_pdb(os.path.join(self.handheld, "DBNotKvrnd.pdb"))
        self.assertEqual(len(news), 5)  # 2 items of topic 1, 3 of topic 2


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--emulator", default="")
    # Everything after --configure goes to the configuration of the other build.
    parser.add_argument("--configure", nargs=argparse.REMAINDER, default=[])
    ARGS = parser.parse_args()
    unittest.main(argv=[sys.argv[0]], verbosity=2)


if __name__ == "__main__":
    main()
