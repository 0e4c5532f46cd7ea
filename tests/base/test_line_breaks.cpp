// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "base/qt_text.h"

// The line-break conversions every text crossing the program's edges goes through.
class TestLineBreaks : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a text, the break that replaces every CR LF, lone CR and lone LF in it, the
  // expected result, and whether the result must share its data with the input.
  void WithLineBreaks_data();
  void WithLineBreaks();
  void LfAsCrLf_data();
  void LfAsCrLf();
};

void TestLineBreaks::WithLineBreaks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("line_break");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<bool>("shared");

  const QString lf = QStringLiteral("\n");
  const QString crlf = QStringLiteral("\r\n");
  const QString space = QStringLiteral(" ");
  QTest::newRow("empty") << QString() << lf << QString() << true;
  QTest::newRow("no break") << QStringLiteral("1 2 3") << lf << QStringLiteral("1 2 3") << true;
  QTest::newRow("LF kept") << QStringLiteral("1\n2\n") << lf << QStringLiteral("1\n2\n") << true;
  QTest::newRow("CR LF to LF") << QStringLiteral("1\r\n2\r\n") << lf << QStringLiteral("1\n2\n")
                               << false;
  QTest::newRow("lone CR to LF") << QStringLiteral("1\r2") << lf << QStringLiteral("1\n2") << false;
  QTest::newRow("mixed to LF") << QStringLiteral("a\r\nb\rc\nd") << lf
                               << QStringLiteral("a\nb\nc\nd") << false;
  // Only CR followed by LF makes one break, so LF then CR is two breaks and gives two LFs.
  QTest::newRow("LF CR is two breaks")
      << QStringLiteral("a\n\rb") << lf << QStringLiteral("a\n\nb") << false;
  // In CR CR LF the first CR stands alone and the next two form a pair, so the result holds two
  // LFs.
  QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb") << lf << QStringLiteral("a\n\nb")
                            << false;
  QTest::newRow("break first and last")
      << QStringLiteral("\r\nx\r") << lf << QStringLiteral("\nx\n") << false;
  // Text already in CR LF must be seen as needing no change when CR LF is the target, and must
  // come back shared rather than rebuilt.
  QTest::newRow("CR LF kept") << QStringLiteral("1\r\n2\r\n") << crlf
                              << QStringLiteral("1\r\n2\r\n") << true;
  QTest::newRow("LF to CR LF") << QStringLiteral("1\n2\n") << crlf << QStringLiteral("1\r\n2\r\n")
                               << false;
  QTest::newRow("mixed to CR LF") << QStringLiteral("a\r\nb\rc\nd") << crlf
                                  << QStringLiteral("a\r\nb\r\nc\r\nd") << false;
  // The target need not be a break: every break of whichever kind becomes one space, so the three
  // breaks give "a b c ".
  QTest::newRow("to a space") << QStringLiteral("a\r\nb\rc\n") << space << QStringLiteral("a b c ")
                              << false;
  // In UTF-16 this character is a surrogate pair; both halves next to the CR LF must stay whole
  // while the break is rewritten.
  QTest::newRow("surrogate pair beside a break")
      << QString::fromUtf8("\xF0\x9F\x8E\xB2\r\n\xF0\x9F\x8E\xB2") << lf
      << QString::fromUtf8("\xF0\x9F\x8E\xB2\n\xF0\x9F\x8E\xB2") << false;
}

// The data pointers are compared so that a rebuilt string that merely equals the input counts as a
// copy.
void TestLineBreaks::WithLineBreaks() {
  QFETCH(QString, text);
  QFETCH(QString, line_break);
  QFETCH(QString, expected);
  QFETCH(bool, shared);
  const QString converted = base::WithLineBreaks(text, line_break);
  QCOMPARE(converted, expected);
  // Nothing to convert: the very same string comes back, not a copy of it.
  QCOMPARE(converted.constData() == text.constData(), shared);
}

// Only LF is widened here: each LF gains a CR in front, and a lone CR is left as it is, so "1\r2"
// comes back shared.
void TestLineBreaks::LfAsCrLf_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<bool>("shared");

  QTest::newRow("empty") << QString() << QString() << true;
  QTest::newRow("no break") << QStringLiteral("1 2") << QStringLiteral("1 2") << true;
  // Each LF adds one unit, so the four units of "1\n2\n" become six.
  QTest::newRow("LF") << QStringLiteral("1\n2\n") << QStringLiteral("1\r\n2\r\n") << false;
  QTest::newRow("break first") << QStringLiteral("\n1") << QStringLiteral("\r\n1") << false;
  QTest::newRow("empty lines") << QStringLiteral("\n\n") << QStringLiteral("\r\n\r\n") << false;
  QTest::newRow("lone CR stays") << QStringLiteral("1\r2") << QStringLiteral("1\r2") << true;
}

void TestLineBreaks::LfAsCrLf() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QFETCH(bool, shared);
  const QString converted = base::LfAsCrLf(text);
  QCOMPARE(converted, expected);
  QCOMPARE(converted.constData() == text.constData(), shared);
}

QTEST_APPLESS_MAIN(TestLineBreaks)
#include "test_line_breaks.moc"
