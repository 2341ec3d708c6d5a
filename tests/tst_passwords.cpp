// ctest-label: core
// The remembered password: its scrambled form in set.ini, the single-byte code page it is kept
// in, and the in-memory credential store the other tests use in place of the keyring.
#include "db/CredentialStore.h"
#include "db/XorCipher.h"

#include <QTest>

// Checks four things: the XOR cipher's hex encoding and its lenient decoding, the single-byte code
// page in both directions, the two combined as a stored password, and the in-memory credential
// store's keying and unavailable mode.
class TestPasswords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodes_data();
    void encodes();
    void decodes_data();
    void decodes();
    void decodeUndoesEncodeForEveryByte_data();
    void decodeUndoesEncodeForEveryByte();
    void defaultKeyIs63PrintableCharacters();
    void singleByteCodePage_data();
    void singleByteCodePage();
    void everySingleByteSurvivesTheWayBack();
    void storedPasswordComesBack();
    void memoryStoreKeepsOneEntryPerKey();
    void memoryStoreCanPlayUnavailable();
};

// Encoding XORs each text byte with the key byte at the same position modulo the key length, and
// writes two lower-case hex digits per byte. An empty key leaves the bytes unchanged.
void TestPasswords::encodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("hex");

    QTest::newRow("empty key leaves bytes") << QByteArray("abc") << QByteArray() << QByteArray("616263");
    QTest::newRow("empty text") << QByteArray() << QByteArray("key") << QByteArray();
    QTest::newRow("text equal to key") << QByteArray("abc") << QByteArray("abc") << QByteArray("000000");
    // 'A' XOR 'A' is 00 and 'A' XOR 'B' is 03; the two-byte key repeats over the five bytes.
    QTest::newRow("key repeats") << QByteArray("AAAAA") << QByteArray("AB") << QByteArray("0003000300");
    QTest::newRow("high bytes, lowercase")
        << QByteArray("\xff\xcf\x0a", 3) << QByteArray() << QByteArray("ffcf0a");
    // A zero byte does not end the text: 0x00 XOR 0x5a gives 5a.
    QTest::newRow("zero byte") << QByteArray("\x00", 1) << QByteArray("\x5a") << QByteArray("5a");
}

void TestPasswords::encodes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, hex);
    QCOMPARE(db::XorEncode(text, key), hex);
}

// Decoding reads two characters per byte, with hex digits in either case. A pair containing any
// non-hex character stands for 0x20 and is still XORed with its key byte. A lone trailing digit is
// dropped.
void TestPasswords::decodes_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty key") << QByteArray("616263") << QByteArray() << QByteArray("abc");
    QTest::newRow("key repeats") << QByteArray("0003000300") << QByteArray("AB") << QByteArray("AAAAA");
    QTest::newRow("upper-case digits") << QByteArray("4A4b") << QByteArray() << QByteArray("JK");
    QTest::newRow("odd last digit ignored") << QByteArray("6162636") << QByteArray() << QByteArray("abc");
    // One digit makes no pair, so nothing is decoded.
    QTest::newRow("single digit") << QByteArray("6") << QByteArray("k") << QByteArray();
    QTest::newRow("zz is 32") << QByteArray("zz") << QByteArray() << QByteArray(" ");
    // The bad pair still takes its place in the key cycle, so the pair after it is XORed with the
    // second key byte, not the first.
    QTest::newRow("zz is 32 XOR key byte")
        << QByteArray("61zz") << QByteArray("\x01\x41") << QByteArray("`a"); // 0x61^0x01, 0x20^0x41
    // '6g' is one bad pair, giving 0x20, and '41' is 'A'.
    QTest::newRow("half a bad pair is a bad pair") << QByteArray("6g41") << QByteArray() << QByteArray(" A");
    // '+1' and '-1' are two bad pairs, not signed numbers, so they give two spaces.
    QTest::newRow("sign is not a digit") << QByteArray("+1-1") << QByteArray() << QByteArray("  ");
}

void TestPasswords::decodes()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, text);
    QCOMPARE(db::XorDecode(hex, key), text);
}

void TestPasswords::decodeUndoesEncodeForEveryByte_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("no key") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\x80");
    QTest::newRow("default key") << db::kDefaultHash;
}

void TestPasswords::decodeUndoesEncodeForEveryByte()
{
    QFETCH(QByteArray, key);
    QByteArray text;
    for (int round = 0; round < 2; ++round) { // longer than the key, so the key wraps
        for (int b = 0; b < 256; ++b)
            text.append(char(b));
    }
    // Checks three things: two hex digits per byte, all in lower case, and decoding restores every
    // byte value, including 0x00 and 0x80 to 0xff.
    const QByteArray hex = db::XorEncode(text, key);
    QCOMPARE(hex.size(), text.size() * 2);
    QCOMPARE(hex, hex.toLower());
    QCOMPARE(db::XorDecode(hex, key), text);
}

void TestPasswords::defaultKeyIs63PrintableCharacters()
{
    // The default key has exactly 63 bytes, each in the printable ASCII range 0x20 to 0x7e. A
    // failure names the offending byte's value.
    QCOMPARE(db::kDefaultHash.size(), 63);
    for (const char c : db::kDefaultHash)
        QVERIFY2(c >= 0x20 && c <= 0x7e, qPrintable(QString::number(uchar(c))));
}

// Columns: the text, its expected single-byte form, and whether converting those bytes back yields
// the same text.
void TestPasswords::singleByteCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("survives");

    QTest::newRow("ascii") << QStringLiteral("Secret-1 ;}") << QByteArray("Secret-1 ;}") << true;
    QTest::newRow("cyrillic") << QStringLiteral("Пароль") << QByteArray("\xcf\xe0\xf0\xee\xeb\xfc") << true;
    QTest::newRow("yo, numero, euro") << QStringLiteral("Ёё№€") << QByteArray("\xa8\xb8\xb9\x88") << true;
    QTest::newRow("ukrainian") << QStringLiteral("ЇїҐґ") << QByteArray("\xaf\xbf\xa5\xb4") << true;
    // A character the code page lacks becomes '?', so the way back gives 'a?b' and not the
    // original.
    QTest::newRow("outside the code page") << QStringLiteral("a中b") << QByteArray("a?b") << false;
    // The emoji is two UTF-16 units but turns into a single '?', keeping one byte per character.
    QTest::newRow("surrogate pair is one character") << QStringLiteral("a😀b") << QByteArray("a?b") << false;
}

void TestPasswords::singleByteCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, survives);
    QCOMPARE(db::toSingleByte(text), bytes);
    QCOMPARE(db::fromSingleByte(bytes) == text, survives);
}

void TestPasswords::everySingleByteSurvivesTheWayBack()
{
    // A damaged stored value decodes to arbitrary bytes; each must still be one character.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString text = db::fromSingleByte(byte);
        QCOMPARE(text.size(), 1);
        // The single character converts back to the very byte it came from, for all 256 values.
        QCOMPARE(db::toSingleByte(text), byte);
    }
}

// Follows a password the way it is stored: converted to the code page, then XOR-encoded with the
// default key. Reading reverses both steps in the opposite order.
void TestPasswords::storedPasswordComesBack()
{
    const QString password = QStringLiteral("Пароль; {x}=1");
    const QByteArray stored = db::XorEncode(db::toSingleByte(password), db::kDefaultHash);
    // The 13 characters are all in the code page, so they become 13 bytes and then 26 hex digits.
    QCOMPARE(stored.size(), password.size() * 2);
    // The password's plain single-byte form does not appear inside the stored text.
    QVERIFY(!stored.contains(db::toSingleByte(password)));
    QCOMPARE(db::fromSingleByte(db::XorDecode(stored, db::kDefaultHash)), password);
}

void TestPasswords::memoryStoreKeepsOneEntryPerKey()
{
    // Pairs of keys that a plain "login@server/database" would give the same name.
    const QList<db::CredentialKey> keys = {
        {QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("sa")},
        {QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("SA2")},
        {QStringLiteral("srv2"), QStringLiteral("db"), QStringLiteral("sa")},
        {QStringLiteral("srv"), QStringLiteral("db2"), QStringLiteral("sa")},
        {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("a@b")},
        {QStringLiteral("b@c"), QStringLiteral("d"), QStringLiteral("a")},
        {QStringLiteral("b/c"), QStringLiteral("d"), QStringLiteral("a")},
        {QStringLiteral("b"), QStringLiteral("c/d"), QStringLiteral("a")},
        {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a%40x")},
        {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a@x")},
    };
    db::MemoryCredentialStore store;
    // Each key gets its own index as its password. write returns an empty string on success, and
    // ten separate entries must result.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(store.write(keys[i], QString::number(i)), QString());
    QCOMPARE(store.count(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        const db::CredentialStore::ReadResult result = store.read(keys[i]);
        QCOMPARE(result.status, db::CredentialStore::Status::Found);
        QCOMPARE(result.password, QString::number(i));
    }
    // Removing one key leaves alone its neighbour that differs only in the login. Removing the
    // same key twice succeeds both times.
    QCOMPARE(store.remove(keys[0]), QString());
    QCOMPARE(store.read(keys[0]).status, db::CredentialStore::Status::NotFound);
    QCOMPARE(store.remove(keys[0]), QString()); // already gone counts as done
    QCOMPARE(store.read(keys[1]).password, QStringLiteral("1"));
}

// While a reason is set, read reports Failed with that reason, and write and remove return it.
// Clearing the reason brings back the value written before, so the refused write of 'lost' changed
// nothing.
void TestPasswords::memoryStoreCanPlayUnavailable()
{
    const db::CredentialKey key{QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("sa")};
    const QString reason = QStringLiteral("Хранилище паролей операционной системы недоступно: test");
    db::MemoryCredentialStore store;
    QCOMPARE(store.write(key, QStringLiteral("kept")), QString());
    store.setUnavailable(reason);
    QCOMPARE(store.unavailableReason(), reason);
    const db::CredentialStore::ReadResult failed = store.read(key);
    QCOMPARE(failed.status, db::CredentialStore::Status::Failed);
    QCOMPARE(failed.error, reason);
    QCOMPARE(store.write(key, QStringLiteral("lost")), reason);
    QCOMPARE(store.remove(key), reason);
    store.setUnavailable({});
    QCOMPARE(store.read(key).password, QStringLiteral("kept"));
}

// No GUI application object is needed here.
QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
