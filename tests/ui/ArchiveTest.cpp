// The archive window on a generated folder: its table (natural order, sorting, the limit's and the
// identifier's filters) against what the walk finds in each recording, the index answering a
// second opening at once, and the main window opened from it and carried across recordings by N.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "ViewerTestSupport.h"
#include "support/FileContents.h"
#include "ui/ArchiveWorker.h"
#include "ui/WindowKeys.h"
#include "viewer/SpeedEvents.h"

using namespace uitest;

namespace {

// A folder of recordings: names, seeds and identifiers; and what the walk finds in each.
struct Folder {
  struct Recording {
    QString name;
    std::uint64_t seed;
    std::string ident;
  };
  QTemporaryDir dir;
  std::vector<Recording> recordings{{"cam10.mjp", 3, "CAM-0417-A02"},
                                    {"cam2.mjp", 2, "CAM-0417-A02"},
                                    {"cam1.mjp", 1, "CAM-0417-A02"},
                                    {"sub/cam3.mjp", 4, "CAM-0999-B01"}};
  Folder() {
    QDir(dir.path()).mkpath("sub");
    for (const Recording& r : recordings)
      recgen::WriteRecording(QFile::encodeName(path(r.name)).toStdString(),
                             {.seed = r.seed, .frames = 300, .width = 96, .height = 72, .ident = r.ident});
    WriteFile(path("notes.txt"), "not a recording");
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  std::vector<FrameRecord> frames(const QString& name) const { return *ReadFrameRecords(path(name), 0, nullptr); }
  std::vector<SpeedEvent> events(const QString& name, int limit) const { return EventsOver(frames(name), limit); }
  FilePos peak(const QString& name, int limit, bool first) const {
    const auto e = events(name, limit);
    return frames(name)[static_cast<std::size_t>(first ? e.front().peakFrame : e.back().peakFrame)].start;
  }
};

// The main window with the archive of a folder opened by Ctrl+Shift+O and read whole.
struct ArchiveWindow : ScriptedWindow {
  frmArchive& archive() { return v.Archive(); }
  bool open(const QString& folder) {
    modal.files = {folder};
    v.RunKeyCommand(KeyAction::OpenFolder);
    return v.findChild<frmArchive*>() && archive().isVisible() && settled();
  }
  // Waits for the window's work with the index to end.
  bool settled() {
    return QTest::qWaitFor([&] { return !archive().Reading(); }, 60000);
  }
  // Runs f once, as the next listing of a folder fills the table (before anything of it is read).
  void whenListed(std::function<void()> f) {
    auto* once = new QObject(&archive());
    QObject::connect(&archive().table, &ArchiveTable::modelReset, once, [this, once, f] {
      if (once->parent() == nullptr || archive().table.rowCount() == 0) return;  // not yet, or emptied first
      once->setParent(nullptr);
      once->deleteLater();
      f();
    });
  }
  QStringList column(int column) {
    QStringList out;
    for (int r = 0; r < archive().order.rowCount(); ++r) out << archive().order.index(r, column).data().toString();
    return out;
  }
  void doubleClick(int shownRow) {
    QTableView* t = archive().tblRecordings;
    const QRect cell = t->visualRect(archive().order.index(shownRow, ArchiveTable::Name));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());  // the press a double-click starts with
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
  }
  QString openName() { return QFileInfo(v.core().OpenRecordingPath()).filePath(); }
  FilePos shown() { return v.core().scanner().FrameStartPos(); }
};

const QStringList kNatural{"cam1.mjp", "cam2.mjp", "cam10.mjp", "sub/cam3.mjp"};

}  // namespace

class ArchiveTest : public QObject {
  Q_OBJECT
  QTemporaryDir cache;  // the index lies here, outside every folder of recordings

 private slots:
  void initTestCase() { qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path())); }
  void init() { QFile::remove(DefaultIndexPath()); }

  // Every recording of the folder at any depth, in natural order, with what the walk finds in it.
  void tableOfTheFolder() {
    const Folder folder;
    ArchiveWindow w;
    QVERIFY(w.show());
    QVERIFY(w.open(folder.path("")));
    QCOMPARE(w.archive().windowTitle(), "Archiwum – " + QFileInfo(folder.dir.path()).fileName());
    QCOMPARE(w.column(ArchiveTable::Name), kNatural);
    for (int r = 0; r < kNatural.size(); ++r) {
      const auto frames = folder.frames(kNatural[r]);
      const int top = std::max_element(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
                        return a.speedKmh.value_or(0) < b.speedKmh.value_or(0);
                      })->speedKmh.value_or(0);
      QCOMPARE(w.column(ArchiveTable::Frames)[r], QString::number(frames.size()));
      QCOMPARE(w.column(ArchiveTable::TopSpeed)[r], QString::number(top));
      QCOMPARE(w.column(ArchiveTable::Events)[r], QString::number(folder.events(kNatural[r], 50).size()));
    }
    QCOMPARE(w.column(ArchiveTable::Idents).last(), "CAM-0999-B01");
    QVERIFY(w.modal.shown.empty());
  }

  void sorting_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::newRow("names, descending") << int(ArchiveTable::Name) << Qt::DescendingOrder;
    QTest::newRow("events") << int(ArchiveTable::Events) << Qt::AscendingOrder;
    QTest::newRow("events, descending") << int(ArchiveTable::Events) << Qt::DescendingOrder;
    QTest::newRow("top speed") << int(ArchiveTable::TopSpeed) << Qt::AscendingOrder;
  }

  // A click on a header sorts by its column: numbers by value, equal ones in the names' order.
  void sorting() {
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    const Folder folder;
    ArchiveWindow w;
    QVERIFY(w.show() && w.open(folder.path("")));
    w.archive().tblRecordings->sortByColumn(column, order);
    const QStringList names = w.column(ArchiveTable::Name), values = w.column(column);
    QCOMPARE(names.size(), kNatural.size());
    for (int r = 1; r < names.size(); ++r) {
      const auto key = [&](int k) {
        return std::pair(column == ArchiveTable::Name ? 0 : values[k].toInt(), int(kNatural.indexOf(names[k])));
      };
      const bool inOrder = order == Qt::AscendingOrder
                               ? key(r - 1) < key(r)
                               : key(r - 1).first > key(r).first ||
                                     (key(r - 1).first == key(r).first &&
                                      (column == ArchiveTable::Name ? key(r - 1) > key(r) : key(r - 1) < key(r)));
      QVERIFY2(inOrder, qPrintable(names.join(' ') + " / " + values.join(' ')));
    }
  }

  void filters_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("withEvents");
    QTest::addColumn<QString>("ident");
    QTest::newRow("everything") << 50 << false << "";
    QTest::newRow("with events over 50") << 50 << true << "";
    QTest::newRow("with events over 75") << 75 << true << "";
    QTest::newRow("with events over 1000") << 1000 << true << "";
    QTest::newRow("camera B01") << 50 << false << "b01";
    QTest::newRow("camera A02 over 75") << 75 << true << "A02";
    QTest::newRow("no such camera") << 50 << false << "CAM-7";
  }

  // The rows shown are those the walk finds events in over the limit, and those of the identifier; the limit
  // is remembered for the next run, and the main window's overview takes it.
  void filters() {
    QFETCH(int, limit);
    QFETCH(bool, withEvents);
    QFETCH(QString, ident);
    const Folder folder;
    ArchiveWindow w;
    QVERIFY(w.show() && w.open(folder.path("")));
    w.archive().SetLimit(limit + 1);  // typed on while the rows over the first limit are read
    w.archive().SetLimit(limit);
    QVERIFY(w.settled());
    w.archive().chkWithEvents->setChecked(withEvents);
    w.archive().txtIdent->setText(ident);
    QStringList expected;
    for (const QString& name : kNatural) {
      const auto events = folder.events(name, limit);
      const auto r = std::find_if(folder.recordings.begin(), folder.recordings.end(),
                                  [&](const auto& x) { return x.name == name; });
      if ((!withEvents || !events.empty()) && QString::fromStdString(r->ident).contains(ident, Qt::CaseInsensitive))
        expected << name;
    }
    QCOMPARE(w.column(ArchiveTable::Name), expected);
    for (int r = 0; r < expected.size(); ++r)
      QCOMPARE(w.column(ArchiveTable::Events)[r], QString::number(folder.events(expected[r], limit).size()));
    QCOMPARE(Remembered::OverviewLimit(), limit);
    w.v.RunKeyCommand(KeyAction::Overview);
    QCOMPARE(w.v.Overview().limit(), limit);
  }

  // A double-click opens the recording at its first event's peak frame; N past its last event goes on into the
  // next recording with events, in the table's order, and Shift+N comes back to the last event of the first.
  void doubleClickAndN() {
    const Folder folder;
    ArchiveWindow w;
    QVERIFY(w.show() && w.open(folder.path("")));
    QStringList withEvents;
    for (const QString& name : kNatural)
      if (!folder.events(name, 50).empty()) withEvents << name;
    QVERIFY2(withEvents.size() >= 2, qPrintable(withEvents.join(' ')));
    w.doubleClick(int(kNatural.indexOf(withEvents[0])));
    QCOMPARE(w.openName(), folder.path(withEvents[0]));
    QCOMPARE(w.shown(), folder.peak(withEvents[0], 50, true));
    QCOMPARE(w.v.core().mode(), PlayMode::Stopped);
    for (std::size_t k = 1; k < folder.events(withEvents[0], 50).size(); ++k) w.v.RunKeyCommand(KeyAction::NextEvent);
    QCOMPARE(w.shown(), folder.peak(withEvents[0], 50, false));
    w.v.RunKeyCommand(KeyAction::NextEvent);
    QCOMPARE(w.openName(), folder.path(withEvents[1]));
    QCOMPARE(w.shown(), folder.peak(withEvents[1], 50, true));
    w.v.RunKeyCommand(KeyAction::PreviousEvent);
    QCOMPARE(w.openName(), folder.path(withEvents[0]));
    QCOMPARE(w.shown(), folder.peak(withEvents[0], 50, false));

    // Sorted the other way round, the next recording is the one before it by name.
    w.archive().tblRecordings->sortByColumn(ArchiveTable::Name, Qt::DescendingOrder);
    w.doubleClick(w.archive().order.ShownRow(
        w.archive().table.RowOf(AbsolutePath(QFile::encodeName(folder.path(withEvents[1]))))));
    for (std::size_t k = 1; k < folder.events(withEvents[1], 50).size(); ++k) w.v.RunKeyCommand(KeyAction::NextEvent);
    w.v.RunKeyCommand(KeyAction::NextEvent);
    QCOMPARE(w.openName(), folder.path(withEvents[0]));
    QCOMPARE(w.shown(), folder.peak(withEvents[0], 50, true));

    // With the archive closed, N stops at the recording's last event as before.
    w.archive().close();
    const FilePos before = folder.peak(withEvents[0], 50, false);
    for (std::size_t k = 0; k < folder.events(withEvents[0], 50).size() + 1; ++k)
      w.v.RunKeyCommand(KeyAction::NextEvent);
    QCOMPARE(w.openName(), folder.path(withEvents[0]));
    QCOMPARE(w.shown(), before);
  }

  // Opened again, an unchanged folder comes whole from the index, with nothing left to read; a changed
  // recording is read again, a vanished one leaves the table, one that cannot be read says why.
  void reopenedFromTheIndex() {
    const Folder folder;
    {
      ArchiveWindow first;
      QVERIFY(first.show() && first.open(folder.path("")));
    }
    ArchiveWindow w;
    QVERIFY(w.show());
    w.modal.files = {folder.path("")};
    w.v.RunKeyCommand(KeyAction::OpenFolder);
    QStringList listed;
    w.whenListed([&] { listed = w.column(ArchiveTable::Frames); });
    QVERIFY(w.settled());
    QVERIFY(!listed.isEmpty() && !listed.contains(QString()));  // nothing left to read
    QCOMPARE(w.column(ArchiveTable::Name), kNatural);

    QVERIFY(QFile::remove(folder.path("cam2.mjp")));
    QFile grown(folder.path("cam10.mjp"));
    QVERIFY(grown.open(QIODevice::Append) && grown.write("tail") == 4);
    grown.close();
    WriteFile(folder.path("cam7.mjp"), QByteArray(100, 'x'));
    w.whenListed([&] { listed = w.column(ArchiveTable::Frames); });
    QVERIFY(w.archive().OpenFolder(folder.path("")));
    QVERIFY(w.settled());
    QCOMPARE(listed, (QStringList{"300", "", "", "300"}));  // cam1, cam7, cam10, sub/cam3
    QCOMPARE(w.column(ArchiveTable::Name), (QStringList{"cam1.mjp", "cam7.mjp", "cam10.mjp", "sub/cam3.mjp"}));
    QCOMPARE(w.column(ArchiveTable::Frames).at(2), "300");
    QCOMPARE(w.column(ArchiveTable::Frames).at(1), "0");  // read: no frame in it
  }

  // A folder dropped on the main window opens in the archive; the open dialog's recording stays open.
  void droppedFolder() {
    const Folder folder;
    ArchiveWindow w;
    QVERIFY(w.show(folder.path("cam1.mjp")));
    QVERIFY(Drop(w.v, {folder.path("sub")}));
    QVERIFY(w.archive().isVisible());
    QCOMPARE(w.archive().windowTitle(), "Archiwum – sub");
    QVERIFY(w.settled());
    QCOMPARE(w.column(ArchiveTable::Name), QStringList{"cam3.mjp"});
    QCOMPARE(w.openName(), folder.path("cam1.mjp"));
  }

  // "Zatrzymaj" mid-read: what was read stays, the rest is marked unread and nothing stays
  // claimed; opened again, the folder is completed.
  void stopMidRead() {
    QTemporaryDir many;
    for (int k = 1; k <= 40; ++k)
      recgen::WriteRecording(QFile::encodeName(many.filePath(QStringLiteral("cam%1.mjp").arg(k))).toStdString(),
                             {.seed = static_cast<std::uint64_t>(k), .frames = 300, .width = 96, .height = 72});
    ArchiveWindow w;
    const QTemporaryDir empty;
    QVERIFY(w.show() && w.open(empty.path()));  // the index made
    // The reading waits for the index, locked here, until the folder's listing is shown.
    QSqlDatabase lock = QSqlDatabase::addDatabase("QSQLITE", "lock");
    lock.setDatabaseName(DefaultIndexPath());
    QVERIFY(lock.open() && QSqlQuery(lock).exec("BEGIN IMMEDIATE"));
    bool stopped = false;
    w.whenListed([&] {
      QSqlQuery(lock).exec("ROLLBACK");
      QTest::mouseClick(w.archive().cmdStop, Qt::LeftButton);
      stopped = !w.archive().Reading() && w.archive().cmdStop->isHidden();
    });
    QVERIFY(w.archive().OpenFolder(many.path()));
    QVERIFY(w.archive().Reading() && !w.archive().cmdStop->isHidden());
    QVERIFY(w.settled() && stopped);
    // A reader slower than the stop's grace (a loaded machine) is let go and ends on its own.
    QVERIFY(QTest::qWaitFor([] { return ArchiveWorker::Live() == 0; }, 30000));
    const int unread = static_cast<int>(w.column(ArchiveTable::Frames).count(QString()));
    QVERIFY2(unread > 0, "the stop came after the whole folder was read");
    QVERIFY(w.archive().lblSummary->text().endsWith(QStringLiteral("nieodczytane: %1").arg(unread)));
    {
      QSqlQuery q(lock);
      QVERIFY(q.exec("SELECT count(*) FROM claim") && q.next());
      QCOMPARE(q.value(0).toInt(), 0);
    }
    lock = {};
    QSqlDatabase::removeDatabase("lock");
    QVERIFY(w.archive().OpenFolder(many.path()));
    QVERIFY(w.settled());
    QCOMPARE(w.column(ArchiveTable::Frames).count(QStringLiteral("300")), 40);
    // A name that is not UTF-8 reads as its bytes, as everywhere else in the window.
    const QByteArray odd = QFile::encodeName(many.path()) +
                           "/pr\xb3"
                           "at.mjp";
    QCOMPARE(::link(QFile::encodeName(many.filePath("cam1.mjp")).constData(), odd.constData()), 0);
    // QTemporaryDir cannot remove a name that is not UTF-8: it goes here, whatever the end.
    const auto unlinkOdd = qScopeGuard([&] { ::unlink(odd.constData()); });
    QVERIFY(w.archive().OpenFolder(many.path()));
    QVERIFY(w.settled());
    QVERIFY(w.column(ArchiveTable::Name).contains(QStringLiteral("pr\\xB3at.mjp")));
  }

  // Another index named in the window is used at once and kept for the next run; one that
  // cannot be opened says why.
  void indexSetInTheWindow() {
    const Folder folder;
    ArchiveWindow w;
    QVERIFY(w.show() && w.open(folder.path("")));
    const auto type = [&](const QString& text) {
      w.archive().txtIndex->clear();
      QTest::keyClicks(w.archive().txtIndex, text);
      QTest::keyClick(w.archive().txtIndex, Qt::Key_Return);
    };
    const QString other = cache.filePath("other/archive.sqlite");
    type(other);
    QVERIFY(w.settled());
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(Remembered::ArchiveIndex(), other);
    QCOMPARE(w.column(ArchiveTable::Name), kNatural);
    QVERIFY(w.modal.shown.empty());
    type("postgresql://nobody:secret@127.0.0.1:1/none");
    QVERIFY(w.settled());
    QCOMPARE(w.modal.shown.size(), 1u);
    QVERIFY(w.modal.texts().at(0).startsWith(
        "Nie można otworzyć indeksu archiwum postgresql://nobody:***@127.0.0.1:1/none:\n"));
    QCOMPARE(Remembered::ArchiveIndex(), "postgresql://nobody@127.0.0.1:1/none");  // kept without its password
    Remembered::SetArchiveIndex({});
  }

  // An index server that takes the connection and never answers leaves the window usable: the table stays
  // as it was, Zatrzymaj ends the wait at once, and so does closing the window.
  void stalledIndexServer() {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    const auto closeSilent = qScopeGuard([&] { ::close(silent); });
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    QVERIFY(silent >= 0 && ::bind(silent, reinterpret_cast<sockaddr*>(&at), size) == 0 && ::listen(silent, 8) == 0 &&
            ::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &size) == 0);
    const QString url = QStringLiteral("postgresql://u@127.0.0.1:%1/db?connect_timeout=120").arg(ntohs(at.sin_port));
    const Folder folder;
    ArchiveWindow w;
    QVERIFY(w.show() && w.open(folder.path("")));
    QVERIFY(w.archive().OpenFolder(folder.path(""), url));
    QVERIFY(w.archive().Reading() && !w.archive().cmdStop->isHidden());
    QTest::mouseClick(w.archive().cmdStop, Qt::LeftButton);
    QVERIFY(!w.archive().Reading() && w.archive().cmdStop->isHidden());
    QCOMPARE(w.column(ArchiveTable::Name), kNatural);
    QVERIFY(w.archive().OpenFolder(folder.path(""), url));
    w.archive().close();
    QVERIFY(!w.archive().Reading() && w.modal.shown.empty());
  }

  // The index never lies inside the folder of recordings.
  void indexOutsideTheFolder() {
    ArchiveWindow w;
    QVERIFY(w.show());
    w.modal.files = {cache.path()};
    w.v.RunKeyCommand(KeyAction::OpenFolder);
    QVERIFY(!w.v.Archive().isVisible());
    QCOMPARE(w.modal.shown.size(), 1u);
    QVERIFY(w.modal.texts().at(0).startsWith("Indeks archiwum"));
    QVERIFY(!QFileInfo::exists(DefaultIndexPath()));
  }
};

UI_TEST_SUITE(ArchiveTest);
#include "ArchiveTest.moc"
