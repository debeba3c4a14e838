#!/usr/bin/env python3
"""The typing benchmarks' texts and their comparison.
  snippet_tool.py make N LF_FILE CRLF_FILE
      a mixed snippet of N characters (both cases, digits, punctuation, line breaks,
      accented letters, the euro sign), with LF and with CR LF line breaks
  snippet_tool.py make-wide N LF_FILE CRLF_FILE
      a snippet of N characters in one line from many scripts (Latin, accented, Cyrillic,
      Greek, Hebrew, CJK, Hangul, symbols, emoji): most of them missing from a US layout
  snippet_tool.py wrong EXPECTED RECEIVED
      the number of characters lost plus those extra in RECEIVED
  snippet_tool.py header
  snippet_tool.py row WHO N EXPECTED RECEIVED FIRST_MS LAST_MS COMPLETE
      one table row: RECEIVED (CR LF read as one line break) against EXPECTED, character by
      character (diff of one character a line), FIRST_MS and LAST_MS from the start of the
      delivery to the first and the last arrival; Pastrel's rows also go to the summary
      table in $BENCH_TABLE (platform $BENCH_PLATFORM, Linux by default)"""
import collections
import os
import random
import subprocess
import sys
import tempfile


def make(n, lf, crlf):
    rnd = random.Random(n)
    words = ("the quick brown fox jumps over lazy dog Hello World Pastrel snippet Kind regards "
             "Invoice Order Street Monday Friday OK NASA USB Qt "
             "café naïve façade crème déjà Größe Zürich Straße señor Ærø São Bjørk Œuvre "
             "élève Ça À Ü Öl Ñandú").split()
    puncts = list(".,;:!?") + ["'", '"', "(", ")", "-", "/", "@", "#", "&", "*", "+", "=", "%",
                               "$", "_", "[", "]", "{", "}", "<", ">", "|", "\\", "~", "^", "`"]
    out, line = [], 0
    while sum(map(len, out)) < n + 10:
        r = rnd.random()
        if r < 0.62:
            tok = rnd.choice(words)
        elif r < 0.75:
            tok = str(rnd.randint(0, 99999))
        elif r < 0.82:
            tok = "%d,%02d €" % (rnd.randint(1, 9999), rnd.randint(0, 99))
        else:
            tok = rnd.choice(puncts) * rnd.randint(1, 2)
        line += len(tok) + 1
        sep = " "
        if line > rnd.randint(40, 90):
            sep, line = "\n", 0
        out += [tok, sep]
    text = "".join(out)[:n]
    while text[-1] in " \n":
        text = text[:-1] + "x"
    open(lf, "w", encoding="utf-8", newline="").write(text)
    open(crlf, "w", encoding="utf-8", newline="").write(text.replace("\n", "\r\n"))


def make_wide(n, lf, crlf):
    rnd = random.Random(n)
    words = ("the quick brown fox Hello Pastrel Größe Zürich café señor Ærø "
             "Съешь ещё мягких булок чаю Ελληνικά γράμματα Ωμέγα שלום עולם "
             "日本語 漢字 東京 한국어 글자 서울 ✓ ✗ ★ ☆ ♠ ♣ ♥ ♦ → ← ∞ ≠ ≤ ≥ € £ ¥ "
             "😀 😁 😂 🤣 😃 😉 😊 🎉 👍 🚀").split()
    out = []
    while sum(map(len, out)) < n + 10:
        out += [rnd.choice(words), " "]
    text = "".join(out)[:n].rstrip(" ")
    text += "x" * (n - len(text))
    open(lf, "w", encoding="utf-8", newline="").write(text)
    open(crlf, "w", encoding="utf-8", newline="").write(text)


def lost_and_extra(exp, got):
    with tempfile.TemporaryDirectory() as d:
        for name, s in (("a", exp), ("b", got)):
            with open(os.path.join(d, name), "w", encoding="utf-8") as o:
                for c in s:
                    o.write(repr(c) + "\n")
        diff = subprocess.run(["diff", os.path.join(d, "a"), os.path.join(d, "b")],
                              capture_output=True, text=True).stdout.splitlines()
    return [l[2:] for l in diff if l.startswith("< ")], [l[2:] for l in diff if l.startswith("> ")]


def wrong(exp_f, got_f):
    exp = open(exp_f, encoding="utf-8", newline="").read()
    got = ""
    if os.path.exists(got_f):
        got = open(got_f, encoding="utf-8", newline="").read().replace("\r\n", "\n")
    lost, extra = lost_and_extra(exp, got)
    print(len(lost) + len(extra))


def header():
    print("%-8s %6s %9s %9s %8s %8s %6s %6s  %s" % (
        "who", "chars", "received", "chars/s", "total s", "1st ms", "lost", "extra",
        "complete, most lost"))


def row(who, n, exp_f, got_f, first_ms, last_ms, complete):
    exp = open(exp_f, encoding="utf-8", newline="").read()
    got = ""
    if os.path.exists(got_f):
        got = open(got_f, encoding="utf-8", newline="").read().replace("\r\n", "\n")
    lost, extra = lost_and_extra(exp, got)
    span = (last_ms - first_ms) / 1e3
    rate = (len(got) - 1) / span if got and span > 0 else 0
    top = collections.Counter(lost).most_common(6)
    xtop = collections.Counter(extra).most_common(3)
    table = os.environ.get("BENCH_TABLE")
    if table and who == "pastrel":
        with open(table, "a", encoding="utf-8") as t:
            t.write("Type It, %d mixed characters\t%s\t%.0f chars/s, %d wrong\n" % (
                n, os.environ.get("BENCH_PLATFORM", "Linux"), rate, len(lost) + len(extra)))
    print("%-8s %6d %9d %9.0f %8.3f %8.0f %6d %6d  %s  %s%s" % (
        who, n, len(got), rate, last_ms / 1e3 if got else 0, first_ms if got else 0,
        len(lost), len(extra), "yes" if complete else "no ",
        " ".join("%s×%d" % (c, k) for c, k in top),
        ("; extra " + " ".join("%s×%d" % (c, k) for c, k in xtop)) if xtop else ""))


if __name__ == "__main__":
    a = sys.argv[1:]
    if a[0] == "make":
        make(int(a[1]), a[2], a[3])
    elif a[0] == "make-wide":
        make_wide(int(a[1]), a[2], a[3])
    elif a[0] == "wrong":
        wrong(a[1], a[2])
    elif a[0] == "header":
        header()
    elif a[0] == "row":
        row(a[1], int(a[2]), a[3], a[4], float(a[5]), float(a[6]), a[7] == "1")
