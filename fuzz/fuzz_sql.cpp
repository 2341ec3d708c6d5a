// SqlTokenizer, the statement check and SqlDialect on arbitrary text: no crash, no hang; the tokens
// cover the text in order; a statement the check lets through starts with SELECT or WITH and holds
// no refused keyword outside literals, quoted names and comments, and what it sends is the
// statement itself up to its closing ';'.
#include "FuzzAssert.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"
#include "db/SqlTokenizer.h"
#include "db/StatementCheck.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Odd sizes read as UTF-8, even ones as UTF-16, so that both lone surrogates and every byte
    // sequence reach the tokenizer.
    const QString text = size % 2 == 1
                             ? QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))
                             : QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));

    const QList<db::SqlToken> tokens = db::tokenizeSql(text);
    qsizetype at = 0;
    for (const db::SqlToken &token : tokens) {
        FUZZ_ASSERT(token.begin == at && token.length > 0);
        at += token.length;
    }
    FUZZ_ASSERT(at == text.size());

    const db::CheckedStatement checked = db::checkStatement(text);
    if (checked.allowed) {
        static const QSet<QString> refused(db::refusedKeywords().cbegin(), db::refusedKeywords().cend());
        FUZZ_ASSERT(text.startsWith(checked.text));
        QString first;
        for (const db::SqlToken &token : db::tokenizeSql(checked.text)) {
            const QString piece = checked.text.mid(token.begin, token.length);
            if (token.kind == db::SqlToken::Blank || token.kind == db::SqlToken::Comment)
                continue;
            if (first.isNull())
                first = piece.toUpper();
            FUZZ_ASSERT(!(token.kind == db::SqlToken::Symbol && piece == u";"));
            FUZZ_ASSERT(!(token.kind == db::SqlToken::Word && refused.contains(piece.toUpper())));
        }
        FUZZ_ASSERT(first == u"SELECT" || first == u"WITH");
    }

    try {
        db::SqlDialect::toSqlite(text);
    } catch (const db::DbError &) {
        // nested too deep: refused, not recursed into
    }
    return 0;
}
