#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets in tests/fuzz/corpus/<target>/.

The seeds are result pages as the engines send them: GBK pages for Baidu, Sogou, Soso and the
webmaster tools, UTF-8 pages for Google and Yahoo, with the blanks and line breaks of real markup.
Each target gets them in its own input layout (see the comment at the top of each target).
Run it from anywhere: python3 tools/make_fuzz_corpus.py
"""
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "tests" / "fuzz" / "corpus"
DOMAIN = "example.com"

# Markers by code point, as the query table holds them (see engine/query_table.cpp).
XIANG_GUAN_WANG_YE = "\u76f8\u5173\u7f51\u9875"
PIAN = "\u7bc7"
GOOGLE_START = "\u7efe?<b>"
GOOGLE_END = "</b>\u93c9"
YAHOO_START = "\u934f?<strong>"
YAHOO_END = "</strong>"
SOGOU_START = "resultbarnum:"
SOGOU_END = "-->\u4e2a"
YUE = "\u7ea6"
XIANG = "\u9879"
PR_START = "\u7ad9\u70b9\u7684pr\u503c\u662f:<fontcolor=red><stong>"
PR_END = "</stong></font>"
ALEXA_START = "<fontcolor=red><strong>"
ALEXA_END = "</strong></font>"
NO_PAGERANK = ("\u8be5\u57df\u540d\u4e0d\u5b58\u5728,\u6216\u8005pr\u503c\u4e3a\u7a7a")


def baidu(value, domain=DOMAIN):
    return (
        "<html>\r\n<head>\r\n<meta http-equiv=\"content-type\" content=\"text/html;charset=gb2312\">"
        "\r\n<title>\u767e\u5ea6\u641c\u7d22_" + domain + "</title>\r\n</head>\r\n<body>\r\n"
        "\t<p class=\"site_tip\">\u627e\u5230\u76f8\u5173\u7f51\u9875\u7ea6 " + value +
        " \u7bc7\uff0c\u7528\u65f6 0.001 \u79d2</p>\r\n"
        "\t<table class=\"result\"><tr><td class=f>\r\n"
        "\t\t<a href=\"http://" + domain + "/\" target=\"_blank\"><font size=\"3\">" + domain +
        " \u9996\u9875</font></a><br>\r\n"
        "\t\t<font color=#008000>" + domain + "/ 12K 2010-1-1 </font> - "
        "<a href=\"#\">\u767e\u5ea6\u5feb\u7167</a>\r\n\t</td></tr></table>\r\n</body>\r\n</html>\r\n"
    ).encode("gbk")


def google(value):
    return (
        "<!doctype html>\n<html>\n<head><meta charset=\"UTF-8\"><title>" + DOMAIN +
        " - Google \u641c\u7d22</title></head>\n<body>\n<div id=\"resultStats\">\u83b7\u5f97\u7ea6 "
        "<b>" + value + "</b> \u6761\u7ed3\u679c<nobr> \uff08\u7528\u65f6 <b>0.21</b> \u79d2\uff09"
        "</nobr></div>\n</body>\n</html>\n"
    ).encode("utf-8")


def yahoo(value):
    return (
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<title>\u96c5\u864e\u7ad9\u957f\u5de5\u5177</title>\n</head>\n<body>\n"
        "<div class=\"s_info\">\n  \u5171 <strong>" + value + "</strong> \u6761\u7ed3\u679c\n"
        "</div>\n</body>\n</html>\n"
    ).encode("utf-8")


def sogou(value):
    return (
        "<html>\r\n<head><title>" + DOMAIN + " - \u641c\u72d7\u641c\u7d22</title></head>\r\n"
        "<body>\r\n  <p class=\"num-tips\">\u641c\u72d7\u5df2\u4e3a\u60a8\u627e\u5230\u7ea6"
        "<!--resultbarnum:" + value + "-->\u4e2a\u7f51\u9875</p>\r\n</body>\r\n</html>\r\n"
    ).encode("gbk")


def soso(value):
    return (
        "<html>\r\n<head><title>\u641c\u641c_" + DOMAIN + "</title></head>\r\n<body>\r\n"
        "<div id=\"sInfo\">\u641c\u7d22\u5230\u7ea6 " + value +
        " \u9879\u7ed3\u679c\uff0c\u7528\u65f6 0.050 \u79d2</div>\r\n</body>\r\n</html>\r\n"
    ).encode("gbk")


def pagerank(value):
    return (
        "<html>\r\n<head><title>PR\u67e5\u8be2</title></head>\r\n<body>\r\n"
        "  " + DOMAIN + " \u7ad9\u70b9\u7684pr\u503c\u662f: <font color=red><stong>" + value +
        "</stong></font>\r\n</body>\r\n</html>\r\n"
    ).encode("gbk")


def alexa(value):
    return (
        "<html>\r\n<head><title>Alexa\u6392\u540d\u67e5\u8be2</title></head>\r\n<body>\r\n"
        "<p>" + DOMAIN + " \u7684Alexa\u6392\u540d: <font color=red><strong>" + value +
        "</strong></font></p>\r\n</body>\r\n</html>\r\n"
    ).encode("gbk")


# One byte of every kind that matters at a lead byte's side, and a lead byte at the very end.
EDGE_BYTES = bytes([0x41, 0x81, 0x7F, 0xB1, 0xFF, 0x42, 0x80, 0x00, 0xA1, 0xA1, 0x0D, 0x0A,
                    0x09, 0x20, 0x1A, 0xFE, 0x40, 0xAA, 0xA1, 0xE7, 0xBA, 0xA6, 0x3C, 0x81])


def page_text(body):
    """The page text the engine makes of a body: code page 936 read byte by byte, blanks removed.
    Pairs go through Python's GBK codec, which is close enough for seeds."""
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
    return "".join(c for c in "".join(out) if c not in " \r\n\t\uf8f5")


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


def cut_input(content, start, end, flags=1, doublings=0):
    """fuzz_str_cut's layout: flags, marker lengths, doublings, markers, content."""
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


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def main():
    pages = {
        "baidu_site.gbk.html": (baidu("1,230"), XIANG_GUAN_WANG_YE, PIAN),
        "google_site.utf8.html": (google("4,560"), GOOGLE_START, GOOGLE_END),
        "yahoo_site.utf8.html": (yahoo("789"), YAHOO_START, YAHOO_END),
        "sogou_site.gbk.html": (sogou("1,011"), SOGOU_START, SOGOU_END),
        "soso_site.gbk.html": (soso("1,213"), YUE, XIANG),
        "pagerank.gbk.html": (pagerank("4"), PR_START, PR_END),
        "pagerank_no_value.gbk.html": (pagerank(NO_PAGERANK), PR_START, PR_END),
        "alexa.gbk.html": (alexa("123,456"), ALEXA_START, ALEXA_END),
    }
    for name, (body, start, end) in pages.items():
        write("fuzz_page_text", name, body)
        write("fuzz_str_cut", name + ".cut", cut_input(page_text(body), start, end))
    write("fuzz_page_text", "edge_bytes.bin", EDGE_BYTES)

    baidu_text = page_text(baidu("1,230"))
    write("fuzz_str_cut", "snapshot.cut", cut_input(baidu_text, ">" + DOMAIN + "/", "</font>"))
    write("fuzz_str_cut", "missing_start.cut", cut_input("wxyzCD", "AB", "CD", flags=0))
    write("fuzz_str_cut", "empty_start.cut", cut_input("12CD34", "", "CD", flags=0))
    # "a" doubled 2^15 times against "a...ab" of 2^15 + 1 units: quadratic for a naive search.
    write("fuzz_str_cut", "repetitive.cut", cut_input("aaaa", "ab", "c", flags=0x3E, doublings=0x0F))

    def row_pages(rank):
        return [baidu("1,230"), google("4,560"), yahoo("789"), sogou("1,011"), soso("1,213"),
                baidu("56"), google("78"), yahoo("90"), sogou("12"), soso("34"),
                pagerank(rank), alexa("123,456")]

    write("fuzz_query_run", "all_rows.run", run_input(row_pages("4")))
    write("fuzz_query_run", "no_pagerank.run", run_input(row_pages(NO_PAGERANK)))
    # Rows 1 and 11 fail (a fetch error, a foreign exception); the sink throws on the second group.
    write("fuzz_query_run", "failures.run",
          run_input(row_pages("4"), flags=0x04, controls=[2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0]))
    cjk = "\u4f8b\u5b50.\u4e2d\u56fd"
    cjk_pages = row_pages("2")
    cjk_pages[0] = baidu("7", domain=cjk)
    write("fuzz_query_run", "chinese_domain.run", run_input(cjk_pages, domain=cjk))
    # A domain with a blank, a slash and a lone surrogate; only three pages arrive.
    write("fuzz_query_run", "odd_domain.run", run_input(row_pages("1")[:3], domain="a b/\ud800",
                                                        flags=1))


if __name__ == "__main__":
    main()
