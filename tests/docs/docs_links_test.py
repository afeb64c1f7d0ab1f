#!/usr/bin/env python3
"""Every relative link and picture in README.md and docs/*.md leads somewhere: the file exists
(relative to the document that names it) and, where the link names a heading (#...), the target
document has a heading of that anchor, as GitHub makes anchors. Links in code are left alone, as
are links with a scheme (https:, mailto:).
Usage: docs_links_test.py SOURCE_DIR
"""
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
FENCE = re.compile(r"^```.*?^```", re.M | re.S)
CODE_SPAN = re.compile(r"`[^`\n]*`")


def prose(text):
    """The document without its code blocks and code spans, each kept as blank space so that
    line numbers stay."""
    blank = lambda match: re.sub(r"[^\n]", " ", match.group(0))
    return CODE_SPAN.sub(blank, FENCE.sub(blank, text))


def anchor(heading):
    """GitHub's anchor for a heading: lower case, punctuation dropped, blanks made hyphens."""
    heading = re.sub(r"`", "", heading.strip().lower())
    heading = re.sub(r"[^\w\- ]", "", heading)
    return heading.replace(" ", "-")


def anchors(path):
    found, seen = set(), {}
    with open(path, encoding="utf-8") as document:
        for line in prose(document.read()).splitlines():
            match = re.match(r"#{1,6}\s+(.*)", line)
            if not match:
                continue
            name = anchor(match.group(1))
            # GitHub numbers a repeated heading's anchor: name, name-1, name-2 ...
            count = seen.get(name, 0)
            seen[name] = count + 1
            found.add(name if count == 0 else f"{name}-{count}")
    return found


def broken_links(source_dir):
    documents = [os.path.join(source_dir, "README.md")]
    documents += sorted(glob.glob(os.path.join(source_dir, "docs", "*.md")))
    broken = []
    for document in documents:
        with open(document, encoding="utf-8") as text:
            lines = prose(text.read()).splitlines()
        for number, line in enumerate(lines, 1):
            for target in LINK.findall(line):
                if re.match(r"[a-z][a-z0-9+.-]*:", target):
                    continue
                path, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(document), path)) \
                    if path else document
                where = f"{os.path.relpath(document, source_dir)}:{number}: {target}"
                if not os.path.exists(resolved):
                    broken.append(f"{where}: no such file")
                elif fragment and resolved.endswith(".md") and fragment not in anchors(resolved):
                    broken.append(f"{where}: no heading with that anchor")
    return documents, broken


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    documents, broken = broken_links(sys.argv[1])
    for line in broken:
        print("FAIL: " + line)
    if broken:
        sys.exit(1)
    print(f"PASS: every relative link of {len(documents)} documents resolves")


if __name__ == "__main__":
    main()
