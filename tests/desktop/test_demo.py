#!/usr/bin/env python3
"""The main job, scripts/demo.sh, run twice into one work folder as a user runs it: the first
run registers the conduit and fills the handheld with the news of examples/, the second finds
the data stamp unchanged and keeps them."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import unittest

ARGS = None

FINISHED = "Trasferência das notícias finalizada."
UNCHANGED = "As última versão das notícias já foi sincronizada."


class Demo(unittest.TestCase):
    def run_demo(self):
        env = dict(os.environ, KVR_DEMO_BUILD=ARGS.build)
        command = [ARGS.script] + (["--windows"] if ARGS.windows else []) + [ARGS.work]
        result = subprocess.run(command, env=env, capture_output=True, timeout=300)
        out = result.stdout.decode("utf-8")
        self.assertEqual(result.returncode, 0,
                         out + "--- err\n" + result.stderr.decode("utf-8", "replace"))
        return out

    def check_run(self, out, stamp_unchanged):
        site = re.search(r"^(http://127\.0\.0\.1:\d+/noticiasPalm)$", out, re.M)
        self.assertIsNotNone(site, out)
        log = out.split("== HotSync\n")[1].split("== The handheld's records\n")
        self.assertIn("OpenConduit answered 0", log[0])
        self.assertIn(FINISHED, log[0])
        self.assertEqual(UNCHANGED in log[0], stamp_unchanged)
        # The records shown: the configuration names this run's site, the news are those of
        # examples/ (2 items of topic 1, 3 of topic 2).
        self.assertIn('"DBConfKvrnd" (DBConfKvrnd.pdb): type DATA, creator KVRA', log[1])
        self.assertIn('"%s" "" ""' % site.group(1), log[1])
        self.assertRegex(log[1], r'"DBNotKvrnd" \(DBNotKvrnd\.pdb\): .*, 5 records,')
        self.assertIn('"Caminhada diária protege o coração"', log[1])

    def test_twice(self):
        shutil.rmtree(ARGS.work, ignore_errors=True)
        first = self.run_demo()
        self.assertIn("DllRegisterServer answered 0", first)
        self.check_run(first, stamp_unchanged=False)
        second = self.run_demo()
        self.assertIn("already registered", second)
        self.check_run(second, stamp_unchanged=True)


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
