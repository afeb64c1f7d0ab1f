#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets in tests/fuzz/corpus/<target>/.

The seeds are result pages as the engines send them, the pages the stand-in engines of the tests
answer with (tests/data/engine_pages, see the README there): GBK pages for Baidu, Sogou, Soso and
the webmaster tools, UTF-8 pages for Google and Yahoo, with the blanks and line breaks of real
markup. Each target gets them in its own input layout (see the comment at the top of each target).
Run it from anywhere: python3 tools/make_fuzz_corpus.py
With --check it writes nothing and fails unless the committed corpus is exactly what it writes.
"""
import pathlib
import re
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "tests" / "fuzz" / "corpus"
PAGES = ROOT / "tests" / "data" / "engine_pages"
DOMAIN = "example.com"

TABLE = ROOT / "engine" / "query" / "query_table.cpp"


def c_text(literal):
    """The text of a u"..." literal of the query table, which escapes only quotes."""
    return literal.replace('\\"', '"')


def decode_cp936(body):
    """The engine's reading of a body, code page 936 byte by byte, blanks kept. Pairs go through
    Python's GBK codec, which is close enough for seeds."""
    out, i = [], 0
    while i < len(body):
        b = body[i]
        if b < 0x80:
            out.append(chr(b))
        elif b == 0x80:
            out.append("\u20ac")
        elif b == 0xFF:
            out.append("\uf8f5")
        elif i + 1 < len(body) and 0x40 <= body[i + 1] <= 0xFE and body[i + 1] != 0x7F:
            try:
                out.append(body[i:i + 2].decode("gbk"))
            except UnicodeDecodeError:
                out.append("?")
            i += 1
        else:
            out.append("?")
        i += 1
    return "".join(out)


def strip(text):
    return "".join(c for c in text if c not in " \r\n\t\uf8f5")


def page_text(body):
    """The page text the engine makes of a body: code page 936 read byte by byte, blanks removed."""
    return strip(decode_cp936(body))


def marker_text(sent, text, count_follows):
    """A marker as the query table makes it of the text it writes (see engine/query/query_table.cpp): a
    GBK page's text reads as itself, a UTF-8 page's as the code page 936 reading of its bytes, a
    last byte left over read as "?" only before a count."""
    if sent == "Gbk":
        return strip(text)
    data = text.encode("utf-8")
    read = decode_cp936(data)
    if not count_follows and len(decode_cp936(data + b"@")) == len(read):
        read = read[:-1]
    return strip(read)


def read_markers():
    """Each row's own start and end markers, from the query table's rows in fetch order."""
    literal = r'u"((?:[^"\\]|\\.)*)"'
    row = re.compile(r'\{Role::\w+,\s*"[^"]*",\s*\{Sent::(\w+),\s*' + literal + r',\s*' +
                     literal + r'\},\s*Result::')
    rows = row.findall(TABLE.read_text(encoding="utf-8"))
    if len(rows) != 12:
        sys.exit(f"{TABLE} holds {len(rows)} rows of the form this script reads, not 12")
    return {number: (marker_text(sent, c_text(start), True), marker_text(sent, c_text(end), False))
            for number, (sent, start, end) in enumerate(rows, start=1)}


MARKERS = read_markers()
NO_PAGERANK = c_text(re.search(r'kNoPageRankText = u"((?:[^"\\]|\\.)*)"',
                               TABLE.read_text(encoding="utf-8")).group(1))


def read_pages():
    """rows.txt: the page file and the character set of each query row."""
    pages = {}
    for line in (PAGES / "rows.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            row, name, charset = fields
            pages[int(row)] = ((PAGES / name).read_bytes().decode("utf-8"), charset)
    return pages


ENGINE_PAGES = read_pages()
PLACEHOLDER = re.compile(r"\{(value|domain|size)\}")


def todays_page(name, value, domain=DOMAIN, charset="utf-8"):
    """A page of today's forms, walls and "nothing found" answers, sent in UTF-8 as today's
    engines send every page, or a page of earlier years in the character set it went out in."""
    layout = (PAGES / name).read_bytes().decode("utf-8")
    fills = {"value": value, "domain": domain, "size": "12"}
    return PLACEHOLDER.sub(lambda match: fills[match.group(1)], layout).encode(charset)


def page(row, value, domain=DOMAIN):
    """Row `row`'s page as its engine sends it, the placeholders filled in one pass; Baidu's
    snapshot line gives a page of 12K."""
    layout, charset = ENGINE_PAGES[row]
    fills = {"value": value, "domain": domain, "size": "12"}
    return PLACEHOLDER.sub(lambda match: fills[match.group(1)], layout).encode(charset)


# One byte of every kind that matters at a lead byte's side, and a lead byte at the very end.
EDGE_BYTES = bytes([0x41, 0x81, 0x7F, 0xB1, 0xFF, 0x42, 0x80, 0x00, 0xA1, 0xA1, 0x0D, 0x0A,
                    0x09, 0x20, 0x1A, 0xFE, 0x40, 0xAA, 0xA1, 0xE7, 0xBA, 0xA6, 0x3C, 0x81])


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


def cut_input(content, start, end, flags=1, doublings=0):
    """fuzz_marker_cut's layout: flags, marker lengths, doublings, markers, content."""
    if flags & 1:
        s, e, c = utf16(start), utf16(end), utf16(content)
    else:
        s, e, c = start.encode("latin-1"), end.encode("latin-1"), content.encode("latin-1")
    return bytes([flags, len(start), len(end), doublings]) + s + e + c


def run_input(pages, domain=DOMAIN, flags=0, controls=None):
    """fuzz_query_run's layout: flags, the domain, then per row a control byte, a little-endian
    16-bit length and the body."""
    domain_bytes = utf16(domain) if flags & 1 else domain.encode("gbk")
    data = bytes([flags, len(domain_bytes)]) + domain_bytes
    for row, body in enumerate(pages):
        control = controls[row] if controls else 0
        data += bytes([control]) + struct.pack("<H", len(body)) + body
    return data


def seeds():
    """Every seed as {(target, file name): bytes}."""
    out = {}

    def write(target, name, data):
        out[(target, name)] = data

    pages = {
        "baidu_site.gbk.html": (page(1, "1,230"), 1),
        "google_site.utf8.html": (page(2, "4,560"), 2),
        "yahoo_site.utf8.html": (page(3, "789"), 3),
        "sogou_site.gbk.html": (page(4, "1,011"), 4),
        "soso_site.gbk.html": (page(5, "1,213"), 5),
        "pagerank.gbk.html": (page(11, "4"), 11),
        "pagerank_no_value.gbk.html": (page(11, NO_PAGERANK), 11),
        "alexa.gbk.html": (page(12, "123,456"), 12),
    }
    for name, (body, row) in pages.items():
        start, end = MARKERS[row]
        write("fuzz_page_text", name, body)
        write("fuzz_marker_cut", name + ".cut", cut_input(page_text(body), start, end))
    write("fuzz_page_text", "edge_bytes.bin", EDGE_BYTES)

    baidu_text = page_text(page(1, "1,230"))
    write("fuzz_marker_cut", "snapshot.cut", cut_input(baidu_text, ">" + DOMAIN + "/", "</font>"))
    write("fuzz_marker_cut", "missing_start.cut", cut_input("wxyzCD", "AB", "CD", flags=0))
    write("fuzz_marker_cut", "empty_start.cut", cut_input("12CD34", "", "CD", flags=0))
    # "a" doubled 2^15 times against "a...ab" of 2^15 + 1 units: quadratic for a naive search.
    write("fuzz_marker_cut", "repetitive.cut", cut_input("aaaa", "ab", "c", flags=0x3E,
    doublings=0x0F))

    def row_pages(rank):
        values = ["1,230", "4,560", "789", "1,011", "1,213", "56", "78", "90", "12", "34", rank,
                  "123,456"]
        return [page(row, value) for row, value in enumerate(values, start=1)]

    write("fuzz_query_run", "all_rows.run", run_input(row_pages("4")))
    write("fuzz_query_run", "no_pagerank.run", run_input(row_pages(NO_PAGERANK)))
    # Row 1 fails with a fetch error and the run goes on; row 11's fetch throws a foreign exception,
    # which ends the run.
    write("fuzz_query_run", "failures.run",
          run_input(row_pages("4"), controls=[2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0]))
    # The sink throws on the second group, which ends the run.
    write("fuzz_query_run", "sink_throws.run", run_input(row_pages("4"), flags=0x04))
    cjk = "\u4f8b\u5b50.\u4e2d\u56fd"
    cjk_pages = row_pages("2")
    cjk_pages[0] = page(1, "7", domain=cjk)
    write("fuzz_query_run", "chinese_domain.run", run_input(cjk_pages, domain=cjk))
    # A domain with a blank, a slash and a lone surrogate; only three pages arrive.
    write("fuzz_query_run", "odd_domain.run", run_input(row_pages("1")[:3], domain="a b/\ud800",
                                                        flags=1))
    # Today's count lines on the rows they serve, an engine's "nothing found" and its walls:
    # {row: (page file, value)} in place of the rows' own pages.
    def todays_pages(replaced):
        pages = row_pages("3")
        for row, (name, value) in replaced.items():
            pages[row - 1] = todays_page(name, value)
        return pages

    write("fuzz_query_run", "todays_forms.run", run_input(todays_pages({
        1: ("baidu_site_pages.html", "1,230"), 2: ("google_about.html", "4,560"),
        4: ("sogou_found.html", "1,011"), 6: ("baidu_found_about.html", "56"),
        7: ("google_simplified.html", "78"), 9: ("sogou_found_unquoted.html", "12")})))
    # The count lines of earlier years, in their wrappers, and a phrase only in a script.
    earlier = todays_pages({
        1: ("baidu_site_tip.html", ""), 2: ("google_result_stats_found_about.html", ""),
        4: ("sogou_scd_num_in_line.html", ""), 6: ("baidu_count_in_script_only.html", ""),
        7: ("google_unquoted_about.html", ""), 9: ("sogou_sr_num.html", "")})
    earlier[4] = todays_page("baidu_results_about_gbk.html", "", charset="gbk")  # on Soso's row
    write("fuzz_query_run", "earlier_forms.run", run_input(earlier))
    write("fuzz_query_run", "walls_and_nothing_found.run", run_input(todays_pages({
        1: ("baidu_verification.html", ""), 2: ("google_javascript_wall.html", ""),
        4: ("sogou_antispider.html", ""), 6: ("baidu_nothing_found.html", ""),
        7: ("google_nothing_found.html", ""), 9: ("sogou_nothing_found.html", "")})))
    # Today's result pages that carry a wall's words or markup beside their count, and the walls
    # of today that are no redirection.
    write("fuzz_query_run", "walls_beside_counts.run", run_input(todays_pages({
        2: ("google_results_2025.html", ""), 3: ("google_unusual_traffic.html", ""),
        6: ("baidu_results_about_a_wall.html", ""), 7: ("google_results_2025_simplified.html", ""),
        8: ("google_javascript_wall_simplified.html", ""),
        9: ("google_nothing_found_2025.html", "")})))
    return out


def main():
    wanted = seeds()
    if sys.argv[1:] == ["--check"]:
        committed = {(folder.name, path.name): path.read_bytes()
                     for folder in CORPUS.iterdir() for path in folder.iterdir()}
        wrong = sorted(set(wanted) ^ set(committed) |
                       {key for key in wanted if committed.get(key) != wanted[key]})
        for target, name in wrong:
            print(f"tests/fuzz/corpus/{target}/{name} is not what {sys.argv[0]} writes")
        sys.exit(1 if wrong else 0)
    for (target, name), data in wanted.items():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
