"""What a screen reader learns of a query run of the real program over AT-SPI.

During a slow row the query button's description tells how far the run is ("正在查询 3/12"); at
the run's end it is empty again, and each change reached the screen reader as an event. After a
run in which one row's fetch broke (a redirect without end) and another row's page came without
its marker, the two labels' descriptions carry two different reasons after what they show; every
other label's description is what it shows alone. A good run clears both. With
SITE_PRESENCE_SCREENSHOT_DIR set, a screenshot of the tooltip over the empty Sogou count is saved
there (tooltip.png).

With --todays-engines it runs once against stand-ins that answer as today's engines do: Baidu
redirects to its verification page, Sogou finds nothing and Google gives its count in today's
form. Baidu's labels (and its snapshot line) then read the verification reason, Sogou's the
"nothing found" one, both empty, and Google's show their counts without a reason.

Usage: atspi_run_feedback_test.py <site-presence> <stand_in_engines> [--todays-engines]
Needs an X display and a D-Bus session bus whose accessibility bus starts on demand.
"""

import os
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_controls_test import Program, descendants, fail, role_of, wait_until  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

SHOWS = ["百度收录数", "谷歌收录数", "雅虎收录数", "搜狗收录数", "搜搜收录数",
         "百度反链数", "谷歌反链数", "雅虎反链数", "搜狗反链数", "搜搜反链数",
         "PR值", "Alexa排名", "百度快照"]
BROKEN = "谷歌收录数"   # row 2: redirected without end
BARE = "搜狗收录数"     # row 4: a page without its markers
LOOP_TEXT = "谷歌香港：页面跳转次数过多（循环跳转）"
NO_MARKER_TEXT = "搜狗：页面中没有结果的起始标记"
# Today's engines: the labels and the reason each reads, or the count it shows.
WALLED = {"百度收录数": "百度：要求先通过人机验证", "百度反链数": "百度：要求先通过人机验证",
          "百度快照": "百度：要求先通过人机验证"}
FOUND_NOTHING = {"搜狗收录数": "搜狗：回答没有找到相关网页", "搜狗反链数": "搜狗：回答没有找到相关网页"}
TODAYS_COUNTS = {"谷歌收录数": "2,222", "谷歌反链数": "777"}


def centre(accessible):
    """The middle of `accessible` in the X server's pixels. Qt gives AT-SPI its extents in the
    window's logical pixels, so under QT_SCALE_FACTOR they are scaled here."""
    extents = accessible.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    scale = float(os.environ.get("QT_SCALE_FACTOR", "1"))
    return (str(round((extents.x + extents.width / 2) * scale)),
            str(round((extents.y + extents.height / 2) * scale)))


def click(accessible):
    x, y = centre(accessible)
    # No --sync: it would wait for ever when the pointer already stands there.
    subprocess.run(["xdotool", "mousemove", x, y, "sleep", "0.2", "click", "1"],
                   check=True, timeout=10)


def result_labels(shown):
    """Each result label by what it shows (the description's first part)."""
    labels = {}
    for accessible in descendants(shown.window()):
        if role_of(accessible) == "label":
            shows = accessible.get_description().split("。")[0]
            if shows in SHOWS:
                labels[shows] = accessible
    if sorted(labels) != sorted(SHOWS):
        fail(f"result labels found: {sorted(labels)}")
    return labels


def reasons(labels):
    return {shows: label.get_description()[len(shows) + 1:]
            for shows, label in labels.items() if label.get_description() != shows}


def start_stand_in(engines, *answers):
    """The stand-in engines answering as `answers` say, made the proxy of every program started
    from here on."""
    log = os.path.join(tempfile.mkdtemp(), "requests.txt")
    stand_in = subprocess.Popen([engines, log, "answer", *answers], stdout=subprocess.PIPE,
                                text=True)
    host = stand_in.stdout.readline().strip()
    if not host:
        fail("the stand-in engines did not start")
    os.environ["http_proxy"] = "http://" + host
    for name in ("no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY", "https_proxy", "HTTPS_PROXY"):
        os.environ.pop(name, None)
    return stand_in


def start_program(program):
    """The program with "example.com" typed, so that Baidu's page holds the snapshot line's
    marker; its query button and its result labels."""
    shown = Program(program, os.environ["PATH"])
    query_button = shown.control("push button", name="查询")
    domain_edit = shown.control("text", name="输入网址：http://")
    if not domain_edit.get_editable_text_iface().set_text_contents("example.com"):
        fail("domainEdit took no text")
    labels = result_labels(shown)
    if reasons(labels):
        fail(f"reasons before any run: {reasons(labels)}")
    return shown, query_button, labels


def stop(shown, stand_in):
    """Ends the program, when it was started, and the stand-ins."""
    if shown:
        shown.stop()
    stand_in.terminate()
    stand_in.wait(timeout=10)


def todays_engines(program, engines):
    stand_in = start_stand_in(engines, "wall:1", "wall:6", "nothing:4", "nothing:9", "today:2",
                              "today:7")
    shown = None
    try:
        shown, query_button, labels = start_program(program)
        click(query_button)
        expected = {**WALLED, **FOUND_NOTHING}
        found = wait_until(lambda: reasons(labels) if len(reasons(labels)) == len(expected)
                           else None, f"reasons after the run: {reasons(labels)}")
        for shows, text in expected.items():
            if not found.get(shows, "").startswith(text):
                fail(f"{shows} reads {found.get(shows)!r}, expected {text}...")
            if labels[shows].get_name() != "":
                fail(f"{shows} shows {labels[shows].get_name()!r}, expected nothing")
        for shows, count in TODAYS_COUNTS.items():
            if labels[shows].get_name() != count:
                fail(f"{shows} shows {labels[shows].get_name()!r}, expected {count}")
        if shown.process.poll() is not None:
            fail("the program ended")
        print(f"reasons of today's engines: {found}")
    finally:
        stop(shown, stand_in)
    print("PASS")


def main():
    program, engines = sys.argv[1:3]
    if sys.argv[3:] == ["--todays-engines"]:
        todays_engines(program, engines)
        return
    stand_in = start_stand_in(engines, "3:2500", "loop:2", "bare:4")

    # The events that told of a change of the button's description. They carry no value; a
    # screen reader reads the description anew on each.
    told = []

    def on_description(event):
        if event.source is not None and role_of(event.source) == "push button":
            told.append(event.source.get_description())

    listener = Atspi.EventListener.new(on_description)
    listener.register("object:property-change:accessible-description")

    shown, query_button, labels = start_program(program)
    try:
        # The first run: row 3 is slow, row 2 breaks, row 4's page has no marker.
        click(query_button)
        wait_until(lambda: query_button.get_description() == "正在查询 3/12",
                   f"during the slow row the button says {query_button.get_description()!r}")
        wait_until(lambda: query_button.get_description() == "",
                   f"after the run the button still says {query_button.get_description()!r}")
        # One event for each row and one for the end.
        wait_until(lambda: len(told) >= 13, f"{len(told)} changes told during the run: {told}")

        found = wait_until(lambda: reasons(labels) if len(reasons(labels)) == 2 else None,
                           f"reasons after the run: {reasons(labels)}")
        if set(found) != {BROKEN, BARE}:
            fail(f"reasons on {sorted(found)}, expected {BROKEN} and {BARE}")
        if not found[BROKEN].startswith(LOOP_TEXT) or not found[BARE].startswith(NO_MARKER_TEXT):
            fail(f"the reasons read {found}")
        if found[BROKEN] == found[BARE]:
            fail("the two reasons are the same")

        screenshots = os.environ.get("SITE_PRESENCE_SCREENSHOT_DIR")
        if screenshots:
            subprocess.run(["xdotool", "mousemove", *centre(labels[BARE])], check=True,
                           timeout=10)
            time.sleep(2)
            window = shown.window().get_component_iface().get_extents(Atspi.CoordType.SCREEN)
            scale = float(os.environ.get("QT_SCALE_FACTOR", "1"))
            width, height = int(640 * scale), int(260 * scale)
            left, top = max(int(window.x * scale) - 8, 0), max(int(window.y * scale) - 8, 0)
            subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
                            "+repage", os.path.join(screenshots, "tooltip.png")],
                           check=True, timeout=20)

        # A good run: its start and its end leave no reason.
        told.clear()
        click(query_button)
        wait_until(lambda: len(told) >= 13 and query_button.get_description() == "",
                   f"{len(told)} changes told during the second run: {told}")
        wait_until(lambda: not reasons(labels), f"reasons after a good run: {reasons(labels)}")
        if shown.process.poll() is not None:
            fail("the program ended")
        print(f"reasons of the first run: {found}")
    finally:
        shown.stop()
        stand_in.terminate()
        stand_in.wait(timeout=10)
    print("PASS")


if __name__ == "__main__":
    main()
