// Line breaking of the window's labels: at spaces only, whole words per line.
#include <QTest>

#include "window/controls/label_lines.h"
#include "window/fonts/window_fonts.h"

class LabelLinesTest : public QObject {
    Q_OBJECT

  private slots:
    void breaksAtSpacesOnly_data();
    void breaksAtSpacesOnly();
};

void LabelLinesTest::breaksAtSpacesOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widest");  // the box is as wide as this text
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << "12 34"
                          << "12 34 56" << QStringList{"12 34"};
    QTest::newRow("exactly the width") << "12 34 56"
                                       << "12 34 56" << QStringList{"12 34 56"};
    QTest::newRow("breaks before the word that does not fit")
        << "12 34 56 78"
        << "12 34 56" << QStringList{"12 34 56", "78"};
    QTest::newRow("many lines") << "1 2 3 4 5"
                                << "1 2" << QStringList{"1 2", "3 4", "5"};
    QTest::newRow("word wider than the box keeps its own line")
        << "1 234567890 1"
        << "1 2" << QStringList{"1", "234567890", "1"};
    QTest::newRow("no break inside a word at slashes, dashes or colons")
        << "2010-10-10:www.example.com/a/b"
        << "2010" << QStringList{"2010-10-10:www.example.com/a/b"};
    QTest::newRow("no break between Chinese characters")
        << QString::fromUtf16(u"\u767e\u5ea6\u5feb\u7167\u767e\u5ea6\u5feb\u7167")
        << QString::fromUtf16(u"\u767e\u5ea6")
        << QStringList{QString::fromUtf16(u"\u767e\u5ea6\u5feb\u7167\u767e\u5ea6\u5feb\u7167")};
    QTest::newRow("empty") << ""
                           << "1" << QStringList{""};
    QTest::newRow("line feed ends a line") << "1\n2"
                                           << "1 2 3" << QStringList{"1", "2"};
}

void LabelLinesTest::breaksAtSpacesOnly() {
    QFETCH(QString, text);
    QFETCH(QString, widest);
    QFETCH(QStringList, lines);
    const QFontMetrics metrics(songFont(9));
    QCOMPARE(breakAtSpaces(text, metrics, metrics.horizontalAdvance(widest)), lines);
}

QTEST_MAIN(LabelLinesTest)
#include "label_lines_test.moc"
