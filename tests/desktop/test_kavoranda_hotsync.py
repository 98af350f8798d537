#!/usr/bin/env python3
"""The conduit CondKavoraVuzoz end to end through the host program `hotsync`, run as a user runs
it (natively, or under Wine for the Windows target) against the news site of examples/ served on
a loopback port: install, register, the handheld's configuration record written by the host, a
first HotSync, a second one with the data stamp unchanged, a third one with a new stamp,
configure, unregister. Each step is checked byte for byte in the desktop's files (conduit
entries, HotSync log, the saved copies of the downloads), in the handheld's .pdb files and in the
requests the server received.

What the handheld must hold is worked out here from the files served, read as the conduit reads
INI text, so that the news of examples/ are written down once."""

import argparse
import os
import re
import shutil
import sys
import unittest

from hotsync_support import (HostTestCase, read_bytes, read_ini, read_log, read_pdb, shown_log,
                             tree, write_bytes)

ARGS = None

CONDUIT_NAME = b"KavorandaVuzoz"
TITLE = "Atualização do módulo Kavoranda Móvel".encode("cp1252")
FINISHED = "Trasferência das notícias finalizada.".encode("cp1252")
UNCHANGED = "As última versão das notícias já foi sincronizada.".encode("cp1252")
REGISTERED = "Conduit Kavoranda Móvel instalado.".encode("cp1252")
UNREGISTERED = "Conduit Kavoranda Móvel desinstalado.".encode("cp1252")
NO_CONFIGURATION = "Este conduit não possui configuração no desktop".encode("cp1252")
DIRTY = 0x40  # a record the HotSync wrote; category 0
# What the handheld side keeps in the first configuration record and the conduit carries over.
USER, PASSWORD = b"maria", "s\u00e9nha".encode("cp1252")

BLANKS = bytes(range(33))


class IniText:
    """INI text read as the conduit reads it: lines end at CR LF, CR or LF; a section header is
    found whole without regard to letter case and ends at the next bracketed line; a key matches
    exactly, the first line of a key decides, its value is trimmed and an empty one gives the
    default."""

    def __init__(self, data):
        self.lines = re.split(rb"\r\n|\r|\n", data.split(b"\0")[0])

    def read(self, section, key, default=b""):
        header = b"[" + section + b"]"
        starts = [i for i, line in enumerate(self.lines) if line.lower() == header.lower()]
        if not starts:
            return default
        for line in self.lines[starts[0] + 1:]:
            trimmed = line.strip(BLANKS)
            if trimmed.startswith(b"[") and trimmed.endswith(b"]"):
                break
            name, equals, value = line.partition(b"=")
            if equals and name.strip(BLANKS) == key:
                return value.strip(BLANKS) or default
        return default

    def read_integer(self, section, key, default):
        text = self.read(section, key)
        if re.fullmatch(rb"[+-]?[0-9]+", text) and -2**31 <= int(text) < 2**31:
            return int(text)
        return default


def record(*fields):
    return b"".join(field + b"\0" for field in fields)


def configuration_records(structure, user, password):
    """The three records of "DBConfKvrnd" after a HotSync that downloaded `structure`."""
    ini = IniText(structure)
    return [
        record(b"%d" % ini.read_integer(b"Versao", b"NumTopicos", 0), ini.read(b"Versao", b"Data"),
               b"%d" % ini.read_integer(b"Versao", b"Programa", 1), ini.read(b"Versao", b"Site"),
               user, password),
        record(b"", ini.read(b"Topicos", b"1"), b"", b"", b"", b""),
        record(b"", ini.read(b"Topicos", b"2"), b"", b"", b"", b""),
    ]


def news_records(structure, news):
    """The records of "DBNotKvrnd" after a HotSync that downloaded `structure` and the news
    files `news` of topics 1 and 2: each topic's items from section 1 while a title follows."""
    topics = IniText(structure)
    records = []
    for topic, data in enumerate(news, 1):
        name = topics.read(b"Topicos", b"%d" % topic)
        ini = IniText(data)
        item = 1
        while ini.read(b"%d" % item, b"Titulo"):
            section = b"%d" % item
            date, title, text, bibliography = (ini.read(section, key) for key in (
                b"Data", b"Titulo", b"Texto", b"Bibliog"))
            records.append(record(date, name, b"", title, text, bibliography))
            item += 1
    return records


class KavorandaHotSync(HostTestCase):
    @classmethod
    def setUpClass(cls):
        # No Palm library lies beside the conduit, so it finds the HotSync folder through the
        # registry.
        cls.conduit, = cls.set_up_work("kvr-kavoranda-", ARGS.host, ARGS.emulator, [ARGS.conduit])

        # The news site of examples/ on the loopback server, naming that server as its site.
        server = os.environ["KVR_HTTP_SERVER_DIR"]
        cls.requests_log = os.path.join(server, "requests.log")
        cls.site_folder = os.path.join(server, "root", "noticiasPalm")
        shutil.rmtree(cls.site_folder, ignore_errors=True)
        shutil.copytree(os.path.join(ARGS.source, "examples"), cls.site_folder)
        port = read_bytes(os.path.join(server, "port")).decode().strip()
        cls.site = b"http://127.0.0.1:%s/noticiasPalm" % port.encode()
        structure, count = re.subn(rb"(?m)^Site=[^\r\n]*", lambda _: b"Site=" + cls.site,
                                   cls.served("Estrut.txt"))
        assert count == 1, "examples/Estrut.txt names no Site"
        cls.serve("Estrut.txt", structure)

    @classmethod
    def served(cls, name):
        return read_bytes(os.path.join(cls.site_folder, name))

    @classmethod
    def serve(cls, name, data):
        write_bytes(os.path.join(cls.site_folder, name), data)

    def setUp(self):
        if self.program.windows() and not os.environ.get("DISPLAY"):
            self.fail("the conduit's wait window needs a display under Wine: run the Windows "
                      "tests under xvfb-run, as scripts/test.sh does")

    def desk_file(self, name):
        return os.path.join(self.desk, name)

    def log(self):
        return read_log(self.desk_file("HotSync.log"))

    def requests(self):
        return read_bytes(self.requests_log).splitlines()

    def database(self, name):
        """The records of the handheld database `name`, checked for its header and attributes."""
        path = os.path.join(self.handheld, name + ".pdb")
        db_name, db_type, creator, records = read_pdb(path)
        self.assertEqual((db_name, db_type, creator), (name.encode(), b"DATA", b"KVRA"))
        self.assertEqual(int.from_bytes(read_bytes(path)[34:36], "big"), 256)  # version
        self.assertEqual([attributes for attributes, _, _ in records], [DIRTY] * len(records))
        ids = [record_id for _, record_id, _ in records]
        self.assertEqual(len(set(ids)), len(ids))
        self.assertNotIn(0, ids)
        return [data for _, _, data in records]

    def sync(self, stamp_line):
        """One HotSync with the conduit; checks its log entries, with `stamp_line` (or none)
        between the title and the end of the news transfer."""
        log_start = len(self.log())
        requests_start = len(self.requests())
        out, _ = self.run_host("sync", "--handheld", self.handheld)
        self.assertIn('Conduit KVRA "KavorandaVuzoz", priority 3: %s\n'
                      % self.program.path(self.conduit), out)
        self.assertIn("\n  OpenConduit answered 0 (succeeded)\n", out)
        self.assertEqual([(a, t != "", x) for a, t, x in self.log()[log_start:]], [
            (-1, True, b"HotSync started for Palm User"),
            (19, False, b""),
            (-1, False, TITLE),
        ] + ([(-1, False, stamp_line)] if stamp_line else []) + [
            (-1, False, FINISHED),
            (20, False, CONDUIT_NAME),
            (-1, True, b"HotSync completed"),
        ])
        # The host shows the entries of this HotSync as they are written.
        self.assertIn((False, "text", FINISHED.decode("cp1252")), shown_log(out))
        self.assertEqual(self.boxes(), [])
        return self.requests()[requests_start:]

    def check_handheld(self, structure, news):
        self.assertEqual(self.database("DBConfKvrnd"),
                         configuration_records(structure, USER, PASSWORD))
        self.assertEqual(self.database("DBNotKvrnd"), news_records(structure, news))

    def test_01_install_and_register(self):
        self.run_host("install", self.desk, host=ARGS.host)
        out, _ = self.run_host("register", self.conduit)
        self.assertIn("DllRegisterServer answered 0 (S_OK: succeeded)\n", out)
        self.assertEqual(read_ini(self.desk_file("Conduits.ini")), {"KVRA": {
            "Type": b"1",
            "Name": self.program.path(self.conduit).encode(),
            "Title": CONDUIT_NAME,
            "Directory": b"Default",
            "File": b"CondKavoraVuzoz.dll",
            "Remote": b"NoticiasKavorandaVuzoz.prc",
            "Priority": b"3",
            "Information": "Conduit Kavoranda Móvel".encode("cp1252"),
        }})
        self.assertEqual(self.log(), [(-1, "", REGISTERED)])
        self.assertEqual(read_ini(self.desk_file("Desktop.ini"))["HotSyncApi"]["Refreshes"], b"1")
        self.assertEqual(self.boxes(), [])

    def configuration(self):
        _, _, _, records = read_pdb(os.path.join(self.handheld, "DBConfKvrnd.pdb"))
        return [(attributes, data) for attributes, _, data in records]

    def test_02_handheld_configuration(self):
        # What the handheld's news reader keeps: the site, a user name and a password, which
        # every HotSync carries over. The folder is made only when asked for.
        site = ["--site", self.site.decode()]
        _, err = self.run_host("handheld-config", "--handheld", self.handheld, *site, expect=1)
        self.assertIn("does not exist", err)
        password = self.program.text(PASSWORD.decode("cp1252") + "\n")
        self.run_host("handheld-config", "--user", USER.decode(), "--password-stdin", "--create",
                      "--handheld", self.handheld, *site, input=password)
        self.assertEqual(self.configuration(),
                         [(DIRTY, record(b"", b"", b"", self.site, USER, PASSWORD))])
        # The fields not given, and the other records, keep their values.
        self.run_host("handheld-config", "--handheld=" + self.program.path(self.handheld),
                      "--site=http://other.example/x")
        self.run_host("handheld-config", "--handheld", self.handheld, *site)
        self.assertEqual(self.configuration(),
                         [(DIRTY, record(b"", b"", b"", self.site, USER, PASSWORD))])

    def test_03_first_hotsync(self):
        requests = self.sync(None)
        self.assertEqual(requests, [b"GET /noticiasPalm/Estrut.txt HTTP/1.1",
                                    b"GET /noticiasPalm/001/noticia.txt HTTP/1.1",
                                    b"GET /noticiasPalm/002/noticia.txt HTTP/1.1"])
        structure = self.served("Estrut.txt")
        news = [self.served("001/noticia.txt"), self.served("002/noticia.txt")]
        self.assertEqual(len(news_records(structure, news)), 5)  # 2 items of topic 1, 3 of topic 2
        self.check_handheld(structure, news)
        # The downloads are kept beside the host program as they came.
        self.assertEqual(read_bytes(self.desk_file("CofCondKvrMv.qzt")), structure)
        self.assertEqual(read_bytes(self.desk_file("CofNotKvrMv.qzt")), news[1])
        type(self).first = (structure, news)

    def test_04_unchanged_stamp_keeps_the_news(self):
        structure, news = self.first
        news_file = read_bytes(os.path.join(self.handheld, "DBNotKvrnd.pdb"))
        # New news on the server, under the same data stamp: they are not fetched.
        self.serve("001/noticia.txt", news[0].replace(b"Caminhada", b"Corrida"))
        requests = self.sync(UNCHANGED)
        self.assertEqual(requests, [b"GET /noticiasPalm/Estrut.txt HTTP/1.1"])
        self.check_handheld(structure, news)
        self.assertEqual(read_bytes(os.path.join(self.handheld, "DBNotKvrnd.pdb")), news_file)
        self.assertEqual(read_bytes(self.desk_file("CofCondKvrMv.qzt")), structure)
        self.assertEqual(read_bytes(self.desk_file("CofNotKvrMv.qzt")), news[1])

    def test_05_new_stamp_replaces_the_news(self):
        structure = self.served("Estrut.txt")
        structure = structure.replace(b"Data=2006-12-27 08:00", b"Data=2007-01-05 09:30")
        structure = structure.replace(b"1=Cardiologia", "1=Cardiologia e hipertensão".encode(
            "cp1252"))
        self.serve("Estrut.txt", structure)
        # Topic 2 now has one item: the sections after the first one without a title are ignored.
        topic2 = self.served("002/noticia.txt")
        self.serve("002/noticia.txt", re.sub(rb"Titulo=\xc1gua[^\r\n]*", b"Titulo=", topic2))
        news = [self.served("001/noticia.txt"), self.served("002/noticia.txt")]
        self.assertNotEqual(structure, self.first[0])
        self.assertNotEqual(news[1], topic2)
        requests = self.sync(None)
        self.assertEqual(len(requests), 3)
        self.assertEqual(len(news_records(structure, news)), 3)
        self.check_handheld(structure, news)
        self.assertIn(b"Corrida", self.database("DBNotKvrnd")[0])
        self.assertEqual(read_bytes(self.desk_file("CofCondKvrMv.qzt")), structure)
        self.assertEqual(read_bytes(self.desk_file("CofNotKvrMv.qzt")), news[1])

    def test_06_configure(self):
        log = self.log()
        out, _ = self.run_host("configure", "KVRA")
        # The conduit has nothing to configure on the desktop: a box, and the record unchanged.
        self.assertIn("CfgConduit answered 0 (succeeded); new sync type 0, sync preference 0\n",
                      out)
        self.assertEqual(self.boxes(),
                         [("none", "Kavoranda Móvel".encode("cp1252"), NO_CONFIGURATION)])
        os.remove(self.boxes_path)
        self.assertEqual(self.log(), log)
        if not self.program.windows():
            # Not recorded, the Linux twin writes the box on standard error, in UTF-8.
            env = {k: v for k, v in self.env.items() if k != "KVR_MESSAGE_BOXES"}
            _, err = self.run_host("configure", "KVRA", env=env)
            self.assertIn("[Kavoranda Móvel] %s\n" % NO_CONFIGURATION.decode("cp1252"), err)

    def test_07_unregister(self):
        # A second desktop user, the conduit's folders of both users, and files of the users'
        # own beside them.
        with open(self.desk_file("Users.ini"), "ab") as users:
            users.write(b"[2]\nName=Outro\nDirectory=Outro\n")
        for path in ("PalmUser/Default/sub/data.txt", "PalmUser/Default/news.txt",
                     "Outro/Default/data.txt", "PalmUser/Default.txt", "PalmUser/Outra/keep.txt",
                     "Outro/notes.txt"):
            os.makedirs(os.path.dirname(self.desk_file(path)), exist_ok=True)
            write_bytes(self.desk_file(path), b"data of " + path.encode())
        before = tree(self.work)
        log = self.log()

        out, _ = self.run_host("unregister", self.conduit)
        self.assertIn("DllUnregisterServer answered 0 (S_OK: succeeded)\n", out)
        after = tree(self.work)
        gone = {path for path in before if path not in after}
        self.assertEqual(gone, {path for path in before
                                if re.match(r"desk/(PalmUser|Outro)/Default(/|$)", path)})
        self.assertEqual([path for path in after if path not in before], [])
        self.assertEqual(sorted(path for path in after if after[path] != before[path]),
                         ["desk/Conduits.ini", "desk/Desktop.ini", "desk/HotSync.log"])
        self.assertEqual(read_ini(self.desk_file("Conduits.ini")), {})
        self.assertEqual(read_ini(self.desk_file("Desktop.ini"))["HotSyncApi"]["Refreshes"], b"2")
        self.assertEqual(self.log(), log + [(-1, "", UNREGISTERED)])
        self.assertEqual(self.boxes(), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--conduit", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
