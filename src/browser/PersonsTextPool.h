#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace browser {

// The text a variant holds, read in place when it holds a QString (the engines' usual answer),
// else converted into `buffer`. Spares a copy and a conversion per cell on large loads.
inline const QString &textOf(const QVariant &value, QString &buffer)
{
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    buffer = value.toString();
    return buffer;
}

// The distinct texts of one column: cells hold an index into the pool instead of a string of their own.
// Index 0 is the null, shown as an empty text.
class PersonsTextPool
{
public:
    static constexpr quint32 kNull = 0;

    PersonsTextPool() { clear(); }

    void clear();
    // The index of a value, adding it when new; a null variant gives kNull.
    quint32 intern(const QVariant &value);
    quint32 intern(const QString &text);

    int size() const { return int(m_texts.size()); }
    const QString &text(quint32 index) const { return m_texts[index]; }
    bool isNull(quint32 index) const { return index == kNull; }
    QVariant value(quint32 index) const { return index == kNull ? QVariant() : QVariant(m_texts[index]); }
    // True when the cell `index` holds exactly `value` (null only matches null).
    bool holds(quint32 index, const QVariant &value) const;

private:
    QList<QString> m_texts;
    QHash<QString, quint32> m_index;
};

} // namespace browser
