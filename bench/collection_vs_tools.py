#!/usr/bin/python3
"""The collection commands against plain tools on the same generated files.

Makes FILES library files with collection_corpus (many copies of one sound,
common words in names), then in one run times:
  index       varnock-lib index, cold, against `cat` of every file (the read
              bound), and its cost per file on the first 1,000 files and on all;
  rescan      varnock-lib index with nothing changed, against
              `find -printf` of every file's size and time (the stat bound);
  search      varnock-lib search WORD against sqlite3's LIKE full scan of the
              same records printing every hit, for words of many and few hits;
  size        the index against the bytes it indexes;
  show        varnock-lib show and list of one large .mid against midicsv,
              with the peak memory of each;
  similar     varnock-lib similar on every record of the collection, and on
              those of its first 20,000 files (10^6 records).
Usage: bench/collection_vs_tools.py BUILD [FILES]
"""

import os
import subprocess
import sys
import tempfile
import time


def best_of(runs, command, env=None):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def peak_kib(command, env=None):
    run = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(run.stderr.strip().splitlines()[-1])


def lines(command, env=None):
    return subprocess.run(command, env=env, capture_output=True, text=True,
                          check=True).stdout.splitlines()


def main():
    build = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    lib = os.path.join(build, "programs", "varnock-lib", "varnock-lib")
    corpus_tool = os.path.join(build, "bench", "collection_corpus")
    with tempfile.TemporaryDirectory(prefix="collection-vs-tools-") as root:
        corpus = os.path.join(root, "corpus")
        subprocess.run([corpus_tool, corpus, str(files)], check=True)
        paths = [os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names]
        indexed_bytes = sum(os.path.getsize(p) for p in paths)
        first_sets = [os.path.join(corpus, "set%d" % i) for i in range(min(10, files // 100))]

        read = best_of(3, ["sh", "-c", 'find "$1" -type f -exec cat {} + >/dev/null', "-",
                           corpus])
        small_env = dict(os.environ, VARNOCK_DATA_DIR=os.path.join(root, "small"))
        small = best_of(1, [lib, "index"] + first_sets, small_env)
        env = dict(os.environ, VARNOCK_DATA_DIR=os.path.join(root, "data"))
        cold = best_of(1, [lib, "index", corpus], env)
        rescan = best_of(3, [lib, "index", corpus], env)
        stat = best_of(3, ["find", corpus, "-printf", "%s %T@ %p\\n"])
        database = os.path.join(root, "data", "collection.sqlite")
        db_bytes = sum(os.path.getsize(database + s) for s in ("", "-wal")
                       if os.path.exists(database + s))
        records = int(lines(["sqlite3", database, "SELECT count(*) FROM records"])[0])

        print(f"files {files}, records {records}, {indexed_bytes / 1e6:.1f} MB indexed")
        print(f"index           {cold:8.2f} s   read bound (cat) {read:.2f} s: "
              f"{cold / read:.1f} x (target <= 20 x)")
        small_files = len(first_sets) * 100
        print(f"per file        {small / small_files * 1000:8.3f} ms at {small_files} files, "
              f"{cold / files * 1000:.3f} ms at {files}: "
              f"{(cold / files) / (small / small_files):.2f} x (target within 1.15 x)")
        print(f"rescan          {rescan:8.3f} s   stat bound (find -printf) {stat:.3f} s: "
              f"{rescan / stat:.2f} x (target <= 3 x)")
        print(f"index size      {db_bytes / 1e6:8.1f} MB  {db_bytes / indexed_bytes:.2f} of the "
              f"bytes indexed (target <= 0.5)")
        for word in ("piano", "warm pad", "harp 7", "00042"):
            hits = len(lines([lib, "search", word], env))
            ours = best_of(3, [lib, "search", word], env)
            like = best_of(3, ["sqlite3", database,
                               "SELECT id, kind, name, address, full_print, sound_print"
                               f" FROM records WHERE name LIKE '%{word}%'"])
            print(f"search {word!r:10} {ours * 1000:8.1f} ms  sqlite3 LIKE {like * 1000:.1f} ms: "
                  f"{ours / like:.2f} x, {hits} hits (target <= 0.33 x)")
        first = lines([lib, "search", "piano"], env)[0].split("\t")[0]
        similar = best_of(3, [lib, "similar", first], env)
        print(f"similar         {similar * 1000:8.1f} ms  over {records} records")
        if files >= 20000:
            million_env = dict(os.environ, VARNOCK_DATA_DIR=os.path.join(root, "million"))
            subprocess.run([lib, "index"] + [os.path.join(corpus, "set%d" % i) for i in range(200)],
                           env=million_env, stdout=subprocess.DEVNULL, check=True)
            near = lines([lib, "search", "piano"], million_env)[0].split("\t")[0]
            million = best_of(3, [lib, "similar", near], million_env)
            print(f"similar         {million * 1000:8.1f} ms  over 1000000 records "
                  f"(target < 100 ms)")

        big_syx = os.path.join(root, "big.syx")
        with open(big_syx, "wb") as out:
            for path in sorted(p for p in paths if p.endswith(".syx"))[:5000]:
                with open(path, "rb") as f:
                    out.write(f.read())
        big_mid = os.path.join(root, "big.mid")
        subprocess.run([lib, "convert", big_syx, big_mid], check=True,
                       stdout=subprocess.DEVNULL)
        size = os.path.getsize(big_mid) / 1e6
        show = best_of(3, [lib, "show", big_mid])
        listed = best_of(3, [lib, "list", big_mid])
        midicsv = best_of(3, ["midicsv", big_mid])
        print(f"show {size:.0f} MB .mid {show:8.2f} s   midicsv {midicsv:.2f} s: "
              f"{midicsv / show:.2f} x faster (target >= 2 x)")
        print(f"list {size:.0f} MB .mid {listed:8.2f} s")
        print(f"peak memory     show {peak_kib([lib, 'show', big_mid]) / 1024:.1f} MiB, "
              f"list {peak_kib([lib, 'list', big_mid]) / 1024:.1f} MiB, "
              f"midicsv {peak_kib(['midicsv', big_mid]) / 1024:.1f} MiB (target < 16 MiB)")


if __name__ == "__main__":
    main()
