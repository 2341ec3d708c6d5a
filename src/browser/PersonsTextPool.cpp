/*
 * Interns distinct strings. m_texts holds each text at its index, and m_index maps a text back to
 * that index. clear leaves a null QString at index 0. intern returns an existing index or appends
 * a new one, and holds compares a stored index with a value without adding it.
 */
#include "browser/PersonsTextPool.h"

namespace browser {

void PersonsTextPool::clear()
{
    m_texts.clear();
    m_index.clear();
    m_texts.append(QString());
}

quint32 PersonsTextPool::intern(const QVariant &value)
{
    QString buffer;
    return value.isNull() ? kNull : intern(textOf(value, buffer));
}

quint32 PersonsTextPool::intern(const QString &text)
{
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return *found;
    const auto index = quint32(m_texts.size());
    m_texts.append(text);
    m_index.insert(text, index);
    return index;
}

bool PersonsTextPool::holds(quint32 index, const QVariant &value) const
{
    if (value.isNull())
        return index == kNull;
    QString buffer;
    return index != kNull && m_texts[index] == textOf(value, buffer);
}

} // namespace browser
