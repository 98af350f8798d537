#!/usr/bin/env python3
"""The main job, scripts/demo.sh, as a user runs it: twice into one work folder (the first run
registers the conduit and fills the handheld with the news of examples/, the second finds the
data stamp unchanged and keeps them), once against a news service of its own (--site); and the
usage and refusals of the README's two commands, scripts/demo.sh and scripts/test.sh."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None

FINISHED = "Trasferência das notícias finalizada."
UNCHANGED = "As última versão das notícias já foi sincronizada."
HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "support", "http_server.py")
EXAMPLES = os.path.join(HERE, "..", "..", "examples")


class Demo(unittest.TestCase):
    def run_demo(self, *arguments, expect=0):
        env = dict(os.environ, KVR_DEMO_BUILD=ARGS.build)
        # The demo keeps a Wine prefix of its own: not the tests'.
        env.pop("KVR_WINEPREFIX", None)
        result = subprocess.run([ARGS.script, *arguments], env=env, capture_output=True,
                                timeout=300)
        out = result.stdout.decode("utf-8")
        err = result.stderr.decode("utf-8")
        self.assertEqual(result.returncode, expect, out + "--- err\n" + err)
        return out, err

    def target(self):
        return ["--windows"] if ARGS.windows else []

    def check_run(self, out, site, stamp_unchanged):
        self.assertIn(site, out.split("\n"))
        log = out.split("== HotSync\n")[1].split("== The handheld's records\n")
        self.assertIn("OpenConduit answered 0 (succeeded)", log[0])
        # The log entries while they are written, in UTF-8.
        self.assertIn("text    " + FINISHED, log[0])
        self.assertEqual(UNCHANGED in log[0], stamp_unchanged)
        # The records shown: the configuration names this run's site, the news are those of
        # examples/ (2 items of topic 1, 3 of topic 2).
        self.assertIn('"DBConfKvrnd" (DBConfKvrnd.pdb): type DATA, creator KVRA', log[1])
        self.assertIn('"%s" "" ""' % site, log[1])
        self.assertRegex(log[1], r'"DBNotKvrnd" \(DBNotKvrnd\.pdb\): .*, 5 records,')
        self.assertIn('"Caminhada diária protege o coração"', log[1])

    def test_twice(self):
        work = os.path.join(ARGS.work, "twice")
        shutil.rmtree(work, ignore_errors=True)
        # Options in any order.
        first, _ = self.run_demo(work, *self.target())
        self.assertIn("DllRegisterServer answered 0 (S_OK: succeeded)", first)
        site = re.search(r"^(http://127\.0\.0\.1:\d+/noticiasPalm)$", first, re.M).group(1)
        self.check_run(first, site, stamp_unchanged=False)
        second, _ = self.run_demo(*self.target(), work)
        self.assertIn("already registered", second)
        site = re.search(r"^(http://127\.0\.0\.1:\d+/noticiasPalm)$", second, re.M).group(1)
        self.check_run(second, site, stamp_unchanged=True)
        self.assertEqual(sorted(os.listdir(work)), sorted(
            ["desktop", "handheld", "http", "site"] +
            (["wineprefix"] if ARGS.windows else ["registry.txt"])))

    def test_site_of_a_news_service(self):
        work = os.path.join(ARGS.work, "site")
        shutil.rmtree(work, ignore_errors=True)
        # A news service of its own: the news of examples/, naming itself as the site.
        state = tempfile.mkdtemp(prefix="kvr-demo-site-")
        root = os.path.join(state, "root", "noticias")
        shutil.copytree(EXAMPLES, root)
        subprocess.run([sys.executable, SERVER, "start", "--state", state], check=True,
                       timeout=60)
        try:
            with open(os.path.join(state, "port")) as port:
                site = "http://127.0.0.1:%s/noticias" % port.read().strip()
            path = os.path.join(root, "Estrut.txt")
            with open(path, "rb") as file:
                structure = file.read()
            with open(path, "wb") as file:
                file.write(re.sub(rb"(?m)^Site=[^\r\n]*", b"Site=" + site.encode(), structure))
            out, _ = self.run_demo("--site", site, *self.target(), work)
        finally:
            subprocess.run([sys.executable, SERVER, "stop", "--state", state], timeout=60)
        self.assertNotIn("== Serving", out)
        self.check_run(out, site, stamp_unchanged=False)
        with open(os.path.join(state, "requests.log")) as requests:
            self.assertEqual(requests.read().split("\n")[0], "GET /noticias/Estrut.txt HTTP/1.1")
        self.assertNotIn("http", os.listdir(work))
        shutil.rmtree(state)

    def test_usage(self):
        test_command = os.path.join(os.path.dirname(ARGS.script), "test.sh")
        for script, synopsis, refusals in (
                (ARGS.script, "scripts/demo.sh [--windows] [--site URL] [WORK_FOLDER]",
                 ((["--frob"], 'demo: unknown option "--frob"'),
                  (["--site"], "demo: --site needs a URL"),
                  (["a", "b"], 'demo: unexpected argument "b"'))),
                (test_command, "scripts/test.sh [--jobs N]",
                 ((["--jobs", "2", "--frob"], 'test.sh: unknown option "--frob"'),
                  (["--jobs", "many"], 'test.sh: --jobs needs a number, not "many"'))),
        ):
            result = subprocess.run([script, "--help"], capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0)
            self.assertIn(synopsis, result.stdout.decode())
            for arguments, problem in refusals:
                # Refused before anything is installed or built.
                result = subprocess.run([script, *arguments], capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 2, arguments)
                self.assertIn(problem, result.stderr.decode())
                self.assertIn("Usage: " + synopsis, result.stderr.decode())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--windows", action="store_true")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
