/*
 * Checks how the driver binding finds, loads and resolves its library, with one scenario per
 * process that DRIVER_LIBRARY and DRIVER_CARDS select. Qt Test runs the slots in the order they
 * are declared, and they share the process's state: the references in LLPELKDRV and the loads the
 * loader counts. A test that changes a reference therefore puts it back or binds again, and one
 * that does not fit the scenario skips itself. What the binding claims is compared with what the
 * loader itself says through dlopen and dlsym.
 */
#include "StandardErrorCapture.h"
#include "driver/LLPELKDRV.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <dlfcn.h>

#include <utility>
#include <vector>

namespace {

// Without a slash in the name, dlopen goes through the loader's search path and does not take the
// name as a path in the working folder.
const char libraryFile[] = "libPELKDRV.so";

// What the library search can find in this process; the test's ctest entry says so.
enum class Library
{
    Absent,
    // A file lies where the search must not pick it up, so the tests expect the same as for
    // Absent, silence included.
    InCurrentFolder,
    // The search finds a file but the loader refuses it, which must be reported, while no
    // reference changes.
    Unloadable,
    Complete,
    // Loads, but lacks EmergencyReboot: the other references resolve, yet the driver does not
    // count as bound.
    Incomplete
};

Library ScenarioLibrary()
{
    const QString library = qEnvironmentVariable("DRIVER_LIBRARY");
    if (library == u"absent")
        return Library::Absent;
    if (library == u"in-current-folder")
        return Library::InCurrentFolder;
    if (library == u"unloadable")
        return Library::Unloadable;
    if (library == u"complete")
        return Library::Complete;
    if (library == u"incomplete")
        return Library::Incomplete;
    // An unset or misspelt variable ends here; qFatal does not return, so the function needs no
    // value after it.
    qFatal("DRIVER_LIBRARY must be absent, in-current-folder, unloadable, complete or incomplete");
}

// Where the in-current-folder scenario planted a library, relative to the working folder.
QString PlantedLibrary()
{
    const QString planted = qEnvironmentVariable("DRIVER_PLANTED");
    return planted.isEmpty() ? QString::fromLatin1(libraryFile) : planted;
}

// An unset or non-numeric variable gives 0, and a negative count passes through unchanged.
int ScenarioCards()
{
    return qEnvironmentVariableIntValue("DRIVER_CARDS");
}

// Brings function pointers of differing signatures to one type, so that they fit one table and
// compare with what dlsym returns. A null reference stays null.
const void *Address(auto function)
{
    return reinterpret_cast<const void *>(function);
}

// Every export name with the reference the binding holds for it.
std::vector<std::pair<const char *, const void *>> References()
{
    using namespace LLPELKDRV;
    // The references are read at the time of the call, so the result is a snapshot that later
    // binding attempts do not alter.
    return {{"GetNumCards", Address(GetNumCards)},
            {"QueryCardInfo", Address(QueryCardInfo)},
            {"QueryBARBase", Address(QueryBARBase)},
            {"WaitForIRQ", Address(WaitForIRQ)},
            {"COSWaitForIRQ", Address(COSWaitForIRQ)},
            {"WDGHandleIRQ", Address(WDGHandleIRQ)},
            {"AbortRequest", Address(AbortRequest)},
            {"CloseCard", Address(CloseCard)},
            {"WDGInit", Address(WDGInit)},
            {"WDGSetTimeout", Address(WDGSetTimeout)},
            {"WDGSetResetDuration", Address(WDGSetResetDuration)},
            {"WDGPet", Address(WDGPet)},
            {"WDGReadTemp", Address(WDGReadTemp)},
            {"WDGReadStatus", Address(WDGReadStatus)},
            {"WDGStart", Address(WDGStart)},
            {"WDGStop", Address(WDGStop)},
            {"EmergencyReboot", Address(EmergencyReboot)},
            {"InPortB", Address(InPortB)},
            {"OutPortB", Address(OutPortB)},
            {"InPort", Address(InPort)},
            {"OutPort", Address(OutPort)},
            {"InPortL", Address(InPortL)},
            {"OutPortL", Address(OutPortL)},
            {"InPortDWord", Address(InPortDWord)},
            {"OutPortDWord", Address(OutPortDWord)},
            {"RelInPortB", Address(RelInPortB)},
            {"RelOutPortB", Address(RelOutPortB)},
            {"RelInPort", Address(RelInPort)},
            {"RelOutPort", Address(RelOutPort)},
            {"RelInPortL", Address(RelInPortL)},
            {"RelOutPortL", Address(RelOutPortL)},
            {"RelInPortDWord", Address(RelInPortDWord)},
            {"RelOutPortDWord", Address(RelOutPortDWord)}};
}

bool LibraryLoaded()
{
    // RTLD_NOLOAD yields a handle only if the library is already loaded, but that handle counts as
    // one more load. Closing it keeps the probe from upsetting the count that ReleaseAllLoads()
    // takes.
    void *library = dlopen(libraryFile, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

// The loader's count of loads that hold the library, found by releasing them one by one until it is
// unloaded. The binding's references dangle afterwards until it loads the library again.
int ReleaseAllLoads()
{
    int loads = 0;
    while (void *library = dlopen(libraryFile, RTLD_NOW | RTLD_NOLOAD)) {
        // One close undoes the probe in the loop condition, the other releases one earlier load.
        // With three loads the count goes 3, 4, 2, then 3, 1, then 2, 0; the next probe finds
        // nothing and the result is 3.
        dlclose(library);
        dlclose(library);
        // A library that the loader never unloads would keep the loop going for ever.
        if (++loads > 1000)
            break;
    }
    return loads;
}

// Something a reference can point at that no library exports.
void Planted() {}

} // namespace

class TestDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Needs the process's first binding attempt, so it runs first.
    void saysWhyALibraryFoundDoesNotBind();
    void withoutLibraryNothingChanges();
    void resolvesEveryEntryPointByName();
    void completeBindingIsFinal();
    void incompleteBindingResolvesAgain();
    void countsNoMoreCardsThanAMachineHolds();
    void aReasonStaysOneShortLine_data();
    void aReasonStaysOneShortLine();
    // Releases the library, so it runs last.
    void loadsOncePerBindingAttempt();
};

void TestDriver::initTestCase()
{
    // Called only for its qFatal, so that a wrong setting stops the run before the first test.
    ScenarioLibrary();
    QVERIFY(!LibraryLoaded());
    QVERIFY(!LLPELKDRV::DriverBound());
    for (const auto &[name, reference] : References())
        QVERIFY2(!reference, name);
}

void TestDriver::saysWhyALibraryFoundDoesNotBind()
{
    const Library library = ScenarioLibrary();
    // The capture has to start before the first attempt, since the report is written once per
    // process.
    StandardErrorCapture standardError;
    LLPELKDRV::BindDriver();
    LLPELKDRV::BindDriver();
    const QString said = standardError.Text();

    if (library == Library::Incomplete || library == Library::Unloadable) {
        // Once, however often the binding is tried, with the loader's reason.
        QVERIFY2(IsOneReport(said), qPrintable(said));
        QVERIFY2(said.contains(library == Library::Incomplete ? u"EmergencyReboot" : u"libPELKDRV.so"),
                 qPrintable(said));
    } else {
        QCOMPARE(said, QString());
    }
}

void TestDriver::withoutLibraryNothingChanges()
{
    const Library library = ScenarioLibrary();
    if (library != Library::Absent && library != Library::InCurrentFolder && library != Library::Unloadable)
        QSKIP("the library is present");
    // Shows that the planted file really exists; otherwise its not being loaded would prove
    // nothing.
    if (library == Library::InCurrentFolder)
        QVERIFY(QFileInfo::exists(QDir::current().filePath(PlantedLibrary())));

    // A non-null marker tells a reference left alone from one that was overwritten with null.
    LLPELKDRV::QueryCardInfo = Planted;
    LLPELKDRV::BindDriver();
    LLPELKDRV::BindDriver();
    QVERIFY(!LibraryLoaded());
    QVERIFY(!LLPELKDRV::DriverBound());
    QVERIFY(!LLPELKDRV::GetNumCards);
    QVERIFY(LLPELKDRV::QueryCardInfo == Planted);
    LLPELKDRV::QueryCardInfo = nullptr;
}

void TestDriver::resolvesEveryEntryPointByName()
{
    const Library library = ScenarioLibrary();
    if (library != Library::Complete && library != Library::Incomplete)
        QSKIP("no library to bind");

    LLPELKDRV::BindDriver();
    QCOMPARE(LLPELKDRV::DriverBound(), library == Library::Complete);
    QVERIFY(LLPELKDRV::GetNumCards);
    QCOMPARE(LLPELKDRV::GetNumCards(), ScenarioCards());

    void *loaded = dlopen(libraryFile, RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(loaded);
    for (const auto &[name, reference] : References()) {
        // For the missing export both sides of the next comparison are null, so the dlsym check
        // holds for it too.
        const bool missing = library == Library::Incomplete && qstrcmp(name, "EmergencyReboot") == 0;
        QVERIFY2(bool(reference) != missing, name);
        QVERIFY2(reference == dlsym(loaded, name), name);
    }
    // Left open, this handle would add a load to those counted in loadsOncePerBindingAttempt().
    dlclose(loaded);
}

void TestDriver::completeBindingIsFinal()
{
    if (ScenarioLibrary() != Library::Complete)
        QSKIP("needs a complete library");

    LLPELKDRV::BindDriver();
    QVERIFY(LLPELKDRV::DriverBound());
    const auto getNumCards = LLPELKDRV::GetNumCards;
    const auto relOutPortDWord = LLPELKDRV::RelOutPortDWord;
    // The first and last entries of the table serve as probes: if they stay null, BindDriver() did
    // no second lookup.
    LLPELKDRV::GetNumCards = nullptr;
    LLPELKDRV::RelOutPortDWord = nullptr;
    LLPELKDRV::BindDriver();
    LLPELKDRV::BindDriver();
    // Kept in a variable because a failing QVERIFY returns at once, which would leave the
    // references null for the tests that follow.
    const bool lookedUpAgain = LLPELKDRV::GetNumCards || LLPELKDRV::RelOutPortDWord;
    LLPELKDRV::GetNumCards = getNumCards;
    LLPELKDRV::RelOutPortDWord = relOutPortDWord;
    QVERIFY(!lookedUpAgain);
    QVERIFY(LLPELKDRV::DriverBound());
}

void TestDriver::incompleteBindingResolvesAgain()
{
    if (ScenarioLibrary() != Library::Incomplete)
        QSKIP("needs a library that lacks an entry point");

    LLPELKDRV::BindDriver();
    const auto resolved = References();
    LLPELKDRV::GetNumCards = nullptr;
    LLPELKDRV::RelOutPortDWord = nullptr;
    // The missing export must go back to null, not keep a stale value; the snapshot holds null for
    // it.
    LLPELKDRV::EmergencyReboot = Planted;
    LLPELKDRV::BindDriver();
    QVERIFY(References() == resolved);
    QVERIFY(!LLPELKDRV::DriverBound());
    QCOMPARE(LLPELKDRV::GetNumCards(), ScenarioCards());
}

void TestDriver::countsNoMoreCardsThanAMachineHolds()
{
    // Binding comes before the capture, so the captured text holds only what CardCount() writes.
    LLPELKDRV::BindDriver();
    const int cards = ScenarioCards();
    StandardErrorCapture standardError;
    const int counted = LLPELKDRV::CardCount();
    const QString said = standardError.Text();

    // A machine holds at most 256 cards; the driver claiming more is a fault, which lists none.
    if (cards > 256) {
        QCOMPARE(counted, 0);
        QVERIFY2(IsOneReport(said), qPrintable(said));
        QVERIFY2(said.contains(QString::number(cards)), qPrintable(said));
    } else {
        // A count of 256 is still taken as it is, 257 gives 0 and a report, and -1 gives 0 without
        // one.
        QCOMPARE(counted, qMax(cards, 0));
        QCOMPARE(said, QString());
    }
}

void TestDriver::loadsOncePerBindingAttempt()
{
    const Library library = ScenarioLibrary();
    if (library != Library::Complete && library != Library::Incomplete)
        QSKIP("no library to load");

    if (library == Library::Complete) {
        // However often it was called, a binding that completed loaded the library once.
        LLPELKDRV::BindDriver();
        LLPELKDRV::BindDriver();
        QCOMPARE(ReleaseAllLoads(), 1);
        return;
    }
    // Drops the loads left by earlier tests, so that the count below covers just the three
    // attempts that follow. An incomplete binding loads the library anew each time and keeps that
    // load.
    ReleaseAllLoads();
    LLPELKDRV::BindDriver();
    LLPELKDRV::BindDriver();
    LLPELKDRV::BindDriver();
    QCOMPARE(ReleaseAllLoads(), 3);
    // The references dangle after the release, so bind once more.
    LLPELKDRV::BindDriver();
}

// Whatever a driver's message holds, the line says it in at most ReasonLength bytes and a few more, on one line.
void TestDriver::aReasonStaysOneShortLine_data()
{
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("line");
    const QByteArray bound(int(LLPELKDRV::ReasonLength), 'a');
    QTest::newRow("short") << QByteArray("no device") << QByteArray("no device");
    // Each control byte becomes four visible characters, so a line break in the message cannot
    // split the report.
    QTest::newRow("control bytes") << QByteArray("one\ntwo\x7f") << QByteArray("one\\x0Atwo\\x7F");
    QTest::newRow("long") << bound + "bcd" << bound + "...";
    QTest::newRow("a character at the bound stays whole")
        << bound.left(499) + "\xc3\xa4z" << bound.left(499) + "\xc3\xa4...";
    // Completing a character at the bound must not follow continuation bytes without limit: of the
    // 100000 here, six are kept before the dots.
    QTest::newRow("no UTF-8: endless continuation bytes")
        << bound + QByteArray(100000, '\x80') << bound + QByteArray(6, '\x80') + "...";
}

void TestDriver::aReasonStaysOneShortLine()
{
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, line);
    // Compared as bytes, since a reason need not be valid UTF-8. ReasonLine() is called directly,
    // so this runs in every scenario, with or without a library.
    QCOMPARE(QByteArray::fromStdString(LLPELKDRV::ReasonLine(reason.toStdString())), line);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDriver)
#include "tst_driver.moc"
