// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The walk read again from where the list changed (TWalkReader, and the window's rebuild that
// uses it) against the whole reading (ReadWalk): seeded random edits of long lists, each followed
// by a rebuild, must leave the same points, message and written-back text as reading the whole
// text would. A sequence that differs is shrunk and printed with its seed.
//
// TARVELON_WALK_SEQUENCES sets the number of sequences of the reader's own run (`make fuzz` runs
// many more), TARVELON_WALK_SEED the first seed.

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "main/main_form.h"
#include "main/walk_reader.h"
#include "main/walk_text.h"
#include "program_folder_fixture.h"
#include "test_main.h"

namespace {

// One edit of the list: `length` characters at `at` become `text` (positions past the end are
// taken as the end), then, when `rebuild`, a rebuild, and when `enter` also the space Enter
// appends after it.
struct Edit {
  qsizetype at = 0;
  qsizetype length = 0;
  QString text;
  bool rebuild = true;
  bool enter = false;
};

QString Show(const QString& text) {
  QString shown = text;
  shown.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
  return shown.size() > 60 ? shown.left(60) + QStringLiteral("...(%1)").arg(shown.size()) : shown;
}

QString Describe(const std::vector<Edit>& edits, const QString& start) {
  QStringList lines{QStringLiteral("start: \"%1\"").arg(Show(start))};
  for (const Edit& edit : edits) {
    lines << QStringLiteral("at %1 replace %2 by \"%3\"%4%5")
                 .arg(edit.at)
                 .arg(edit.length)
                 .arg(Show(edit.text))
                 .arg(edit.rebuild ? QStringLiteral(", rebuild") : QString())
                 .arg(edit.enter ? QStringLiteral(", Enter") : QString());
  }
  return lines.join(u'\n');
}

// Pieces that the reader does not cover, and pieces it does, typed or pasted anywhere.
const QStringList kPieces = {"x",
                             "abc",
                             "0",
                             "00",
                             "37",
                             "99",
                             "100",
                             "-5",
                             "+5",
                             "05",
                             "1.5",
                             "\n",
                             "\r\n",
                             "\t",
                             " ",
                             "  ",
                             "   ",
                             "5\n",
                             "\n7",
                             "\n\n3",
                             "1 2 3",
                             "٣",
                             "36 ",
                             "1 ",
                             " 17",
                             "\t12",
                             "8\t",
                             "5x",
                             "x5",
                             "\x01"
                             "9",
                             "123456789012345678901234567890",
                             "-2147483649",
                             "2147483648"};

QString RandomNumber(QRandomGenerator& random) {
  return QString::number(random.bounded(1, 37));
}

QString RandomList(QRandomGenerator& random, int count) {
  QString text;
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      text += u' ';
    text += RandomNumber(random);
  }
  return text;
}

// A place in `size` characters: mostly the end or the front, else anywhere.
qsizetype RandomPlace(QRandomGenerator& random, qsizetype size) {
  const int kind = random.bounded(4);
  if (kind == 0)
    return size;
  if (kind == 1)
    return random.bounded(std::min<qsizetype>(size, 8) + 1);
  return random.bounded(size + 1);
}

Edit RandomEdit(QRandomGenerator& random, qsizetype size) {
  Edit edit;
  edit.at = RandomPlace(random, size);
  switch (random.bounded(8)) {
    case 0:
    case 1:
    case 2:  // a number typed, as a person records a spin
      edit.text = RandomNumber(random) + (random.bounded(3) == 0 ? QString() : QStringLiteral(" "));
      break;
    case 3:  // a digit typed into a number
      edit.text = QString::number(random.bounded(10));
      break;
    case 4:  // a piece pasted or typed
      edit.text = kPieces[random.bounded(kPieces.size())];
      break;
    case 5:  // characters deleted
      edit.length = random.bounded(1, 6);
      break;
    case 6:  // a span replaced by a few numbers
      edit.length = random.bounded(12);
      edit.text = RandomList(random, random.bounded(1, 4)) + QStringLiteral(" ");
      break;
    default:  // a long span deleted, or a long list pasted
      if (random.bounded(2) == 0)
        edit.length = random.bounded(std::max<qsizetype>(size / 2, 1));
      else
        edit.text = RandomList(random, random.bounded(1, 600)) + QStringLiteral(" ");
      break;
  }
  edit.rebuild = random.bounded(5) != 0;
  edit.enter = edit.rebuild && random.bounded(2) == 0;
  return edit;
}

struct Sequence {
  QString start;
  std::vector<Edit> edits;
};

Sequence RandomSequence(quint64 seed, int steps) {
  const std::array<quint32, 2> seed_words = {static_cast<quint32>(seed),
                                             static_cast<quint32>(seed >> 32)};
  QRandomGenerator random(seed_words.data(), seed_words.size());
  Sequence sequence;
  // Lists past a few checkpoints (one every 256 numbers), and short ones.
  const int count = random.bounded(3) == 0 ? random.bounded(20) : random.bounded(1500);
  sequence.start =
      RandomList(random, count) + (random.bounded(2) ? QStringLiteral(" ") : QString());
  qsizetype size = sequence.start.size();
  for (int step = 0; step < steps; ++step) {
    sequence.edits.push_back(RandomEdit(random, size));
    const Edit& edit = sequence.edits.back();
    size += edit.text.size() - std::min(edit.length, size - std::min(edit.at, size));
  }
  return sequence;
}

// Why the points differ from the whole reading's, or an empty string.
QString ComparePoints(const ui::TChartSeries& series, const WalkReading& whole) {
  if (static_cast<std::size_t>(series.Count()) != whole.points.size())
    return QStringLiteral("%1 points, the whole reading %2")
        .arg(series.Count())
        .arg(whole.points.size());
  for (int i = 0; i < series.Count(); ++i) {
    const WalkPoint& point = whole.points[static_cast<std::size_t>(i)];
    if (series.XValue(i) != point.x || series.YValue(i) != point.y ||
        series.ValueColor(i) != point.color)
      return QStringLiteral("point %1 is %2:%3:%4, the whole reading's %5:%6:%7")
          .arg(i)
          .arg(series.XValue(i))
          .arg(series.YValue(i))
          .arg(series.ValueColor(i))
          .arg(point.x)
          .arg(point.y)
          .arg(point.color);
  }
  return {};
}

// Replays a sequence on a text of its own with the reader, as the window's rebuild uses it; the
// first difference from the whole reading, or an empty string.
QString RunReader(const Sequence& sequence) {
  TWalkReader reader;
  ui::TPointSeries series;
  QString text = sequence.start;
  qsizetype changed_from = 0;
  auto write = [&](qsizetype at, qsizetype length, const QString& with) {
    at = std::min(at, text.size());
    length = std::min(length, text.size() - at);
    text.replace(at, length, with);
    changed_from = std::min(changed_from, at);
  };
  for (std::size_t step = 0; step < sequence.edits.size(); ++step) {
    const Edit& edit = sequence.edits[step];
    write(edit.at, edit.length, edit.text);
    if (!edit.rebuild)
      continue;
    const WalkReading whole = ReadWalk(text);
    const std::optional<qsizetype> kept = reader.Read(text, changed_from, series);
    changed_from = text.size();
    const QString where = QStringLiteral("step %1, text \"%2\": ").arg(step).arg(Show(text));
    if (kept) {
      // What the reader covers, the whole reading accepts whole and reports nothing of.
      if (whole.report != WalkReport::kNone)
        return where + QStringLiteral("read as covered, the whole reading reports %1")
                           .arg(static_cast<int>(whole.report));
      if (text.left(*kept) != whole.written_back)
        return where + QStringLiteral("writes back \"%1\", the whole reading \"%2\"")
                           .arg(Show(text.left(*kept)), Show(whole.written_back));
      if (const QString points = ComparePoints(series, whole); !points.isEmpty())
        return where + points;
      write(*kept, text.size() - *kept, QString());
    } else {
      // The window reads the whole text then, as the reference does.
      reader.Restart();
      if (whole.report == WalkReport::kEmptyList) {
        series.Clear();
      } else {
        series.ReplaceIndexedFrom(0, [&](ui::TSeriesPoints& points) {
          for (const WalkPoint& point : whole.points)
            points.AddIndexed(static_cast<std::int32_t>(point.y), point.color);
        });
        const qsizetype same = std::mismatch(text.begin(), text.end(), whole.written_back.begin(),
                                             whole.written_back.end())
                                   .first -
                               text.begin();
        write(same, text.size() - same, whole.written_back.mid(same));
      }
    }
    if (edit.enter)
      write(text.size(), 0, QStringLiteral(" "));
  }
  return {};
}

// The smallest sequence found, by leaving out one edit at a time, that still fails `run`.
Sequence Shrink(Sequence sequence, const std::function<QString(const Sequence&)>& run) {
  bool shrunk = true;
  while (shrunk) {
    shrunk = false;
    for (std::size_t i = 0; i < sequence.edits.size(); ++i) {
      Sequence shorter = sequence;
      shorter.edits.erase(shorter.edits.begin() + static_cast<std::ptrdiff_t>(i));
      if (!run(shorter).isEmpty()) {
        sequence = std::move(shorter);
        shrunk = true;
        break;
      }
    }
  }
  return sequence;
}

quint64 FirstSeed(quint64 default_seed) {
  bool ok = false;
  const quint64 seed = qEnvironmentVariable("TARVELON_WALK_SEED").toULongLong(&ok);
  return ok ? seed : default_seed;
}

int SequencesOr(int default_count) {
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("TARVELON_WALK_SEQUENCES", &ok);
  return ok && count > 0 ? count : default_count;
}

// Runs `count` sequences from `first_seed`; fails with the seed and the shrunk sequence of the
// first that differs.
void RunSequences(quint64 first_seed, int count, int steps,
                  const std::function<QString(const Sequence&)>& run) {
  for (int i = 0; i < count; ++i) {
    const quint64 seed = first_seed + static_cast<quint64>(i);
    const Sequence sequence = RandomSequence(seed, steps);
    if (run(sequence).isEmpty())
      continue;
    const Sequence shrunk = Shrink(sequence, run);
    QFAIL(qPrintable(QStringLiteral("seed %1 (TARVELON_WALK_SEED=%1 TARVELON_WALK_SEQUENCES=1): "
                                    "%2\nshrunk:\n%3")
                         .arg(seed)
                         .arg(run(shrunk), Describe(shrunk.edits, shrunk.start))));
  }
}

}  // namespace

class TestWalkReader : public QObject {
  Q_OBJECT

 private slots:
  void CoversPlainLists_data();
  void CoversPlainLists();
  void ResumesAfterTheLastCheckpointBeforeAChange();
  void StartsAgainWhenTheSeriesWasChangedByOthers();
  void AgreesWithTheWholeReading();
  void WindowRebuildsAgreeWithTheWholeReading();
};

void TestWalkReader::CoversPlainLists_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("kept");  // -1: not covered, left to the whole reading

  QTest::newRow("empty") << "" << -1;
  QTest::newRow("one number") << "5" << 1;
  QTest::newRow("numbers") << "5 12 36" << 7;
  QTest::newRow("trailing space") << "5 12 " << 4;
  QTest::newRow("trailing spaces") << "5 12   " << 4;
  QTest::newRow("leading zero") << "05 1" << 4;
  QTest::newRow("line breaks around a number") << "5 \n12\n 7" << 8;
  QTest::newRow("tab before a number") << "5 \t12" << 5;
  QTest::newRow("only spaces") << "   " << -1;
  QTest::newRow("leading space") << " 5" << -1;
  QTest::newRow("two spaces inside") << "5  12" << -1;
  QTest::newRow("zero") << "5 0" << -1;
  QTest::newRow("37") << "5 37" << -1;
  QTest::newRow("three digits") << "5 012" << -1;
  QTest::newRow("a word") << "5 x" << -1;
  QTest::newRow("an empty piece") << "5 \n 7" << -1;
  QTest::newRow("a line break inside a number") << "5 1\n2" << -1;
  QTest::newRow("another digit") << "5 ٣" << -1;
}

void TestWalkReader::CoversPlainLists() {
  QFETCH(QString, text);
  QFETCH(int, kept);
  TWalkReader reader;
  ui::TPointSeries series;
  const std::optional<qsizetype> read = reader.Read(text, 0, series);
  QCOMPARE(read.value_or(-1), qsizetype{kept});
  if (read) {
    const WalkReading whole = ReadWalk(text);
    QCOMPARE(whole.report, WalkReport::kNone);
    QCOMPARE(text.left(*read), whole.written_back);
    QCOMPARE(ComparePoints(series, whole), QString());
  }
}

void TestWalkReader::ResumesAfterTheLastCheckpointBeforeAChange() {
  // 1000 numbers "1": checkpoints every 256 numbers, each number two characters.
  QString text = QStringLiteral("1 ").repeated(1000);
  TWalkReader reader;
  ui::TPointSeries series;
  QCOMPARE(reader.Read(text, 0, series), std::optional<qsizetype>(1999));
  // The text changed at number 600 only, yet its front is changed too behind the reader's back:
  // the front is not read again (the points before the last checkpoint at or before the change,
  // number 512, stay), the rest is.
  text.replace(0, 2, QStringLiteral("2 "));
  text.replace(1200, 2, QStringLiteral("2 "));
  QCOMPARE(reader.Read(text, 1200, series), std::optional<qsizetype>(1999));
  QCOMPARE(series.YValue(0), 1.0);  // the front as first read: red 1
  QCOMPARE(series.YValue(599), 600.0);
  QCOMPARE(series.YValue(600), 599.0);  // black 2 read again
  QCOMPARE(series.ValueColor(600), kBlackColor);
  // A change at the very front reads it all again.
  QCOMPARE(reader.Read(text, 0, series), std::optional<qsizetype>(1999));
  QCOMPARE(series.YValue(0), -1.0);
  QCOMPARE(series.YValue(999), 996.0);
}

void TestWalkReader::StartsAgainWhenTheSeriesWasChangedByOthers() {
  // Past a checkpoint, which the reader would otherwise resume at.
  const QString text = QStringLiteral("1 ").repeated(300);
  TWalkReader reader;
  ui::TPointSeries series;
  QVERIFY(reader.Read(text, 0, series));
  series.Clear();
  QVERIFY(reader.Read(text, text.size(), series));
  QCOMPARE(series.Count(), 300);
  QCOMPARE(series.YValue(299), 300.0);
}

void TestWalkReader::AgreesWithTheWholeReading() {
  RunSequences(FirstSeed(1), SequencesOr(3000), 30, RunReader);
}

void TestWalkReader::WindowRebuildsAgreeWithTheWholeReading() {
  // The window itself: the edits go into the number box as a person's, the rebuilds are its own
  // (the button, or Enter), each compared with the whole reading of the box's text before it.
  ProgramFolderFixture program;
  TmainForm form;
  mainForm = &form;
  auto run = [&](const Sequence& sequence) -> QString {
    ui::TMemo* memo = form.Numbers_Memo;
    memo->SetText(sequence.start);
    form.Show_BtnClick();
    for (std::size_t step = 0; step < sequence.edits.size(); ++step) {
      const Edit& edit = sequence.edits[step];
      const qsizetype at = std::min(edit.at, memo->Length());
      // Line breaks reach the box as '\n' whatever they were outside, as a paste brings them.
      QString text = edit.text;
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
      memo->Replace(at, std::min(edit.length, memo->Length() - at), text);
      if (!edit.rebuild)
        continue;
      const QString before = memo->Text();
      const WalkReading whole = ReadWalk(before);
      program.recorder.Clear();
      if (edit.enter)
        QTest::keyClick(memo, Qt::Key_Return);
      else
        form.Show_BtnClick();
      const QString where = QStringLiteral("step %1, text \"%2\": ").arg(step).arg(Show(before));
      QStringList expected;
      if (whole.report == WalkReport::kEmptyList)
        expected << QStringLiteral("beep");
      if (whole.report != WalkReport::kNone)
        expected << QStringLiteral("message: ") + ReportMessage(whole.report, whole.bad_piece);
      if (program.recorder.Events() != expected)
        return where + QStringLiteral("told %1, the whole reading %2")
                           .arg(program.recorder.Events().join(u'|'), expected.join(u'|'));
      if (const QString points = ComparePoints(*form.Series1, whole); !points.isEmpty())
        return where + points;
      QString written = whole.report == WalkReport::kEmptyList ? before : whole.written_back;
      written.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (edit.enter)
        written += u' ';
      if (memo->PlainText() != written)
        return where + QStringLiteral("left \"%1\", the whole reading \"%2\"")
                           .arg(Show(memo->PlainText()), Show(written));
    }
    return {};
  };
  RunSequences(FirstSeed(500001), 150, 12, run);
  mainForm = nullptr;
}

TARVELON_TEST_MAIN_WITH_OUR_APP(TestWalkReader)
#include "test_walk_reader.moc"
