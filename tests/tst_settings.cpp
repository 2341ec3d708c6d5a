// ctest-label: core
// The settings file set.ini and its accessors.
#include "app/Error.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsValues_data();
    void readsValues();
    void firstWriteCreatesFileWithOneSectionAndKey();
    void writesKeepOtherLinesAndReplaceInPlace();
    void emptyValueKeepsTheKey();
    void nonAsciiValueSurvivesWriteAndRead();
    void windows1251FileIsReadAndKeptOnWrite();
    void failedWriteNamesTheFile_data();
    void failedWriteNamesTheFile();
    void unreadableFileIsNeverOverwritten();
};

// A null file column means no settings file is written at all.
void TestSettings::readsValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<QString>("expected");

    // The sample covers a non-numeric integer, a comma, an empty value, blanks around a value, ;
    // and # inside a value, and a negative number.
    const QByteArray sample = "[Set]\nTimeClose=abc\n[Connect]\nServer=host,1433\nPassword=\nUser= sa \n"
                              "DataBase=Kov;antis#1\n[FMain]\nInitMax=2\nWidth=-15\n";
    QTest::newRow("no file: string default") << QByteArray() << "Connect" << "User" << false << "sa";
    QTest::newRow("no file: integer default") << QByteArray() << "Set" << "TimeClose" << true << "5";
    QTest::newRow("missing section") << sample << "Skin" << "SkinName" << false << "LondonLiquidSky";
    QTest::newRow("missing key") << sample << "Connect" << "Hash" << false << "default";
    // A value that is not a number reads as if the key were absent, giving the default.
    QTest::newRow("TimeClose=abc counts as absent") << sample << "Set" << "TimeClose" << true << "5";
    QTest::newRow("comma value read whole") << sample << "Connect" << "Server" << false << "host,1433";
    // An empty value is returned as empty, not replaced by the default.
    QTest::newRow("empty password stays empty") << sample << "Connect" << "Password" << false << "";
    QTest::newRow("blanks around a value dropped") << sample << "Connect" << "User" << false << "sa";
    QTest::newRow("; and # belong to the value") << sample << "Connect" << "DataBase" << false << "Kov;antis#1";
    // Section and key names match regardless of case.
    QTest::newRow("mixed-case section and key") << sample << "connect" << "SERVER" << false << "host,1433";
    QTest::newRow("InitMax 2") << sample << "fmain" << "initmax" << true << "2";
    QTest::newRow("negative integer") << sample << "FMain" << "Width" << true << "-15";
    // When sections repeat under the same name, ignoring case, the first one is the one read.
    QTest::newRow("first section of a name counts")
        << QByteArray("[A]\nK=1\n[B]\nK=2\n[a]\nK=3\n") << "A" << "K" << true << "1";
    // Lines starting with ; or # are skipped as comments.
    QTest::newRow("comment lines are not keys")
        << QByteArray("[A]\n;K=1\n#K=2\nK=3\n") << "A" << "K" << true << "3";
    // CR before LF is stripped from values.
    QTest::newRow("CRLF file") << QByteArray("[Skin]\r\nSkinName=SevenClassic\r\n") << "Skin" << "SkinName" << false
                               << "SevenClassic";
}

void TestSettings::readsValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, integer);
    QFETCH(QString, expected);

    TestEnvironment env;
    if (!file.isNull())
        env.writeSettings(file);
    if (integer) {
        QCOMPARE(app::Ini_ReadInteger(section, key, 5), expected.toInt());
    } else {
        // Each key gets its own default so rows can expect it: "sa" for User, "LondonLiquidSky"
        // for SkinName, and "default" otherwise.
        const QString defaultValue = key == QLatin1String("User")       ? QStringLiteral("sa")
                                     : key == QLatin1String("SkinName") ? QStringLiteral("LondonLiquidSky")
                                                                        : QStringLiteral("default");
        QCOMPARE(app::Ini_ReadString(section, key, defaultValue), expected);
    }
    // Reading never creates the file.
    QVERIFY(!file.isNull() || !QFile::exists(env.settingsFile()));
}

// The data folder is created first; the first write then produces a file with exactly one section
// and one key, with LF line endings.
void TestSettings::firstWriteCreatesFileWithOneSectionAndKey()
{
    TestEnvironment env;
    QDir().mkpath(env.dataFolder());
    app::Ini_WriteInteger(QStringLiteral("Set"), QStringLiteral("TimeClose"), 7);
    QCOMPARE(env.settings(), QByteArray("[Set]\nTimeClose=7\n"));
    QCOMPARE(app::Ini_ReadInteger(QStringLiteral("set"), QStringLiteral("timeclose"), 5), 7);
}

// An existing key is replaced in place and keeps its stored spelling (Server, not server). A new
// key goes after the section's last key, before the blank line, and a new section is appended at
// the end. Comments and blank lines are kept.
void TestSettings::writesKeepOtherLinesAndReplaceInPlace()
{
    TestEnvironment env;
    env.writeSettings("; kept comment\n[Connect]\nServer=old\n\n[Other]\nX=1\n");
    app::Ini_WriteString(QStringLiteral("CONNECT"), QStringLiteral("server"), QStringLiteral("new"));
    app::Ini_WriteString(QStringLiteral("Connect"), QStringLiteral("User"), QStringLiteral("sa"));
    app::Ini_WriteString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QStringLiteral("SevenClassic"));
    QCOMPARE(env.settings(), QByteArray("; kept comment\n[Connect]\nServer=new\nUser=sa\n\n[Other]\nX=1\n"
                                        "[Skin]\nSkinName=SevenClassic\n"));
}

// An empty value is written as "Password=" rather than removing the key, so reading it gives an
// empty string, not the default.
void TestSettings::emptyValueKeepsTheKey()
{
    TestEnvironment env;
    env.writeSettings("[Connect]\nPassword=0a0b\n");
    app::Ini_WriteString(QStringLiteral("Connect"), QStringLiteral("Password"), QString());
    QCOMPARE(env.settings(), QByteArray("[Connect]\nPassword=\n"));
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("Password"), QStringLiteral("x")),
             QString());
}

// Non-ASCII values are stored in the file as UTF-8.
void TestSettings::nonAsciiValueSurvivesWriteAndRead()
{
    TestEnvironment env;
    QDir().mkpath(env.dataFolder());
    const QString server = QStringLiteral("СЕРВЕР-Охрана\\KOVANTIS");
    app::Ini_WriteString(QStringLiteral("Connect"), QStringLiteral("Server"), server);
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("Server"), QString()), server);
    QVERIFY(env.settings().contains(server.toUtf8()));
}

// A windows-1251 file is read correctly. Any write rewrites the whole file in UTF-8 while keeping
// its CRLF line endings.
void TestSettings::windows1251FileIsReadAndKeptOnWrite()
{
    TestEnvironment env;
    QStringEncoder cp1251("windows-1251");
    const QString base = QStringLiteral("БазаСКУД");
    env.writeSettings(QByteArray("[Connect]\r\nDataBase=") + QByteArray(cp1251(base)) + "\r\n");
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("DataBase"), QString()), base);
    app::Ini_WriteString(QStringLiteral("Connect"), QStringLiteral("User"), QStringLiteral("sa"));
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("DataBase"), QString()), base);
    QCOMPARE(env.settings(), QByteArray("[Connect]\r\nDataBase=") + base.toUtf8() + "\r\nUser=sa\r\n");
}

void TestSettings::failedWriteNamesTheFile_data()
{
    QTest::addColumn<QString>("obstacle");
    // Root ignores folder permissions, so the write is made to fail by what stands in the way.
    QTest::newRow("a folder where the file should be") << "folder";
    QTest::newRow("data folder is a regular file") << "file";
}

// The error must name set.ini whichever obstacle caused it.
void TestSettings::failedWriteNamesTheFile()
{
    QFETCH(QString, obstacle);
    TestEnvironment env;
    if (obstacle == QLatin1String("folder")) {
        QDir().mkpath(env.settingsFile());
    } else {
        // A regular file at the data folder's path keeps the folder from being created.
        QFile blocker(env.dataFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    try {
        app::Ini_WriteString(QStringLiteral("Connect"), QStringLiteral("User"), QStringLiteral("sa"));
        QFAIL("the write did not fail");
    } catch (const velmora::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("set.ini")), qPrintable(e.message()));
    }
    // Reads of the same file give the defaults.
    QCOMPARE(app::Ini_ReadString(QStringLiteral("Connect"), QStringLiteral("User"), QStringLiteral("sa")),
             QStringLiteral("sa"));
}

// An IniFile object holds writes until flush(). If the path cannot be read as a file, here a
// non-empty folder, flush() throws and the folder is left in place.
void TestSettings::unreadableFileIsNeverOverwritten()
{
    TestEnvironment env;
    QDir().mkpath(env.settingsFile() + QStringLiteral("/inner"));
    app::IniFile ini(env.settingsFile());
    ini.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    QVERIFY_THROWS_EXCEPTION(velmora::Error, ini.flush());
    QVERIFY(QDir(env.settingsFile() + QStringLiteral("/inner")).exists());
}

// Settings tests need a full application object.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
