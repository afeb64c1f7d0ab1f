"""A query run of the real program, read over AT-SPI as a screen reader reads it: the program
reaches the stand-in engines as its HTTP proxy (http_proxy), its requests for the engines' own
hosts arrive there, and after the run each of the thirteen result labels shows the value the
stand-ins put between that row's markers, with no reason beside it.

Usage: atspi_query_values_test.py <site-presence> <stand_in_engines>
Needs an X display with a window manager and a D-Bus session bus whose accessibility bus starts
on demand.
"""

import sys

from atspi_controls_test import fail, wait_until
from atspi_run_feedback_test import click, reasons, start_program, start_stand_in, stop

# What each label shows after the run: the stand-ins' values (distinctResultValues).
VALUES = {
    "百度收录数": "1,111", "谷歌收录数": "2,222", "雅虎收录数": "333", "搜狗收录数": "4,444",
    "搜搜收录数": "5,555", "百度反链数": "66", "谷歌反链数": "777", "雅虎反链数": "8,888",
    "搜狗反链数": "99", "搜搜反链数": "1,010", "PR值": "6", "Alexa排名": "123,456",
    "百度快照": "2010-10-10:www.example.com/a/very/long/snapshot/line/of/the/page",
}


def main():
    program, engines = sys.argv[1:3]
    stand_in = start_stand_in(engines)
    shown = None
    try:
        shown, query_button, labels = start_program(program)
        click(query_button)
        wait_until(lambda: all(labels[shows].get_name() == value
                               for shows, value in VALUES.items()),
                   "after the run the labels show "
                   f"{ {shows: labels[shows].get_name() for shows in VALUES} }", tenths=300)
        if reasons(labels):
            fail(f"reasons after a good run: {reasons(labels)}")
        if shown.process.poll() is not None:
            fail("the program ended")
        print(f"the labels show: { {shows: labels[shows].get_name() for shows in VALUES} }")
    finally:
        stop(shown, stand_in)
    print("PASS")


if __name__ == "__main__":
    main()
